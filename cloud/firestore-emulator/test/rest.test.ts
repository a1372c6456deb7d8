import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { parseTimestamp } from "../src/time.js";
import { ROOT, type Running, rest, startEmulator } from "./harness.js";

const str = (s: string) => ({ stringValue: s });
const proc = (pid: string, name: string) => ({
  mapValue: { fields: { pid: str(pid), name: str(name) } },
});

describe("REST documents", () => {
  let emu: Running;
  before(async () => (emu = await startEmulator()));
  after(() => emu.stop());
  beforeEach(async () => {
    const r = await fetch(`${emu.base}/emulator/v1/${ROOT}`, { method: "DELETE" });
    assert.equal(r.status, 200);
  });

  it("PATCH with a mask writes only the masked fields, creating a missing document", async () => {
    const mask =
      "updateMask.fieldPaths=candidateProcesses&updateMask.fieldPaths=lastUpdate&updateMask.fieldPaths=candidateLastSeen";
    const body = {
      fields: {
        candidateProcesses: {
          arrayValue: { values: [proc("1", 'c:\\tools\\"quoted"\\ünï.exe'), proc("22", "")] },
        },
        lastUpdate: { timestampValue: "2026-12-15T10:46:03.372+00:00" },
        candidateLastSeen: { timestampValue: "2026-12-15T10:46:03.372+00:00" },
        notMasked: str("dropped"),
      },
    };
    const created = await rest(emu.base, "PATCH", `sessionJoins/NEW123?${mask}`, body);
    assert.equal(created.status, 200);
    assert.equal(created.json.name, `${ROOT}/sessionJoins/NEW123`);
    assert.deepEqual(Object.keys(created.json.fields).sort(), [
      "candidateLastSeen",
      "candidateProcesses",
      "lastUpdate",
    ]);
    assert.deepEqual(created.json.fields.lastUpdate, {
      timestampValue: "2026-12-15T10:46:03.372Z",
    });
    assert.deepEqual(created.json.fields.candidateProcesses, body.fields.candidateProcesses);

    await rest(emu.base, "PATCH", "sessionJoins/S1", {
      fields: {
        status: str("active"),
        userId: str("u"),
        candidateProcesses: { arrayValue: { values: [proc("9", "x")] } },
      },
    });
    const patched = await rest(emu.base, "PATCH", `sessionJoins/S1?${mask}`, {
      ...body,
      fields: { ...body.fields, candidateProcesses: { arrayValue: { values: [] } } },
    });
    assert.equal(patched.status, 200);
    const got = await rest(emu.base, "GET", "sessionJoins/S1");
    assert.equal(got.status, 200);
    assert.deepEqual(got.json.fields.status, str("active"));
    assert.deepEqual(got.json.fields.userId, str("u"));
    assert.deepEqual(got.json.fields.candidateProcesses, { arrayValue: { values: [] } });
    assert.equal(got.json.fields.notMasked, undefined);
    assert.match(got.json.updateTime, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$/);
  });

  it("PATCH without a mask replaces the document; DELETE removes it", async () => {
    await rest(emu.base, "PATCH", "sessionJoins/R", { fields: { a: str("1"), b: str("2") } });
    await rest(emu.base, "PATCH", "sessionJoins/R", { fields: { c: str("3") } });
    assert.deepEqual((await rest(emu.base, "GET", "sessionJoins/R")).json.fields, { c: str("3") });
    assert.equal((await rest(emu.base, "DELETE", "sessionJoins/R")).status, 200);
    assert.equal((await rest(emu.base, "GET", "sessionJoins/R")).status, 404);
  });

  it("answers failures in Google's JSON error shape", async () => {
    const cases: Array<[string, string, unknown, number, string]> = [
      ["GET", "sessionJoins/none", undefined, 404, "NOT_FOUND"],
      [
        "PATCH",
        "sessionJoins/x",
        { fields: { a: { integerValue: "one" } } },
        400,
        "INVALID_ARGUMENT",
      ],
      ["PATCH", "sessionJoins/x?currentDocument.exists=true", { fields: {} }, 404, "NOT_FOUND"],
      [
        "PATCH",
        "sessionJoins/x?updateMask.fieldPaths=a..b",
        { fields: {} },
        400,
        "INVALID_ARGUMENT",
      ],
    ];
    for (const [method, path, body, status, name] of cases) {
      const r = await rest(emu.base, method, path, body);
      assert.equal(r.status, status, `${method} ${path}`);
      assert.equal(r.json.error.status, name);
      assert.equal(r.json.error.code, status);
      assert.equal(typeof r.json.error.message, "string");
    }
    const broken = await fetch(`${emu.base}/v1/${ROOT}/sessionJoins/x`, {
      method: "PATCH",
      body: "{not json",
    });
    assert.equal(broken.status, 400);
    assert.equal((await broken.json()).error.status, "INVALID_ARGUMENT");
  });

  it("reset empties the database but keeps commit times moving forward", async () => {
    const first = await rest(emu.base, "PATCH", "sessionJoins/A", { fields: { a: str("1") } });
    await fetch(`${emu.base}/emulator/v1/${ROOT}`, { method: "DELETE" });
    assert.equal((await rest(emu.base, "GET", "sessionJoins/A")).status, 404);
    const second = await rest(emu.base, "PATCH", "sessionJoins/A", { fields: { a: str("1") } });
    const micros = (t: string) => {
      const i = parseTimestamp(t)!;
      return i.seconds * 1e6 + i.nanos / 1000;
    };
    assert.ok(micros(second.json.updateTime) > micros(first.json.updateTime));
  });

  it("commits and queries through the RPC verbs", async () => {
    const commit = await fetch(`${emu.base}/v1/${ROOT}:commit`, {
      method: "POST",
      body: JSON.stringify({
        writes: [
          { update: { name: `${ROOT}/sessionJoins/q1`, fields: { userId: str("u") } } },
          { update: { name: `${ROOT}/sessionJoins/q2`, fields: { userId: str("v") } } },
        ],
      }),
    });
    assert.equal(commit.status, 200);
    assert.equal((await commit.json()).writeResults.length, 2);
    const run = await fetch(`${emu.base}/v1/${ROOT}:runQuery`, {
      method: "POST",
      body: JSON.stringify({
        structuredQuery: {
          from: [{ collectionId: "sessionJoins" }],
          where: { fieldFilter: { field: { fieldPath: "userId" }, op: "EQUAL", value: str("u") } },
        },
      }),
    });
    const rows = (await run.json()) as Array<{ document?: { name: string } }>;
    assert.deepEqual(
      rows.map((r) => r.document?.name),
      [`${ROOT}/sessionJoins/q1`],
    );
  });
});
