// The two parties of a live monitor in real app windows, and the real processes they watch: window
// helpers (Chromium 102: force clicks, read the DOM rather than visibility), tool processes copied
// from /bin/sleep into folders named after tools, and an active session seeded over REST.
import { spawn, type ChildProcess } from "node:child_process";
import { copyFile, mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import type { Page } from "playwright-core";
import { launchApp, type RunningApp } from "./app.ts";
import { createAccount, seedSession, type Account, type FieldValue } from "./cloud.ts";

export interface Party {
  app: RunningApp;
  page: Page;
  console: string[];
  /** Texts the page handed to window.alert, in order. */
  dialogs: string[];
}

const DIALOG_MARK = "[quorel-e2e dialog] ";

// The offscreen window shows an alert as a modal message box that nothing can close over the
// DevTools Protocol, and the page would wait on it for ever: the suites record the text instead.
function recordAlerts(mark: string): void {
  window.alert = (message?: unknown) => console.log(mark + String(message));
}

/** Opens a window on a profile folder, recording its console lines and its alerts. */
export async function openParty(
  profile: string,
  opened: RunningApp[],
  env?: Record<string, string>,
): Promise<Party> {
  const app = await launchApp({ profile, env });
  opened.push(app);
  const party: Party = { app, page: app.page, console: [], dialogs: [] };
  app.page.on("console", (m) => {
    const text = m.text();
    if (text.startsWith(DIALOG_MARK)) party.dialogs.push(text.slice(DIALOG_MARK.length));
    else party.console.push(text);
  });
  await app.page.addInitScript(recordAlerts, DIALOG_MARK);
  await app.page.evaluate(recordAlerts, DIALOG_MARK);
  return party;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Role queries need a visibility check Chromium 102 lacks: find buttons by their exact text. */
export async function press(page: Page, name: string): Promise<void> {
  const exact = new RegExp(`^\\s*${escapeRegExp(name)}\\s*$`);
  await page.locator("button").filter({ hasText: exact }).first().click({ force: true });
}

export const buttonCount = (page: Page, name: string) =>
  page.evaluate(
    (n) =>
      [...document.querySelectorAll("button")].filter(
        (b) => b.textContent?.trim() === n || b.getAttribute("aria-label") === n,
      ).length,
    name,
  );

export async function waitForDashboard(page: Page): Promise<void> {
  await page.waitForFunction(
    () =>
      !!document.querySelector('[data-screen="DashboardScreen"]') ||
      document.body.innerText.includes("Sign Out"),
    undefined,
    { timeout: 30000 },
  );
}

export async function signIn(party: Party, account: Account): Promise<void> {
  const { page } = party;
  await press(page, "Sign In");
  await page
    .getByPlaceholder("Enter your email", { exact: true })
    .fill(account.email, { force: true });
  await page
    .getByPlaceholder("Enter your password", { exact: true })
    .fill(account.password, { force: true });
  await press(page, "Sign In");
  await waitForDashboard(page);
}

/** Moves inside the page as its own links do (no reload). */
export async function go(page: Page, to: string): Promise<void> {
  await page.evaluate((p) => {
    history.pushState({}, "", p);
    dispatchEvent(new PopStateEvent("popstate"));
  }, to);
}

/** Waits until `probe` (a function body over `arg`) holds in the page; on failure shows the page's text. */
export async function waitFor(
  page: Page,
  what: string,
  probe: string,
  arg: unknown = null,
  timeout = 30000,
): Promise<void> {
  try {
    await page.waitForFunction(new Function("arg", probe) as (arg: unknown) => boolean, arg, {
      timeout,
      polling: 50,
    });
  } catch (error) {
    const body = await page.evaluate(() => document.body.innerText).catch(() => "");
    throw new Error(`Gave up waiting for ${what}; the page shows:\n${body.slice(0, 2000)}`, {
      cause: error,
    });
  }
}

export const testIdText = (page: Page, id: string) =>
  page.evaluate((t) => document.querySelector(`[data-testid="${t}"]`)?.textContent ?? null, id);

/** Waits for a row of `card` that starts with the title and the PID (and no further digit). */
export async function waitForRow(
  page: Page,
  card: string,
  title: string,
  pid: number | undefined,
  timeout = 30000,
): Promise<void> {
  await waitFor(
    page,
    `the row ${title} ${pid} in ${card}`,
    `const [card, start] = arg; return [...document.querySelectorAll('[data-testid="' + card + '"] [data-testid="process-row"]')].some((r) => r.textContent.startsWith(start) && !/^\\d/.test(r.textContent.slice(start.length)));`,
    [card, `${title}PID: ${pid}`],
    timeout,
  );
}

export async function waitForNoRow(
  page: Page,
  card: string,
  fragment: string,
  timeout = 30000,
): Promise<void> {
  await waitFor(
    page,
    `no row with ${fragment} in ${card}`,
    `return ![...document.querySelectorAll('[data-testid="' + arg[0] + '"] [data-testid="process-row"]')].some((r) => r.textContent.includes(arg[1]));`,
    [card, fragment],
    timeout,
  );
}

export async function waitForTestId(
  page: Page,
  id: string,
  expected: string | null,
  timeout = 30000,
): Promise<void> {
  await waitFor(
    page,
    `${id} = ${JSON.stringify(expected)}`,
    `const e = document.querySelector('[data-testid="${id}"]'); return (e ? e.textContent : null) === arg;`,
    expected,
    timeout,
  );
}

export async function openMonitor(party: Party, sessionId: string): Promise<void> {
  await go(party.page, `/monitor/${sessionId}`);
  await waitFor(
    party.page,
    "the monitor",
    `return !!document.querySelector('[data-screen="LiveMonitorScreen"], [data-testid="session-error"]');`,
  );
}

// ---- real processes ----

// A harmless program that waits (about ten minutes unless told): sleep, or on Windows ping of
// loopback (whole seconds only there).
const waiter =
  process.platform === "win32"
    ? {
        source: path.join(process.env.SystemRoot ?? "C:\\Windows", "System32", "PING.EXE"),
        suffix: ".exe",
        args: (seconds: number) => [
          "-n",
          String(Math.max(1, Math.round(seconds)) + 1),
          "127.0.0.1",
        ],
      }
    : { source: "/bin/sleep", suffix: "", args: (seconds: number) => [String(seconds)] };

/**
 * Starts a copy of the waiter at `folder/file` (created as needed), living `seconds`; resolves once
 * it runs.
 */
export async function startTool(
  folder: string,
  file = "sleep",
  seconds = 600,
): Promise<ChildProcess> {
  await mkdir(folder, { recursive: true });
  const binary = path.join(folder, file.endsWith(waiter.suffix) ? file : file + waiter.suffix);
  await copyFile(waiter.source, binary).catch(() => {}); // already copied by an earlier start
  const child = spawn(binary, waiter.args(seconds), { stdio: "ignore" });
  await new Promise((resolve, reject) => {
    child.once("spawn", resolve);
    child.once("error", reject);
  });
  return child;
}

export async function stopTool(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  await new Promise((resolve) => {
    child.once("exit", resolve);
    child.kill("SIGKILL");
  });
}

/**
 * A temporary folder holding windows' profiles and tool copies: `create()` makes it; `dispose()`
 * closes the windows opened and stops the tools started through it, and removes it.
 */
export function partyFolder(prefix: string) {
  let folder = "";
  const opened: RunningApp[] = [];
  const tools: ChildProcess[] = [];
  const toolFolder = (name: string) => path.join(folder, "tools", name);
  return {
    async create(): Promise<void> {
      folder = await mkdtemp(path.join(tmpdir(), prefix));
    },
    async dispose(): Promise<void> {
      for (const child of tools) await stopTool(child);
      for (const app of opened) await app.close().catch(() => {});
      await rm(folder, { recursive: true, force: true });
    },
    get folder() {
      return folder;
    },
    /** A window with its own profile `name` in the folder (the same name: the same profile). */
    openWindow: (name: string, env?: Record<string, string>) =>
      openParty(path.join(folder, name), opened, env),
    toolFolder,
    /**
     * A tool copy under tools/`name` (living `seconds`, about ten minutes by default), stopped on
     * dispose unless it ended or was stopped first.
     */
    async startTool(name: string, file?: string, seconds?: number): Promise<ChildProcess> {
      const child = await startTool(toolFolder(name), file, seconds);
      tools.push(child);
      return child;
    },
  };
}
export type PartyFolder = ReturnType<typeof partyFolder>;

/** The enclosing suite's party folder, made before its tests and disposed of after them. */
export function useSuiteFolder(prefix: string): PartyFolder {
  const parties = partyFolder(prefix);
  before(() => parties.create());
  after(() => parties.dispose());
  return parties;
}

// ---- session documents ----

let seq = 0;
/** A fresh 12-character session ID. */
export const newSessionId = (prefix = "Lm") =>
  `${prefix}${Date.now().toString(36).slice(-6)}${(seq++).toString(36)}`
    .padEnd(12, "x")
    .slice(0, 12);

/** A started session with the candidate recorded, as the waiting room leaves it. */
export function activeSession(
  owner: Account,
  cand: Account,
  extra: Record<string, FieldValue> = {},
): Record<string, FieldValue> {
  const now = new Date();
  return {
    name: "Live monitor",
    processes: [],
    createdAt: now,
    updatedAt: now,
    userId: owner.uid,
    isActive: true,
    status: "active",
    customSuspiciousApps: [],
    refreshRate: 1,
    candidateJoined: true,
    sessionStarted: true,
    expectedCandidateEmail: cand.email.toLowerCase(),
    candidateUserId: cand.uid,
    ...extra,
  };
}

/**
 * Both parties of a started session in their own windows (profiles "interviewer" and "candidate"),
 * signed in with new accounts, on the live monitor, once the candidate's first processes show on
 * the interviewer's screen.
 */
export async function startLiveMonitor(parties: PartyFolder, sessionPrefix: string) {
  const owner = await createAccount({ verified: true });
  const cand = await createAccount({ verified: true });
  const [interviewer, candidate] = await Promise.all([
    parties.openWindow("interviewer"),
    parties.openWindow("candidate"),
  ]);
  await Promise.all([signIn(interviewer, owner), signIn(candidate, cand)]);
  const sessionId = newSessionId(sessionPrefix);
  await seedSession(sessionId, activeSession(owner, cand));
  await Promise.all([openMonitor(interviewer, sessionId), openMonitor(candidate, sessionId)]);
  await waitFor(
    interviewer.page,
    "the candidate's processes",
    `return Number(document.querySelector('[data-testid="figure-total"]')?.textContent) > 0;`,
    null,
    60_000,
  );
  return { owner, cand, interviewer, candidate, sessionId };
}

/** The candidate's consent before a join completes: waits for the notice and agrees. */
export async function agreeToShare(page: Page): Promise<void> {
  await waitFor(
    page,
    "the consent notice",
    `return !!document.querySelector('[data-testid="consent-notice"]');`,
    null,
    60000,
  );
  await press(page, "I agree");
}

/** Answers the question a destructive control asks first. */
export async function confirmDialog(page: Page): Promise<void> {
  await waitFor(
    page,
    "the confirmation",
    `return !!document.querySelector('[data-testid="confirm-dialog"]');`,
  );
  await page.locator('[data-testid="confirm-accept"]').click({ force: true });
}
