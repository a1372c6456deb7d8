// One write of a commit, read from its proto3 JSON form, and how it changes a document.
import { RpcError } from "./errors.js";
import { parseDocumentName } from "./names.js";
import {
  type Fields,
  type Value,
  InvalidArgument,
  cloneFields,
  compareValues,
  deleteField,
  doubleOf,
  isNaNValue,
  getField,
  normalizeFields,
  normalizeValue,
  parseFieldPath,
  setField,
  valuesEqual,
} from "./values.js";

export type TransformKind =
  "serverTime" | "increment" | "maximum" | "minimum" | "append" | "remove";

export interface Transform {
  path: string[];
  kind: TransformKind;
  operand?: Value;
}

export interface Precondition {
  exists?: boolean;
  updateTime?: string;
}

export interface Write {
  name: string;
  /** Absent for a delete. */
  fields?: Fields;
  /** Absent: the fields replace the document. Present: only these paths are set or removed. */
  mask?: string[][];
  transforms: Transform[];
  precondition?: Precondition;
  /** A transaction's check of a document it read: the precondition only, nothing written. */
  verify?: boolean;
}

function asObject(raw: unknown, what: string): Record<string, unknown> {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw))
    throw new RpcError("INVALID_ARGUMENT", `Invalid ${what}`);
  return raw as Record<string, unknown>;
}

function parsePaths(raw: unknown): string[][] {
  if (!Array.isArray(raw)) throw new RpcError("INVALID_ARGUMENT", "Invalid field mask");
  return raw.map((p) => {
    if (typeof p !== "string") throw new RpcError("INVALID_ARGUMENT", "Invalid field mask");
    return parseFieldPath(p);
  });
}

function parseTransform(raw: unknown): Transform {
  const t = asObject(raw, "field transform");
  if (typeof t.fieldPath !== "string")
    throw new RpcError("INVALID_ARGUMENT", "Field transform without fieldPath");
  const path = parseFieldPath(t.fieldPath);
  if ("setToServerValue" in t) {
    if (t.setToServerValue !== "REQUEST_TIME")
      throw new RpcError("INVALID_ARGUMENT", "Unknown server value");
    return { path, kind: "serverTime" };
  }
  const operandKinds: Array<[string, TransformKind]> = [
    ["increment", "increment"],
    ["maximum", "maximum"],
    ["minimum", "minimum"],
    ["appendMissingElements", "append"],
    ["removeAllFromArray", "remove"],
  ];
  for (const [key, kind] of operandKinds) {
    if (!(key in t)) continue;
    // Array transforms carry a bare ArrayValue ({values: [...]}), the others a Value.
    const raw = kind === "append" || kind === "remove" ? { arrayValue: t[key] } : t[key];
    return { path, kind, operand: normalizeValue(raw, t.fieldPath) };
  }
  throw new RpcError("INVALID_ARGUMENT", `Unsupported field transform on ${t.fieldPath}`);
}

function parsePrecondition(raw: unknown): Precondition | undefined {
  if (raw === undefined) return undefined;
  const p = asObject(raw, "precondition");
  if (typeof p.exists === "boolean") return { exists: p.exists };
  if (typeof p.updateTime === "string") return { updateTime: p.updateTime };
  return undefined;
}

/** Reads one element of a commit's `writes` (the Write stream and REST :commit share this). */
export function parseWrite(raw: unknown): Write {
  try {
    const w = asObject(raw, "write");
    const precondition = parsePrecondition(w.currentDocument);
    const transforms = Array.isArray(w.updateTransforms)
      ? w.updateTransforms.map(parseTransform)
      : [];
    if (typeof w.verify === "string") {
      parseDocumentName(w.verify);
      return { name: w.verify, transforms: [], precondition, verify: true };
    }
    if (typeof w.delete === "string") {
      parseDocumentName(w.delete);
      return { name: w.delete, transforms: [], precondition };
    }
    if (w.transform !== undefined) {
      const t = asObject(w.transform, "transform");
      parseDocumentName(t.document);
      const list = Array.isArray(t.fieldTransforms) ? t.fieldTransforms.map(parseTransform) : [];
      // A transform-only write changes nothing but the transformed fields and needs the document.
      return {
        name: t.document as string,
        fields: {},
        mask: [],
        transforms: list,
        precondition: precondition ?? { exists: true },
      };
    }
    const doc = asObject(w.update, "update");
    parseDocumentName(doc.name);
    const fields = normalizeFields(doc.fields ?? {});
    const mask =
      w.updateMask === undefined
        ? undefined
        : parsePaths(asObject(w.updateMask, "update mask").fieldPaths ?? []);
    return { name: doc.name as string, fields, mask, transforms, precondition };
  } catch (e) {
    if (e instanceof InvalidArgument) throw new RpcError("INVALID_ARGUMENT", e.message);
    throw e;
  }
}

function isNumber(
  v: Value | undefined,
): v is { integerValue: string } | { doubleValue: number | string } {
  return v !== undefined && ("integerValue" in v || "doubleValue" in v);
}

function toNumber(v: Value): number {
  if ("integerValue" in v) return Number(v.integerValue);
  const d = (v as { doubleValue: number | string }).doubleValue;
  return typeof d === "number" ? d : Number(d);
}

function increment(current: Value | undefined, by: Value): Value {
  if (!isNumber(current)) return by;
  if ("integerValue" in current && "integerValue" in by) {
    let sum = BigInt(current.integerValue) + BigInt(by.integerValue);
    // The service saturates at the 64-bit limits instead of wrapping.
    if (sum > 9223372036854775807n) sum = 9223372036854775807n;
    if (sum < -9223372036854775808n) sum = -9223372036854775808n;
    return { integerValue: sum.toString() };
  }
  return doubleOf(toNumber(current) + toNumber(by));
}

/**
 * The larger (or smaller) of a stored number and the operand: NaN with either NaN, the operand
 * when nothing numeric is stored, the stored value when both are equal.
 */
function extreme(current: Value | undefined, operand: Value, larger: boolean): Value {
  if (!isNumber(current)) return operand;
  if (isNaNValue(current) || isNaNValue(operand)) return { doubleValue: "NaN" };
  const c = compareValues(operand, current);
  return (larger ? c > 0 : c < 0) ? operand : current;
}

function applyTransform(current: Value | undefined, t: Transform, serverTime: string): Value {
  const operand = t.operand as Value;
  switch (t.kind) {
    case "serverTime":
      return { timestampValue: serverTime };
    case "increment":
      return increment(current, operand);
    case "maximum":
      return extreme(current, operand, true);
    case "minimum":
      return extreme(current, operand, false);
    case "append": {
      const list = current && "arrayValue" in current ? [...current.arrayValue.values] : [];
      const extra = "arrayValue" in operand ? operand.arrayValue.values : [];
      for (const v of extra) if (!list.some((x) => valuesEqual(x, v))) list.push(v);
      return { arrayValue: { values: list } };
    }
    case "remove": {
      const list = current && "arrayValue" in current ? current.arrayValue.values : [];
      const drop = "arrayValue" in operand ? operand.arrayValue.values : [];
      return { arrayValue: { values: list.filter((x) => !drop.some((d) => valuesEqual(x, d))) } };
    }
  }
}

/**
 * The fields after one write, or null for a delete. `before` is the stored fields, or null
 * when the document is missing. Also returns one result value per transform.
 */
export function applyWrite(
  write: Write,
  before: Fields | null,
  serverTime: string,
): { after: Fields | null; transformResults: Value[] } {
  if (write.verify) return { after: before, transformResults: [] };
  if (write.fields === undefined) return { after: null, transformResults: [] };
  let after: Fields;
  if (write.mask === undefined) {
    // The write's fields were parsed for this request alone; only transforms below change them.
    after = write.transforms.length === 0 ? write.fields : cloneFields(write.fields);
  } else {
    after = before ? cloneFields(before) : {};
    for (const path of write.mask) {
      const v = getField(write.fields, path);
      if (v === undefined) deleteField(after, path);
      else setField(after, path, structuredClone(v));
    }
  }
  const transformResults: Value[] = [];
  for (const t of write.transforms) {
    const v = applyTransform(getField(after, t.path), t, serverTime);
    setField(after, t.path, v);
    transformResults.push(v);
  }
  return { after, transformResults };
}
