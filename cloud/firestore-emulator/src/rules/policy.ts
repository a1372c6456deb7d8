// A loaded rules file: which allow statements apply to a document path, and whether any of them
// lets a request through. Loading checks every name, function and method the file uses, so a rule
// this evaluator cannot run stops the stand-in at start instead of being skipped.
import { readFileSync } from "node:fs";
import { EvalError, METHOD_NAMES, type RValue, evaluate } from "./evaluate.js";
import {
  type Allow,
  type Expr,
  type FunctionDef,
  type MatchBlock,
  type Method,
  RulesError,
  parseRules,
} from "./parse.js";

export interface RequestContext {
  method: Method;
  /** The rules value of `request` (auth, time, and resource for writes). */
  request: Map<string, RValue>;
  /** The stored document as the rules see it, or null when there is none. */
  resource: RValue;
}

interface Applicable {
  allows: Allow[];
  vars: Map<string, RValue>;
  functions: Map<string, FunctionDef>;
}

const GLOBALS = ["request", "resource", "database"];

function walk(e: Expr, visit: (e: Expr) => void): void {
  visit(e);
  switch (e.kind) {
    case "list":
      e.items.forEach((x) => walk(x, visit));
      break;
    case "member":
      walk(e.object, visit);
      break;
    case "index":
      walk(e.object, visit);
      walk(e.index, visit);
      break;
    case "call":
      e.args.forEach((x) => walk(x, visit));
      break;
    case "method":
      walk(e.object, visit);
      e.args.forEach((x) => walk(x, visit));
      break;
    case "unary":
      walk(e.operand, visit);
      break;
    case "is":
      walk(e.operand, visit);
      break;
    case "binary":
      walk(e.left, visit);
      walk(e.right, visit);
      break;
  }
}

function check(
  e: Expr,
  names: Set<string>,
  functions: Map<string, FunctionDef>,
  where: string,
): void {
  walk(e, (x) => {
    if (x.kind === "ident" && !names.has(x.name))
      throw new RulesError(`${where}: unknown name "${x.name}"`);
    if (x.kind === "method" && !METHOD_NAMES.has(x.name))
      throw new RulesError(`${where}: unsupported method "${x.name}()"`);
    if (x.kind === "call") {
      const f = functions.get(x.callee);
      if (!f) throw new RulesError(`${where}: unsupported function "${x.callee}()"`);
      if (f.params.length !== x.args.length)
        throw new RulesError(`${where}: ${x.callee}() takes ${f.params.length} arguments`);
    }
  });
}

function withFunctions(
  outer: Map<string, FunctionDef>,
  defs: FunctionDef[],
): Map<string, FunctionDef> {
  const out = new Map(outer);
  for (const f of defs) out.set(f.name, f);
  return out;
}

export class Policy {
  private constructor(
    private readonly functions: Map<string, FunctionDef>,
    private readonly matches: MatchBlock[],
  ) {}

  static parse(source: string): Policy {
    const tree = parseRules(source);
    const functions = withFunctions(new Map(), tree.functions);
    const policy = new Policy(functions, tree.matches);
    policy.validate(tree.matches, functions, new Set(GLOBALS));
    return policy;
  }

  static load(file: string): Policy {
    try {
      return Policy.parse(readFileSync(file, "utf8"));
    } catch (e) {
      if (e instanceof RulesError) throw new RulesError(`${file}: ${e.message}`);
      throw e;
    }
  }

  private validate(
    blocks: MatchBlock[],
    outer: Map<string, FunctionDef>,
    names: Set<string>,
  ): void {
    for (const f of outer.values())
      check(f.body, new Set([...names, ...f.params]), outer, `function ${f.name}`);
    for (const b of blocks) {
      const scopeNames = new Set(names);
      for (const s of b.path) if ("variable" in s) scopeNames.add(s.variable);
      const functions = withFunctions(outer, b.functions);
      for (const f of b.functions)
        check(f.body, new Set([...scopeNames, ...f.params]), functions, `function ${f.name}`);
      for (const a of b.allows)
        check(a.condition, scopeNames, functions, `allow on line ${a.line}`);
      this.validate(b.matches, functions, scopeNames);
    }
  }

  /** Whether some allow statement for this method on this document path holds. */
  allows(path: string[], ctx: RequestContext): boolean {
    const found: Applicable[] = [];
    this.collect(
      this.matches,
      path,
      new Map<string, RValue>([["database", "(default)"]]),
      this.functions,
      found,
    );
    for (const a of found) {
      const vars = new Map(a.vars);
      vars.set("request", ctx.request);
      vars.set("resource", ctx.resource);
      for (const allow of a.allows) {
        if (!allow.methods.includes(ctx.method)) continue;
        try {
          if (evaluate(allow.condition, { vars, functions: a.functions, depth: 0 }) === true)
            return true;
        } catch (e) {
          if (!(e instanceof EvalError)) throw e;
        }
      }
    }
    return false;
  }

  private collect(
    blocks: MatchBlock[],
    path: string[],
    vars: Map<string, RValue>,
    outer: Map<string, FunctionDef>,
    found: Applicable[],
  ): void {
    for (const b of blocks) {
      const bound = new Map(vars);
      let i = 0;
      let whole = false;
      for (const s of b.path) {
        if ("literal" in s) {
          if (path[i] !== s.literal) break;
          i++;
        } else if (s.rest) {
          bound.set(s.variable, path.slice(i).join("/"));
          i = path.length;
          whole = true;
        } else {
          if (i >= path.length) break;
          bound.set(s.variable, path[i]);
          i++;
        }
      }
      const matched =
        whole || b.path.every((s, k) => k < i && (!("literal" in s) || path[k] === s.literal));
      if (!matched || i > path.length) continue;
      const functions = withFunctions(outer, b.functions);
      if (i === path.length) found.push({ allows: b.allows, vars: bound, functions });
      if (i < path.length) this.collect(b.matches, path.slice(i), bound, functions, found);
    }
  }
}
