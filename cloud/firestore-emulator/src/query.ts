// Structured queries: collection scope, field/unary/composite filters, ordering (always ending
// in document name), cursors and limit.
import { RpcError } from "./errors.js";
import { splitRoot, validId } from "./names.js";
import type { Store, StoredDocument } from "./store.js";
import {
  type Value,
  InvalidArgument,
  compareReferences,
  compareUtf8,
  compareValues,
  type Fields,
  getField,
  isNaNValue,
  normalizeValue,
  parseFieldPath,
  setField,
  valuesEqual,
  vectorOf,
} from "./values.js";

type Filter = (doc: StoredDocument) => boolean;

interface Order {
  path: string[] | null; // null: the document name
  descending: boolean;
}

interface Cursor {
  values: Value[];
  before: boolean;
}

export interface Query {
  parent: string;
  collectionId: string;
  allDescendants: boolean;
  filter: Filter;
  /** The fields every result must equal (top-level equality filters): what the access rules can
   * take as given about any result, as the service judges a query by its constraints. */
  equalities: Fields;
  orderBy: Order[];
  startAt?: Cursor;
  endAt?: Cursor;
  offset: number;
  limit?: number;
}

function bad(message: string): never {
  throw new RpcError("INVALID_ARGUMENT", message);
}

function valueAt(doc: StoredDocument, path: string[] | null): Value | undefined {
  return path === null ? { referenceValue: doc.name } : getField(doc.fields, path);
}

function fieldPathOf(raw: unknown): string[] | null {
  const p = (raw as { fieldPath?: unknown } | undefined)?.fieldPath;
  if (typeof p !== "string") bad("Filter without field path");
  return p === "__name__" ? null : parseFieldPath(p);
}

function arrayOf(v: Value): Value[] {
  return "arrayValue" in v ? v.arrayValue.values : [];
}

function fieldFilter(raw: Record<string, unknown>): Filter {
  const path = fieldPathOf(raw.field);
  const op = raw.op;
  const operand = normalizeValue(raw.value, "filter");
  const cmp =
    (test: (c: number) => boolean): Filter =>
    (doc) => {
      const v = valueAt(doc, path);
      if (v === undefined || isNaNValue(v) || isNaNValue(operand)) return false;
      // Range filters only match values of the operand's type class.
      if (typeClass(v) !== typeClass(operand)) return false;
      return test(compareValues(v, operand));
    };
  switch (op) {
    case "EQUAL":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && valuesEqual(v, operand);
      };
    case "NOT_EQUAL":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && !("nullValue" in v) && !valuesEqual(v, operand);
      };
    case "LESS_THAN":
      return cmp((c) => c < 0);
    case "LESS_THAN_OR_EQUAL":
      return cmp((c) => c <= 0);
    case "GREATER_THAN":
      return cmp((c) => c > 0);
    case "GREATER_THAN_OR_EQUAL":
      return cmp((c) => c >= 0);
    case "ARRAY_CONTAINS":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && arrayOf(v).some((x) => valuesEqual(x, operand));
      };
    case "IN": {
      // A null among the candidates matches nothing: null is found only by IS_NULL.
      const candidates = arrayOf(operand).filter((x) => !("nullValue" in x));
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && candidates.some((x) => valuesEqual(v, x));
      };
    }
    case "ARRAY_CONTAINS_ANY": {
      const candidates = arrayOf(operand).filter((x) => !("nullValue" in x));
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && arrayOf(v).some((x) => candidates.some((y) => valuesEqual(x, y)));
      };
    }
    case "NOT_IN":
      return (doc) => {
        const v = valueAt(doc, path);
        return (
          v !== undefined && !("nullValue" in v) && !arrayOf(operand).some((x) => valuesEqual(v, x))
        );
      };
    default:
      return bad(`Unsupported filter operator ${String(op)}`);
  }
}

function typeClass(v: Value): string {
  if ("integerValue" in v || "doubleValue" in v) return "number";
  if (vectorOf(v)) return "vector";
  return Object.keys(v)[0];
}

const INEQUALITIES = new Set([
  "LESS_THAN",
  "LESS_THAN_OR_EQUAL",
  "GREATER_THAN",
  "GREATER_THAN_OR_EQUAL",
  "NOT_EQUAL",
  "NOT_IN",
]);

/** The field paths (not the document name) that inequality filters anywhere in `raw` test. */
function inequalityFields(raw: unknown, out: string[][] = []): string[][] {
  const f = raw as Record<string, Record<string, unknown>> | undefined;
  if (f?.fieldFilter && INEQUALITIES.has(f.fieldFilter.op as string)) {
    const path = fieldPathOf(f.fieldFilter.field);
    if (path && !out.some((p) => samePath(p, path))) out.push(path);
  }
  if (f?.unaryFilter && (f.unaryFilter.op === "IS_NOT_NULL" || f.unaryFilter.op === "IS_NOT_NAN")) {
    const path = fieldPathOf(f.unaryFilter.field);
    if (path && !out.some((p) => samePath(p, path))) out.push(path);
  }
  for (const part of (f?.compositeFilter?.filters as unknown[] | undefined) ?? [])
    inequalityFields(part, out);
  return out;
}

function samePath(a: string[] | null, b: string[] | null): boolean {
  if (a === null || b === null) return a === b;
  return a.length === b.length && a.every((s, i) => s === b[i]);
}

function comparePaths(a: string[], b: string[]): number {
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    const c = compareUtf8(a[i], b[i]);
    if (c !== 0) return c;
  }
  return a.length - b.length;
}

function unaryFilter(raw: Record<string, unknown>): Filter {
  const path = fieldPathOf(raw.field);
  switch (raw.op) {
    case "IS_NULL":
      return (doc) => "nullValue" in (valueAt(doc, path) ?? {});
    case "IS_NOT_NULL":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && !("nullValue" in v);
      };
    case "IS_NAN":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && isNaNValue(v);
      };
    case "IS_NOT_NAN":
      return (doc) => {
        const v = valueAt(doc, path);
        return v !== undefined && !isNaNValue(v);
      };
    default:
      return bad(`Unsupported unary operator ${String(raw.op)}`);
  }
}

function parseFilter(raw: unknown): Filter {
  const f = raw as Record<string, Record<string, unknown>> | undefined;
  if (f?.fieldFilter) return fieldFilter(f.fieldFilter);
  if (f?.unaryFilter) return unaryFilter(f.unaryFilter);
  if (f?.compositeFilter) {
    const parts = ((f.compositeFilter.filters as unknown[]) ?? []).map(parseFilter);
    if (f.compositeFilter.op === "OR") return (doc) => parts.some((p) => p(doc));
    if (f.compositeFilter.op === "AND") return (doc) => parts.every((p) => p(doc));
    return bad(`Unsupported composite operator ${String(f.compositeFilter.op)}`);
  }
  return bad("Unsupported filter");
}

/** Collects the equality constraints of a filter that every result must meet (AND only). */
function equalitiesOf(raw: unknown, into: Fields): Fields {
  const f = raw as Record<string, Record<string, unknown>> | undefined;
  const field = f?.fieldFilter;
  if (field && field.op === "EQUAL") {
    const path = fieldPathOf(field.field);
    if (path !== null) setField(into, path, normalizeValue(field.value, "filter"));
  }
  if (f?.compositeFilter?.op === "AND")
    for (const part of (f.compositeFilter.filters as unknown[]) ?? []) equalitiesOf(part, into);
  return into;
}

function parseCursor(raw: unknown): Cursor | undefined {
  if (raw === undefined) return undefined;
  const c = raw as { values?: unknown[]; before?: boolean };
  return {
    values: (c.values ?? []).map((v) => normalizeValue(v, "cursor")),
    before: c.before === true,
  };
}

/** Reads a `structuredQuery` asked of `parent` (a documents root or a document below it). */
export function parseQuery(parent: unknown, raw: unknown): Query {
  try {
    if (typeof parent !== "string" || !splitRoot(parent))
      bad(`Invalid query parent: ${String(parent)}`);
    const q = (raw ?? {}) as Record<string, unknown>;
    const from = q.from as Array<{ collectionId?: string; allDescendants?: boolean }> | undefined;
    if (!Array.isArray(from) || from.length !== 1 || typeof from[0].collectionId !== "string")
      bad("A query needs one collection");
    if (!validId(from[0].collectionId, false))
      bad(`Invalid collection ID: ${from[0].collectionId}`);
    const filter: Filter = q.where === undefined ? () => true : parseFilter(q.where);
    const orderBy: Order[] = ((q.orderBy as unknown[]) ?? []).map((o) => {
      const order = o as { field?: unknown; direction?: string };
      return { path: fieldPathOf(order.field), descending: order.direction === "DESCENDING" };
    });
    // The service's implicit order: every field an inequality tests, those not ordered already
    // appended by field name, in the direction of the last explicit order; then the name.
    const last = orderBy[orderBy.length - 1];
    const descending = last?.descending ?? false;
    if (!orderBy.some((o) => o.path === null)) {
      const missing = inequalityFields(q.where).filter(
        (p) => !orderBy.some((o) => samePath(o.path, p)),
      );
      for (const path of missing.sort(comparePaths)) orderBy.push({ path, descending });
      orderBy.push({ path: null, descending });
    }
    const rawLimit = q.limit as unknown;
    const limit =
      rawLimit === undefined || rawLimit === null
        ? undefined
        : Number(typeof rawLimit === "object" ? (rawLimit as { value?: unknown }).value : rawLimit);
    if (limit !== undefined && (!Number.isInteger(limit) || limit < 0)) bad("Invalid limit");
    return {
      parent: parent as string,
      collectionId: from[0].collectionId as string,
      allDescendants: from[0].allDescendants === true,
      filter,
      equalities: q.where === undefined ? {} : equalitiesOf(q.where, {}),
      orderBy,
      startAt: parseCursor(q.startAt),
      endAt: parseCursor(q.endAt),
      offset: Number(q.offset ?? 0) || 0,
      limit,
    };
  } catch (e) {
    if (e instanceof InvalidArgument) bad(e.message);
    throw e;
  }
}

/** Whether a document lies in the query's collection (or below, for collection-group scans). */
export function inScope(q: Query, name: string): boolean {
  if (!name.startsWith(q.parent + "/")) return false;
  const rest = name.slice(q.parent.length + 1).split("/");
  if (q.allDescendants)
    return rest.length >= 2 && rest.length % 2 === 0 && rest[rest.length - 2] === q.collectionId;
  return rest.length === 2 && rest[0] === q.collectionId;
}

function compareDocs(q: Query, a: StoredDocument, b: StoredDocument): number {
  for (const o of q.orderBy) {
    const c =
      o.path === null
        ? compareReferences(a.name, b.name)
        : compareValues(valueAt(a, o.path)!, valueAt(b, o.path)!);
    if (c !== 0) return o.descending ? -c : c;
  }
  return 0;
}

function cursorCompare(q: Query, doc: StoredDocument, cursor: Cursor): number {
  for (let i = 0; i < cursor.values.length && i < q.orderBy.length; i++) {
    const o = q.orderBy[i];
    const cv = cursor.values[i];
    const c =
      o.path === null
        ? compareReferences(doc.name, "referenceValue" in cv ? cv.referenceValue : "")
        : compareValues(valueAt(doc, o.path)!, cv);
    if (c !== 0) return o.descending ? -c : c;
  }
  return 0;
}

export function matches(q: Query, doc: StoredDocument): boolean {
  if (!inScope(q, doc.name)) return false;
  // Ordering by a field leaves out documents that lack it.
  if (q.orderBy.some((o) => o.path !== null && valueAt(doc, o.path) === undefined)) return false;
  if (!q.filter(doc)) return false;
  if (q.startAt) {
    const c = cursorCompare(q, doc, q.startAt);
    if (c < 0 || (c === 0 && !q.startAt.before)) return false;
  }
  if (q.endAt) {
    const c = cursorCompare(q, doc, q.endAt);
    if (c > 0 || (c === 0 && q.endAt.before)) return false;
  }
  return true;
}

/** The query's result in order. */
export function runQuery(store: Store, q: Query): StoredDocument[] {
  const hits: StoredDocument[] = [];
  for (const doc of store.scan(q.parent + "/")) if (matches(q, doc)) hits.push(doc);
  hits.sort((a, b) => compareDocs(q, a, b));
  const end = q.limit === undefined ? undefined : q.offset + q.limit;
  return hits.slice(q.offset, end);
}
