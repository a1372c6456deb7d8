// Evaluates rule expressions over the rules language's values. A failing expression (a missing
// field, a wrong type) is an error, and an allow whose condition errs does not allow — except where
// `||`/`&&` settle the answer without the failing side, as the service does.
import type { Expr, FunctionDef } from "./parse.js";
import type { Fields, Value } from "../values.js";
import { valuesEqual } from "../values.js";
import { parseTimestamp } from "../time.js";

export class Timestamp {
  constructor(readonly micros: number) {}
}

export class RulesSet {
  constructor(readonly items: RValue[]) {}
}

/** The answer of map.diff(): which keys were added, removed or changed. */
export class MapDiff {
  constructor(
    readonly after: Map<string, RValue>,
    readonly before: Map<string, RValue>,
  ) {}
}

/** Bytes, references and geo points: compared as stored, nothing else. */
export class Opaque {
  constructor(readonly value: Value) {}
}

export type RValue =
  | null
  | boolean
  | number
  | string
  | Timestamp
  | RValue[]
  | Map<string, RValue>
  | RulesSet
  | MapDiff
  | Opaque;

export class EvalError extends Error {}

function fail(message: string): never {
  throw new EvalError(message);
}

export function fromValue(v: Value): RValue {
  if ("nullValue" in v) return null;
  if ("booleanValue" in v) return v.booleanValue;
  if ("integerValue" in v) return Number(v.integerValue);
  if ("doubleValue" in v) return Number(v.doubleValue);
  if ("stringValue" in v) return v.stringValue;
  if ("timestampValue" in v) {
    const t = parseTimestamp(v.timestampValue);
    return new Timestamp(t ? t.seconds * 1e6 + Math.floor(t.nanos / 1000) : NaN);
  }
  if ("arrayValue" in v) return v.arrayValue.values.map(fromValue);
  if ("mapValue" in v) return fromFields(v.mapValue.fields);
  return new Opaque(v);
}

export function fromFields(fields: Fields): Map<string, RValue> {
  return new Map(Object.entries(fields).map(([k, v]) => [k, fromValue(v)]));
}

/** Plain JSON (token claims) as rules values. */
export function fromJson(v: unknown): RValue {
  if (v === null || v === undefined) return null;
  if (typeof v === "boolean" || typeof v === "number" || typeof v === "string") return v;
  if (Array.isArray(v)) return v.map(fromJson);
  if (typeof v === "object") return new Map(Object.entries(v).map(([k, x]) => [k, fromJson(x)]));
  return null;
}

function isMap(v: RValue): v is Map<string, RValue> {
  return v instanceof Map;
}

export function equal(a: RValue, b: RValue): boolean {
  if (a === b) return true;
  if (a === null || b === null) return false;
  if (typeof a !== "object" || typeof b !== "object") return false;
  if (a instanceof Timestamp && b instanceof Timestamp) return a.micros === b.micros;
  if (Array.isArray(a) && Array.isArray(b))
    return a.length === b.length && a.every((x, i) => equal(x, b[i]));
  if (a instanceof RulesSet && b instanceof RulesSet)
    return setHasAll(a.items, b.items) && setHasAll(b.items, a.items);
  if (a instanceof Opaque && b instanceof Opaque) return valuesEqual(a.value, b.value);
  if (isMap(a) && isMap(b)) {
    if (a.size !== b.size) return false;
    for (const [k, v] of a) if (!b.has(k) || !equal(v, b.get(k)!)) return false;
    return true;
  }
  return false;
}

function contains(items: RValue[], v: RValue): boolean {
  return items.some((x) => equal(x, v));
}

function setHasAll(items: RValue[], wanted: RValue[]): boolean {
  return wanted.every((w) => contains(items, w));
}

function order(a: RValue, b: RValue): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  if (typeof a === "string" && typeof b === "string") return a < b ? -1 : a > b ? 1 : 0;
  if (a instanceof Timestamp && b instanceof Timestamp) return a.micros - b.micros;
  return fail("values of these types cannot be ordered");
}

function bool(v: RValue): boolean {
  if (typeof v !== "boolean") fail("a condition is not a boolean");
  return v;
}

function items(v: RValue, what: string): RValue[] {
  if (Array.isArray(v)) return v;
  if (v instanceof RulesSet) return v.items;
  return fail(`${what} needs a list or set`);
}

function unique(list: RValue[]): RValue[] {
  const out: RValue[] = [];
  for (const x of list) if (!contains(out, x)) out.push(x);
  return out;
}

function isType(v: RValue, type: string): boolean {
  switch (type) {
    case "bool":
      return typeof v === "boolean";
    case "int":
      return typeof v === "number" && Number.isInteger(v);
    case "float":
    case "number":
      return typeof v === "number";
    case "string":
      return typeof v === "string";
    case "list":
      return Array.isArray(v);
    case "map":
      return isMap(v);
    case "timestamp":
      return v instanceof Timestamp;
    case "set":
      return v instanceof RulesSet;
    case "null":
      return v === null;
  }
  return false;
}

type MethodImpl = (self: RValue, args: RValue[]) => RValue;

function diffKeys(pick: (k: string) => boolean, from: Iterable<string>): RulesSet {
  return new RulesSet([...from].filter(pick));
}

/** Methods by receiver kind. The loader checks every call in a rules file against these names. */
const METHODS: Record<string, MethodImpl> = {
  size: (self) => {
    if (typeof self === "string") return [...self].length;
    if (Array.isArray(self)) return self.length;
    if (self instanceof RulesSet) return self.items.length;
    if (isMap(self)) return self.size;
    return fail("size() of an unsized value");
  },
  keys: (self) => (isMap(self) ? [...self.keys()] : fail("keys() needs a map")),
  values: (self) => (isMap(self) ? [...self.values()] : fail("values() needs a map")),
  get: (self, [key, fallback]) => {
    if (!isMap(self)) fail("get() needs a map");
    const path = Array.isArray(key) ? key : [key];
    let at: RValue = self;
    for (const k of path) {
      if (typeof k !== "string") fail("get() keys are strings");
      if (!isMap(at) || !at.has(k))
        return fallback === undefined ? fail("get() without a default") : fallback;
      at = at.get(k)!;
    }
    return at;
  },
  diff: (self, [other]) =>
    isMap(self) && other !== undefined && isMap(other)
      ? new MapDiff(self, other)
      : fail("diff() needs two maps"),
  affectedKeys: (self) => {
    if (!(self instanceof MapDiff)) fail("affectedKeys() needs a diff");
    const keys = unique([...self.after.keys(), ...self.before.keys()]) as string[];
    return diffKeys(
      (k) =>
        !self.after.has(k) ||
        !self.before.has(k) ||
        !equal(self.after.get(k)!, self.before.get(k)!),
      keys,
    );
  },
  addedKeys: (self) =>
    self instanceof MapDiff
      ? diffKeys((k) => !self.before.has(k), self.after.keys())
      : fail("addedKeys() needs a diff"),
  removedKeys: (self) =>
    self instanceof MapDiff
      ? diffKeys((k) => !self.after.has(k), self.before.keys())
      : fail("removedKeys() needs a diff"),
  changedKeys: (self) =>
    self instanceof MapDiff
      ? diffKeys(
          (k) => self.before.has(k) && !equal(self.after.get(k)!, self.before.get(k)!),
          self.after.keys(),
        )
      : fail("changedKeys() needs a diff"),
  unchangedKeys: (self) =>
    self instanceof MapDiff
      ? diffKeys(
          (k) => self.before.has(k) && equal(self.after.get(k)!, self.before.get(k)!),
          self.after.keys(),
        )
      : fail("unchangedKeys() needs a diff"),
  hasOnly: (self, [other]) => setHasAll(items(other, "hasOnly()"), items(self, "hasOnly()")),
  hasAny: (self, [other]) =>
    items(other, "hasAny()").some((x) => contains(items(self, "hasAny()"), x)),
  hasAll: (self, [other]) => setHasAll(items(self, "hasAll()"), items(other, "hasAll()")),
  toSet: (self) => new RulesSet(unique(items(self, "toSet()"))),
  // A list of texts joined; any other element is an error, which makes join() a type check too.
  join: (self, [separator]) => {
    if (!Array.isArray(self) || typeof separator !== "string")
      fail("join() needs a list and a text");
    return self
      .map((x) => (typeof x === "string" ? x : fail("join() of a list with a non-text")))
      .join(separator);
  },
  lower: (self) => (typeof self === "string" ? self.toLowerCase() : fail("lower() needs a string")),
  upper: (self) => (typeof self === "string" ? self.toUpperCase() : fail("upper() needs a string")),
  trim: (self) => (typeof self === "string" ? self.trim() : fail("trim() needs a string")),
};

export const METHOD_NAMES = new Set(Object.keys(METHODS));

export interface Scope {
  vars: Map<string, RValue>;
  functions: Map<string, FunctionDef>;
  depth: number;
}

const MAX_DEPTH = 20;

export function evaluate(e: Expr, scope: Scope): RValue {
  switch (e.kind) {
    case "literal":
      return e.value;
    case "list":
      return e.items.map((x) => evaluate(x, scope));
    case "ident":
      return scope.vars.has(e.name) ? scope.vars.get(e.name)! : fail(`unknown name ${e.name}`);
    case "member": {
      const o = evaluate(e.object, scope);
      if (!isMap(o)) return fail(`.${e.name} of a value that is not a map`);
      return o.has(e.name) ? o.get(e.name)! : fail(`no field ${e.name}`);
    }
    case "index": {
      const o = evaluate(e.object, scope);
      const i = evaluate(e.index, scope);
      if (isMap(o) && typeof i === "string") return o.has(i) ? o.get(i)! : fail(`no field ${i}`);
      if (Array.isArray(o) && typeof i === "number" && Number.isInteger(i))
        return i >= 0 && i < o.length ? o[i] : fail("index out of range");
      return fail("bad index");
    }
    case "call": {
      const f = scope.functions.get(e.callee);
      if (!f || f.params.length !== e.args.length) return fail(`unknown function ${e.callee}`);
      if (scope.depth >= MAX_DEPTH) return fail("functions nest too deeply");
      const vars = new Map(scope.vars);
      f.params.forEach((p, i) => vars.set(p, evaluate(e.args[i], scope)));
      return evaluate(f.body, { vars, functions: scope.functions, depth: scope.depth + 1 });
    }
    case "method": {
      const impl = METHODS[e.name];
      if (!impl) return fail(`unknown method ${e.name}`);
      const self = evaluate(e.object, scope);
      return impl(
        self,
        e.args.map((a) => evaluate(a, scope)),
      );
    }
    case "unary": {
      const v = evaluate(e.operand, scope);
      if (e.op === "!") return !bool(v);
      return typeof v === "number" ? -v : fail("minus of a value that is not a number");
    }
    case "is":
      return isType(evaluate(e.operand, scope), e.type);
    case "binary":
      return binary(e.op, e.left, e.right, scope);
  }
}

function attempt(e: Expr, scope: Scope): { value: boolean } | { error: EvalError } {
  try {
    return { value: bool(evaluate(e, scope)) };
  } catch (err) {
    if (err instanceof EvalError) return { error: err };
    throw err;
  }
}

function binary(op: string, l: Expr, r: Expr, scope: Scope): RValue {
  if (op === "||" || op === "&&") {
    const decisive = op === "||";
    const left = attempt(l, scope);
    if ("value" in left && left.value === decisive) return decisive;
    const right = attempt(r, scope);
    if ("value" in right && (right.value === decisive || "value" in left)) return right.value;
    throw "error" in left ? left.error : (right as { error: EvalError }).error;
  }
  const a = evaluate(l, scope);
  const b = evaluate(r, scope);
  switch (op) {
    case "==":
      return equal(a, b);
    case "!=":
      return !equal(a, b);
    case "<":
      return order(a, b) < 0;
    case "<=":
      return order(a, b) <= 0;
    case ">":
      return order(a, b) > 0;
    case ">=":
      return order(a, b) >= 0;
    case "in":
      if (isMap(b)) return typeof a === "string" ? b.has(a) : fail("a map's keys are strings");
      return contains(items(b, "in"), a);
  }
  return fail(`unknown operator ${op}`);
}
