// Reads a rules file into a tree. Only the part of the rules language our policy uses is known
// here; anything else is a load-time failure, so an unsupported rule can never pass as "allowed".

export type Expr =
  | { kind: "literal"; value: null | boolean | number | string; float?: boolean }
  | { kind: "list"; items: Expr[] }
  | { kind: "ident"; name: string }
  | { kind: "member"; object: Expr; name: string }
  | { kind: "index"; object: Expr; index: Expr }
  | { kind: "call"; callee: string; args: Expr[] }
  | { kind: "method"; object: Expr; name: string; args: Expr[] }
  | { kind: "unary"; op: "!" | "-"; operand: Expr }
  | { kind: "binary"; op: string; left: Expr; right: Expr }
  | { kind: "is"; operand: Expr; type: string };

export type Method = "get" | "list" | "create" | "update" | "delete";

export interface Allow {
  methods: Method[];
  condition: Expr;
  line: number;
}

export interface FunctionDef {
  name: string;
  params: string[];
  body: Expr;
}

export type Segment = { literal: string } | { variable: string; rest: boolean };

export interface MatchBlock {
  path: Segment[];
  functions: FunctionDef[];
  allows: Allow[];
  matches: MatchBlock[];
}

export interface RulesTree {
  functions: FunctionDef[];
  /** Matches under /databases/{database}/documents, their paths relative to it. */
  matches: MatchBlock[];
}

export class RulesError extends Error {}

interface Token {
  type: "ident" | "number" | "string" | "punct" | "path" | "eof";
  text: string;
  line: number;
}

const PUNCT = [
  "==",
  "!=",
  "<=",
  ">=",
  "&&",
  "||",
  "{",
  "}",
  "(",
  ")",
  "[",
  "]",
  ",",
  ";",
  ":",
  ".",
  "=",
  "<",
  ">",
  "!",
  "-",
];

function tokenize(source: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  let line = 1;
  let afterMatch = false;
  while (i < source.length) {
    const c = source[i];
    if (c === "\n") {
      line++;
      i++;
      continue;
    }
    if (/\s/.test(c)) {
      i++;
      continue;
    }
    if (source.startsWith("//", i)) {
      while (i < source.length && source[i] !== "\n") i++;
      continue;
    }
    if (source.startsWith("/*", i)) {
      const end = source.indexOf("*/", i + 2);
      if (end < 0) throw new RulesError(`line ${line}: unterminated comment`);
      line += source.slice(i, end).split("\n").length - 1;
      i = end + 2;
      continue;
    }
    // A match path runs from "/" to the next blank: /databases/{database}/documents
    if (afterMatch && c === "/") {
      let j = i;
      while (j < source.length && !/\s/.test(source[j])) j++;
      out.push({ type: "path", text: source.slice(i, j), line });
      afterMatch = false;
      i = j;
      continue;
    }
    if (/[A-Za-z_]/.test(c)) {
      let j = i;
      while (j < source.length && /[A-Za-z0-9_]/.test(source[j])) j++;
      const text = source.slice(i, j);
      out.push({ type: "ident", text, line });
      afterMatch = text === "match";
      i = j;
      continue;
    }
    afterMatch = false;
    if (/[0-9]/.test(c)) {
      const m = /^[0-9]+(\.[0-9]+)?/.exec(source.slice(i))!;
      out.push({ type: "number", text: m[0], line });
      i += m[0].length;
      continue;
    }
    if (c === "'" || c === '"') {
      let j = i + 1;
      let text = "";
      while (j < source.length && source[j] !== c) {
        if (source[j] === "\n") throw new RulesError(`line ${line}: unterminated string`);
        if (source[j] === "\\") {
          j++;
          const e = source[j];
          text += e === "n" ? "\n" : e === "t" ? "\t" : e;
        } else text += source[j];
        j++;
      }
      if (j >= source.length) throw new RulesError(`line ${line}: unterminated string`);
      out.push({ type: "string", text, line });
      i = j + 1;
      continue;
    }
    const p = PUNCT.find((p) => source.startsWith(p, i));
    if (!p) throw new RulesError(`line ${line}: unsupported character "${c}"`);
    out.push({ type: "punct", text: p, line });
    i += p.length;
  }
  out.push({ type: "eof", text: "end of file", line });
  return out;
}

const METHODS: Record<string, Method[]> = {
  read: ["get", "list"],
  write: ["create", "update", "delete"],
  get: ["get"],
  list: ["list"],
  create: ["create"],
  update: ["update"],
  delete: ["delete"],
};

class Parser {
  private at = 0;
  constructor(private readonly tokens: Token[]) {}

  private peek(offset = 0): Token {
    return this.tokens[Math.min(this.at + offset, this.tokens.length - 1)];
  }

  private next(): Token {
    const t = this.peek();
    if (t.type !== "eof") this.at++;
    return t;
  }

  private fail(t: Token, message: string): never {
    throw new RulesError(`line ${t.line}: ${message} (at "${t.text}")`);
  }

  private is(text: string, type: Token["type"] = "punct"): boolean {
    const t = this.peek();
    return t.type === type && t.text === text;
  }

  private expect(text: string, type: Token["type"] = "punct"): Token {
    const t = this.next();
    if (t.type !== type || t.text !== text) this.fail(t, `expected "${text}"`);
    return t;
  }

  private ident(): string {
    const t = this.next();
    if (t.type !== "ident") this.fail(t, "expected a name");
    return t.text;
  }

  file(): RulesTree {
    this.expect("rules_version", "ident");
    this.expect("=");
    const v = this.next();
    if (v.type !== "string" || v.text !== "2") this.fail(v, "only rules_version '2' is supported");
    this.expect(";");
    this.expect("service", "ident");
    const service = [this.ident(), (this.expect("."), this.ident())].join(".");
    if (service !== "cloud.firestore") this.fail(this.peek(), `unsupported service ${service}`);
    this.expect("{");
    const functions: FunctionDef[] = [];
    let root: MatchBlock | null = null;
    while (!this.is("}")) {
      if (this.is("function", "ident")) functions.push(this.functionDef());
      else if (this.is("match", "ident")) {
        if (root) this.fail(this.peek(), "only one top-level match is supported");
        root = this.match();
      } else this.fail(this.peek(), "expected match or function");
    }
    this.expect("}");
    const end = this.next();
    if (end.type !== "eof") this.fail(end, "text after the service block");
    if (!root) throw new RulesError("no match block");
    const p = root.path;
    const isRoot =
      p.length === 3 &&
      "literal" in p[0] &&
      p[0].literal === "databases" &&
      "variable" in p[1] &&
      !p[1].rest &&
      "literal" in p[2] &&
      p[2].literal === "documents";
    if (!isRoot)
      throw new RulesError("the top-level match must be /databases/{database}/documents");
    if (root.allows.length > 0)
      throw new RulesError("allow statements directly under the database root are not supported");
    return { functions: [...functions, ...root.functions], matches: root.matches };
  }

  private functionDef(): FunctionDef {
    this.expect("function", "ident");
    const name = this.ident();
    this.expect("(");
    const params: string[] = [];
    while (!this.is(")")) {
      params.push(this.ident());
      if (!this.is(")")) this.expect(",");
    }
    this.expect(")");
    this.expect("{");
    if (!this.is("return", "ident"))
      this.fail(this.peek(), "a function body must be a single return (let is not supported)");
    this.next();
    const body = this.expr();
    this.expect(";");
    this.expect("}");
    return { name, params, body };
  }

  private match(): MatchBlock {
    this.expect("match", "ident");
    const t = this.next();
    if (t.type !== "path") this.fail(t, "expected a path");
    const path = parsePath(t);
    this.expect("{");
    const block: MatchBlock = { path, functions: [], allows: [], matches: [] };
    while (!this.is("}")) {
      if (this.is("function", "ident")) block.functions.push(this.functionDef());
      else if (this.is("match", "ident")) block.matches.push(this.match());
      else if (this.is("allow", "ident")) block.allows.push(this.allow());
      else this.fail(this.peek(), "expected match, function or allow");
    }
    this.expect("}");
    return block;
  }

  private allow(): Allow {
    const line = this.expect("allow", "ident").line;
    const methods: Method[] = [];
    for (;;) {
      const t = this.next();
      const m = t.type === "ident" ? METHODS[t.text] : undefined;
      if (!m) this.fail(t, "unknown allow method");
      methods.push(...m);
      if (!this.is(",")) break;
      this.next();
    }
    let condition: Expr = { kind: "literal", value: true };
    if (this.is(":")) {
      this.next();
      this.expect("if", "ident");
      condition = this.expr();
    }
    this.expect(";");
    return { methods, condition, line };
  }

  expr(): Expr {
    if (this.peek().type === "punct" && this.peek().text === "?")
      this.fail(this.peek(), "unsupported");
    const e = this.or();
    return e;
  }

  private or(): Expr {
    let left = this.and();
    while (this.is("||")) {
      this.next();
      left = { kind: "binary", op: "||", left, right: this.and() };
    }
    return left;
  }

  private and(): Expr {
    let left = this.comparison();
    while (this.is("&&")) {
      this.next();
      left = { kind: "binary", op: "&&", left, right: this.comparison() };
    }
    return left;
  }

  private comparison(): Expr {
    const left = this.unary();
    const t = this.peek();
    if (t.type === "punct" && ["==", "!=", "<", "<=", ">", ">="].includes(t.text)) {
      this.next();
      return { kind: "binary", op: t.text, left, right: this.unary() };
    }
    if (t.type === "ident" && t.text === "in") {
      this.next();
      return { kind: "binary", op: "in", left, right: this.unary() };
    }
    if (t.type === "ident" && t.text === "is") {
      this.next();
      const type = this.ident();
      if (!TYPE_NAMES.has(type)) this.fail(this.tokens[this.at - 1], "unknown type");
      return { kind: "is", operand: left, type };
    }
    return left;
  }

  private unary(): Expr {
    if (this.is("!")) {
      this.next();
      return { kind: "unary", op: "!", operand: this.unary() };
    }
    if (this.is("-")) {
      this.next();
      return { kind: "unary", op: "-", operand: this.unary() };
    }
    return this.postfix();
  }

  private postfix(): Expr {
    let e = this.primary();
    for (;;) {
      if (this.is(".")) {
        this.next();
        const name = this.ident();
        if (this.is("(")) e = { kind: "method", object: e, name, args: this.args() };
        else e = { kind: "member", object: e, name };
      } else if (this.is("[")) {
        this.next();
        const index = this.expr();
        this.expect("]");
        e = { kind: "index", object: e, index };
      } else return e;
    }
  }

  private args(): Expr[] {
    this.expect("(");
    const args: Expr[] = [];
    while (!this.is(")")) {
      args.push(this.expr());
      if (!this.is(")")) this.expect(",");
    }
    this.expect(")");
    return args;
  }

  private primary(): Expr {
    const t = this.next();
    switch (t.type) {
      case "number":
        return { kind: "literal", value: Number(t.text), float: t.text.includes(".") };
      case "string":
        return { kind: "literal", value: t.text };
      case "ident":
        if (t.text === "true" || t.text === "false")
          return { kind: "literal", value: t.text === "true" };
        if (t.text === "null") return { kind: "literal", value: null };
        if (this.is("(")) return { kind: "call", callee: t.text, args: this.args() };
        return { kind: "ident", name: t.text };
      case "punct":
        if (t.text === "(") {
          const e = this.expr();
          this.expect(")");
          return e;
        }
        if (t.text === "[") {
          const items: Expr[] = [];
          while (!this.is("]")) {
            items.push(this.expr());
            if (!this.is("]")) this.expect(",");
          }
          this.expect("]");
          return { kind: "list", items };
        }
        break;
    }
    return this.fail(t, "unsupported expression");
  }
}

export const TYPE_NAMES = new Set([
  "bool",
  "int",
  "float",
  "number",
  "string",
  "list",
  "map",
  "timestamp",
  "null",
  "set",
]);

function parsePath(t: Token): Segment[] {
  const parts = t.text.split("/");
  if (parts[0] !== "" || parts.length < 2)
    throw new RulesError(`line ${t.line}: a match path starts with "/"`);
  return parts.slice(1).map((p, i, all) => {
    const w = /^\{([A-Za-z_][A-Za-z0-9_]*)(=\*\*)?\}$/.exec(p);
    if (w) {
      if (w[2] && i !== all.length - 1)
        throw new RulesError(`line ${t.line}: {${w[1]}=**} must end the path`);
      return { variable: w[1], rest: Boolean(w[2]) };
    }
    if (!/^[A-Za-z0-9_-]+$/.test(p))
      throw new RulesError(`line ${t.line}: unsupported path segment "${p}"`);
    return { literal: p };
  });
}

export function parseRules(source: string): RulesTree {
  return new Parser(tokenize(source)).file();
}
