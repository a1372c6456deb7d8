// Accounts and the sign-in gate in the real app window against the local cloud: sign-up with
// verification, sign-in, password reset, guarded start paths and a stored account across restarts.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import { launchApp, type RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";

const WELCOME_LINE = "Next-gen AI built for real-time session visibility and integrity";

// ---- page helpers (Chromium 102: force clicks, read the DOM rather than visibility) ----

const pathname = (page: Page) => new URL(page.url()).pathname;
// The page's scheme and host (app://quorel in the window); URL.origin is "null" for custom schemes.
const base = (page: Page) => {
  const u = new URL(page.url());
  return `${u.protocol}//${u.host}`;
};

async function waitForText(page: Page, text: string, timeout = 30000): Promise<void> {
  await page.waitForFunction((t) => document.body.innerText.includes(t), text, { timeout });
}

async function hasText(page: Page, text: string): Promise<boolean> {
  return page.evaluate((t) => document.body.innerText.includes(t), text);
}

/** Clicks the button whose whole text, or label, is `name` (role queries need a newer engine). */
async function press(page: Page, name: string): Promise<void> {
  const exact = new RegExp(`^\\s*${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}\\s*$`);
  const byText = page.locator("button").filter({ hasText: exact });
  await byText
    .or(page.locator(`button[aria-label="${name}"]`))
    .first()
    .click({ force: true });
}

async function fill(page: Page, placeholder: string, value: string): Promise<void> {
  await page.getByPlaceholder(placeholder, { exact: true }).fill(value, { force: true });
}

async function alertBox(page: Page, testId: string): Promise<string | null> {
  return page.evaluate(
    (id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null,
    testId,
  );
}

/** Waits until the alert box reads `expected`; fails showing what it read instead. */
async function expectAlert(
  page: Page,
  testId: string,
  expected: string,
  timeout = 30000,
): Promise<void> {
  try {
    await page.waitForFunction(
      ([id, text]) => document.querySelector(`[data-testid="${id}"]`)?.textContent === text,
      [testId, expected] as const,
      { timeout },
    );
  } catch {
    assert.equal(await alertBox(page, testId), expected, `alert ${testId}`);
  }
}

async function waitForAlert(page: Page, testId: string, timeout = 30000): Promise<string> {
  await page.waitForFunction(
    (id) => !!document.querySelector(`[data-testid="${id}"]`)?.textContent,
    testId,
    { timeout },
  );
  return (await alertBox(page, testId))!;
}

/** The dashboard is up: its own greeting, or the bare screen before it has content of its own. */
async function waitForDashboard(page: Page, timeout = 30000): Promise<void> {
  await page.waitForFunction(
    () =>
      document.body.innerText.includes("Welcome back, ") ||
      !!document.querySelector('[data-screen="DashboardScreen"]'),
    undefined,
    { timeout },
  );
}

/** The first authentication report has been handled and a route rendered something. */
async function waitForRouted(page: Page, timeout = 30000): Promise<void> {
  await page.waitForFunction(
    () => {
      const root = document.getElementById("root");
      return !!root && root.children.length > 0 && !root.innerText.includes("Loading...");
    },
    undefined,
    { timeout },
  );
}

/** How many accounts the web view keeps signed in (the auth client's persistent stores). */
async function storedAccounts(page: Page): Promise<number> {
  const inLocalStorage = await page.evaluate(
    () => Object.keys(localStorage).filter((k) => k.startsWith("firebase:authUser:")).length,
  );
  const inIndexedDb = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open("firebaseLocalStorageDb");
        open.onerror = () => resolve(0);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("firebaseLocalStorage")) return resolve(0);
          const all = db
            .transaction("firebaseLocalStorage", "readonly")
            .objectStore("firebaseLocalStorage")
            .getAll();
          all.onsuccess = () =>
            resolve(
              (all.result as { fbase_key?: string }[]).filter((r) =>
                r.fbase_key?.startsWith("firebase:authUser:"),
              ).length,
            );
          all.onerror = () => resolve(0);
        };
      }),
  );
  return inLocalStorage + inIndexedDb;
}

async function signUp(
  page: Page,
  fields: { name: string; email: string; password: string; confirmation: string },
) {
  await fill(page, "Enter your full name", fields.name);
  await fill(page, "Enter your email", fields.email);
  await fill(page, "Create a password (min 6 characters)", fields.password);
  await fill(page, "Confirm your password", fields.confirmation);
  await press(page, "Create Account");
}

async function signIn(page: Page, email: string, password: string) {
  await fill(page, "Enter your email", email);
  await fill(page, "Enter your password", password);
  await press(page, "Sign In");
}

/** The console's last "Sign in error:" line, for the code the service answered. */
function lastCode(lines: string[], lead: string): string {
  const line = [...lines].reverse().find((l) => l.startsWith(lead)) ?? "";
  return /auth\/[a-z-]+/.exec(line)?.[0] ?? "";
}

// ---- the suite ----

let profiles: string;
const opened: RunningApp[] = [];

async function open(
  profile: string,
  startPath = "/",
): Promise<{ app: RunningApp; page: Page; lines: string[] }> {
  const app = await launchApp({
    profile: path.join(profiles, profile),
    startPath: startPath === "/" ? undefined : startPath,
  });
  opened.push(app);
  const page = app.page;
  const lines: string[] = [];
  page.on("console", (m) => lines.push(m.text()));
  return { app, page, lines };
}

async function close(app: RunningApp) {
  await app.close();
  opened.splice(opened.indexOf(app), 1);
}

before(async () => {
  profiles = await mkdtemp(path.join(tmpdir(), "quorel-accounts-"));
});

after(async () => {
  for (const app of [...opened]) await app.close().catch(() => {});
  await rm(profiles, { recursive: true, force: true });
});

describe("accounts", () => {
  const newcomer = {
    name: "Nora Newcomer",
    email: cloud.uniqueEmail("newcomer"),
    password: "secret1",
  };

  test("sign-up: checks, existing address, welcome with confetti, and the account is not signed in", async () => {
    const existing = await cloud.createAccount({ verified: true });
    const { app, page } = await open("signup");
    await waitForText(page, WELCOME_LINE);
    await press(page, "Sign Up");

    const refusals: Array<[string, string, string, string]> = [
      ["mismatch before length", "abcd", "abce", "Passwords do not match"],
      ["too short", "abcd", "abcd", "Password must be at least 6 characters long"],
      ["existing address", "secret1", "secret1", "An account with this email already exists."],
    ];
    for (const [what, password, confirmation, text] of refusals) {
      const email = what === "existing address" ? existing.email : newcomer.email;
      await signUp(page, { name: newcomer.name, email, password, confirmation });
      await expectAlert(page, "signup-error", text);
      await page.waitForFunction(
        () => !document.querySelector("button[type=submit]")?.hasAttribute("disabled"),
      );
    }
    assert.equal(
      await cloud.lookupAccount(newcomer.email),
      undefined,
      "no account from refused attempts",
    );

    await signUp(page, { ...newcomer, confirmation: newcomer.password });
    const welcome = await waitForAlert(page, "signup-success", 30000);
    assert.match(welcome, /Welcome to the Quorel family!/);
    assert.match(
      welcome,
      /Your certificate isn’t just a badge - it’s proof that you value innovation, trust, and smart technology\./,
    );
    assert.equal(
      await page.locator('input[placeholder="Enter your full name"]').count(),
      0,
      "form gone",
    );
    assert.equal(await page.locator("canvas").count(), 1, "confetti shown");
    await page.waitForFunction(() => document.querySelectorAll("canvas").length === 0, undefined, {
      timeout: 15000,
    });
    assert.equal(
      await alertBox(page, "signup-success"),
      welcome,
      "message stays after the confetti",
    );

    const account = await cloud.lookupAccount(newcomer.email);
    assert.ok(account, "account created");
    assert.equal(account.emailVerified, false);
    assert.equal(account.displayName, newcomer.name);
    assert.equal(await storedAccounts(page), 0, "the new account is signed out");
    assert.equal(
      (await cloud.oobCodes(newcomer.email, "VERIFY_EMAIL")).length,
      1,
      "verification sent",
    );

    // Back and in again: an empty form.
    await press(page, "Back");
    await press(page, "Sign Up");
    const values = await page.$$eval("form input", (inputs) =>
      inputs.map((i) => (i as HTMLInputElement).value),
    );
    assert.deepEqual(values, ["", "", "", ""]);
    await close(app);
  });

  test("sign-in: unverified refused, error texts, password reset, then verified reaches the dashboard", async () => {
    const { page, lines } = await open("signin");
    await waitForText(page, WELCOME_LINE);
    await press(page, "Sign In");

    await signIn(page, newcomer.email, newcomer.password);
    await expectAlert(page, "signin-error", "Please verify your email before accessing the app.");
    assert.equal(await storedAccounts(page), 0, "signed out again");
    assert.ok(await hasText(page, "Forgot password?"), "still on the sign-in screen");

    const mapped: Record<string, string> = {
      "auth/wrong-password": "Incorrect password. Please try again.",
      "auth/invalid-credential": "Invalid email or password. Please check your credentials.",
      "auth/user-not-found": "No account found with this email address.",
    };
    for (const [email, password] of [
      [newcomer.email, "not-the-password"],
      [cloud.uniqueEmail("nobody"), "whatever1"],
    ]) {
      await page.waitForFunction(
        () => !document.querySelector("button[type=submit]")?.hasAttribute("disabled"),
      );
      const before = lines.length;
      await signIn(page, email, password);
      await cloud.eventually("a sign-in error", async () =>
        lines.slice(before).some((l) => l.startsWith("Sign in error:")) ? true : undefined,
      );
      const code = lastCode(lines.slice(before), "Sign in error:");
      assert.ok(code in mapped, `unexpected code ${code} for ${email}`);
      assert.equal(await alertBox(page, "signin-error"), mapped[code]);
    }

    // Forgot password: nothing is sent without an address; with one the reset goes out.
    const resetsBefore = (await cloud.oobCodes(undefined, "PASSWORD_RESET")).length;
    await fill(page, "Enter your email", "");
    await press(page, "Forgot password?");
    await expectAlert(page, "signin-error", "Please enter your email address first.");
    assert.equal((await cloud.oobCodes(undefined, "PASSWORD_RESET")).length, resetsBefore);

    await fill(page, "Enter your email", newcomer.email);
    await fill(page, "Enter your password", "");
    await press(page, "Forgot password?");
    await expectAlert(page, "signin-success", "Password reset email sent! Check your inbox.");
    assert.equal(await alertBox(page, "signin-error"), null);
    assert.equal((await cloud.oobCodes(newcomer.email, "PASSWORD_RESET")).length, 1);

    await cloud.followVerificationLink(newcomer.email);
    await signIn(page, newcomer.email, newcomer.password);
    await waitForDashboard(page);
    assert.equal(pathname(page), "/");
    assert.equal(await storedAccounts(page), 1);
  });

  test("a stored account survives a restart and opens a guarded start path directly", async () => {
    const vera = await cloud.createAccount({ verified: true, displayName: "Vera Verified" });
    const sessionId = `E2e${Date.now().toString(36)}`;
    await cloud.seedSession(sessionId, {
      name: "Accounts suite",
      userId: vera.uid,
      status: "active",
      isActive: true,
      createdAt: new Date(),
      candidateJoined: false,
      expectedCandidateEmail: "",
      candidateUserId: null,
      customSuspiciousApps: [],
      candidateProcesses: [],
    });

    const first = await open("restart");
    await waitForText(first.page, WELCOME_LINE);
    await press(first.page, "Sign In");
    await signIn(first.page, vera.email, vera.password);
    await waitForDashboard(first.page);
    await close(first.app);

    const second = await open("restart");
    await waitForDashboard(second.page);
    assert.equal(await hasText(second.page, WELCOME_LINE), false);
    await close(second.app);

    const third = await open("restart", `/monitor/${sessionId}`);
    await waitForRouted(third.page);
    assert.equal(pathname(third.page), `/monitor/${sessionId}`);
    assert.equal(await hasText(third.page, WELCOME_LINE), false);
  });

  test("without an account a guarded start path ends on / and Back does not return to it", async () => {
    const { page } = await open("nobody", "/monitor/ABC123");
    await waitForText(page, WELCOME_LINE);
    assert.equal(pathname(page), "/");
    for (const guarded of ["/monitor/ABC123", "/MONITOR/", "/create-session"]) {
      if (guarded !== "/monitor/ABC123") {
        await page.goto(`${base(page)}${guarded}`);
        await waitForText(page, WELCOME_LINE);
        assert.equal(pathname(page), "/", guarded);
      }
      await page.goBack();
      await waitForText(page, WELCOME_LINE);
      assert.notEqual(pathname(page).toLowerCase(), guarded.toLowerCase(), `${guarded} after Back`);
    }
    // A move inside the page to a path outside the table leaves it empty.
    await page.evaluate(() => {
      history.pushState({}, "", "/dashboard/x");
      dispatchEvent(new PopStateEvent("popstate"));
    });
    await page.waitForFunction(
      () => document.getElementById("root")?.innerText.trim() === "",
      undefined,
      { timeout: 30000 },
    );
    assert.equal(pathname(page), "/dashboard/x");
  });
});
