// The local process monitor and the AI system check in one real app window against the local
// cloud: this machine's processes listed and classified, real processes started from folders named
// after cheating tools (copies of /bin/sleep) flagged, search, custom names, and the AI scan through
// the host command, the functions emulator and the Gemini stand-in (including its failure switch).
import assert from "node:assert/strict";
import type { ChildProcess } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import type { RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";
import {
  go,
  openParty,
  press,
  signIn,
  startTool,
  stopTool,
  waitFor,
  type Party,
} from "../lib/monitorParties.ts";

const GEMINI_URL = process.env.QUOREL_GEMINI_URL ?? "http://127.0.0.1:8091";
const SCAN_FAILED = "Server overloaded. Please wait a few seconds and try again.";

let folder: string;
let party: Party;
const opened: RunningApp[] = [];
const children: ChildProcess[] = [];
const tools: Record<string, ChildProcess> = {};

/** Titles of the rows under a test id. */
const rowTitles = (page: Party["page"], id: string) =>
  page.evaluate(
    (t) =>
      [...document.querySelectorAll(`[data-testid="${t}"] [data-testid="row-title"]`)].map(
        (e) => e.textContent ?? "",
      ),
    id,
  );

/** Waits for a row titled `title` with `PID: pid` among rows with the test id `row`. */
async function waitForRow(row: string, title: string, pid: number | undefined) {
  await waitFor(
    party.page,
    `${row} ${title} ${pid}`,
    `return [...document.querySelectorAll('[data-testid="' + arg[0] + '"]')].some((r) => r.textContent.startsWith(arg[1]) && !/^\\d/.test(r.textContent.slice(arg[1].length)));`,
    [row, `${title}PID: ${pid}`],
    60000,
  );
}

const openScreen = async (to: string, title: string) => {
  await go(party.page, to);
  await waitFor(
    party.page,
    title,
    `return document.body.innerText.includes(arg) && !!document.querySelector('[data-testid="figure-total"]');`,
    title,
    90000,
  );
};

before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), "quorel-local-"));
  for (const name of ["cluely", "interviewcoder", "discord"]) {
    tools[name] = await startTool(path.join(folder, "tools", name));
    children.push(tools[name]);
  }
  const account = await cloud.createAccount({ verified: true, displayName: "Local Tester" });
  party = await openParty(path.join(folder, "profile"), opened);
  await signIn(party, account);
});

after(async () => {
  await Promise.all(children.map(stopTool));
  await Promise.all(opened.map((a) => a.close()));
  await rm(folder, { recursive: true, force: true });
});

describe("local process monitor", () => {
  test("lists this machine's processes and flags the cluely and interviewcoder copies", async () => {
    // The window runs on Linux here: the local monitor's title says nothing about Windows.
    await openScreen("/monitor", "System Monitor");
    await waitForRow("flagged-row", "Cluely", tools.cluely.pid);
    await waitForRow("flagged-row", "Interview Coder", tools.interviewcoder.pid);
    const page = party.page;
    const figures = await page.evaluate(() =>
      ["figure-total", "figure-system", "figure-suspicious"].map((id) =>
        Number(document.querySelector(`[data-testid="${id}"]`)?.textContent),
      ),
    );
    assert.ok(figures[0] > 10, `total ${figures[0]}`);
    assert.ok(figures[2] >= 2, `suspicious ${figures[2]}`);
    assert.ok(party.console.includes("🚀 LocalMonitor mounted, starting process monitoring..."));
    assert.ok(party.console.some((l) => /^✅ Retrieved \d+ processes from system$/.test(l)));
    // This suite's own runner is listed as a system process (no ".exe" on Linux).
    await waitFor(
      page,
      "the runner among the system processes",
      `return [...document.querySelectorAll('[data-testid="system-row"]')].some((r) => r.textContent.endsWith("PID: " + arg + "SAFE"));`,
      String(process.pid),
    );
    const alert = await page.evaluate(
      () => document.querySelector('[data-testid="flagged-alert"]')?.textContent,
    );
    assert.match(
      alert ?? "",
      /^🚨 \d+ suspicious processes detected! Cluely or related applications found on your system\.$/,
    );
  });

  test('search "12" keeps PIDs and names containing 12, and the footer names it', async () => {
    const page = party.page;
    await page.getByPlaceholder("Search processes by name or PID...").fill("12", { force: true });
    await waitFor(
      page,
      "the filtered footer",
      `return document.querySelector('[data-testid="monitor-footer"]')?.textContent.includes(' • Filtered by "12"');`,
    );
    const shown = await page.evaluate(() =>
      [
        ...document.querySelectorAll(
          '[data-testid="system-row"], [data-testid="flagged-row"], [data-testid="application-row"]',
        ),
      ].map((r) => r.textContent ?? ""),
    );
    for (const row of shown) assert.match(row, /12/, row);
    const footer = await page.evaluate(
      () => document.querySelector('[data-testid="monitor-footer"]')?.textContent ?? "",
    );
    assert.match(
      footer,
      /^🔄 Live system data • \d+ of \d+ processes shown • Filtered by "12" • Auto-refreshing every 3 seconds$/,
    );
    await page.getByPlaceholder("Search processes by name or PID...").fill("", { force: true });
  });

  test("adding Discord stores discord and flags it; adding it again keeps the input", async () => {
    const page = party.page;
    await press(page, "Custom Apps");
    const input = page.getByPlaceholder("Enter app name to flag as suspicious");
    await input.fill("  Discord ", { force: true });
    await press(page, "Add");
    await waitForRow("flagged-row", "Discord", tools.discord.pid);
    assert.deepEqual(
      await page.evaluate(() =>
        [...document.querySelectorAll('[data-testid="custom-name"]')].map(
          (b) => b.firstChild?.textContent,
        ),
      ),
      ["discord"],
    );
    assert.equal(await input.inputValue(), "");
    await input.fill("discord", { force: true });
    await press(page, "Add");
    await waitFor(
      page,
      "the input kept",
      `return document.querySelector('input[placeholder="Enter app name to flag as suspicious"]').value === "discord";`,
    );
    assert.equal(
      await page.evaluate(() => document.querySelectorAll('[data-testid="custom-name"]').length),
      1,
    );
  });
});

describe("AI system check", () => {
  test("flags cluely but not interviewcoder, and a fresh visit has no custom names", async () => {
    await openScreen("/ai-session", "AI System Monitor");
    await waitForRow("flagged-row", "Cluely", tools.cluely.pid);
    const name = path.join(folder, "tools", "interviewcoder", "sleep").toLowerCase();
    await waitForRow("system-row", name, tools.interviewcoder.pid);
    assert.ok(!(await rowTitles(party.page, "flagged-row")).includes("Interview Coder"));
    assert.ok(!(await rowTitles(party.page, "flagged-row")).includes("Discord"));
  });

  test("Run AI Scan shows the stand-in's recommendations; a failing function shows the fixed alert and keeps them", async () => {
    const page = party.page;
    await press(page, "Run AI Scan");
    await waitFor(
      page,
      "the recommendation",
      `return document.querySelector('[data-testid="ai-recommendation"]')?.textContent.includes("Close Cluely");`,
      null,
      120000,
    );
    const notice =
      (await page.evaluate(
        () => document.querySelector('[data-testid="ai-recommendation"]')?.textContent,
      )) ?? "";
    assert.ok(notice.startsWith("🧠 Quorel AI Recommendation : Close "), notice);
    assert.ok(
      notice.includes(", Restart the scan after closing them to confirm they are gone."),
      notice,
    );

    const switched = await fetch(`${GEMINI_URL}/_standin/failure`, {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ status: 500, count: 1 }),
    });
    assert.equal(switched.status, 200);
    await press(page, "Run AI Scan");
    await cloud.eventually(
      "the fixed alert",
      async () => (party.dialogs.includes(SCAN_FAILED) ? true : undefined),
      120000,
    );
    assert.ok(party.console.some((l) => l.startsWith("🔥 AI scan error:")));
    await waitFor(
      page,
      "the overlay gone",
      `return !document.querySelector('[data-testid="ai-scan-overlay"]');`,
    );
    assert.equal(
      await page.evaluate(
        () => document.querySelector('[data-testid="ai-recommendation"]')?.textContent,
      ),
      notice,
    );
  });
});
