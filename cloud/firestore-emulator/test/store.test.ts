import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { RpcError } from "../src/errors.js";
import { Store } from "../src/store.js";
import { type Write, parseWrite } from "../src/writes.js";
import { ROOT } from "./harness.js";

const name = (id: string) => `${ROOT}/sessionJoins/${id}`;
const str = (s: string) => ({ stringValue: s });

function setDoc(id: string, fields: Record<string, unknown>): Write {
  return parseWrite({ update: { name: name(id), fields } });
}

describe("store commits", () => {
  it("applies set, masked update and delete with the service's semantics", () => {
    const store = new Store();
    store.commit([
      setDoc("s1", {
        a: str("1"),
        b: str("2"),
        nested: { mapValue: { fields: { x: str("x"), y: str("y") } } },
      }),
    ]);
    const table: Array<[string, unknown, Record<string, unknown> | null]> = [
      [
        "set replaces every field",
        { update: { name: name("s1"), fields: { c: str("3") } } },
        { c: str("3") },
      ],
      [
        "update sets masked fields and removes masked fields absent from the body",
        {
          update: { name: name("s1"), fields: { d: str("4") } },
          updateMask: { fieldPaths: ["d", "c"] },
          currentDocument: { exists: true },
        },
        { d: str("4") },
      ],
      [
        "nested mask paths touch only that leaf",
        {
          update: { name: name("s1"), fields: { m: { mapValue: { fields: { k: str("v") } } } } },
          updateMask: { fieldPaths: ["m.k"] },
        },
        { d: str("4"), m: { mapValue: { fields: { k: str("v") } } } },
      ],
      ["delete removes the document", { delete: name("s1") }, null],
      [
        "a masked write without precondition creates a missing document with the masked fields only",
        {
          update: { name: name("s1"), fields: { p: str("p"), q: str("q") } },
          updateMask: { fieldPaths: ["p"] },
        },
        { p: str("p") },
      ],
    ];
    for (const [what, raw, want] of table) {
      store.commit([parseWrite(raw)]);
      assert.deepEqual(store.get(name("s1"))?.fields ?? null, want, what);
    }
  });

  it("fails a whole batch on a failed precondition and changes nothing", () => {
    const store = new Store();
    store.commit([setDoc("keep", { v: str("old") })]);
    const seen: string[] = [];
    store.subscribe((_t, changes) => seen.push(...changes.map((c) => c.name)));
    const batch = [
      setDoc("keep", { v: str("new") }),
      parseWrite({
        update: { name: name("missing"), fields: {} },
        updateMask: { fieldPaths: [] },
        currentDocument: { exists: true },
      }),
    ];
    assert.throws(
      () => store.commit(batch),
      (e: unknown) =>
        e instanceof RpcError && e.status === "NOT_FOUND" && e.message.includes(name("missing")),
    );
    assert.deepEqual(store.get(name("keep"))?.fields, { v: str("old") });
    assert.equal(store.get(name("missing")), undefined);
    assert.deepEqual(seen, []);
    assert.throws(
      () =>
        store.commit([
          parseWrite({
            update: { name: name("keep"), fields: {} },
            currentDocument: { exists: false },
          }),
        ]),
      (e: unknown) => e instanceof RpcError && e.status === "ALREADY_EXISTS",
    );
  });

  it("resolves transforms at the commit time and reports their results", () => {
    const store = new Store();
    store.commit([
      setDoc("t", { n: { integerValue: "5" }, tags: { arrayValue: { values: [str("a")] } } }),
    ]);
    const r = store.commit([
      parseWrite({
        update: { name: name("t"), fields: {} },
        updateMask: { fieldPaths: [] },
        updateTransforms: [
          { fieldPath: "at", setToServerValue: "REQUEST_TIME" },
          { fieldPath: "n", increment: { integerValue: "2" } },
          { fieldPath: "tags", appendMissingElements: { values: [str("a"), str("b")] } },
        ],
      }),
    ]);
    const doc = store.get(name("t"))!;
    const at = new Date((doc.fields.at as { timestampValue: string }).timestampValue).getTime();
    assert.equal(at * 1000, Math.floor(r.commitTime / 1000) * 1000);
    assert.deepEqual(doc.fields.n, { integerValue: "7" });
    assert.deepEqual(doc.fields.tags, { arrayValue: { values: [str("a"), str("b")] } });
    assert.deepEqual(r.writeResults[0].transformResults, [
      doc.fields.at,
      doc.fields.n,
      doc.fields.tags,
    ]);
    assert.equal(doc.updateTime, r.commitTime);
  });

  it("gives every commit a later time, and keeps the update time of an unchanged document", () => {
    const store = new Store();
    const times: number[] = [];
    for (let i = 0; i < 50; i++)
      times.push(
        store.commit([setDoc(`c${i % 3}`, { i: { integerValue: String(i) } })]).commitTime,
      );
    for (let i = 1; i < times.length; i++) assert.ok(times[i] > times[i - 1]);
    const before = store.get(name("c0"))!.updateTime;
    const again = store.commit([setDoc("c0", store.get(name("c0"))!.fields)]);
    assert.equal(again.writeResults[0].updateTime, before);
    assert.deepEqual(again.changes, []);
  });
});
