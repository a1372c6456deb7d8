// The dashboard in one real app window against the local cloud, with session documents seeded
// through the Firestore stand-in: the empty list, each kind of row and what it does to the six
// actions, the deletions at the list load, the clean-up of long-expired sessions, and "Expire".
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import type { RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";
import { go, openParty, press, signIn, waitFor, type Party } from "../lib/monitorParties.ts";

const ACTIONS = [
  "Start Monitoring",
  "Join Session",
  "New Session",
  "Create Video Session",
  "Join Video Session",
  "Run AI Analysis",
];

let folder: string;
let party: Party;
let account: cloud.Account;
const opened: RunningApp[] = [];
const seeded: string[] = [];
const stamp = Date.now().toString(36).slice(-6);
const id = (tag: string) => `Db${stamp}${tag}`.padEnd(12, "x").slice(0, 12);
const minutesAgo = (m: number) => new Date(Date.now() - m * 60_000);

async function seed(tag: string, fields: Record<string, cloud.FieldValue>): Promise<string> {
  const sessionId = id(tag);
  await cloud.seedSession(sessionId, {
    userId: account.uid,
    name: `Session ${tag}`,
    processes: [],
    ...fields,
  });
  seeded.push(sessionId);
  return sessionId;
}

async function clearSeeded() {
  await Promise.all(
    seeded.splice(0).map((s) =>
      fetch(
        `${cloud.FIRESTORE_URL}/v1/projects/${cloud.PROJECT_ID}/databases/(default)/documents/sessionJoins/${s}`,
        {
          method: "DELETE",
          // The stand-in's administrator, as the seeding helpers use.
          headers: { Authorization: "Bearer owner" },
        },
      ),
    ),
  );
}

/** Leaves the dashboard and comes back, which loads the list again; waits until it is loaded. */
async function reloadDashboard() {
  await go(party.page, "/not-a-screen");
  // Both moves can be rendered as one, which keeps the screen mounted with its old list: the
  // dashboard has to be gone before it is asked for again.
  await waitFor(
    party.page,
    "the dashboard gone",
    `return !document.body.innerText.includes("Your Recent Sessions");`,
  );
  await go(party.page, "/dashboard");
  await waitFor(
    party.page,
    "the loaded list",
    `return document.body.innerText.includes("Your Recent Sessions") && !document.body.innerText.includes("Loading your sessions...");`,
    null,
    90000,
  );
}

interface Row {
  id: string;
  title: string;
  badge: string;
  details: string;
  remaining: string | null;
  status: string;
  buttons: string[];
  red: boolean;
}

const rows = (): Promise<Row[]> =>
  party.page.evaluate(() =>
    [...document.querySelectorAll('[data-testid="session-row"]')].map((r) => ({
      id: r.getAttribute("data-session-id") ?? "",
      title: r.querySelector('[data-testid="session-title"]')?.textContent ?? "",
      badge: r.querySelector('[data-testid="session-badge"]')?.textContent ?? "",
      details: r.querySelector('[data-testid="session-details"]')?.textContent ?? "",
      remaining: r.querySelector('[data-testid="session-remaining"]')?.textContent ?? null,
      status: r.querySelector('[data-testid="session-status"]')?.textContent ?? "",
      buttons: [...r.querySelectorAll("button")].map((b) => b.textContent?.trim() ?? ""),
      red: r.className.includes("bg-red-500"),
    })),
  );

/** Each action button's text and whether it is enabled, in card order. */
const actions = () =>
  party.page.evaluate(() =>
    [...document.querySelectorAll('[data-testid="action-card"] button')].map((b) => [
      b.textContent?.trim(),
      !(b as HTMLButtonElement).disabled,
    ]),
  );

before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), "quorel-dashboard-"));
  account = await cloud.createAccount({ verified: true, email: cloud.uniqueEmail("dash.owner") });
  party = await openParty(path.join(folder, "profile"), opened);
  await signIn(party, account);
});

after(async () => {
  await clearSeeded();
  await Promise.all(opened.map((a) => a.close()));
  await rm(folder, { recursive: true, force: true });
});

describe("dashboard", () => {
  test("no sessions: greeting by the e-mail's local part, empty texts, six usable actions", async () => {
    await reloadDashboard();
    const text = await party.page.evaluate(() => document.body.innerText);
    assert.ok(text.includes(`Welcome back, ${account.email.split("@")[0]}`), text);
    assert.ok(text.includes("No sessions found."));
    assert.ok(text.includes("Create your first monitoring session to get started!"));
    assert.deepEqual(
      await actions(),
      ACTIONS.map((a) => [a, true]),
    );
  });

  test("each kind of row, evidence kept for a day, deletions at the list load, and the running-session rule", async () => {
    const waiting = await seed("a", { status: "waiting", createdAt: minutesAgo(59) });
    const expired = await seed("b", {
      status: "expired",
      createdAt: minutesAgo(10),
      expiredAt: minutesAgo(2),
    });
    const longEnded = await seed("h", {
      status: "expired",
      createdAt: minutesAgo(26 * 60),
      expiredAt: minutesAgo(25 * 60),
    });
    const ended = await seed("c", { status: "ended", createdAt: minutesAgo(5) });
    const undated = await seed("d", { status: "active" });
    const flagged = await seed("e", {
      status: "waiting",
      createdAt: minutesAgo(3),
      hasSuspiciousActivity: true,
      suspiciousProcessHistory: [1, 2, 3].map((n) => ({
        pid: String(n),
        name: "/opt/cluely/x",
        detectedAt: new Date(),
        sessionId: "x",
      })),
      processes: [{ pid: "9", name: "/usr/bin/bash" }],
    });
    await reloadDashboard();
    await cloud.eventually(
      "the session ended over a day ago deleted",
      async () => ((await cloud.readSession(longEnded)) === undefined ? true : undefined),
      30000,
    );
    const byId = new Map((await rows()).map((r) => [r.id, r]));
    assert.deepEqual([...byId.keys()], [waiting, expired, ended, undated, flagged]);
    // Ended two minutes ago: kept, read-only, with its report.
    const b = byId.get(expired)!;
    assert.deepEqual(
      [b.badge, b.remaining, b.buttons],
      ["Expired", null, ["Download report", "View"]],
    );

    const a = byId.get(waiting)!;
    assert.equal(a.badge, "Active");
    assert.match(a.remaining ?? "", /^Time remaining: 00:0[01]:\d\d$/);
    assert.deepEqual(a.buttons, ["Expire", "Download report", "View"]);
    assert.match(
      a.details,
      new RegExp(`^ID: ${waiting} • (59 minutes|about 1 hour) ago • 0 processes$`),
    );
    assert.equal(a.status, "Clean");

    const c = byId.get(ended)!;
    assert.deepEqual(
      [c.badge, c.status, c.remaining, c.buttons],
      ["Ended", "Ended", null, ["Download report", "View"]],
    );

    const d = byId.get(undated)!;
    assert.deepEqual(
      [d.badge, d.remaining, d.buttons],
      ["Expired", null, ["Download report", "View"]],
    );
    assert.match(d.details, /• Unknown time •/);
    assert.ok(await cloud.readSession(undated), "the undated session stays");

    const e = byId.get(flagged)!;
    assert.equal(e.red, true);
    assert.equal(e.status, "Suspicious");
    assert.ok(e.details.endsWith(" • 1 processes • 3 suspicious detections"), e.details);

    assert.deepEqual(await actions(), [
      ["Start Monitoring", true],
      ["Session Active", false],
      ["Session Active", false],
      ["Create Video Session", false],
      ["Join Video Session", false],
      ["Run AI Analysis", true],
    ]);

    // Expire asks first, then ends the session in the owner's name; the row stays, read-only.
    await party.page
      .locator(`[data-session-id="${waiting}"] button`)
      .filter({ hasText: "Expire" })
      .click({ force: true });
    await waitFor(
      party.page,
      "the question",
      `return !!document.querySelector('[data-testid="confirm-dialog"]');`,
    );
    assert.equal(await cloud.readSession(waiting).then((s) => s?.status), "waiting");
    await party.page.locator('[data-testid="confirm-accept"]').click({ force: true });
    const doc = await cloud.eventually(
      "the expiry",
      async () => {
        const s = await cloud.readSession(waiting);
        return s?.status === "expired" ? s : undefined;
      },
      30000,
    );
    assert.equal(doc.endedBy, account.uid);
    assert.equal(doc.endReason, "byUser");
    await waitFor(
      party.page,
      "the row read-only",
      `const r = document.querySelector('[data-session-id="${waiting}"]'); return !!r && ![...r.querySelectorAll("button")].some((b) => b.textContent.trim() === "Expire");`,
      null,
      30000,
    );
  });

  test("ended sessions leave the actions free; View opens the live monitor", async () => {
    await clearSeeded();
    const ended = await seed("f", { status: "ended", createdAt: minutesAgo(20) });
    await reloadDashboard();
    assert.deepEqual(
      (await rows()).map((r) => r.id),
      [ended],
    );
    assert.deepEqual(
      await actions(),
      ACTIONS.map((a) => [a, true]),
    );
    await press(party.page, "View");
    await waitFor(
      party.page,
      "the monitor path",
      `return location.pathname === arg;`,
      `/monitor/${ended}`,
    );
  });

  test("twelve sessions: the first ten by ID are listed; a long-expired one beyond them is cleaned up", async () => {
    await clearSeeded();
    const ids: string[] = [];
    for (let n = 1; n <= 11; n++)
      ids.push(
        await seed(`g${String(n).padStart(2, "0")}`, {
          status: "ended",
          createdAt: minutesAgo(30),
        }),
      );
    const old = await seed("g12", {
      status: "expired",
      createdAt: minutesAgo(3 * 1440),
      expiredAt: minutesAgo(2 * 1440),
    });
    await reloadDashboard();
    assert.deepEqual(
      (await rows()).map((r) => r.id),
      ids.slice(0, 10),
    );
    await cloud.eventually(
      "the long-expired session cleaned up",
      async () => ((await cloud.readSession(old)) === undefined ? true : undefined),
      30000,
    );
    // The console line travels separately from the deletion: wait for it too.
    await cloud.eventually(
      "the clean-up's console line",
      async () => (party.console.includes("Auto-deleted 1 expired sessions") ? true : undefined),
      30000,
    );
    assert.ok(await cloud.readSession(ids[10]), "the eleventh stays");
  });
});
