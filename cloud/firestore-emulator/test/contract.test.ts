// What the page relies on from Cloud Firestore, checked with the real web SDK in Chromium against
// the stand-in, over both of the SDK's transports.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import type { Page } from "playwright-core";
import {
  type Running,
  type Snap,
  TRANSPORTS,
  call,
  latestData,
  rest,
  snapshots,
  startEmulator,
  useBrowser,
} from "./harness.js";

interface Stamp {
  ms: number;
  date: string;
}

const str = (s: string) => ({ stringValue: s });

const browser = useBrowser();

for (const transport of TRANSPORTS) {
  describe(`web SDK contract over ${transport.name}`, () => {
    let emu: Running;
    let a: Page; // the page under test
    let b: Page; // another browser context: another party of the session
    before(async () => {
      emu = await startEmulator();
      a = await browser.open(emu.port, transport.longPolling);
      b = await browser.open(emu.port, transport.longPolling);
    });
    after(async () => {
      await a?.context().close();
      await b?.context().close();
      await emu?.stop();
    });

    it("reads one document: exists with its fields, or not", async () => {
      await rest(emu.base, "PATCH", "sessionJoins/read1", {
        fields: { name: str("Interview"), refreshRate: { integerValue: "1" } },
      });
      assert.deepEqual(await call(a, "read", "read1"), {
        exists: true,
        data: { name: "Interview", refreshRate: 1 },
        fromCache: false,
      });
      assert.deepEqual(await call(a, "read", "read-none"), {
        exists: false,
        data: null,
        fromCache: false,
      });
    });

    it("sets a whole document, replacing every field", async () => {
      assert.equal(
        await call(a, "set", "set1", { a: 1, b: "two", list: [{ pid: "1", name: "x" }] }),
        "ok",
      );
      assert.equal(await call(a, "set", "set1", { c: true }), "ok");
      assert.deepEqual((await call<{ data: unknown }>(b, "read", "set1")).data, { c: true });
      assert.deepEqual((await rest(emu.base, "GET", "sessionJoins/set1")).json.fields, {
        c: { booleanValue: true },
      });
    });

    it("updates named fields, leaves the others, and fails with not-found on a missing document", async () => {
      await call(a, "set", "upd1", { status: "waiting", userId: "owner", nested: { x: 1, y: 2 } });
      assert.equal(await call(a, "update", "upd1", { status: "active", "nested.y": 3 }), "ok");
      assert.deepEqual((await call<{ data: unknown }>(b, "read", "upd1")).data, {
        status: "active",
        userId: "owner",
        nested: { x: 1, y: 3 },
      });
      assert.equal(await call(a, "update", "upd-missing", { status: "active" }), "not-found");
      assert.equal((await rest(emu.base, "GET", "sessionJoins/upd-missing")).status, 404);
      // The stream recovers from the in-band failure: later writes still land.
      assert.equal(await call(a, "update", "upd1", { status: "expired" }), "ok");
      assert.deepEqual(
        (await rest(emu.base, "GET", "sessionJoins/upd1")).json.fields.status,
        str("expired"),
      );
    });

    it("applies a batch atomically: a failing write keeps the others out", async () => {
      await call(a, "set", "bat-old", { v: 0 });
      assert.equal(
        await call(a, "batch", { bat1: { v: 1 } }, { "bat-missing": { v: 2 } }, ["bat-old"]),
        "not-found",
      );
      assert.equal((await rest(emu.base, "GET", "sessionJoins/bat1")).status, 404);
      assert.equal((await rest(emu.base, "GET", "sessionJoins/bat-old")).status, 200);
      assert.equal(
        await call(a, "batch", { bat1: { v: 1 } }, { "bat-old": { v: 2 } }, ["bat-gone"]),
        "ok",
      );
      assert.deepEqual((await call<{ data: unknown }>(b, "read", "bat1")).data, { v: 1 });
      assert.deepEqual((await call<{ data: unknown }>(b, "read", "bat-old")).data, { v: 2 });
    });

    it("queries by equality, with and without a limit, in ascending document-ID order", async () => {
      const seed: Array<[string, string, string]> = [
        ["qb", "u1", "expired"],
        ["qA", "u1", "waiting"],
        ["qé", "u1", "expired"],
        ["qa1", "u1", "expired"],
        ["qz", "u2", "expired"],
      ];
      for (const [id, userId, status] of seed)
        await rest(emu.base, "PATCH", `sessionJoins/${id}`, {
          fields: { userId: str(userId), status: str(status) },
        });
      const table: Array<[Array<[string, string]>, number | undefined, string[]]> = [
        [[["userId", "u1"]], undefined, ["qA", "qa1", "qb", "qé"]],
        [[["userId", "u1"]], 2, ["qA", "qa1"]],
        [
          [
            ["userId", "u1"],
            ["status", "expired"],
          ],
          undefined,
          ["qa1", "qb", "qé"],
        ],
        [
          [
            ["userId", "u1"],
            ["status", "expired"],
          ],
          1,
          ["qa1"],
        ],
        [[["userId", "nobody"]], 10, []],
      ];
      for (const [filters, max, want] of table)
        assert.deepEqual(
          await call(b, "query", filters, max),
          want,
          JSON.stringify([filters, max]),
        );
    });

    it("runs transactions and counts over REST from the page (CORS preflight included)", async () => {
      for (let i = 0; i < 3; i++) assert.equal(await call(a, "increment", "tx1"), "ok");
      assert.deepEqual((await rest(emu.base, "GET", "sessionJoins/tx1")).json.fields.n, {
        integerValue: "3",
      });
      await call(a, "set", "cnt1", { owner: "counted" });
      await call(a, "set", "cnt2", { owner: "counted" });
      assert.equal(await call(b, "count", [["owner", "counted"]]), 2);
    });

    it("gives a listener its first snapshot at once, then one per change, own writes and another context's", async () => {
      await call(a, "set", "live1", { step: 0 });
      await call(b, "listen", "live", "live1");
      const first = await snapshots(b, "live", 1);
      assert.deepEqual(first[0], {
        exists: true,
        data: { step: 0 },
        pending: false,
        fromCache: false,
      });
      await call(a, "listen", "own", "live1");
      await snapshots(a, "own", 1);
      for (let step = 1; step <= 3; step++) {
        assert.equal(await call(a, "update", "live1", { step }), "ok"); // another context writes: b hears it
        await latestData(b, "live", { step });
        await latestData(a, "own", { step }); // the writing page hears its own write
      }
      await rest(emu.base, "PATCH", "sessionJoins/live1?updateMask.fieldPaths=step", {
        fields: { step: { integerValue: "4" } },
      });
      await latestData(a, "own", { step: 4 });
      const seen = (await latestData(b, "live", { step: 4 })).map(
        (s: Snap) => (s.data as { step: number }).step,
      );
      assert.deepEqual(seen, [0, 1, 2, 3, 4]);
    });

    it("shows a deleted document as missing to its listeners", async () => {
      await call(a, "set", "del1", { v: 1 });
      await call(b, "listen", "del", "del1");
      await latestData(b, "del", { v: 1 });
      assert.equal(await call(a, "remove", "del1"), "ok");
      await latestData(b, "del", null);
      const last = (await snapshots(b, "del", 2)).at(-1)!;
      assert.equal(last.exists, false);
      assert.deepEqual(await call(a, "read", "del1"), {
        exists: false,
        data: null,
        fromCache: false,
      });
    });

    it("resolves server-timestamp placeholders to the commit time, readable as a date and as milliseconds", async () => {
      const clientMs = Date.UTC(2026, 0, 2, 3, 4, 5, 678);
      await call(b, "listen", "ts", "ts1");
      await snapshots(b, "ts", 1);
      assert.equal(
        await call(a, "set", "ts1", { createdAt: "$serverTime", joinedAt: `$ms:${clientMs}` }),
        "ok",
      );
      await b.waitForFunction(`(api.last("ts")?.data?.createdAt?.ms ?? 0) > 0`, undefined, {
        timeout: 20_000,
      });
      const data = (await call<Snap>(b, "last", "ts")).data as {
        createdAt: Stamp;
        joinedAt: Stamp;
      };
      const stored = (await rest(emu.base, "GET", "sessionJoins/ts1")).json;
      assert.equal(Math.floor(data.createdAt.ms), Date.parse(stored.updateTime));
      assert.equal(data.createdAt.date, new Date(data.createdAt.ms).toISOString());
      assert.deepEqual(data.joinedAt, { ms: clientMs, date: "2026-01-02T03:04:05.678Z" });
    });

    it("shows a listening page the host's REST writes at once; a PATCH for a missing session creates it", async () => {
      await call(a, "set", "host1", { status: "active", userId: "owner", candidateProcesses: [] });
      await call(a, "listen", "host", "host1");
      await latestData(a, "host", { status: "active", userId: "owner", candidateProcesses: [] });
      const list = [
        { pid: "4242", name: 'c:\\program files\\tool\\"quoted".exe' },
        { pid: "7", name: "c:\\users\\zoë\\ünïcode.exe" },
      ];
      const body = {
        fields: {
          candidateProcesses: {
            arrayValue: {
              values: list.map((p) => ({
                mapValue: { fields: { pid: str(p.pid), name: str(p.name) } },
              })),
            },
          },
          lastUpdate: { timestampValue: "2026-12-15T10:46:03.372+00:00" },
        },
      };
      const mask = "updateMask.fieldPaths=candidateProcesses&updateMask.fieldPaths=lastUpdate";
      assert.equal((await rest(emu.base, "PATCH", `sessionJoins/host1?${mask}`, body)).status, 200);
      const lastUpdate = {
        ms: Date.parse("2026-12-15T10:46:03.372Z"),
        date: "2026-12-15T10:46:03.372Z",
      };
      await latestData(a, "host", {
        status: "active",
        userId: "owner",
        candidateProcesses: list,
        lastUpdate,
      });
      assert.equal(
        (await rest(emu.base, "PATCH", `sessionJoins/host-new?${mask}`, body)).status,
        200,
      );
      assert.deepEqual(await call(b, "read", "host-new"), {
        exists: true,
        data: { candidateProcesses: list, lastUpdate },
        fromCache: false,
      });
    });
  });
}
