// How long the real window takes from process start to its first screen: the welcome screen with
// no stored account, and the dashboard with a stored verified account. Prints figures only.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const WELCOME_LINE = "Next-gen AI built for real-time session visibility and integrity";

interface Sample {
  wallMs: number; // process start → screen shown, measured by this script
  pageMs: number; // navigation start → screen shown, measured by the page's clock
}

const WAIT_FOR = {
  welcome: (t: string) => document.body.innerText.includes(t) && performance.now(),
  dashboard: () =>
    (document.body.innerText.includes("Welcome back, ") ||
      !!document.querySelector('[data-screen="DashboardScreen"]')) &&
    performance.now(),
};

async function measure(profile: string, screen: "welcome" | "dashboard"): Promise<Sample> {
  const app = await launchApp({ profile });
  try {
    const handle =
      screen === "welcome"
        ? await app.page.waitForFunction(WAIT_FOR.welcome, WELCOME_LINE, {
            timeout: 60000,
            polling: 10,
          })
        : await app.page.waitForFunction(WAIT_FOR.dashboard, undefined, {
            timeout: 60000,
            polling: 10,
          });
    const pageMs = (await handle.jsonValue()) as number;
    return { wallMs: Date.now() - app.startedAt, pageMs };
  } finally {
    await app.close();
  }
}

function summary(samples: Sample[], key: keyof Sample): string {
  const v = samples.map((s) => s[key]).sort((a, b) => a - b);
  const median = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return `median ${median.toFixed(0)} ms, min ${v[0].toFixed(0)} ms, max ${v[v.length - 1].toFixed(0)} ms`;
}

const root = await mkdtemp(path.join(tmpdir(), "quorel-startup-"));
try {
  const fresh: Sample[] = [];
  for (let i = 0; i < ROUNDS; i++)
    fresh.push(await measure(path.join(root, `fresh-${i}`), "welcome"));

  // One sign-in through the page leaves the account in the profile; later starts restore it.
  const account = await cloud.createAccount({ verified: true, displayName: "Bench" });
  const profile = path.join(root, "stored");
  const first = await launchApp({ profile });
  await first.page.evaluate(() => {}); // attached
  await first.page
    .locator("button")
    .filter({ hasText: /^\s*Sign In\s*$/ })
    .first()
    .click({ force: true });
  await first.page
    .getByPlaceholder("Enter your email", { exact: true })
    .fill(account.email, { force: true });
  await first.page
    .getByPlaceholder("Enter your password", { exact: true })
    .fill(account.password, { force: true });
  await first.page.locator("button[type=submit]").click({ force: true });
  await first.page.waitForFunction(WAIT_FOR.dashboard, undefined, { timeout: 60000 });
  await first.close();

  const stored: Sample[] = [];
  for (let i = 0; i < ROUNDS; i++) stored.push(await measure(profile, "dashboard"));

  console.log(`first screen, no stored account (welcome), ${ROUNDS} starts:`);
  console.log(`  process start → shown: ${summary(fresh, "wallMs")}`);
  console.log(`  page load → shown:     ${summary(fresh, "pageMs")}`);
  console.log(`first screen, stored verified account (dashboard), ${ROUNDS} starts:`);
  console.log(`  process start → shown: ${summary(stored, "wallMs")}`);
  console.log(`  page load → shown:     ${summary(stored, "pageMs")}`);
} finally {
  await rm(root, { recursive: true, force: true });
}
