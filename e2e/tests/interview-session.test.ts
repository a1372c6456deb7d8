// Interview sessions in two real app windows against the local cloud: the interviewer creates a
// session (document, invitation, waiting room), the candidate joins from a second profile, the
// waiting room follows the join live and starts monitoring; then every refusal of the join screen
// and the create screen's password and invitation rules.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import { freePort, launchApp, type RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";
import { agreeToShare } from "../lib/monitorParties.ts";

// ---- page helpers (Chromium 102: force clicks, read the DOM rather than visibility) ----

const pathname = (page: Page) => decodeURIComponent(new URL(page.url()).pathname);

async function waitForText(page: Page, text: string, timeout = 20000): Promise<void> {
  await page.waitForFunction((t) => document.body.innerText.includes(t), text, { timeout });
}

async function waitForPath(page: Page, wanted: string | RegExp, timeout = 20000): Promise<string> {
  await page.waitForFunction(
    ([source, flags, exact]) => {
      const current = decodeURIComponent(location.pathname);
      return exact !== null ? current === exact : new RegExp(source, flags).test(current);
    },
    typeof wanted === "string"
      ? (["", "", wanted] as const)
      : ([wanted.source, wanted.flags, null] as const),
    { timeout },
  );
  return pathname(page);
}

/** Clicks the first button whose text or label is `name` (role queries need a newer engine). */
/** Waits for a join to land; a failure names the alert the screen showed instead. */
async function waitForJoin(w: Window, to: string): Promise<void> {
  try {
    // Nothing is written before the candidate agrees to what the session shares.
    await agreeToShare(w.page);
    await waitForPath(w.page, to, 60000);
  } catch (error) {
    const shown = await alertText(w.page).catch(() => null);
    const warnings = w.console.filter((l) => /error|failed/i.test(l)).slice(-3);
    throw new Error(`no move to ${to}; alert: ${shown}; console: ${warnings.join(" | ")}`, {
      cause: error,
    });
  }
}

async function press(page: Page, name: string, timeout = 20000): Promise<void> {
  const button = page
    .locator("button")
    .filter({ hasText: new RegExp(`^\\s*${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}\\s*$`) })
    .first();
  await button.click({ force: true, timeout });
}

async function fill(page: Page, placeholder: string, value: string): Promise<void> {
  await page.getByPlaceholder(placeholder, { exact: true }).fill(value, { force: true });
}

/** Moves inside the page as its own links do (history entry, no reload). */
async function go(page: Page, to: string): Promise<void> {
  await page.evaluate((p) => {
    history.pushState({}, "", p);
    dispatchEvent(new PopStateEvent("popstate"));
  }, to);
  await waitForPath(page, to);
}

async function alertText(page: Page): Promise<string | null> {
  return page.evaluate(() => document.querySelector('[role="alert"]')?.textContent ?? null);
}

async function expectAlert(page: Page, expected: string, timeout = 20000): Promise<void> {
  try {
    await page.waitForFunction(
      (t) => document.querySelector('[role="alert"]')?.textContent === t,
      expected,
      { timeout },
    );
  } catch {
    assert.equal(await alertText(page), expected, "alert text");
  }
}

/** The same ID with every letter in the other case: another document. */
function swapCase(text: string): string {
  const swapped = [...text]
    .map((c) => (c === c.toLowerCase() ? c.toUpperCase() : c.toLowerCase()))
    .join("");
  return swapped === text ? `${text.slice(0, 11)}Z` : swapped;
}

interface Window {
  app: RunningApp;
  page: Page;
  console: string[];
  dialogs: string[];
}

const DIALOG_MARK = "[dialog] ";

function recordDialogs(mark: string): void {
  window.alert = (message?: unknown) => console.log(`${mark}${String(message)}`);
}

// ---- the suite ----

let profiles: string;
const opened: RunningApp[] = [];

async function openSignedIn(
  profile: string,
  account: cloud.Account,
  env?: Record<string, string>,
): Promise<Window> {
  const app = await launchApp({ profile: path.join(profiles, profile), env });
  opened.push(app);
  const { page } = app;
  const lines: string[] = [];
  const dialogs: string[] = [];
  page.on("console", (m) => {
    const text = m.text();
    if (text.startsWith(DIALOG_MARK)) dialogs.push(text.slice(DIALOG_MARK.length));
    else lines.push(text);
  });
  // The window's own alert box is modal and the DevTools Protocol cannot close it here, so the
  // page's dialogs are recorded instead of shown (after reloads too).
  await page.addInitScript(recordDialogs, DIALOG_MARK);
  await page.evaluate(recordDialogs, DIALOG_MARK);
  await press(page, "Sign In");
  await fill(page, "Enter your email", account.email);
  await fill(page, "Enter your password", account.password);
  await press(page, "Sign In");
  await page.waitForFunction(
    () =>
      document.body.innerText.includes("Sign Out") ||
      !!document.querySelector('[data-screen="DashboardScreen"]'),
    undefined,
    { timeout: 30000 },
  );
  return { app, page, console: lines, dialogs };
}

const CREATION_FIELDS = [
  "name",
  "processes",
  "createdAt",
  "updatedAt",
  "userId",
  "isActive",
  "status",
  "customSuspiciousApps",
  "refreshRate",
  "candidateJoined",
  "sessionStarted",
  "expectedCandidateEmail",
  "candidateUserId",
].sort();

interface NewSession {
  name?: string;
  customApps?: string[];
  email: string;
  password: string;
}

/** Fills the create form and presses the button; returns the new ID once the waiting room opens. */
async function createThroughScreen(w: Window, session: NewSession): Promise<string> {
  await go(w.page, "/create-session");
  await waitForText(w.page, "Session Configuration");
  if (session.name !== undefined)
    await fill(w.page, "e.g., Frontend Developer Interview", session.name);
  for (const app of session.customApps ?? []) {
    await fill(w.page, "Add app name to flag as suspicious", app);
    await press(w.page, "Add");
  }
  await fill(w.page, "candidate@example.com", session.email);
  await fill(w.page, "Enter a secure password", session.password);
  await press(w.page, "Create Session");
  const landed = await waitForPath(w.page, /^\/session-waiting\/[A-Za-z0-9]{12}$/, 120000);
  return landed.split("/").at(-1)!;
}

async function joinThroughScreen(w: Window, typedId: string, password: string): Promise<void> {
  await go(w.page, "/join-session");
  await waitForText(w.page, "Enter the session ID and password to join a monitoring session");
  await fill(w.page, "Enter session ID", typedId);
  await fill(w.page, "Enter session password", password);
  await press(w.page, "Join Session");
}

/**
 * The Functions emulator loads a function on its first call, which can take a long while on a busy
 * machine; one call before the windows open keeps that out of the screens' waits.
 */
async function warmUpInvitations(account: cloud.Account): Promise<void> {
  const base =
    process.env.QUOREL_FUNCTIONS_URL ?? `http://127.0.0.1:5001/${cloud.PROJECT_ID}/us-central1`;
  await fetch(`${base}/sendEmail`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${account.idToken}` },
    // Refused (no such session), which is enough to load the function.
    body: JSON.stringify({ sessionId: "warm-up", to: account.email }),
  }).catch(() => {});
}

before(async () => {
  profiles = await mkdtemp(path.join(tmpdir(), "quorel-sessions-"));
});

after(async () => {
  for (const app of opened) await app.close().catch(() => {});
  await rm(profiles, { recursive: true, force: true });
});

describe("interview sessions", () => {
  let interviewer: Window;
  let candidate: Window;
  let owner: cloud.Account;
  let cand: cloud.Account;
  const password = "Pa55 word!";
  let sessionId = "";
  let passwordHash = "";

  before(async () => {
    owner = await cloud.createAccount({ verified: true, displayName: "Ada Interviewer" });
    cand = await cloud.createAccount({ verified: true, email: cloud.uniqueEmail("candidate") });
    await warmUpInvitations(owner);
    interviewer = await openSignedIn("interviewer", owner);
    candidate = await openSignedIn("candidate", cand);
  });

  test("create: exactly the creation fields, the invitation in the mailbox, the waiting room", async () => {
    const typedEmail = cand.email.toUpperCase();
    sessionId = await createThroughScreen(interviewer, {
      name: "Backend Interview",
      customApps: ["  Discord "],
      email: typedEmail,
      password,
    });
    const doc = await cloud.eventually("the new session", () => cloud.readSession(sessionId));
    assert.deepEqual(Object.keys(doc).sort(), CREATION_FIELDS);
    // The hash sits in the owner-only document beside the session, never in the session itself.
    const secret = await cloud.readSecret(sessionId);
    assert.deepEqual(Object.keys(secret ?? {}).sort(), ["password", "userId"]);
    assert.equal(secret?.userId, owner.uid);
    passwordHash = String(secret?.password);
    assert.match(passwordHash, /^\$2b\$10\$[./A-Za-z0-9]{53}$/);
    assert.ok(!passwordHash.includes(password));
    assert.deepEqual(
      { ...doc, createdAt: null, updatedAt: null },
      {
        name: "Backend Interview",
        processes: [],
        createdAt: null,
        updatedAt: null,
        userId: owner.uid,
        isActive: false,
        status: "waiting",
        customSuspiciousApps: ["discord"],
        refreshRate: 1,
        candidateJoined: false,
        sessionStarted: false,
        expectedCandidateEmail: cand.email.toLowerCase(),
        candidateUserId: null,
      },
    );
    assert.ok(doc.createdAt instanceof Date && doc.updatedAt instanceof Date, "server timestamps");
    // The waiting room opens only once the invitation call has settled.
    assert.deepEqual(
      interviewer.console.filter((l) => l.startsWith("Email sending failed:")),
      [],
      "invitation sent",
    );

    const mail = await cloud.eventually("the invitation", async () => {
      const r = await fetch(
        `${cloud.MAILBOX_URL}/api/messages?to=${encodeURIComponent(typedEmail)}`,
      );
      const list = (await r.json()) as { html: string; to: string[] }[];
      return list.find((m) => m.html.includes(sessionId));
    });
    assert.ok(mail.html.includes(password), "password in the invitation");
    assert.ok(mail.html.includes("Ada Interviewer"), "inviter named");

    await waitForText(interviewer.page, "Waiting for Candidate");
    assert.equal(await interviewer.page.getByTestId("session-status").textContent(), "Waiting");
    assert.equal(
      await interviewer.page.getByTestId("session-name").textContent(),
      "Backend Interview",
    );

    await interviewer.page.locator('button[aria-label="Copy session ID"]').click({ force: true });
    await waitForText(interviewer.page, "Copied to clipboard!");
    await interviewer.page.waitForFunction(
      () => !document.body.innerText.includes("Copied to clipboard!"),
    );
  });

  test("join with blanks round the ID: join fields, first process list, live switch, start", async () => {
    // A mark that a reload would wipe: the waiting room must follow the join by itself.
    await interviewer.page.evaluate(
      () => ((window as unknown as { stayed: boolean }).stayed = true),
    );
    await joinThroughScreen(candidate, `   ${sessionId}  `, password);
    await waitForJoin(candidate, `/monitor/${sessionId}`);
    assert.ok(candidate.console.includes(`Reading session at: sessionJoins/${sessionId}`));
    // The host recorded the join itself (its failure would only be this warning).
    assert.deepEqual(
      candidate.console.filter((l) => l.startsWith("join_session_and_start_monitoring failed:")),
      [],
    );

    const joined = await cloud.eventually("the join fields", async () => {
      const d = await cloud.readSession(sessionId);
      return d?.candidateJoined === true &&
        Array.isArray(d.candidateProcesses) &&
        d.candidateProcesses.length > 0
        ? d
        : undefined;
    });
    assert.equal(joined.candidateUserId, cand.uid);
    assert.ok(joined.candidateJoinedAt instanceof Date);
    assert.ok(joined.lastUpdate instanceof Date);
    assert.equal(joined.status, "waiting");
    assert.equal(joined.sessionStarted, false);
    assert.equal(joined.name, "Backend Interview");
    const processes = joined.candidateProcesses as { pid: string; name: string }[];
    assert.ok(
      processes.every(
        (p) => typeof p.pid === "string" && /^\d+$/.test(p.pid) && typeof p.name === "string",
      ),
    );
    assert.ok(
      processes.some((p) => p.name.endsWith("/quorel")),
      "the host lists its own executable",
    );

    await waitForText(interviewer.page, "Candidate Connected!");
    assert.equal(
      await interviewer.page.getByTestId("session-status").textContent(),
      "Connected - Ready",
    );
    assert.equal(
      await interviewer.page.evaluate(() => (window as unknown as { stayed?: boolean }).stayed),
      true,
      "no reload",
    );

    await press(interviewer.page, "Start Monitoring Now");
    await waitForText(interviewer.page, "Starting monitoring session...");
    assert.equal(
      pathname(interviewer.page),
      `/session-waiting/${sessionId}`,
      "still waiting during the delay",
    );
    const started = await cloud.eventually("the start fields", async () => {
      const d = await cloud.readSession(sessionId);
      return d?.status === "active" ? d : undefined;
    });
    assert.equal(started.sessionStarted, true);
    assert.equal(started.isActive, true);
    assert.ok(started.monitoringStartedAt instanceof Date);
    await waitForPath(interviewer.page, `/monitor/${sessionId}`);
  });

  test("refusals with their texts, in order; a second join by the same account passes", async () => {
    const base = {
      name: "Seeded",
      processes: [],
      createdAt: new Date(),
      updatedAt: new Date(),
      userId: owner.uid,
      isActive: false,
      status: "waiting",
      customSuspiciousApps: [],
      refreshRate: 1,
      candidateJoined: false,
      sessionStarted: false,
      expectedCandidateEmail: cand.email.toLowerCase(),
      candidateUserId: null,
    } satisfies Record<string, cloud.FieldValue>;
    const seeded = (suffix: string) =>
      `Sd${Date.now().toString(36).slice(-6)}${suffix}`.slice(0, 12).padEnd(12, "x");
    const expired = seeded("ex");
    const otherEmail = seeded("em");
    const locked = seeded("lk");
    for (const id of [expired, otherEmail, locked])
      await cloud.seedSecret(id, { userId: owner.uid, password: passwordHash });
    await cloud.seedSession(expired, { ...base, status: "expired" });
    await cloud.seedSession(otherEmail, {
      ...base,
      expectedCandidateEmail: "someone.else@example.com",
    });
    await cloud.seedSession(locked, {
      ...base,
      expectedCandidateEmail: "",
      candidateUserId: "another-candidate",
    });

    const page = candidate.page;
    await go(page, "/join-session");
    await waitForText(page, "How it works:");
    // Enter starts a join even while the button waits for the empty fields.
    await page.getByPlaceholder("Enter session ID", { exact: true }).press("Enter");
    await expectAlert(page, "Session ID and password required");

    const cases: Array<[string, string, string]> = [
      ["NoSuchSessn1", password, "Session not found"],
      [swapCase(sessionId), password, "Session not found"],
      [expired, password, "This session has ended and is no longer available"],
      [sessionId, `${password} `, "Incorrect password"],
      [otherEmail, password, "You're not authorized to join this session."],
      [locked, password, "This session is already locked to another candidate."],
    ];
    for (const [id, typed, text] of cases) {
      await fill(page, "Enter session ID", id);
      await fill(page, "Enter session password", typed);
      await press(page, "Join Session");
      await expectAlert(page, text);
      assert.equal(pathname(page), "/join-session", `${text}: stays`);
      assert.equal(
        await page.getByPlaceholder("Enter session ID", { exact: true }).inputValue(),
        id,
        "the entries stay",
      );
    }
    for (const id of [expired, otherEmail, locked]) {
      assert.notEqual((await cloud.readSession(id))?.candidateJoined, true, `${id} untouched`);
    }

    await joinThroughScreen(candidate, sessionId, password);
    await waitForJoin(candidate, `/monitor/${sessionId}`);
    const again = await cloud.readSession(sessionId);
    assert.equal(again?.candidateUserId, cand.uid);
    assert.equal(again?.status, "active", "the status read is kept");
  });

  test("the form wants a candidate e-mail; a session without one admits the first account and then only it", async () => {
    const before = await cloud.listSessionIds();
    await go(interviewer.page, "/create-session");
    await waitForText(interviewer.page, "Session Configuration");
    await fill(interviewer.page, "candidate@example.com", "no-at-sign.example.com");
    await fill(interviewer.page, "Enter a secure password", "letmein");
    await press(interviewer.page, "Create Session");
    await cloud.eventually("the refusal dialog", async () => interviewer.dialogs.at(-1));
    assert.equal(
      interviewer.dialogs.at(-1),
      "Error: Invalid Email\nPlease enter a valid candidate email address.",
    );
    assert.deepEqual((await cloud.listSessionIds()).sort(), before.sort(), "nothing written");

    // Sessions made before the form asked for an address are open to the first account.
    const open = await createThroughScreen(interviewer, { email: cand.email, password: "letmein" });
    await cloud.updateSession(open, { expectedCandidateEmail: "" });
    const doc = await cloud.readSession(open);
    assert.equal(doc?.expectedCandidateEmail, "");
    assert.match(String(doc?.name), /^Session \S+/);

    await joinThroughScreen(candidate, open, "letmein");
    await waitForJoin(candidate, `/monitor/${open}`);
    assert.equal((await cloud.readSession(open))?.candidateUserId, cand.uid);

    // Another signed-in account (the interviewer's own) now meets the lock.
    await joinThroughScreen(interviewer, open, "letmein");
    await expectAlert(interviewer.page, "This session is already locked to another candidate.");
  });

  test("password rules: five characters refused, six blanks accepted; a refused invitation is only logged", async () => {
    const before = await cloud.listSessionIds();
    await go(interviewer.page, "/create-session");
    await waitForText(interviewer.page, "Session Configuration");
    await fill(interviewer.page, "candidate@example.com", "jane@example.com");
    await fill(interviewer.page, "Enter a secure password", "12345");
    await press(interviewer.page, "Create Session");
    await cloud.eventually("the refusal dialog", async () => interviewer.dialogs.at(-1));
    assert.equal(
      interviewer.dialogs.at(-1),
      "Error: Invalid Password\nPassword must be at least 6 characters long.",
    );
    assert.ok(
      interviewer.console.includes(
        "Toast: Invalid Password - Password must be at least 6 characters long.",
      ),
    );
    assert.equal(pathname(interviewer.page), "/create-session");
    assert.deepEqual((await cloud.listSessionIds()).sort(), before.sort(), "nothing written");

    const dialogsBefore = interviewer.dialogs.length;
    const failuresBefore = interviewer.console.filter((l) =>
      l.startsWith("Email sending failed:"),
    ).length;
    const blanks = await createThroughScreen(interviewer, {
      email: "nobody@refused.invalid",
      password: "      ",
    });
    await waitForText(interviewer.page, "Waiting for Candidate");
    await cloud.eventually("the logged invitation failure", async () =>
      interviewer.console.filter((l) => l.startsWith("Email sending failed:")).length >
      failuresBefore
        ? true
        : undefined,
    );
    assert.equal(interviewer.dialogs.length, dialogsBefore, "the user is told nothing");
    assert.match(String((await cloud.readSecret(blanks))?.password), /^\$2b\$10\$/);
  });

  test("functions out of reach: the invitation failure is only logged and the waiting room opens", async () => {
    // The host's HTTP client goes through this proxy, where nothing listens; the page's own
    // traffic to loopback never uses a proxy, so sign-in and the document write still work.
    const deadProxy = `http://127.0.0.1:${await freePort()}`;
    const cut = await openSignedIn("interviewer-offline", owner, {
      http_proxy: deadProxy,
      HTTP_PROXY: deadProxy,
    });
    const id = await createThroughScreen(cut, { email: cand.email, password: "letmein" });
    await waitForText(cut.page, "Waiting for Candidate");
    const failures = cut.console.filter((l) => l.startsWith("Email sending failed:"));
    assert.equal(failures.length, 1, "logged once");
    assert.deepEqual(cut.dialogs, [], "the user is told nothing");
    assert.equal((await cloud.readSession(id))?.status, "waiting");
    const mail = (await (
      await fetch(`${cloud.MAILBOX_URL}/api/messages?to=${encodeURIComponent(cand.email)}`)
    ).json()) as { html: string }[];
    assert.ok(!mail.some((m) => m.html.includes(id)), "no invitation went out");
  });
});
