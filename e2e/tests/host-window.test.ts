// The host's window against its own embedded page: serving and fallback, the content security
// policy, the bridge entry point, the process snapshot (CLI and bridge), the persistent profile.

import assert from "node:assert/strict";
import { execFile, spawn, type ChildProcess } from "node:child_process";
import {
  chmod,
  copyFile,
  mkdir,
  mkdtemp,
  readFile,
  realpath,
  rm,
  writeFile,
} from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { APP_BINARY, APP_ORIGIN, REPO_ROOT, launchApp, type RunningApp } from "../lib/app.ts";

const run = promisify(execFile);

interface ProcessInfo {
  pid: string;
  name: string;
}

// Processes started from paths the snapshot must report faithfully.
interface Planted {
  label: string;
  child: ChildProcess;
  expectedName: string;
}

let work: string;
let app: RunningApp;
const planted: Planted[] = [];

async function plantSleeper(
  label: string,
  folderBytes: Buffer,
  expectedFolder: string,
): Promise<Planted> {
  const folder = Buffer.concat([Buffer.from(`${work}/`), folderBytes]);
  await mkdir(folder, { recursive: true });
  const binary = Buffer.concat([folder, Buffer.from("/SleepER")]);
  await copyFile("/bin/sleep", binary);
  await chmod(binary, 0o755);
  // The shell builds the path from bytes, so folders that are not valid UTF-8 can be started too.
  const octal = [...folderBytes].map((b) => "\\" + b.toString(8).padStart(3, "0")).join("");
  const child = spawn("/bin/sh", ["-c", `exec "$(printf "%s/${octal}/SleepER" "$0")" 600`, work], {
    stdio: "ignore",
  });
  await new Promise((resolve) => setTimeout(resolve, 300)); // let exec replace the shell
  return { label, child, expectedName: `${work}/${expectedFolder}/SleepER`.toLowerCase() };
}

function checkShape(list: unknown): asserts list is ProcessInfo[] {
  assert.ok(Array.isArray(list), "a JSON array");
  const pids = new Set<string>();
  for (const entry of list) {
    assert.deepEqual(Object.keys(entry), ["pid", "name"]);
    assert.equal(typeof entry.pid, "string");
    assert.equal(typeof entry.name, "string");
    assert.match(entry.pid, /^[1-9][0-9]*$/);
    assert.ok(!pids.has(entry.pid), `pid ${entry.pid} listed once`);
    pids.add(entry.pid);
  }
}

function checkPlanted(list: ProcessInfo[]) {
  for (const p of planted) {
    const entry = list.find((e) => e.pid === String(p.child.pid));
    assert.ok(entry, `${p.label}: pid ${p.child.pid} listed`);
    assert.equal(entry.name, p.expectedName, p.label);
  }
}

const hostInvoke = (command: string, args?: unknown) =>
  app.page.evaluate(
    ([c, a]) =>
      (window as any).__QUOREL_HOST__.invoke(c, a).then(
        (value: unknown) => ({ ok: true, value }),
        (error: unknown) => ({ ok: false, value: error }),
      ),
    [command, args] as const,
  );

before(async () => {
  work = await realpath(await mkdtemp(path.join(tmpdir(), "quorel-window-")));
  planted.push(
    await plantSleeper(
      "upper-case and non-ASCII path",
      Buffer.from("Ünïcode TOOLS/ÆØÅ-ΔΟΚΙΜΉ"),
      "Ünïcode TOOLS/ÆØÅ-ΔΟΚΙΜΉ",
    ),
  );
  planted.push(
    await plantSleeper("path containing IDLE", Buffer.from("IDLE Helpers"), "IDLE Helpers"),
  );
  planted.push(
    await plantSleeper(
      "invalid UTF-8 in the path",
      Buffer.from([0x62, 0x61, 0x64, 0xff, 0x78]),
      "bad\uFFFDx",
    ),
  );
  app = await launchApp({ profile: path.join(work, "profile") });
});

after(async () => {
  await app?.close();
  for (const p of planted) p.child.kill("SIGKILL");
  await rm(work, { recursive: true, force: true });
});

describe("--list-processes", () => {
  test("prints one JSON array of {pid, name} with whole, lower-cased paths", async () => {
    const { stdout } = await run(APP_BINARY, ["--list-processes"], {
      encoding: "utf8",
      maxBuffer: 64 << 20,
    });
    const list: unknown = JSON.parse(stdout);
    checkShape(list);
    checkPlanted(list);
    // The snapshot's own process: its whole executable path.
    assert.ok(
      list.some((e) => e.name === APP_BINARY.toLowerCase()),
      "the host itself is listed by its full path",
    );
  });
});

describe("window", () => {
  test("opens one page titled Quorel at 800×600 on app://quorel/", async () => {
    assert.equal(new URL(app.page.url()).origin, new URL(`${APP_ORIGIN}/`).origin);
    assert.equal(await app.page.title(), "Quorel");
    assert.deepEqual(
      await app.page.evaluate(() => [window.innerWidth, window.innerHeight]),
      [800, 600],
    );
  });

  test("client-side routes and missing names are answered with index.html; files by their names", async () => {
    const index = await readFile(path.join(REPO_ROOT, "ui/dist/index.html"), "utf8");
    const indexTitle = /<title>(.*)<\/title>/.exec(index)?.[1];
    const cases = [
      { path: "/monitor/Ab3dE6gH9jK1", html: true },
      { path: "/monitor/Ab3dE6gH9jK1/", html: true },
      { path: "/dashboard", html: true },
      { path: "/no/such/file.js", html: true },
      { path: "/", html: true },
    ];
    for (const c of cases) {
      const response = await app.page.goto(`${APP_ORIGIN}${c.path}`);
      assert.ok(response, c.path);
      assert.equal(response.headers()["content-type"], "text/html", c.path);
      assert.equal(new URL(app.page.url()).pathname, c.path, "the address stays for the router");
      assert.equal(await app.page.title(), indexTitle, c.path);
      assert.equal(
        await app.page.evaluate(() => document.querySelectorAll("#root").length),
        1,
        c.path,
      );
    }
  });

  test("/logo.png is the PNG of the page build, decompressed", async () => {
    await app.page.goto(`${APP_ORIGIN}/`);
    // This engine's fetch() does not serve custom schemes; XMLHttpRequest does.
    const served = await app.page.evaluate(
      () =>
        new Promise<{ type: string | null; bytes: number[] }>((resolve, reject) => {
          const xhr = new XMLHttpRequest();
          xhr.open("GET", "/logo.png");
          xhr.responseType = "arraybuffer";
          xhr.onload = () =>
            resolve({
              type: xhr.getResponseHeader("content-type"),
              bytes: Array.from(new Uint8Array(xhr.response)),
            });
          xhr.onerror = () => reject(new Error("XMLHttpRequest failed"));
          xhr.send();
        }),
    );
    const expected = await readFile(path.join(REPO_ROOT, "ui/dist/logo.png"));
    assert.equal(served.type, "image/png");
    assert.deepEqual(Buffer.from(served.bytes), expected);
  });

  test("the content security policy is in force", async () => {
    await app.page.goto(`${APP_ORIGIN}/`);
    const result = await app.page.evaluate(async () => {
      const violations: string[] = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        violations.push(`${e.effectiveDirective} ${e.blockedURI}`),
      );
      const policy =
        document
          .querySelector('meta[http-equiv="Content-Security-Policy"]')
          ?.getAttribute("content") ?? "";
      // http outside the loopback extras is refused before any request leaves the page.
      const plainHttp = await fetch("http://example.invalid/x").then(
        () => "fetched",
        () => "refused",
      );
      // Frames: only the page itself, blob:, data: and the video service's sub-domains.
      const frame = document.createElement("iframe");
      frame.src = "https://example.invalid/";
      document.body.appendChild(frame);
      // Inline style elements are outside the policy; eval is inside it.
      const style = document.createElement("style");
      style.textContent = "body { outline: 7px solid red; }";
      document.head.appendChild(style);
      const evalWorks = (0, eval)("6 * 7") === 42;
      await new Promise((resolve) => setTimeout(resolve, 500));
      const outline = getComputedStyle(document.body).outlineWidth;
      frame.remove();
      style.remove();
      return { policy, plainHttp, evalWorks, outline, violations };
    });
    assert.match(
      result.policy,
      /^default-src 'self' blob: data: filesystem: https:\/\/\*[^;]*; script-src 'self' 'unsafe-inline' 'unsafe-eval' https:\/\/\*[^;]*; frame-src 'self' blob: data: https:\/\/\*\.daily\.co[^;]*;$/,
    );
    assert.equal(result.plainHttp, "refused");
    assert.equal(result.evalWorks, true);
    assert.notEqual(result.outline, "7px", "inline <style> is blocked");
    assert.ok(
      result.violations.some((v) => v.startsWith("connect-src http://example.invalid")),
      result.violations.join("\n"),
    );
    assert.ok(
      result.violations.some((v) => v.startsWith("frame-src https://example.invalid")),
      result.violations.join("\n"),
    );
    assert.ok(
      result.violations.some((v) => v.startsWith("style-src")),
      result.violations.join("\n"),
    );
  });
});

describe("bridge", () => {
  test("list_processes answers the machine's processes", async () => {
    await app.page.goto(`${APP_ORIGIN}/`);
    const answer = await hostInvoke("list_processes", {});
    assert.equal(answer.ok, true);
    checkShape(answer.value);
    checkPlanted(answer.value);
    assert.ok(
      answer.value.some(
        (e: ProcessInfo) => e.pid === String(app.child.pid) && e.name === APP_BINARY.toLowerCase(),
      ),
    );
  });

  test("bridge-level failures reject with a text naming the command (and the key)", async () => {
    const cases: { command: string; args?: unknown; mentions: string[] }[] = [
      { command: "no_such_command", args: {}, mentions: ["no_such_command"] },
      {
        command: "join_video_session_and_start_monitoring",
        args: { sessionId: "x", userId: "y", videoUrl: "z" },
        mentions: ["join_video_session_and_start_monitoring"],
      },
      { command: "List_Processes", args: {}, mentions: ["List_Processes"] },
      { command: "list_processes", args: [1, 2], mentions: ["list_processes"] },
      // Argument binding fails before the command runs (nothing is sent anywhere).
      {
        command: "join_session_and_start_monitoring",
        args: { sessionId: "Ab3dE6gH9jK1" },
        mentions: ["join_session_and_start_monitoring", "userId"],
      },
      {
        command: "update_candidate_processes",
        args: { sessionId: "Ab3dE6gH9jK1", processes: [{ pid: 42, name: "/usr/bin/x" }] },
        mentions: ["update_candidate_processes", "processes", "pid"],
      },
      {
        command: "analyze_processes_with_ai",
        args: { processes: [{ pid: "1" }] },
        mentions: ["analyze_processes_with_ai", "processes", "name"],
      },
      {
        command: "send_invite_email",
        args: { payload: "not a record" },
        mentions: ["send_invite_email", "payload"],
      },
    ];
    for (const c of cases) {
      const answer = await hostInvoke(c.command, c.args);
      assert.equal(answer.ok, false, c.command);
      assert.equal(typeof answer.value, "string", "the rejection is the error text");
      for (const m of c.mentions)
        assert.ok(String(answer.value).includes(m), `${answer.value} names ${m}`);
    }
  });

  test("calls made at once are each answered with their own result", async () => {
    // All four leave before the first answer comes back.
    const answers = await app.page.evaluate(
      (calls) =>
        Promise.all(
          calls.map(([command, args]) =>
            (window as any).__QUOREL_HOST__.invoke(command, args).then(
              (v: unknown) => ["ok", Array.isArray(v)],
              (e: unknown) => ["err", String(e)],
            ),
          ),
        ),
      [
        ["list_processes", {}],
        ["nope_one", {}],
        ["list_processes", undefined],
        ["nope_two", {}],
      ] as [string, unknown][],
    );
    assert.deepEqual(answers[0], ["ok", true]);
    assert.equal(answers[1][0], "err");
    assert.ok(String(answers[1][1]).includes("nope_one"));
    assert.deepEqual(answers[2], ["ok", true]);
    assert.ok(String(answers[3][1]).includes("nope_two"));
  });

  test("background commands run on the host's workers and answer back in the page", async () => {
    // Two reports at once, each one request to the Firestore address; with or without a local
    // cloud each settles with a text (its success text, or why the write failed).
    const answers = await app.page.evaluate(() =>
      Promise.all(
        [
          ["update_candidate_processes", { sessionId: "hostWindowNoSuchSession", processes: [] }],
          [
            "update_candidate_processes",
            { sessionId: "hostWindowNoSuchSession", processes: [{ pid: "1", name: "" }] },
          ],
          ["list_processes", {}],
        ].map(([command, args]) =>
          (window as any).__QUOREL_HOST__.invoke(command, args).then(
            (value: unknown) => ({ ok: true, kind: Array.isArray(value) ? "array" : typeof value }),
            (error: unknown) => ({ ok: false, kind: typeof error }),
          ),
        ),
      ),
    );
    assert.equal(answers.length, 3);
    assert.equal(answers[0].kind, "string");
    assert.equal(answers[1].kind, "string");
    assert.deepEqual(answers[2], { ok: true, kind: "array" });
  });

  test("the entry point is frozen and offered to the main frame only", async () => {
    await app.page.goto(`${APP_ORIGIN}/`);
    const result = await app.page.evaluate(async () => {
      const w = window as any;
      const before = w.__QUOREL_HOST__;
      try {
        w.__QUOREL_HOST__ = null;
      } catch {
        /* strict callers get a TypeError */
      }
      try {
        before.invoke = null;
      } catch {
        /* frozen */
      }
      const frame = document.createElement("iframe");
      frame.src = "/placeholder-logo.svg";
      const loaded = new Promise((resolve) => frame.addEventListener("load", resolve));
      document.body.appendChild(frame);
      await loaded;
      const inFrame = typeof (frame.contentWindow as any).__QUOREL_HOST__;
      frame.remove();
      return {
        same: w.__QUOREL_HOST__ === before,
        frozen: Object.isFrozen(before),
        invoke: typeof before.invoke,
        inFrame,
      };
    });
    assert.deepEqual(result, {
      same: true,
      frozen: true,
      invoke: "function",
      inFrame: "undefined",
    });
  });
});

describe("start-up", () => {
  // A renderer that cannot start stands in for a missing or broken web view.
  const broken = "--renderer-cmd-prefix=/bin/false";

  async function startAndWait(cwd: string, env: Record<string, string>) {
    const { QTWEBENGINE_CHROMIUM_FLAGS: _ignored, ...inherited } = process.env;
    const child = spawn(APP_BINARY, ["--profile", path.join(work, `broken-${Date.now()}`)], {
      cwd,
      env: { ...inherited, QT_QPA_PLATFORM: "offscreen", QTWEBENGINE_DISABLE_SANDBOX: "1", ...env },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    child.stderr?.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), 120_000); // a window that did open
    const code = await new Promise<number | null>((resolve) => child.on("exit", (c) => resolve(c)));
    clearTimeout(timer);
    return { code, stderr };
  }

  test("a web view that cannot start ends the process with a message naming the failure", async () => {
    const withEnvFile = path.join(work, "with-env-file");
    await mkdir(path.join(withEnvFile, "host"), { recursive: true });
    await writeFile(
      path.join(withEnvFile, "host/.env"),
      `# the host folder's environment file\nQTWEBENGINE_CHROMIUM_FLAGS=${broken}\n`,
    );
    const cases: { label: string; cwd: string; env: Record<string, string> }[] = [
      {
        label: "switch from the environment",
        cwd: REPO_ROOT,
        env: { QTWEBENGINE_CHROMIUM_FLAGS: broken },
      },
      {
        label: "switch from host/.env, loaded before the web view starts",
        cwd: withEnvFile,
        env: {},
      },
    ];
    for (const c of cases) {
      const { code, stderr } = await startAndWait(c.cwd, c.env);
      assert.equal(code, 1, c.label);
      assert.match(stderr, /Quorel: the web view could not start: its render process/, c.label);
    }
  });
});

describe("profile", () => {
  test("page storage survives a restart with the same profile", async () => {
    const profile = path.join(work, "persisting");
    const first = await launchApp({ profile });
    const stamp = `stamp-${Date.now()}`;
    try {
      await first.page.evaluate((s) => localStorage.setItem("quorel-e2e", s), stamp);
    } finally {
      await first.close();
    }
    const second = await launchApp({ profile });
    try {
      assert.equal(await second.page.evaluate(() => localStorage.getItem("quorel-e2e")), stamp);
    } finally {
      await second.close();
    }
  });
});
