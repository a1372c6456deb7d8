// Shared set-up of the tests: the stand-in in this process, a page server for the bundled SDK,
// and Debian's Chromium driven through playwright-core.
import { type ChildProcess, spawn } from "node:child_process";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import type { AddressInfo } from "node:net";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { build } from "esbuild";
import { type Browser, type Page, chromium } from "playwright-core";
import { Journal } from "../src/persist.js";
import { type Emulator, createEmulator } from "../src/server.js";
import { Store } from "../src/store.js";
import { Clock } from "../src/time.js";
import type { ChannelLimits } from "../src/webchannel.js";
import { Policy } from "../src/rules/policy.js";

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = "projects/demo-quorel/databases/(default)/documents";

export interface Running {
  port: number;
  base: string;
  store: Store;
  emulator: Emulator;
  journal: Journal | null;
  stop(): Promise<void>;
}

/** Starts the stand-in on a free port (or the given one), optionally backed by a data file. */
export async function startEmulator(
  options: {
    port?: number;
    dataFile?: string;
    rulesFile?: string;
    channelLimits?: Partial<ChannelLimits>;
  } = {},
): Promise<Running> {
  const journal = options.dataFile ? Journal.open(options.dataFile) : null;
  const store = new Store(new Clock(journal?.loaded.lastTick ?? 0));
  journal?.attach(store);
  const emulator = createEmulator(
    store,
    options.rulesFile ? Policy.load(options.rulesFile) : undefined,
    options.channelLimits,
  );
  await new Promise<void>((resolve) =>
    emulator.server.listen(options.port ?? 0, "127.0.0.1", resolve),
  );
  const port = (emulator.server.address() as AddressInfo).port;
  return {
    port,
    base: `http://127.0.0.1:${port}`,
    store,
    emulator,
    journal,
    async stop() {
      await emulator.close();
    },
  };
}

/** Serves the test page and the SDK bundle from an origin other than the stand-in's. */
export async function startPageServer(): Promise<{ url: string; close(): Promise<void> }> {
  const bundle = await build({
    entryPoints: [join(here, "page", "api.ts")],
    bundle: true,
    write: false,
    format: "iife",
    target: "chrome110",
    logLevel: "error",
  });
  const js = bundle.outputFiles[0].text;
  const html = `<!doctype html><html><head><meta charset="utf-8"></head><body><script src="/api.js"></script></body></html>`;
  const server = createServer((req, res) => {
    if (req.url === "/api.js") res.writeHead(200, { "Content-Type": "text/javascript" }).end(js);
    else res.writeHead(200, { "Content-Type": "text/html" }).end(html);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = (server.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export const TRANSPORTS = [
  { name: "streaming", longPolling: false },
  { name: "long-polling", longPolling: true },
] as const;

/** A fresh browser context (its own storage and connections) with the SDK pointed at the stand-in. */
export async function openPage(
  browser: Browser,
  pageUrl: string,
  emulatorPort: number,
  longPolling: boolean,
  account?: object,
): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(pageUrl);
  await page.evaluate(
    `api.open(${emulatorPort}, ${longPolling}, ${account ? JSON.stringify(account) : "undefined"})`,
  );
  return page;
}

/**
 * For the enclosing suite: Chromium and the test page, started before its tests and closed after.
 * `open` gives a fresh browser context with the SDK pointed at the stand-in on `port`.
 */
export function useBrowser(): {
  open(port: number, longPolling: boolean, account?: object): Promise<Page>;
} {
  let browser: Browser | undefined;
  let pages: Awaited<ReturnType<typeof startPageServer>> | undefined;
  before(async () => {
    pages = await startPageServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await pages?.close();
  });
  return {
    open(port, longPolling, account) {
      if (!browser || !pages)
        throw new Error("useBrowser: open() called outside the suite's tests");
      return openPage(browser, pages.url, port, longPolling, account);
    },
  };
}

/** For the enclosing suite: an empty folder, removed with everything in it after the suite. */
export function useTempDir(prefix: string): string {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

/** Runs `api.<call>` in the page; arguments travel as JSON. */
export function call<T>(page: Page, fn: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    `api.${fn}(${args.map((a) => (a === undefined ? "undefined" : JSON.stringify(a))).join(",")})`,
  ) as Promise<T>;
}

export interface Snap {
  exists: boolean;
  data: unknown;
  pending: boolean;
  fromCache: boolean;
}

/** Waits until a listener has delivered at least `count` snapshots, and returns them all. */
export async function snapshots(page: Page, key: string, count: number): Promise<Snap[]> {
  await page.waitForFunction(
    `(api.snaps[${JSON.stringify(key)}] || []).length >= ${count}`,
    undefined,
    { timeout: 20_000 },
  );
  return (await page.evaluate(`api.snaps[${JSON.stringify(key)}]`)) as Snap[];
}

/** Waits until the listener's latest snapshot has the given JSON text (data only). */
export async function latestData(page: Page, key: string, expected: unknown): Promise<Snap[]> {
  const want = JSON.stringify(JSON.stringify(expected));
  await page.waitForFunction(
    `(() => { const l = api.snaps[${JSON.stringify(key)}] || []; return l.length > 0 && JSON.stringify(l[l.length-1].data) === ${want}; })()`,
    undefined,
    { timeout: 20_000 },
  );
  return (await page.evaluate(`api.snaps[${JSON.stringify(key)}]`)) as Snap[];
}

/** REST helpers for seeding and inspecting documents. */
export async function rest(
  base: string,
  method: string,
  path: string,
  body?: unknown,
  headers: Record<string, string> = {},
): Promise<{ status: number; json: any }> {
  const res = await fetch(`${base}/v1/${ROOT}/${path}`, {
    method,
    headers: { ...(body === undefined ? {} : { "Content-Type": "application/json" }), ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, json: text ? JSON.parse(text) : null };
}

const pkg = dirname(here);

export function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const s = createNetServer().listen(0, "127.0.0.1", () => {
      const port = (s.address() as AddressInfo).port;
      s.close(() => resolve(port));
    });
  });
}

/** Starts `main` as a process of its own with a data file; resolves once it says it listens. */
export function launch(
  port: number,
  dataFile: string,
  extra: string[] = [],
): Promise<ChildProcess> {
  const child = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", String(port), "--data", dataFile, ...extra],
    { cwd: pkg, stdio: ["ignore", "pipe", "inherit"] },
  );
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout!.on("data", (d: Buffer) => {
      out += d.toString();
      if (out.includes("listening")) resolve(child);
    });
    child.on("exit", (code) => reject(new Error(`stand-in exited early (${code}): ${out}`)));
  });
}

export function stop(child: ChildProcess, signal: NodeJS.Signals): Promise<void> {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.removeAllListeners("exit");
    child.on("exit", () => resolve());
    child.kill(signal);
  });
}
