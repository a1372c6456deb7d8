// The host's cloud commands over the real window's bridge. The window runs with an HTTP proxy of
// this suite's own (libcurl follows `http_proxy`), so every request the host makes lands here,
// whatever the build's cloud addresses are and whether or not the local cloud is running.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import { launchApp, type RunningApp } from "../lib/app.ts";

const PROJECT_ID = process.env.QUOREL_PROJECT_ID ?? "demo-quorel";
const FIRESTORE_URL = process.env.QUOREL_FIRESTORE_URL ?? "http://127.0.0.1:8080";
const FUNCTIONS_URL =
  process.env.QUOREL_FUNCTIONS_URL ?? `http://127.0.0.1:5001/${PROJECT_ID}/us-central1`;
const DOCUMENTS = `${FIRESTORE_URL}/v1/projects/${PROJECT_ID}/databases/(default)/documents`;
const ROOM_URL = "https://quorel-test.daily.co/room-from-proxy";

interface HostRequest {
  method: string;
  url: string; // absolute, as a proxy receives it
  headers: http.IncomingHttpHeaders;
  body: string;
}

// Requests of the host (libcurl sends no User-Agent); the page's own traffic, if any reaches the
// proxy, is refused and not recorded.
const hostRequests: HostRequest[] = [];

function startProxy(): Promise<http.Server> {
  const server = http.createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      if (req.headers["user-agent"]) {
        res.writeHead(502).end();
        return;
      }
      hostRequests.push({
        method: req.method ?? "",
        url: req.url ?? "",
        headers: req.headers,
        body,
      });
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(
        req.url?.endsWith("/createVideoRoom") ? JSON.stringify({ room: { url: ROOM_URL } }) : "{}",
      );
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

type Settled = { ok: true; value: unknown } | { ok: false; error: unknown };

/** Calls a host command from the page; `args` undefined means no argument object at all. */
async function invoke(page: Page, command: string, args?: unknown): Promise<Settled> {
  return page.evaluate(
    async ([name, payload, hasArgs]) => {
      const host = (
        window as unknown as {
          __QUOREL_HOST__: { invoke(c: string, a?: unknown): Promise<unknown> };
        }
      ).__QUOREL_HOST__;
      try {
        const value = hasArgs ? await host.invoke(name, payload) : await host.invoke(name);
        return { ok: true as const, value };
      } catch (error) {
        return { ok: false as const, error: String(error) };
      }
    },
    [command, args ?? null, args !== undefined] as const,
  );
}

let proxy: http.Server;
let profiles: string;
let app: RunningApp;
let page: Page;

before(async () => {
  proxy = await startProxy();
  profiles = await mkdtemp(path.join(tmpdir(), "quorel-host-commands-"));
  const proxyUrl = `http://127.0.0.1:${(proxy.address() as AddressInfo).port}`;
  app = await launchApp({
    profile: path.join(profiles, "p"),
    env: { http_proxy: proxyUrl, no_proxy: "", NO_PROXY: "" },
  });
  page = app.page;
  await page.waitForFunction(() => "__QUOREL_HOST__" in window);
});

after(async () => {
  await app?.close().catch(() => {});
  await new Promise((resolve) => proxy?.close(resolve));
  if (profiles) await rm(profiles, { recursive: true, force: true });
});

describe("host cloud commands over the bridge", () => {
  test("bad arguments reject naming command and key, and nothing is sent", async () => {
    const cases: Array<[string, unknown, string]> = [
      ["join_session_and_start_monitoring", { sessionId: "Ab3De6Gh9Jk2" }, "userId"],
      [
        "update_candidate_processes",
        { sessionId: "Ab3De6Gh9Jk2", processes: [{ pid: 42, name: "/usr/bin/x" }] },
        "processes",
      ],
    ];
    const before = hostRequests.length;
    for (const [command, args, key] of cases) {
      const settled = await invoke(page, command, args);
      assert.equal(settled.ok, false, `${command} should reject`);
      const text = String((settled as { error: unknown }).error);
      assert.ok(text.includes(`"${command}"`) && text.includes(`"${key}"`), `${command}: ${text}`);
    }
    assert.deepEqual(hostRequests.slice(before), []);
  });

  test("create_video_room with no argument object asks for quorel- and the Unix time", async () => {
    const from = Math.floor(Date.now() / 1000);
    const settled = await invoke(page, "create_video_room");
    const to = Math.floor(Date.now() / 1000);
    assert.deepEqual(settled, { ok: true, value: ROOM_URL });

    const request = hostRequests.at(-1)!;
    assert.equal(request.method, "POST");
    assert.equal(request.url, `${FUNCTIONS_URL}/createVideoRoom`);
    assert.equal(request.headers["content-type"], "application/json");
    assert.equal(request.headers.authorization, undefined);
    const { sessionName } = JSON.parse(request.body) as { sessionName: string };
    const match = /^quorel-([1-9][0-9]*)$/.exec(sessionName);
    assert.ok(match, sessionName);
    const seconds = Number(match[1]);
    assert.ok(seconds >= from && seconds <= to, `${seconds} not within ${from}..${to}`);
  });

  test("a report with idToken reaches Firestore as a masked PATCH with the bearer", async () => {
    const settled = await invoke(page, "update_candidate_processes", {
      sessionId: "Ab3De6Gh9Jk2",
      processes: [{ pid: "7", name: "/usr/bin/bash" }],
      idToken: "token-123",
    });
    assert.deepEqual(settled, { ok: true, value: "Candidate processes updated successfully" });

    const request = hostRequests.at(-1)!;
    assert.equal(request.method, "PATCH");
    assert.equal(
      request.url,
      `${DOCUMENTS}/sessionJoins/Ab3De6Gh9Jk2?updateMask.fieldPaths=candidateProcesses` +
        "&updateMask.fieldPaths=lastUpdate&updateMask.fieldPaths=candidateLastSeen",
    );
    assert.equal(request.headers.authorization, "Bearer token-123");
    const fields = JSON.parse(request.body).fields;
    assert.deepEqual(fields.candidateProcesses, {
      arrayValue: {
        values: [
          {
            mapValue: {
              fields: { pid: { stringValue: "7" }, name: { stringValue: "/usr/bin/bash" } },
            },
          },
        ],
      },
    });
    assert.equal(fields.lastUpdate.timestampValue, fields.candidateLastSeen.timestampValue);
    assert.match(
      fields.lastUpdate.timestampValue,
      /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$/,
    );
  });
});
