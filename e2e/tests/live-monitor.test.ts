// The live monitor in two real app windows against the local cloud, reached by creating, joining
// and starting a session through the screens: the candidate's window reports
// this machine's processes, the interviewer's window flags real processes started from folders
// named after cheating tools (copies of /bin/sleep), records them once per process, follows custom
// entries, judges a silent candidate disconnected, and the session's hour ends in expiry.
import assert from "node:assert/strict";
import path from "node:path";
import { before, describe, test } from "node:test";
import * as cloud from "../lib/cloud.ts";
import {
  activeSession,
  agreeToShare,
  confirmDialog,
  buttonCount,
  go,
  newSessionId,
  openMonitor,
  press,
  signIn,
  stopTool,
  testIdText,
  waitFor,
  waitForDashboard,
  waitForNoRow,
  waitForRow,
  waitForTestId,
  type Party,
  useSuiteFolder,
} from "../lib/monitorParties.ts";

const EXPIRED_TEXT = "This session has expired and can be deleted from the dashboard.";
const EXPIRED_DIALOG =
  "Session Expired\nThe monitoring session has expired and will auto-delete in 24 hours.";

const suite = useSuiteFolder("quorel-live-");
const openWindow = suite.openWindow;
/** A copy of sleep under this suite's tools folder, e.g. ".../tools/interview coder/sleep". */
const startTool = suite.startTool;

type History = { pid: string; name: string; detectedAt: Date; sessionId: string }[];
const historyOf = async (id: string) =>
  ((await cloud.readSession(id))?.suspiciousProcessHistory ?? []) as History;
/** Entries of processes started from one folder of this suite. */
const entriesFrom = (history: History, folder: string) =>
  history.filter((e) => e.name.startsWith(suite.toolFolder(folder).toLowerCase() + "/"));

// ---- the suite ----

describe("live monitor", () => {
  let owner: cloud.Account;
  let cand: cloud.Account;
  let interviewer: Party;
  let candidate: Party;
  let sessionId: string;

  let consoleBeforeStart = 0;

  // The real road to a running session: create, join, start.
  before(async () => {
    owner = await cloud.createAccount({ verified: true, displayName: "Iris Interviewer" });
    cand = await cloud.createAccount({ verified: true, email: cloud.uniqueEmail("livecand") });
    [interviewer, candidate] = await Promise.all([
      openWindow("interviewer"),
      openWindow("candidate"),
    ]);
    await Promise.all([signIn(interviewer, owner), signIn(candidate, cand)]);
    const password = "live-monitor";
    const fill = (party: Party, placeholder: string, value: string) =>
      party.page.getByPlaceholder(placeholder, { exact: true }).fill(value, { force: true });

    await go(interviewer.page, "/create-session");
    await waitFor(
      interviewer.page,
      "the create form",
      `return document.body.innerText.includes("Session Configuration");`,
    );
    await fill(interviewer, "candidate@example.com", cand.email);
    await fill(interviewer, "Enter a secure password", password);
    await press(interviewer.page, "Create Session");
    await waitFor(
      interviewer.page,
      "the waiting room",
      `return /^\\/session-waiting\\/[A-Za-z0-9]{12}$/.test(location.pathname);`,
    );
    sessionId = new URL(interviewer.page.url()).pathname.split("/").at(-1)!;

    await go(candidate.page, "/join-session");
    await waitFor(
      candidate.page,
      "the join form",
      `return !!document.querySelector('input[placeholder="Enter session password"]');`,
    );
    await fill(candidate, "Enter session ID", sessionId);
    await fill(candidate, "Enter session password", password);
    await press(candidate.page, "Join Session");
    await agreeToShare(candidate.page);
    await waitFor(
      candidate.page,
      "the candidate's monitor",
      `return location.pathname === arg;`,
      `/monitor/${sessionId}`,
    );

    await waitFor(
      interviewer.page,
      "the joined candidate",
      `return document.body.innerText.includes("Candidate Connected!");`,
    );
    consoleBeforeStart = candidate.console.length;
    await press(interviewer.page, "Start Monitoring Now");
    await waitFor(
      interviewer.page,
      "the interviewer's monitor",
      `return location.pathname === arg;`,
      `/monitor/${sessionId}`,
    );
  });

  test("the candidate beats and reports through the host; the interviewer sees the processes", async () => {
    const doc = await cloud.eventually(
      "the candidate's reports",
      async () => {
        const d = await cloud.readSession(sessionId);
        return d?.lastCandidateHeartbeat instanceof Date &&
          d.candidateLastSeen instanceof Date &&
          Array.isArray(d.candidateProcesses)
          ? d
          : undefined;
      },
      45000,
    );
    assert.equal(doc.candidateDisconnected, false);
    const reported = doc.candidateProcesses as { pid: string; name: string }[];
    assert.ok(
      reported.some((p) => p.name.endsWith("/quorel")),
      "the host lists its own executable",
    );

    await waitFor(
      interviewer.page,
      "the candidate's processes",
      `return Number(document.querySelector('[data-testid="figure-total"]')?.textContent) > 0;`,
    );
    assert.match((await testIdText(interviewer.page, "remaining")) ?? "", /^00:(59|58):\d\d$/);
    assert.equal(await testIdText(interviewer.page, "figure-suspicious"), "0");
    assert.ok(candidate.console.includes(`💓 Heartbeat active ${sessionId}`));
    assert.ok(candidate.console.includes("✅ Initial heartbeat written"));
    const reports = (lines: string[]) =>
      lines.filter((l) => new RegExp(`^Updated \\d+ processes for session ${sessionId}$`).test(l));
    // The reporter waits for the start; the host then writes candidateLastSeen with each report.
    assert.deepEqual(reports(candidate.console.slice(0, consoleBeforeStart)), []);
    assert.ok(reports(candidate.console).length > 0);
    assert.equal(
      interviewer.console.filter((l) => l.startsWith("Updated ")).length,
      0,
      "the interviewer's machine never reports",
    );
  });

  for (const [folder, tool] of [
    ["interview coder", "Interview Coder"],
    ["Cluely", "Cluely"],
  ] as const) {
    test(`a process under "${folder}" is flagged and recorded once per process ID`, async () => {
      const historyBefore = (await historyOf(sessionId)).length;
      const first = await startTool(`${folder}`);
      await waitForRow(interviewer.page, "suspicious-card", tool, first.pid);
      await waitForTestId(
        interviewer.page,
        "flagged-alert",
        "1 suspicious process detected! Cheating tools or unauthorized applications found.",
      );
      await waitForTestId(
        interviewer.page,
        "history-banner",
        `This session has been flagged as suspicious due to detected cheating tools. Total suspicious processes detected: ${historyBefore + 1}`,
      );
      assert.equal(
        await testIdText(interviewer.page, "figure-suspicious"),
        String(historyBefore + 1),
      );
      // The candidate's screen shows the same list and banners.
      await waitForRow(candidate.page, "suspicious-card", tool, first.pid);

      const doc = await cloud.readSession(sessionId);
      assert.equal(doc?.hasSuspiciousActivity, true);
      assert.ok(doc?.lastSuspiciousActivity instanceof Date);
      // Several more reports of the same process add nothing.
      await new Promise((r) => setTimeout(r, 7000));
      let history = await historyOf(sessionId);
      assert.equal(history.length, historyBefore + 1);
      const mine = entriesFrom(history, folder);
      assert.equal(mine.length, 1);
      assert.equal(mine[0].pid, String(first.pid));
      assert.equal(mine[0].name, path.join(suite.toolFolder(folder), "sleep").toLowerCase());
      assert.equal(mine[0].sessionId, sessionId);
      assert.ok(mine[0].detectedAt instanceof Date);

      await stopTool(first);
      await waitForNoRow(interviewer.page, "suspicious-card", tool);
      const again = await startTool(`${folder}`);
      await waitForRow(interviewer.page, "suspicious-card", tool, again.pid);
      history = await cloud.eventually("the second entry", async () => {
        const h = await historyOf(sessionId);
        return h.length === historyBefore + 2 ? h : undefined;
      });
      assert.deepEqual(
        entriesFrom(history, folder).map((e) => e.pid),
        [String(first.pid), String(again.pid)],
      );
      await stopTool(again);
      await waitForNoRow(interviewer.page, "suspicious-card", tool);
      assert.equal(await testIdText(interviewer.page, "flagged-alert"), null);
    });
  }

  test("a custom entry flags a process at once and removing it un-flags; the candidate sees only the badges", async () => {
    const mark = `qmark${Date.now().toString(36)}`;
    const tool = await startTool("plain", mark);
    const page = interviewer.page;
    const fullName = path.join(suite.toolFolder("plain"), mark).toLowerCase();
    await waitForRow(page, "system-card", fullName, tool.pid);

    await press(page, "Custom Apps");
    await page
      .getByPlaceholder("Enter app name to flag as suspicious", { exact: true })
      .fill(mark.toUpperCase(), { force: true });
    await page
      .getByPlaceholder("Enter app name to flag as suspicious", { exact: true })
      .press("Enter");
    const title = mark[0].toUpperCase() + mark.slice(1);
    await waitForRow(page, "suspicious-card", title, tool.pid);
    assert.deepEqual((await cloud.readSession(sessionId))?.customSuspiciousApps, [mark]);

    await waitFor(
      candidate.page,
      "the candidate's custom badges",
      `return document.querySelector('[data-testid="stored-custom-apps"]')?.textContent?.includes(arg);`,
      mark,
    );
    await waitForRow(candidate.page, "suspicious-card", title, tool.pid);
    assert.equal(await buttonCount(candidate.page, "Custom Apps"), 0);
    assert.equal(await testIdText(candidate.page, "custom-panel"), null);

    // A stored disconnect flag is the interviewer's business only.
    await cloud.updateSession(sessionId, {
      candidateDisconnected: true,
      customSuspiciousApps: [mark, "zz-marker"],
    });
    await waitFor(
      candidate.page,
      "the candidate's snapshot",
      `return document.querySelector('[data-testid="stored-custom-apps"]')?.textContent?.includes("zz-marker");`,
    );
    assert.equal(await testIdText(candidate.page, "disconnect-banner"), null);

    await page.locator(`button[aria-label="Remove ${mark}"]`).click({ force: true });
    await waitForNoRow(page, "suspicious-card", title);
    await waitForRow(page, "system-card", fullName, tool.pid);
    assert.deepEqual((await cloud.readSession(sessionId))?.customSuspiciousApps, ["zz-marker"]);
    await stopTool(tool);
  });

  test("a killed candidate window is judged disconnected within 30 s with no other change; reopening clears it", async () => {
    const killedAt = Date.now();
    process.kill(-candidate.app.child.pid!, "SIGKILL");
    await waitFor(
      interviewer.page,
      "the disconnected chip",
      `return /^Disconnected since \\d\\d:\\d\\d:\\d\\d$/.test(document.querySelector('[data-testid="connection-chip"]')?.textContent ?? "");`,
      null,
      40_000,
    );
    const judgedAfter = Date.now() - killedAt;
    console.log(`disconnect judged ${judgedAfter} ms after the candidate's window was killed`);
    assert.ok(judgedAfter <= 30_000, `judged after ${judgedAfter} ms`);
    assert.match(
      (await testIdText(interviewer.page, "disconnect-banner")) ?? "",
      /^Candidate disconnected - no heartbeat since \d\d:\d\d:\d\d\. The list below is not current\.$/,
    );
    await cloud.eventually("the stored flag", async () =>
      (await cloud.readSession(sessionId))?.candidateDisconnected === true ? true : undefined,
    );
    await cloud.eventually("the timeline's disconnect", async () =>
      Object.values(
        ((await cloud.readSession(sessionId))?.timeline ?? {}) as Record<string, { kind: string }>,
      ).some((e) => e.kind === "disconnected")
        ? true
        : undefined,
    );
    await candidate.app.close();

    candidate = await openWindow("candidate"); // the stored account signs in again
    await waitForDashboard(candidate.page);
    await openMonitor(candidate, sessionId);
    // A new window signs in and opens the monitor first: slow on a busy machine.
    await waitForTestId(interviewer.page, "disconnect-banner", null, 90_000);
    assert.equal((await cloud.readSession(sessionId))?.candidateDisconnected, false);
  });

  test("the candidate's expire names the candidate; the interviewer's screen shows the expiry", async () => {
    await press(candidate.page, "Expire Session");
    await confirmDialog(candidate.page);
    await waitFor(candidate.page, "the dashboard", `return location.pathname === "/dashboard";`);
    assert.deepEqual(candidate.dialogs.slice(-1), [EXPIRED_DIALOG]);
    const doc = await cloud.readSession(sessionId);
    assert.equal(doc?.status, "expired");
    assert.equal(doc?.endedBy, cand.uid);
    assert.equal(doc?.manuallyExpired, true);
    assert.equal(doc?.wasSuspicious, true);
    assert.ok(doc?.expiredAt instanceof Date);
    assert.equal(typeof doc?.finalProcessCount, "number");
    assert.ok((doc?.finalProcessCount as number) > 0);
    await waitForTestId(interviewer.page, "session-error-text", EXPIRED_TEXT);
    // The other party is told who ended it and when.
    await waitFor(
      interviewer.page,
      "who ended it",
      `return /^The candidate ended this session at \\d\\d:\\d\\d:\\d\\d\\.$/.test(document.querySelector('[data-testid="ended-by"]')?.textContent ?? "");`,
    );
  });

  test("59 min 50 s old: the five-minute banner, then expiry by itself at the hour; the other party sees it expired", async () => {
    const id = newSessionId();
    const createdAt = new Date(Date.now() - 3590_000);
    await cloud.seedSession(id, activeSession(owner, cand, { createdAt }));
    await openMonitor(candidate, id);
    await waitFor(
      candidate.page,
      "the five-minute banner",
      `return /^Session will automatically end in 00:00:(0\\d|10)\\. Save any important data now\\.$/.test(document.querySelector('[data-testid="lifetime-banner"]')?.textContent ?? "");`,
    );
    await waitFor(
      candidate.page,
      "the dashboard after the expiry",
      `return location.pathname === "/dashboard";`,
      null,
      30000,
    );
    const doc = await cloud.readSession(id);
    assert.equal(doc?.status, "expired");
    assert.equal(doc?.endedBy, cand.uid);
    assert.equal(doc?.manuallyExpired, true);
    assert.equal(doc?.wasSuspicious, false);
    // Expired by the lifetime, on the hour of the session's creation (by the same machine's clock).
    const age = (doc?.expiredAt as Date).getTime() - createdAt.getTime();
    assert.ok(age >= 3600_000 && age < 3602_000, `expired ${age} ms after creation`);
    assert.equal(candidate.dialogs.at(-1), EXPIRED_DIALOG);

    await openMonitor(interviewer, id);
    await waitForTestId(interviewer.page, "session-error-text", EXPIRED_TEXT);
  });

  test("a session over an hour old is expired by the first snapshot", async () => {
    const id = newSessionId();
    await cloud.seedSession(
      id,
      activeSession(owner, cand, { createdAt: new Date(Date.now() - 3700_000) }),
    );
    const dialogs = candidate.dialogs.length;
    await openMonitor(candidate, id);
    await waitFor(
      candidate.page,
      "the dashboard after the expiry",
      `return location.pathname === "/dashboard";`,
    );
    assert.deepEqual(candidate.dialogs.slice(dialogs), [EXPIRED_DIALOG]);
    const doc = await cloud.readSession(id);
    assert.equal(doc?.status, "expired");
    assert.equal(doc?.endedBy, cand.uid);
    assert.equal(doc?.manuallyExpired, true);
  });
});
