// Firestore values in their proto3 JSON form: validation into one canonical shape, the
// service's type order and equality, and dotted field paths.
import { formatTimestamp, parseTimestamp } from "./time.js";

export type Value =
  | { nullValue: "NULL_VALUE" }
  | { booleanValue: boolean }
  | { integerValue: string }
  | { doubleValue: number | string }
  | { timestampValue: string }
  | { stringValue: string }
  | { bytesValue: string }
  | { referenceValue: string }
  | { geoPointValue: { latitude: number; longitude: number } }
  | { arrayValue: { values: Value[] } }
  | { mapValue: { fields: Fields } };

export type Fields = Record<string, Value>;

export class InvalidArgument extends Error {}

const KINDS = [
  "nullValue",
  "booleanValue",
  "integerValue",
  "doubleValue",
  "timestampValue",
  "stringValue",
  "bytesValue",
  "referenceValue",
  "geoPointValue",
  "arrayValue",
  "mapValue",
] as const;

function fail(message: string): never {
  throw new InvalidArgument(message);
}

/** Maps and arrays nest at most this deep (the service's limit; the top-level value is level 1). */
const MAX_NESTING = 20;

/**
 * Checks a value from a client and returns it in the one shape the store keeps. `level` counts
 * the maps and arrays around the value; nesting past the service's limit is refused here, before
 * a hostile depth can exhaust the stack.
 */
export function normalizeValue(raw: unknown, where: string, level = 0): Value {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw))
    fail(`Invalid value at ${where}`);
  const keys = Object.keys(raw).filter((k) => (KINDS as readonly string[]).includes(k));
  if (keys.length !== 1) fail(`Value at ${where} must hold exactly one kind`);
  const kind = keys[0];
  const v = (raw as Record<string, unknown>)[kind];
  if ((kind === "arrayValue" || kind === "mapValue") && level >= MAX_NESTING)
    fail(`Property ${where.split(/[.[]/)[0]} contains an invalid nested entity.`);
  switch (kind) {
    case "nullValue":
      if (v !== null && v !== "NULL_VALUE" && v !== 0) fail(`Invalid nullValue at ${where}`);
      return { nullValue: "NULL_VALUE" };
    case "booleanValue":
      if (typeof v !== "boolean") fail(`Invalid booleanValue at ${where}`);
      return { booleanValue: v };
    case "integerValue": {
      const text = typeof v === "number" && Number.isInteger(v) ? String(v) : v;
      if (typeof text !== "string" || !/^-?\d+$/.test(text))
        fail(`Invalid integerValue at ${where}`);
      const big = BigInt(text);
      if (big > 9223372036854775807n || big < -9223372036854775808n)
        fail(`integerValue out of range at ${where}`);
      return { integerValue: big.toString() };
    }
    case "doubleValue":
      if (typeof v === "number") return { doubleValue: v };
      if (v === "NaN" || v === "Infinity" || v === "-Infinity") return { doubleValue: v };
      return fail(`Invalid doubleValue at ${where}`);
    case "timestampValue": {
      if (typeof v !== "string") fail(`Invalid timestampValue at ${where}`);
      const t = parseTimestamp(v);
      if (!t) fail(`Invalid timestampValue at ${where}: ${v}`);
      return { timestampValue: formatTimestamp(t) };
    }
    case "stringValue":
      if (typeof v !== "string") fail(`Invalid stringValue at ${where}`);
      return { stringValue: v };
    case "bytesValue":
      if (typeof v !== "string") fail(`Invalid bytesValue at ${where}`);
      return { bytesValue: v };
    case "referenceValue":
      if (typeof v !== "string") fail(`Invalid referenceValue at ${where}`);
      return { referenceValue: v };
    case "geoPointValue": {
      const g = v as { latitude?: unknown; longitude?: unknown } | null;
      const lat = g?.latitude ?? 0;
      const lng = g?.longitude ?? 0;
      if (typeof lat !== "number" || typeof lng !== "number")
        fail(`Invalid geoPointValue at ${where}`);
      return { geoPointValue: { latitude: lat, longitude: lng } };
    }
    case "arrayValue": {
      const list = (v as { values?: unknown } | null)?.values ?? [];
      if (!Array.isArray(list)) fail(`Invalid arrayValue at ${where}`);
      return {
        arrayValue: { values: list.map((x, i) => normalizeValue(x, `${where}[${i}]`, level + 1)) },
      };
    }
    default: {
      const fields = (v as { fields?: unknown } | null)?.fields ?? {};
      return { mapValue: { fields: normalizeFields(fields, where, level + 1) } };
    }
  }
}

export function normalizeFields(raw: unknown, where = "document", level = 0): Fields {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw))
    fail(`Invalid fields at ${where}`);
  const out: Fields = {};
  for (const [k, v] of Object.entries(raw))
    out[k] = normalizeValue(v, where === "document" ? k : `${where}.${k}`, level);
  return out;
}

/** A double as proto3 JSON spells it: NaN and the infinities as text. */
export function doubleOf(n: number): Value {
  return { doubleValue: Number.isFinite(n) ? n : String(n) };
}

/** The elements of a vector (a map {__type__: "__vector__", value: [numbers]}), or null. */
export function vectorOf(v: Value): Value[] | null {
  if (!("mapValue" in v)) return null;
  const f = v.mapValue.fields;
  const type = f.__type__;
  const value = f.value;
  if (!type || !("stringValue" in type) || type.stringValue !== "__vector__") return null;
  return value && "arrayValue" in value ? value.arrayValue.values : null;
}

// Type order of the service: null < boolean < number < timestamp < string < bytes < reference
// < geo point < array < vector < map.
function typeRank(v: Value): number {
  if ("nullValue" in v) return 0;
  if ("booleanValue" in v) return 1;
  if ("integerValue" in v || "doubleValue" in v) return 2;
  if ("timestampValue" in v) return 3;
  if ("stringValue" in v) return 4;
  if ("bytesValue" in v) return 5;
  if ("referenceValue" in v) return 6;
  if ("geoPointValue" in v) return 7;
  if ("arrayValue" in v) return 8;
  return vectorOf(v) ? 9 : 10;
}

function numberOf(v: Value): number | bigint {
  if ("integerValue" in v) return BigInt(v.integerValue);
  const d = (v as { doubleValue: number | string }).doubleValue;
  return typeof d === "number" ? d : Number(d);
}

function compareNumbers(a: number | bigint, b: number | bigint): number {
  const an = typeof a === "number" && Number.isNaN(a);
  const bn = typeof b === "number" && Number.isNaN(b);
  if (an || bn) return an && bn ? 0 : an ? -1 : 1; // NaN sorts before every other number
  if (typeof a === "bigint" && typeof b === "bigint") return a < b ? -1 : a > b ? 1 : 0;
  // Mixed integer/double: compare exactly where the double is integral and in range.
  if (typeof a === "bigint" && Number.isInteger(b as number) && Number.isFinite(b as number)) {
    const bb = BigInt(b as number);
    return a < bb ? -1 : a > bb ? 1 : 0;
  }
  if (typeof b === "bigint" && Number.isInteger(a as number) && Number.isFinite(a as number)) {
    const ab = BigInt(a as number);
    return ab < b ? -1 : ab > b ? 1 : 0;
  }
  const x = Number(a);
  const y = Number(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

/** Byte order of the UTF-8 encodings, which the service uses for strings and document IDs. */
export function compareUtf8(a: string, b: string): number {
  if (a === b) return 0;
  return Buffer.compare(Buffer.from(a, "utf8"), Buffer.from(b, "utf8"));
}

export function compareReferences(a: string, b: string): number {
  const as = a.split("/");
  const bs = b.split("/");
  for (let i = 0; i < Math.min(as.length, bs.length); i++) {
    const c = compareUtf8(as[i], bs[i]);
    if (c !== 0) return c;
  }
  return as.length - bs.length;
}

export function compareValues(a: Value, b: Value): number {
  const ra = typeRank(a);
  const rb = typeRank(b);
  if (ra !== rb) return ra - rb;
  switch (ra) {
    case 0:
      return 0;
    case 1:
      return (
        Number((a as { booleanValue: boolean }).booleanValue) -
        Number((b as { booleanValue: boolean }).booleanValue)
      );
    case 2:
      return compareNumbers(numberOf(a), numberOf(b));
    case 3: {
      const ta = parseTimestamp((a as { timestampValue: string }).timestampValue)!;
      const tb = parseTimestamp((b as { timestampValue: string }).timestampValue)!;
      return ta.seconds !== tb.seconds
        ? Math.sign(ta.seconds - tb.seconds)
        : Math.sign(ta.nanos - tb.nanos);
    }
    case 4:
      return compareUtf8(
        (a as { stringValue: string }).stringValue,
        (b as { stringValue: string }).stringValue,
      );
    case 5: {
      const x = Buffer.from((a as { bytesValue: string }).bytesValue, "base64");
      const y = Buffer.from((b as { bytesValue: string }).bytesValue, "base64");
      return Buffer.compare(x, y);
    }
    case 6:
      return compareReferences(
        (a as { referenceValue: string }).referenceValue,
        (b as { referenceValue: string }).referenceValue,
      );
    case 7: {
      const x = (a as { geoPointValue: { latitude: number; longitude: number } }).geoPointValue;
      const y = (b as { geoPointValue: { latitude: number; longitude: number } }).geoPointValue;
      return compareNumbers(x.latitude, y.latitude) || compareNumbers(x.longitude, y.longitude);
    }
    case 8: {
      const x = (a as { arrayValue: { values: Value[] } }).arrayValue.values;
      const y = (b as { arrayValue: { values: Value[] } }).arrayValue.values;
      for (let i = 0; i < Math.min(x.length, y.length); i++) {
        const c = compareValues(x[i], y[i]);
        if (c !== 0) return c;
      }
      return x.length - y.length;
    }
    case 9: {
      // Vectors: the shorter first, then element by element.
      const x = vectorOf(a)!;
      const y = vectorOf(b)!;
      if (x.length !== y.length) return x.length - y.length;
      for (let i = 0; i < x.length; i++) {
        const c = compareValues(x[i], y[i]);
        if (c !== 0) return c;
      }
      return 0;
    }
    default: {
      const x = (a as { mapValue: { fields: Fields } }).mapValue.fields;
      const y = (b as { mapValue: { fields: Fields } }).mapValue.fields;
      const kx = Object.keys(x).sort(compareUtf8);
      const ky = Object.keys(y).sort(compareUtf8);
      for (let i = 0; i < Math.min(kx.length, ky.length); i++) {
        const c = compareUtf8(kx[i], ky[i]) || compareValues(x[kx[i]], y[ky[i]]);
        if (c !== 0) return c;
      }
      return kx.length - ky.length;
    }
  }
}

/** Equality as queries see it: 1 equals 1.0, NaN equals nothing. */
export function valuesEqual(a: Value, b: Value): boolean {
  if (isNaNValue(a) || isNaNValue(b)) return false;
  return compareValues(a, b) === 0;
}

export function isNaNValue(v: Value): boolean {
  if (!("doubleValue" in v)) return false;
  return (
    v.doubleValue === "NaN" || (typeof v.doubleValue === "number" && Number.isNaN(v.doubleValue))
  );
}

/** Whether two stored documents hold the same fields (the same values of the same kinds). */
export function sameFields(a: Fields, b: Fields): boolean {
  return sameTree(a, b);
}

function sameTree(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null)
    return typeof a === "number" && typeof b === "number" && Number.isNaN(a) && Number.isNaN(b);
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const y = b as unknown[];
    return a.length === y.length && a.every((x, i) => sameTree(x, y[i]));
  }
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  for (const k of ka) {
    if (!Object.prototype.hasOwnProperty.call(b, k)) return false;
    if (!sameTree((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]))
      return false;
  }
  return true;
}

/** Splits a dotted field path; segments may be quoted with backticks (`a.b`.c). */
export function parseFieldPath(path: string): string[] {
  const segments: string[] = [];
  let i = 0;
  if (path.length === 0) fail("Empty field path");
  while (i <= path.length) {
    let seg = "";
    if (path[i] === "`") {
      i++;
      while (i < path.length && path[i] !== "`") {
        if (path[i] === "\\" && i + 1 < path.length) i++;
        seg += path[i++];
      }
      if (path[i] !== "`") fail(`Unterminated backtick in field path ${path}`);
      i++;
    } else {
      while (i < path.length && path[i] !== ".") seg += path[i++];
    }
    if (seg.length === 0) fail(`Invalid field path ${path}`);
    segments.push(seg);
    if (i === path.length) break;
    if (path[i] !== ".") fail(`Invalid field path ${path}`);
    i++;
    if (i === path.length) fail(`Invalid field path ${path}`);
  }
  return segments;
}

export function getField(fields: Fields, path: string[]): Value | undefined {
  let cur: Fields | undefined = fields;
  for (let i = 0; i < path.length; i++) {
    const v: Value | undefined = cur?.[path[i]];
    if (v === undefined) return undefined;
    if (i === path.length - 1) return v;
    cur = "mapValue" in v ? v.mapValue.fields : undefined;
  }
  return undefined;
}

export function setField(fields: Fields, path: string[], value: Value): void {
  let cur = fields;
  for (let i = 0; i < path.length - 1; i++) {
    const next = cur[path[i]];
    if (next === undefined || !("mapValue" in next)) cur[path[i]] = { mapValue: { fields: {} } };
    cur = (cur[path[i]] as { mapValue: { fields: Fields } }).mapValue.fields;
  }
  cur[path[path.length - 1]] = value;
}

export function deleteField(fields: Fields, path: string[]): void {
  let cur: Fields = fields;
  for (let i = 0; i < path.length - 1; i++) {
    const next = cur[path[i]];
    if (next === undefined || !("mapValue" in next)) return;
    cur = next.mapValue.fields;
  }
  delete cur[path[path.length - 1]];
}

export function cloneFields(fields: Fields): Fields {
  return structuredClone(fields);
}

export { formatTimestamp };
