// Where the stand-in must answer as Cloud Firestore does, checked through the real web SDK (and
// REST where the SDK cannot say it): read-only transactions, aggregates over Infinity and NaN,
// maximum/minimum with NaN, `in` and `array-contains-any` with null, reserved and numeric document
// IDs, an update after a delete in one commit, the implicit order of multi-inequality queries, and
// the place of vectors in the value order.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import type { Page } from "playwright-core";
import { ROOT, type Running, call, rest, snapshots, startEmulator, useBrowser } from "./harness.js";

const dbl = (d: number | string) => ({ doubleValue: d });
const int = (n: number | string) => ({ integerValue: String(n) });
const nul = { nullValue: null };

async function seed(emu: Running, docs: Record<string, Record<string, unknown>>): Promise<void> {
  for (const [id, fields] of Object.entries(docs)) {
    const r = await rest(emu.base, "PATCH", `sessionJoins/${id}`, { fields });
    assert.equal(r.status, 200, JSON.stringify(r.json));
  }
}

describe("parity with Cloud Firestore", () => {
  let emu: Running;
  const browser = useBrowser();
  let page: Page;
  before(async () => {
    emu = await startEmulator();
    page = await browser.open(emu.port, false);
  });
  after(async () => {
    await emu?.stop();
  });
  beforeEach(async () => {
    await fetch(`${emu.base}/emulator/v1/${ROOT}`, { method: "DELETE" });
  });

  it("commits a transaction that only reads (the SDK's verify write), for a present and a missing document", async () => {
    await seed(emu, { tx1: { n: int(1) } });
    assert.equal(await call(page, "readInTransaction", "tx1"), "ok");
    assert.equal(await call(page, "readInTransaction", "tx-missing"), "ok");
    // Verifying writes nothing.
    assert.deepEqual((await rest(emu.base, "GET", "sessionJoins/tx1")).json.fields, { n: int(1) });
    assert.equal((await rest(emu.base, "GET", "sessionJoins/tx-missing")).status, 404);
  });

  it("sums and averages over Infinity and NaN as IEEE 754 says, integers staying integers", async () => {
    const cases: Array<[string, unknown[], { total: string; mean: string; n: number }]> = [
      ["integers", [int(2), int(3), { stringValue: "x" }], { total: "5", mean: "2.5", n: 3 }],
      ["Infinity", [dbl("Infinity"), int(1)], { total: "Infinity", mean: "Infinity", n: 2 }],
      ["-Infinity", [dbl("-Infinity"), dbl(2.5)], { total: "-Infinity", mean: "-Infinity", n: 2 }],
      [
        "Infinity and -Infinity",
        [dbl("Infinity"), dbl("-Infinity")],
        { total: "NaN", mean: "NaN", n: 2 },
      ],
      ["NaN", [dbl("NaN"), int(4)], { total: "NaN", mean: "NaN", n: 2 }],
      [
        "past 64 bits",
        [int("9223372036854775807"), int(1)],
        { total: "9223372036854776000", mean: "4611686018427388000", n: 2 },
      ],
      ["nothing numeric", [{ stringValue: "x" }], { total: "0", mean: "null", n: 1 }],
    ];
    for (const [what, values, expected] of cases) {
      await fetch(`${emu.base}/emulator/v1/${ROOT}`, { method: "DELETE" });
      await seed(emu, Object.fromEntries(values.map((v, i) => [`agg${i}`, { x: v }])));
      assert.deepEqual(await call(page, "aggregate", "x"), expected, what);
    }
  });

  it("takes NaN as the maximum and minimum of NaN and any number (REST: the SDK has no such transform)", async () => {
    const cases: Array<[string, unknown, unknown, unknown]> = [
      ["maximum", dbl("NaN"), int(5), dbl("NaN")],
      ["maximum", int(5), dbl("NaN"), dbl("NaN")],
      ["minimum", dbl("NaN"), int(5), dbl("NaN")],
      ["minimum", int(5), dbl("NaN"), dbl("NaN")],
      ["maximum", int(3), dbl(3.5), dbl(3.5)],
      ["minimum", dbl(1e308), dbl("-Infinity"), dbl("-Infinity")],
    ];
    for (const [kind, stored, operand, expected] of cases) {
      await seed(emu, { mx: { x: stored } });
      const res = await fetch(`${emu.base}/v1/${ROOT}:commit`, {
        method: "POST",
        body: JSON.stringify({
          writes: [
            {
              transform: {
                document: `${ROOT}/sessionJoins/mx`,
                fieldTransforms: [{ fieldPath: "x", [kind]: operand }],
              },
            },
          ],
        }),
      });
      const body = await res.json();
      assert.equal(res.status, 200, JSON.stringify(body));
      const what = `${kind}(${JSON.stringify(stored)}, ${JSON.stringify(operand)})`;
      assert.deepEqual(body.writeResults[0].transformResults, [expected], what);
      assert.deepEqual(
        (await rest(emu.base, "GET", "sessionJoins/mx")).json.fields.x,
        expected,
        what,
      );
    }
  });

  it("lets `in` and `array-contains-any` with null match no null field", async () => {
    await seed(emu, {
      isNull: { x: nul, list: { arrayValue: { values: [nul] } } },
      isOne: { x: int(1), list: { arrayValue: { values: [int(1)] } } },
    });
    assert.deepEqual(await call(page, "select", [["x", "in", [null, 1]]]), ["isOne"]);
    assert.deepEqual(await call(page, "select", [["list", "array-contains-any", [null, 1]]]), [
      "isOne",
    ]);
    // Equality with null is the SDK's IS_NULL, which does match.
    assert.deepEqual(await call(page, "select", [["x", "==", null]]), ["isNull"]);
  });

  it("refuses reserved document IDs in reads and listens, and accepts numeric ones (__id7__)", async () => {
    // (IDs like __id__ or __id7x__ are not tried: the SDK itself fails on them as malformed numeric IDs.)
    for (const id of ["__x__", "__ab__"]) {
      assert.equal(await call(page, "get", id), "invalid-argument", id);
      await call(page, "listen", `reserved-${id}`, id);
      await page.waitForFunction(`api.errors[${JSON.stringify(`reserved-${id}`)}] !== undefined`);
      assert.equal(await call(page, "set", id, { a: 1 }), "invalid-argument", id);
    }
    assert.equal(await call(page, "set", "__id7__", { a: 1 }), "ok");
    assert.equal(await call(page, "get", "__id7__"), "ok");
    await call(page, "listen", "numeric", "__id7__");
    const [first] = await snapshots(page, "numeric", 1);
    assert.deepEqual(first.data, { a: 1 });
  });

  it("refuses an update after a delete of the same document in one commit with invalid-argument", async () => {
    await seed(emu, { du: { n: int(1) } });
    assert.equal(await call(page, "deleteThenUpdate", "du", { n: 2 }), "invalid-argument");
    // Nothing of the refused commit was applied.
    assert.deepEqual((await rest(emu.base, "GET", "sessionJoins/du")).json.fields, { n: int(1) });
  });

  it("orders a multi-inequality query by its inequality fields, named in order, then by name", async () => {
    await seed(emu, {
      d1: { a: int(3), b: int(1) },
      d2: { a: int(2), b: int(2) },
      d3: { a: int(2), b: int(1) },
      d4: { a: int(9), b: int(9) }, // b out of range
      d5: { b: int(1) }, // no a
    });
    const expected = ["d3", "d2", "d1"];
    assert.deepEqual(
      await call(page, "select", [
        ["b", "<", 5],
        ["a", ">", 1],
      ]),
      expected,
    );
    // Over REST without any orderBy the server supplies the same implicit order.
    const res = await fetch(`${emu.base}/v1/${ROOT}:runQuery`, {
      method: "POST",
      body: JSON.stringify({
        structuredQuery: {
          from: [{ collectionId: "sessionJoins" }],
          where: {
            compositeFilter: {
              op: "AND",
              filters: [
                { fieldFilter: { field: { fieldPath: "b" }, op: "LESS_THAN", value: int(5) } },
                { fieldFilter: { field: { fieldPath: "a" }, op: "GREATER_THAN", value: int(1) } },
              ],
            },
          },
        },
      }),
    });
    const rows = (await res.json()) as Array<{ document?: { name: string } }>;
    assert.deepEqual(
      rows.filter((r) => r.document).map((r) => r.document!.name.split("/").pop()),
      expected,
    );
    // An explicit order comes first; the inequality fields follow in its direction.
    assert.deepEqual(
      await call(
        page,
        "select",
        [
          ["b", "<", 5],
          ["a", ">", 1],
        ],
        [["b", "desc"]],
      ),
      ["d2", "d1", "d3"],
    );
  });

  it("orders vectors after arrays and before maps, shorter vectors first", async () => {
    await seed(emu, {
      arr: { v: { arrayValue: { values: [int(9)] } } },
      map: { v: { mapValue: { fields: { a: int(1) } } } },
    });
    for (const [id, values] of [
      ["v123", [1, 2, 3]],
      ["v5", [5]],
      ["v12", [1, 2]],
      ["v13", [1, 3]],
    ] as const)
      assert.equal(await call(page, "setVector", id, values), "ok");
    assert.deepEqual(await call(page, "select", [], [["v", "asc"]]), [
      "arr",
      "v5",
      "v12",
      "v13",
      "v123",
      "map",
    ]);
    // The SDK sorts and filters what it receives itself; a limit shows which documents the
    // server's order put first.
    assert.deepEqual(await call(page, "select", [], [["v", "asc"]], 3), ["arr", "v5", "v12"]);
    assert.deepEqual(await call(page, "select", [["v", ">", { $vector: [1, 2] }]]), [
      "v13",
      "v123",
    ]);
  });
});
