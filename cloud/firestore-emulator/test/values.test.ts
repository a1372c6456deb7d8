import assert from "node:assert/strict";
import { describe, it } from "node:test";
import {
  type Value,
  compareValues,
  normalizeValue,
  parseFieldPath,
  valuesEqual,
} from "../src/values.js";

describe("values", () => {
  it("normalizes client values into one stored shape", () => {
    const cases: Array<[unknown, Value]> = [
      [{ integerValue: 42 }, { integerValue: "42" }],
      [{ integerValue: "-7" }, { integerValue: "-7" }],
      [{ nullValue: null }, { nullValue: "NULL_VALUE" }],
      [{ arrayValue: {} }, { arrayValue: { values: [] } }],
      [{ mapValue: {} }, { mapValue: { fields: {} } }],
      // The host writes "+00:00" with 3, 6 or 9 digits; the SDK only parses "Z".
      [
        { timestampValue: "2026-12-15T10:46:03.372+00:00" },
        { timestampValue: "2026-12-15T10:46:03.372Z" },
      ],
      [{ timestampValue: "2026-12-15T10:46:03+00:00" }, { timestampValue: "2026-12-15T10:46:03Z" }],
      [
        { timestampValue: "2026-12-15T10:46:03.123456789Z" },
        { timestampValue: "2026-12-15T10:46:03.123456789Z" },
      ],
      [
        { timestampValue: "2026-12-15T12:46:03.100000+02:00" },
        { timestampValue: "2026-12-15T10:46:03.100Z" },
      ],
      [
        {
          mapValue: { fields: { pid: { stringValue: "1" }, name: { stringValue: 'c:\\a "b" é' } } },
        },
        {
          mapValue: { fields: { pid: { stringValue: "1" }, name: { stringValue: 'c:\\a "b" é' } } },
        },
      ],
    ];
    for (const [raw, want] of cases)
      assert.deepEqual(normalizeValue(raw, "f"), want, JSON.stringify(raw));
  });

  it("refuses malformed values", () => {
    const bad = [
      {},
      { stringValue: "a", booleanValue: true },
      { integerValue: "1.5" },
      { integerValue: "9223372036854775808" },
      { timestampValue: "yesterday" },
      { booleanValue: "true" },
      { arrayValue: { values: [{ nope: 1 }] } },
      "text",
    ];
    for (const raw of bad) assert.throws(() => normalizeValue(raw, "f"), JSON.stringify(raw));
  });

  it("orders values by type first, then within the type", () => {
    const ascending: Value[] = [
      { nullValue: "NULL_VALUE" },
      { booleanValue: false },
      { booleanValue: true },
      { doubleValue: "NaN" },
      { integerValue: "-3" },
      { doubleValue: 1.5 },
      { integerValue: "2" },
      { timestampValue: "2020-01-01T00:00:00Z" },
      { timestampValue: "2020-01-01T00:00:00.000001Z" },
      { stringValue: "Z" },
      { stringValue: "a" },
      { stringValue: "é" },
      { stringValue: "😀" },
      { arrayValue: { values: [] } },
      { arrayValue: { values: [{ integerValue: "1" }] } },
      { mapValue: { fields: {} } },
    ];
    for (let i = 0; i + 1 < ascending.length; i++) {
      assert.ok(
        compareValues(ascending[i], ascending[i + 1]) < 0,
        `${JSON.stringify(ascending[i])} < ${JSON.stringify(ascending[i + 1])}`,
      );
      assert.ok(compareValues(ascending[i + 1], ascending[i]) > 0);
    }
  });

  it("treats integer and double of one number as equal, NaN as equal to nothing", () => {
    assert.equal(valuesEqual({ integerValue: "1" }, { doubleValue: 1 }), true);
    assert.equal(valuesEqual({ integerValue: "1" }, { doubleValue: 1.5 }), false);
    assert.equal(valuesEqual({ doubleValue: "NaN" }, { doubleValue: "NaN" }), false);
    assert.equal(valuesEqual({ stringValue: "a" }, { stringValue: "a" }), true);
  });

  it("splits dotted field paths with backtick quoting", () => {
    const cases: Array<[string, string[]]> = [
      ["status", ["status"]],
      ["a.b.c", ["a", "b", "c"]],
      ["`a.b`.c", ["a.b", "c"]],
      ["`we\\`ird`", ["we`ird"]],
    ];
    for (const [path, want] of cases) assert.deepEqual(parseFieldPath(path), want, path);
    for (const bad of ["", "a..b", ".a", "a.", "`open"])
      assert.throws(() => parseFieldPath(bad), bad);
  });
});
