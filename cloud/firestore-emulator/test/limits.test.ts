// The service's limits, kept by the stand-in: document size and nesting depth (refused with the
// service's code and wording, over REST and the web SDK), WebChannel requests with absurd message
// counts, readers that fall behind or vanish, and the number of open channels.
import assert from "node:assert/strict";
import { request } from "node:http";
import { after, before, describe, it } from "node:test";
import type { Page } from "playwright-core";
import { documentSize } from "../src/limits.js";
import { normalizeFields } from "../src/values.js";
import {
  ROOT,
  type Running,
  TRANSPORTS,
  call,
  rest,
  startEmulator,
  useBrowser,
} from "./harness.js";

const DB = "projects/demo-quorel/databases/(default)";
const channelUrl = (base: string, stream: string, params: Record<string, string>) =>
  `${base}/google.firestore.v1.Firestore/${stream}/channel?${new URLSearchParams({ VER: "8", database: DB, ...params })}`;

/** `{m: {m: ... {m: leaf}}}` with `levels` maps, as plain data (a field's value). */
function nested(levels: number, leaf: unknown = 1): Record<string, unknown> {
  let v: unknown = leaf;
  for (let i = 0; i < levels; i++) v = { m: v };
  return v as Record<string, unknown>;
}

/** The same in the REST value shape. */
function toValue(x: unknown): unknown {
  if (Array.isArray(x)) return { arrayValue: { values: x.map(toValue) } };
  if (x && typeof x === "object")
    return {
      mapValue: {
        fields: Object.fromEntries(Object.entries(x).map(([k, v]) => [k, toValue(v)])),
      },
    };
  if (typeof x === "number") return { integerValue: String(x) };
  return { stringValue: String(x) };
}
const fieldsOf = (data: Record<string, unknown>) =>
  Object.fromEntries(Object.entries(data).map(([k, v]) => [k, toValue(v)]));

/** Splits a WebChannel body into its JSON chunks. */
function chunks(body: string): { arrays: Array<[number, unknown[]]>; rest: string } {
  const arrays: Array<[number, unknown[]]> = [];
  let at = 0;
  for (;;) {
    const nl = body.indexOf("\n", at);
    if (nl < 0) break;
    const len = Number(body.slice(at, nl));
    if (body.length < nl + 1 + len) break;
    arrays.push(...(JSON.parse(body.slice(nl + 1, nl + 1 + len)) as Array<[number, unknown[]]>));
    at = nl + 1 + len;
  }
  return { arrays, rest: body.slice(at) };
}

async function handshake(base: string, stream: string, body: string): Promise<Response> {
  return fetch(channelUrl(base, stream, { RID: "1", CVER: "22", t: "1" }), {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body,
  });
}

/** Opens a Listen channel on one document; returns its session id. */
async function listenTo(base: string, id: string): Promise<string> {
  const add = {
    database: DB,
    addTarget: { documents: { documents: [`${ROOT}/big/${id}`] }, targetId: 2 },
  };
  const body = new URLSearchParams({ count: "1", ofs: "0", req0___data__: JSON.stringify(add) });
  const res = await handshake(base, "Listen", body.toString());
  assert.equal(res.status, 200);
  const { arrays } = chunks(await res.text());
  return (arrays[0][1] as string[])[1];
}

/**
 * Reads a channel's streaming back channel as the SDK does: whenever the server ends a response,
 * a new GET acknowledges what arrived. `payloads` fills as arrays arrive; `stop` ends the reading.
 */
function readStreaming(base: string, sid: string) {
  const payloads: any[] = [];
  let aid = 0;
  let responses = 0;
  let stopped = false;
  let current: ReturnType<typeof request> | null = null;
  let failure: Error | null = null;
  const next = () => {
    if (stopped) return;
    responses++;
    const req = request(
      channelUrl(base, "Listen", {
        SID: sid,
        RID: "rpc",
        TYPE: "xmlhttp",
        CI: "0",
        AID: String(aid),
      }),
      (res) => {
        if (res.statusCode !== 200) {
          failure = new Error(`back channel answered ${res.statusCode}`);
          return;
        }
        res.setEncoding("utf8");
        const parts: string[] = [];
        res.on("data", (d: string) => {
          parts.push(d);
          const got = chunks(parts.join(""));
          parts.length = 0;
          if (got.rest) parts.push(got.rest);
          for (const [id, payload] of got.arrays) {
            if (id <= aid) continue;
            aid = id;
            payloads.push(payload[0]);
          }
        });
        res.on("end", next);
      },
    );
    req.on("error", () => {});
    req.end();
    current = req;
  };
  next();
  return {
    payloads,
    get responses() {
      return responses;
    },
    /** Resolves once `ready` holds for what arrived; rejects if the channel was refused. */
    async until(ready: (p: any[]) => boolean): Promise<void> {
      const deadline = Date.now() + 30_000;
      while (!ready(payloads)) {
        if (failure) throw failure;
        if (Date.now() > deadline) throw new Error("timed out reading the back channel");
        await new Promise((r) => setTimeout(r, 5));
      }
    },
    stop() {
      stopped = true;
      current?.destroy();
    },
  };
}

describe("document limits", () => {
  let emu: Running;
  before(async () => (emu = await startEmulator()));
  after(() => emu?.stop());

  it("stores a document of exactly 1 MiB and refuses one byte more, in the service's words", async () => {
    const name = `${ROOT}/big/edge`;
    // Size of the document with an empty string, then a string that brings it to the limit.
    const base = documentSize(name, normalizeFields({ s: { stringValue: "" } }));
    assert.equal(base, 16 + 4 + 5 + (2 + 1) + 32); // the service's own arithmetic
    const fill = "x".repeat(1_048_576 - base);
    const ok = await rest(emu.base, "PATCH", "big/edge", { fields: { s: { stringValue: fill } } });
    assert.equal(ok.status, 200);
    const over = await rest(emu.base, "PATCH", "big/edge", {
      fields: { s: { stringValue: fill + "é" } }, // two bytes more
    });
    assert.equal(over.status, 400);
    assert.deepEqual(over.json.error, {
      code: 400,
      status: "INVALID_ARGUMENT",
      message: `Document '${name}' cannot be written because its size (1,048,578 bytes) exceeds the maximum allowed size of 1,048,576 bytes.`,
    });
    // An update that makes a stored document too big is refused the same way.
    const grow = await rest(emu.base, "PATCH", "big/edge?updateMask.fieldPaths=t", {
      fields: { t: { booleanValue: true } },
    });
    assert.equal(grow.status, 400);
    assert.equal((await rest(emu.base, "GET", "big/edge")).json.fields.s.stringValue, fill);
  });

  it("accepts 20 levels of maps and arrays and refuses 21", async () => {
    const cases: Array<[string, Record<string, unknown>, boolean]> = [
      ["20 maps", { m: nested(20) }, true],
      ["19 maps and an array of plain values", { m: nested(19, [1, 2, 3]) }, true],
      ["21 maps", { m: nested(21) }, false],
      ["19 maps, an array and a map in it", { m: nested(19, [1, { a: 1 }, 3]) }, false],
      ["640 maps", { m: nested(640) }, false],
    ];
    for (const [what, data, accepted] of cases) {
      const r = await rest(emu.base, "PATCH", "big/deep", { fields: fieldsOf(data) });
      if (accepted) assert.equal(r.status, 200, what);
      else
        assert.deepEqual(
          r.json.error,
          {
            code: 400,
            status: "INVALID_ARGUMENT",
            message: "Property m contains an invalid nested entity.",
          },
          what,
        );
    }
    // A transform's field path can reach past the limit too: the stored result is judged.
    const commit = (levels: number) =>
      fetch(`${emu.base}/v1/${ROOT}:commit`, {
        method: "POST",
        body: JSON.stringify({
          writes: [
            {
              update: { name: `${ROOT}/big/deep2`, fields: {} },
              updateTransforms: [
                {
                  fieldPath: Array(levels + 1)
                    .fill("m")
                    .join("."),
                  setToServerValue: "REQUEST_TIME",
                },
              ],
            },
          ],
        }),
      });
    assert.equal((await commit(20)).status, 200);
    const r = await commit(21);
    assert.equal(r.status, 400);
  });
});

describe("document limits over the web SDK", () => {
  let emu: Running;
  const browser = useBrowser();
  before(async () => {
    emu = await startEmulator();
  });
  after(async () => {
    await emu?.stop();
  });

  for (const transport of TRANSPORTS) {
    it(`refuses oversized and overdeep documents with invalid-argument over ${transport.name}`, async () => {
      const page: Page = await browser.open(emu.port, transport.longPolling);
      try {
        assert.equal(
          await call(page, "set", "big1", { s: "x".repeat(1_100_000) }),
          "invalid-argument",
        );
        assert.equal(await call(page, "set", "deep1", { m: nested(21) }), "invalid-argument");
        // The refusals leave nothing behind, and the streams go on working.
        assert.equal((await rest(emu.base, "GET", "sessionJoins/big1")).status, 404);
        assert.equal(await call(page, "set", "deep1", { m: nested(20) }), "ok");
      } finally {
        await page.context().close();
      }
    });
  }
});

// Smaller bounds than the stand-in's own (64 MiB unread, 1,000 channels) keep the test quick;
// the mechanism is the same.
const MAX_UNACKED = 4 * 1024 * 1024;
const MAX_CHANNELS = 20;

describe("WebChannel bounds", () => {
  let emu: Running;
  before(
    async () =>
      (emu = await startEmulator({
        channelLimits: { maxUnackedBytes: MAX_UNACKED, maxChannels: MAX_CHANNELS },
      })),
  );
  after(() => emu?.stop());

  it("refuses a handshake or POST with an absurd message count and goes on serving", async () => {
    for (const count of ["Infinity", "1e12", "99999999999", "-1", "NaN", "1001"]) {
      const started = Date.now();
      const res = await handshake(emu.base, "Listen", `count=${count}&ofs=0`);
      assert.equal(res.status, 400, `count=${count}`);
      assert.ok(Date.now() - started < 5000, `count=${count} answered at once`);
    }
    const sid = await listenTo(emu.base, "after");
    const post = await fetch(channelUrl(emu.base, "Listen", { SID: sid, RID: "2", AID: "0" }), {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: "count=Infinity&ofs=1",
    });
    assert.equal(post.status, 400);
    assert.equal((await fetch(`${emu.base}/`)).status, 200);
    assert.equal((await rest(emu.base, "PATCH", "big/after", { fields: {} })).status, 200);
  });

  it("drops a channel nobody reads once it falls far behind, and keeps one read as it streams", async () => {
    const absent = await listenTo(emu.base, "flood");
    const versions = 12; // 12 × 0.9 MB is past what a channel may hold unread
    const reader = readStreaming(emu.base, await listenTo(emu.base, "flood"));
    const version = (m: any) => Number(m.documentChange?.document.fields.v?.integerValue ?? -1);
    const fill = "y".repeat(900_000);
    try {
      for (let v = 0; v < versions; v++) {
        const r = await rest(emu.base, "PATCH", "big/flood", {
          fields: { v: { integerValue: String(v) }, fill: { stringValue: fill } },
        });
        assert.equal(r.status, 200);
        // A reader that keeps up is never dropped, however much passes through its channel.
        await reader.until((p) => p.some((m) => version(m) === v));
      }
    } finally {
      reader.stop();
    }
    const seen = reader.payloads.map(version).filter((v) => v >= 0);
    assert.deepEqual(
      seen,
      Array.from({ length: versions }, (_, v) => v),
    );
    assert.ok(reader.responses > 1, `${reader.responses} streaming responses`);
    // The channel nobody read is gone: its client hears "Unknown SID" and would start over.
    const gone = await fetch(
      channelUrl(emu.base, "Listen", {
        SID: absent,
        RID: "rpc",
        TYPE: "xmlhttp",
        CI: "1",
        AID: "0",
      }),
    );
    assert.equal(gone.status, 400);
    assert.ok((await gone.text()).indexOf("Unknown SID") > 0);
  });

  it("keeps the number of open channels bounded, dropping the idlest unread one first", async () => {
    const first = await listenTo(emu.base, "count0");
    for (let i = 1; i <= MAX_CHANNELS; i++) {
      const res = await handshake(
        emu.base,
        "Write",
        new URLSearchParams({
          count: "1",
          ofs: "0",
          req0___data__: JSON.stringify({ database: DB }),
        }).toString(),
      );
      assert.equal(res.status, 200);
      await res.text();
    }
    assert.ok(emu.emulator.channels.sessionCount <= MAX_CHANNELS);
    const gone = await fetch(
      channelUrl(emu.base, "Listen", {
        SID: first,
        RID: "rpc",
        TYPE: "xmlhttp",
        CI: "1",
        AID: "0",
      }),
    );
    assert.equal(gone.status, 400);

    // When every channel is being read, a new one is refused rather than one in use dropped.
    const readers: Array<ReturnType<typeof request>> = [];
    try {
      while (emu.emulator.channels.sessionCount < MAX_CHANNELS) await listenTo(emu.base, "x");
      const sids = [...((emu.emulator.channels as any).sessions.keys() as Iterable<string>)];
      await Promise.all(
        sids.map(
          (sid) =>
            new Promise<void>((resolve) => {
              const req = request(
                channelUrl(emu.base, "Listen", {
                  SID: sid,
                  RID: "rpc",
                  TYPE: "xmlhttp",
                  CI: "0",
                  AID: "0",
                }),
                () => resolve(),
              );
              req.on("error", () => {});
              req.end();
              readers.push(req);
            }),
        ),
      );
      const refused = await handshake(emu.base, "Listen", "count=0&ofs=0");
      assert.equal(refused.status, 503);
      assert.equal(emu.emulator.channels.sessionCount, MAX_CHANNELS);
    } finally {
      for (const r of readers) r.destroy();
    }
  });
});
