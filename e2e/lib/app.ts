// Starts real Quorel windows (offscreen) and attaches to them over the DevTools Protocol.
// Qt WebEngine is Chromium 102: suites click with { force: true } and assert on text and DOM.
//
// The window under test comes from the environment; the defaults are the Linux build:
//   QUOREL_BINARY        the executable (default build/host/quorel)
//   QUOREL_WEB_ENGINE    "qt" or "webview2": how the DevTools port is opened (default: webview2 on
//                        Windows, qt elsewhere)
//   QUOREL_DEVTOOLS_PORT the first window's DevTools port; each further window takes the next one
//                        (default: a free port per window)
//   QUOREL_APP_ORIGIN    the page's origin (default app://quorel)

import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const REPO_ROOT = path.resolve(here, "../..");
export const APP_BINARY = process.env.QUOREL_BINARY ?? path.join(REPO_ROOT, "build/host/quorel");
export const APP_ORIGIN = process.env.QUOREL_APP_ORIGIN ?? "app://quorel";
const WEB_ENGINE =
  process.env.QUOREL_WEB_ENGINE ?? (process.platform === "win32" ? "webview2" : "qt");
if (WEB_ENGINE !== "qt" && WEB_ENGINE !== "webview2") {
  throw new Error(`QUOREL_WEB_ENGINE is "${WEB_ENGINE}"; it takes "qt" or "webview2"`);
}
const FIRST_DEVTOOLS_PORT = process.env.QUOREL_DEVTOOLS_PORT
  ? Number(process.env.QUOREL_DEVTOOLS_PORT)
  : undefined;
if (
  FIRST_DEVTOOLS_PORT !== undefined &&
  !(FIRST_DEVTOOLS_PORT > 0 && FIRST_DEVTOOLS_PORT < 65536)
) {
  throw new Error(`QUOREL_DEVTOOLS_PORT is "${process.env.QUOREL_DEVTOOLS_PORT}", not a port`);
}
let launches = 0;

/** The environment that opens the window's DevTools Protocol on `port`, for its web engine. */
function devToolsEnvironment(port: number): Record<string, string> {
  if (WEB_ENGINE === "webview2") {
    const inherited = process.env.WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS;
    const open = `--remote-debugging-port=${port}`;
    return { WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS: inherited ? `${inherited} ${open}` : open };
  }
  return {
    QT_QPA_PLATFORM: "offscreen",
    QTWEBENGINE_DISABLE_SANDBOX: "1",
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
}

export interface LaunchOptions {
  /** The web-view profile folder (a fresh temporary folder per party in most suites). */
  profile: string;
  /** A path of the page to open once the window shows its first page, e.g. "/monitor/ABC". */
  startPath?: string;
  /** Extra environment for the host process. */
  env?: Record<string, string>;
  /** How long to wait for the window's first page (default 90 s: the machine may be busy). */
  timeoutMs?: number;
}

export interface RunningApp {
  /** The window's page (origin app://quorel). */
  page: Page;
  browser: Browser;
  child: ChildProcess;
  /** DevTools Protocol port of this window. */
  port: number;
  /** Wall-clock time (ms since the epoch) just before the process was started. */
  startedAt: number;
  /** Everything the host printed so far (stdout and stderr). */
  output(): string;
  /** Disconnects, asks the host to quit (SIGTERM), and kills its process group if it lingers. */
  close(): Promise<void>;
  /**
   * Runs `work` with the DevTools connection closed, as the window runs for its users (an
   * attached debugger hears every console line and page event), then connects again and
   * replaces `page` and `browser`. Whatever was set up over the old connection is gone.
   */
  withoutDebugger<T>(work: () => Promise<T>): Promise<T>;
}

const running = new Set<ChildProcess>();
process.on("exit", () => {
  for (const child of running) killGroup(child, "SIGKILL");
});

function killGroup(child: ChildProcess, signal: NodeJS.Signals): void {
  if (child.pid === undefined) return;
  if (process.platform === "win32") {
    // No process groups: end the process tree (the web engine's helpers) by the host's ID.
    spawnSync("taskkill", ["/pid", String(child.pid), "/t", "/f"], { stdio: "ignore" });
    return;
  }
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function exited(child: ChildProcess): boolean {
  return child.exitCode !== null || child.signalCode !== null;
}

async function waitForDevTools(
  port: number,
  child: ChildProcess,
  deadline: number,
  output: () => string,
) {
  while (Date.now() < deadline) {
    if (exited(child))
      throw new Error(
        `quorel exited (${child.exitCode ?? child.signalCode}) before its window opened:\n${output()}`,
      );
    try {
      const response = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error(`quorel's DevTools endpoint did not answer in time:\n${output()}`);
}

async function findAppPage(browser: Browser, deadline: number): Promise<Page> {
  while (Date.now() < deadline) {
    for (const context of browser.contexts()) {
      const page = context.pages().find((p) => p.url().startsWith(`${APP_ORIGIN}/`));
      if (page) return page;
    }
    await sleep(100);
  }
  throw new Error("no app:// page appeared in the window");
}

async function waitForExit(child: ChildProcess, ms: number): Promise<boolean> {
  if (exited(child)) return true;
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

export async function launchApp(options: LaunchOptions): Promise<RunningApp> {
  if (!existsSync(APP_BINARY)) throw new Error(`${APP_BINARY} is missing: run make build first`);
  const port =
    FIRST_DEVTOOLS_PORT !== undefined ? FIRST_DEVTOOLS_PORT + launches++ : await freePort();
  const deadline = Date.now() + (options.timeoutMs ?? 90_000);
  const startedAt = Date.now();
  const child = spawn(APP_BINARY, ["--profile", options.profile], {
    cwd: REPO_ROOT,
    env: {
      ...process.env,
      ...devToolsEnvironment(port),
      ...options.env,
    },
    detached: true, // own process group, so the engine's helpers can be stopped with it
    stdio: ["ignore", "pipe", "pipe"],
  });
  running.add(child);
  child.once("exit", () => running.delete(child));
  let log = "";
  child.stdout?.on("data", (chunk) => (log += chunk));
  child.stderr?.on("data", (chunk) => (log += chunk));
  const output = () => log;

  let browser: Browser | undefined;
  const connect = () =>
    chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true, isLocal: true });
  const close = async () => {
    await browser?.close().catch(() => {});
    if (!exited(child)) {
      child.kill("SIGTERM");
      if (!(await waitForExit(child, 20_000))) killGroup(child, "SIGKILL");
    }
    await waitForExit(child, 5_000);
    killGroup(child, "SIGKILL"); // helpers that outlived the host
  };

  try {
    await waitForDevTools(port, child, deadline, output);
    browser = await connect();
    const page = await findAppPage(browser, deadline);
    await page.waitForLoadState("load", { timeout: Math.max(1, deadline - Date.now()) });
    if (options.startPath) {
      await page.goto(`${APP_ORIGIN}${options.startPath}`, {
        timeout: Math.max(1, deadline - Date.now()),
      });
    }
    const app: RunningApp = {
      page,
      browser,
      child,
      port,
      startedAt,
      output,
      close,
      async withoutDebugger(work) {
        await browser?.close();
        try {
          return await work();
        } finally {
          browser = await connect();
          app.browser = browser;
          app.page = await findAppPage(browser, Date.now() + 30_000);
        }
      },
    };
    return app;
  } catch (error) {
    await close();
    throw error;
  }
}
