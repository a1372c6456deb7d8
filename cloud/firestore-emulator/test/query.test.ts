import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { parseQuery, runQuery } from "../src/query.js";
import { Store } from "../src/store.js";
import { parseWrite } from "../src/writes.js";
import { ROOT } from "./harness.js";

const str = (s: string) => ({ stringValue: s });
const eq = (field: string, value: unknown) => ({
  fieldFilter: { field: { fieldPath: field }, op: "EQUAL", value },
});

function seeded(): Store {
  const store = new Store();
  const docs: Array<[string, Record<string, unknown>]> = [
    ["b", { userId: str("u1"), status: str("expired"), n: { integerValue: "1" } }],
    ["a", { userId: str("u1"), status: str("waiting"), n: { doubleValue: 1 } }],
    ["C", { userId: str("u1"), status: str("expired") }],
    ["é", { userId: str("u1"), status: str("active") }],
    ["z", { userId: str("u2"), status: str("expired") }],
  ];
  store.commit(
    docs.map(([id, fields]) =>
      parseWrite({ update: { name: `${ROOT}/sessionJoins/${id}`, fields } }),
    ),
  );
  // Same collection name one level down: not part of a plain collection query.
  store.commit([
    parseWrite({
      update: { name: `${ROOT}/other/x/sessionJoins/q`, fields: { userId: str("u1") } },
    }),
  ]);
  return store;
}

describe("queries", () => {
  it("filters by equality (alone and joined by AND) and orders by document ID bytes", () => {
    const store = seeded();
    const table: Array<[string, Record<string, unknown>, string[]]> = [
      ["whole collection", {}, ["C", "a", "b", "z", "é"]],
      ["one equality", { where: eq("userId", str("u1")) }, ["C", "a", "b", "é"]],
      [
        "two equalities",
        {
          where: {
            compositeFilter: {
              op: "AND",
              filters: [eq("userId", str("u1")), eq("status", str("expired"))],
            },
          },
        },
        ["C", "b"],
      ],
      ["limit keeps the first IDs", { where: eq("userId", str("u1")), limit: 2 }, ["C", "a"]],
      ["limit as a wrapped number", { where: eq("userId", str("u1")), limit: { value: 1 } }, ["C"]],
      ["integer equals double", { where: eq("n", { integerValue: "1" }) }, ["a", "b"]],
      ["no match", { where: eq("userId", str("nobody")) }, []],
      [
        "descending by name",
        {
          where: eq("status", str("expired")),
          orderBy: [{ field: { fieldPath: "__name__" }, direction: "DESCENDING" }],
        },
        ["z", "b", "C"],
      ],
    ];
    for (const [what, extra, want] of table) {
      const q = parseQuery(ROOT, {
        from: [{ collectionId: "sessionJoins" }],
        orderBy: [{ field: { fieldPath: "__name__" }, direction: "ASCENDING" }],
        ...extra,
      });
      const ids = runQuery(store, q).map((d) => d.name.split("/").pop());
      assert.deepEqual(ids, want, what);
    }
  });

  it("refuses queries it cannot answer", () => {
    for (const bad of [
      {},
      {
        from: [{ collectionId: "s" }],
        where: { fieldFilter: { field: { fieldPath: "a" }, op: "LIKE", value: str("x") } },
      },
      { from: [{ collectionId: "s" }], limit: -1 },
    ]) {
      assert.throws(() => parseQuery(ROOT, bad), JSON.stringify(bad));
    }
  });
});
