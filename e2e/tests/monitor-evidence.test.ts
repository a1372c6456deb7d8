// What the interviewer can trust, in two real windows against the local cloud with real processes:
// a healthy link is never called disconnected, stopped process reports are told apart from a lost
// link, a tool's run is one timeline event whatever PIDs it takes, a dismissed detection stays
// marked, a candidate who declines the consent notice writes nothing, and an ended session's
// report is saved as files in the interviewer's Downloads folder.
import assert from "node:assert/strict";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, describe, test } from "node:test";
import * as cloud from "../lib/cloud.ts";
import { parseCsv } from "../lib/csv.ts";
import {
  activeSession,
  confirmDialog,
  go,
  newSessionId,
  openMonitor,
  press,
  signIn,
  stopTool,
  testIdText,
  waitFor,
  type Party,
  useSuiteFolder,
} from "../lib/monitorParties.ts";

const suite = useSuiteFolder("quorel-evidence-");
const startTool = (folder: string) => suite.startTool(folder);
// The interviewer's Downloads folder, named to the window through the XDG user directories.
let downloads: string;

type Stored = Record<string, { kind: string; [k: string]: unknown }>;
const timelineOf = async (id: string) =>
  Object.entries(((await cloud.readSession(id))?.timeline ?? {}) as Stored);
const runsOf = async (id: string, tool: string) =>
  (await timelineOf(id)).filter(([, e]) => e.kind === "detection" && e.tool === tool);

describe("evidence the interviewer can trust", () => {
  let owner: cloud.Account;
  let cand: cloud.Account;
  let interviewer: Party;
  let candidate: Party;
  const sessionId = newSessionId("Ev");

  before(async () => {
    owner = await cloud.createAccount({ verified: true, displayName: "Ivo Interviewer" });
    cand = await cloud.createAccount({ verified: true, email: cloud.uniqueEmail("evcand") });
    downloads = path.join(suite.folder, "Downloads");
    const xdgConfig = path.join(suite.folder, "xdg-config");
    await mkdir(xdgConfig, { recursive: true });
    await writeFile(path.join(xdgConfig, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    [interviewer, candidate] = await Promise.all([
      suite.openWindow("interviewer", { XDG_CONFIG_HOME: xdgConfig }),
      suite.openWindow("candidate"),
    ]);
    await Promise.all([signIn(interviewer, owner), signIn(candidate, cand)]);
  });

  test("consent declined: no claim is written and the candidate is back on the join screen", async () => {
    const password = "consent-pass";
    await go(interviewer.page, "/create-session");
    await waitFor(
      interviewer.page,
      "the create form",
      `return document.body.innerText.includes("Session Configuration");`,
    );
    const fill = (party: Party, placeholder: string, value: string) =>
      party.page.getByPlaceholder(placeholder, { exact: true }).fill(value, { force: true });
    await fill(interviewer, "candidate@example.com", cand.email);
    await fill(interviewer, "Enter a secure password", password);
    await press(interviewer.page, "Create Session");
    await waitFor(
      interviewer.page,
      "the waiting room",
      `return /^\\/session-waiting\\/[A-Za-z0-9]{12}$/.test(location.pathname);`,
      null,
      120_000,
    );
    const created = new URL(interviewer.page.url()).pathname.split("/").at(-1)!;

    await go(candidate.page, "/join-session");
    await waitFor(
      candidate.page,
      "the join form",
      `return !!document.querySelector('input[placeholder="Enter session password"]');`,
    );
    await fill(candidate, "Enter session ID", created);
    await fill(candidate, "Enter session password", password);
    await press(candidate.page, "Join Session");
    await waitFor(
      candidate.page,
      "the consent notice",
      `return !!document.querySelector('[data-testid="consent-notice"]');`,
      null,
      60_000,
    );
    const notice = (await testIdText(candidate.page, "consent-notice")) ?? "";
    assert.match(notice, /names and full paths of the programs/);
    assert.match(notice, /not your screen, your keystrokes or your files/);
    await press(candidate.page, "Decline");
    await waitFor(
      candidate.page,
      "the notice gone",
      `return !document.querySelector('[data-testid="consent-notice"]');`,
    );
    assert.equal(new URL(candidate.page.url()).pathname, "/join-session");
    const doc = await cloud.readSession(created);
    assert.equal(doc?.candidateUserId, null);
    assert.equal(doc?.candidateJoined, false);
    assert.equal(doc?.candidateJoinedAt, undefined);
  });

  test("a healthy link for 3 minutes is never called disconnected; a tool's run is one event; restarts count once per tool; a dismissal stays marked", async () => {
    await cloud.seedSession(sessionId, activeSession(owner, cand));
    await openMonitor(candidate, sessionId);
    await openMonitor(interviewer, sessionId);
    await waitFor(
      interviewer.page,
      "the connected chip",
      `return /^Connected · updated \\d+ s ago$/.test(document.querySelector('[data-testid="connection-chip"]')?.textContent ?? "");`,
    );

    // Every second for three minutes: what the interviewer's chip says.
    const states = new Map<string, number>();
    let sampling = true;
    const sampler = (async () => {
      const until = Date.now() + 180_000;
      while (sampling && Date.now() < until) {
        const state = await interviewer.page.evaluate(
          () =>
            document.querySelector('[data-testid="connection-chip"]')?.getAttribute("data-state") ??
            "none",
        );
        states.set(state, (states.get(state) ?? 0) + 1);
        await new Promise((r) => setTimeout(r, 1000));
      }
    })();

    const tool = "Interview Coder";
    const first = await startTool("interview coder");
    await cloud.eventually(
      "the run recorded",
      async () => ((await runsOf(sessionId, tool)).length === 1 ? true : undefined),
      30_000,
    );
    // Restarted at once under a new PID, then stopped: still the same tool.
    await stopTool(first);
    const second = await startTool("interview coder");
    await new Promise((r) => setTimeout(r, 12_000));
    await stopTool(second);
    const closed = await cloud.eventually(
      "every run closed",
      async () => {
        const runs = await runsOf(sessionId, tool);
        return runs.length > 0 && runs.every(([, e]) => e.goneAt instanceof Date)
          ? runs
          : undefined;
      },
      30_000,
    );
    for (const [, run] of closed) {
      const firstSeen = run.firstSeen as Date;
      const lastSeen = run.lastSeen as Date;
      const goneAt = run.goneAt as Date;
      assert.ok(firstSeen <= lastSeen && lastSeen <= goneAt, "first ≤ last seen ≤ gone");
      assert.equal(run.path, path.join(suite.toolFolder("interview coder"), "sleep").toLowerCase());
    }
    const pids = new Set(closed.flatMap(([, e]) => e.pids as string[]));
    assert.ok(pids.has(String(first.pid)) && pids.has(String(second.pid)), "both PIDs recorded");
    // One summary row for the tool, however many PIDs and runs.
    const summary = await interviewer.page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="tool-summary"]')].map(
        (e) => e.textContent ?? "",
      ),
    );
    const rows = summary.filter((s) => s.startsWith(`${tool}:`));
    assert.equal(rows.length, 1, summary.join(" | "));
    // Its own row: the machine's process table is shared with whatever else runs here.
    assert.match(rows[0], new RegExp(`^${tool}: ${closed.length} detections? · 2 processes`));
    assert.match(
      (await testIdText(interviewer.page, "verdict-strip")) ?? "",
      /^Interview Coder detected at \d\d:\d\d:\d\d, gone at/,
    );

    // Dismissing the latest run with a note: kept, marked.
    const latest = interviewer.page
      .locator('[data-testid="timeline-event"][data-kind="detection"]')
      .first();
    await latest.locator('[data-testid="dismiss-open"]').click({ force: true });
    await latest
      .locator('[data-testid="dismiss-note"]')
      .fill("our own test helper", { force: true });
    await latest.locator('[data-testid="dismiss-confirm"]').click({ force: true });
    await cloud.eventually("the dismissal stored", async () =>
      (await runsOf(sessionId, tool)).some(
        ([, e]) => (e.dismissed as { note?: string } | undefined)?.note === "our own test helper",
      )
        ? true
        : undefined,
    );
    await waitFor(
      interviewer.page,
      "the marked event",
      `return !!document.querySelector('[data-testid="timeline-event"][data-dismissed="true"]');`,
    );
    assert.equal(
      (await runsOf(sessionId, tool)).length,
      closed.length,
      "the dismissed run stays in the timeline",
    );

    await sampler;
    sampling = false;
    console.log("chip states over 3 minutes:", JSON.stringify([...states]));
    assert.equal(states.get("disconnected") ?? 0, 0, "never judged disconnected");
    assert.ok((states.get("connected") ?? 0) > 150, "connected nearly every second");
    assert.ok(!(await timelineOf(sessionId)).some(([, e]) => e.kind === "disconnected"));
  });

  test("reports stopped while the heartbeat goes on: a warning within 15 s that clears when they resume", async () => {
    await candidate.page.evaluate(() => {
      (window as unknown as { __QUOREL_TEST_FAULTS__: object }).__QUOREL_TEST_FAULTS__ = {
        list_processes: "hang",
      };
    });
    const stoppedAt = Date.now();
    await waitFor(
      interviewer.page,
      "the stopped-reports warning",
      `return !!document.querySelector('[data-testid="reports-stopped"]');`,
      null,
      30_000,
    );
    const warnedAfter = Date.now() - stoppedAt;
    console.log(`stopped reports warned ${warnedAfter} ms after list_processes began to hang`);
    assert.ok(warnedAfter <= 15_000, `warned after ${warnedAfter} ms`);
    assert.equal(
      await interviewer.page.evaluate(() =>
        document.querySelector('[data-testid="connection-chip"]')?.getAttribute("data-state"),
      ),
      "connected",
      "the link itself is still there",
    );
    assert.ok(await testIdText(interviewer.page, "stale-list"));

    await candidate.page.evaluate(() => {
      (window as unknown as { __QUOREL_TEST_FAULTS__: object }).__QUOREL_TEST_FAULTS__ = {};
    });
    await waitFor(
      interviewer.page,
      "the warning cleared",
      `return !document.querySelector('[data-testid="reports-stopped"]');`,
      null,
      30_000,
    );
    const kinds = (await timelineOf(sessionId)).map(([, e]) => e.kind);
    assert.ok(
      kinds.includes("reportsStopped") && kinds.includes("reportsResumed"),
      kinds.join(","),
    );
  });

  test("ended: read-only on the dashboard; the report lands in the Downloads folder with the events and the CSV parses", async () => {
    const tool = "Interview Coder";
    await press(candidate.page, "Expire Session");
    await confirmDialog(candidate.page);
    await waitFor(
      interviewer.page,
      "the ended session's page",
      `return !!document.querySelector('[data-screen="EndedSession"] [data-testid="download-report"]');`,
    );

    // Saves the report; returns the notice's line and the file names it gives, checking its folder.
    const download = async (button: string): Promise<[string, string[]]> => {
      const before = interviewer.dialogs.length;
      await interviewer.page.locator(button).first().click({ force: true });
      await cloud.eventually(
        "the notice after the download",
        async () => (interviewer.dialogs.length > before ? true : undefined),
        30_000,
      );
      const notices = interviewer.dialogs.slice(before);
      assert.equal(notices.length, 1, notices.join(" | "));
      const [title, line] = notices[0].split("\n");
      assert.equal(title, "Report saved", notices[0]);
      const prefix = `Saved to ${downloads}: `;
      assert.ok(line.startsWith(prefix), notices[0]);
      return [line, line.slice(prefix.length).split(", ").sort()];
    };

    const html = `quorel-session-${sessionId}-report.html`;
    const csv = `quorel-session-${sessionId}-events.csv`;
    const [line, names] = await download('[data-testid="download-report"]');
    assert.deepEqual(names, [csv, html]);
    // The ended page keeps the outcome on screen once the dialog is closed.
    await waitFor(
      interviewer.page,
      "the download status",
      `return document.querySelector('[data-testid="download-status"]')?.textContent === arg;`,
      line,
    );
    assert.deepEqual((await readdir(downloads)).sort(), [csv, html]);

    // Every run stored, this suite's tool and whatever else the shared machine ran meanwhile.
    const runs = (await timelineOf(sessionId)).filter(([, e]) => e.kind === "detection");
    const ownPath = path.join(suite.toolFolder("interview coder"), "sleep").toLowerCase();
    assert.ok(runs.some(([, e]) => e.tool === tool && e.path === ownPath));
    const report = await readFile(path.join(downloads, html), "utf8");
    for (const text of [tool, ownPath, "our own test helper"]) {
      assert.ok(report.includes(text), `the report names ${text}`);
    }

    const [header, ...rows] = parseCsv(await readFile(path.join(downloads, csv), "utf8"));
    assert.deepEqual(header, [
      "time",
      "event",
      "by",
      "tool",
      "path",
      "pid",
      "pids",
      "first_seen",
      "last_seen",
      "duration_seconds",
      "dismissed",
      "note",
      "detail",
    ]);
    const field = (row: string[], column: string) => row[header.indexOf(column)];
    // Every stored run is one row, with its times and its dismissal.
    const runRows = rows
      .filter((r) => field(r, "event") === "detection")
      .map((r) =>
        ["tool", "path", "first_seen", "last_seen", "dismissed", "note"].map((c) => field(r, c)),
      );
    const storedRuns = runs.map(([, e]) => {
      const note = (e.dismissed as { note?: string } | undefined)?.note;
      return [
        e.tool as string,
        e.path as string,
        (e.firstSeen as Date).toISOString(),
        (e.lastSeen as Date).toISOString(),
        note === undefined ? "no" : "yes",
        note ?? "",
      ];
    });
    assert.deepEqual(runRows.sort(), storedRuns.sort());
    const kinds = new Set(rows.map((r) => field(r, "event")));
    for (const kind of ["reportsStopped", "reportsResumed", "ended"]) {
      assert.ok(kinds.has(kind), `a ${kind} row among ${[...kinds].join(",")}`);
    }

    // On the dashboard the session stays, read-only, and its report can be saved again: beside
    // the first files, never over them.
    await go(interviewer.page, "/dashboard");
    const row = `[data-testid="session-row"][data-session-id="${sessionId}"]`;
    await waitFor(
      interviewer.page,
      "the ended session's row",
      `return !!document.querySelector('${row}');`,
    );
    assert.deepEqual(
      await interviewer.page.evaluate(
        (r) => [...document.querySelectorAll(`${r} button`)].map((b) => b.textContent?.trim()),
        row,
      ),
      ["Download report", "View"],
    );
    const again = [
      `quorel-session-${sessionId}-events (1).csv`,
      `quorel-session-${sessionId}-report (1).html`,
    ];
    assert.deepEqual((await download(`${row} [data-testid="download-report"]`))[1], again);
    assert.deepEqual((await readdir(downloads)).sort(), [csv, html, ...again].sort());
    parseCsv(await readFile(path.join(downloads, again[0]), "utf8"));
  });
});
