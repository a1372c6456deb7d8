// The rules evaluator on its own: expressions of the supported language judged against a request,
// path matching, and the refusal to load anything outside the supported part.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { fromFields, fromJson, Timestamp } from "../src/rules/evaluate.js";
import { Policy } from "../src/rules/policy.js";
import { RulesError } from "../src/rules/parse.js";

const rules = (body: string, functions = "") => `rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    ${functions}
    match /docs/{id} { ${body} }
  }
}`;

const alice = fromJson({
  uid: "alice",
  token: { email: "Alice@Example.com", email_verified: true },
});

function decide(
  condition: string,
  data: Record<string, unknown> | null,
  newData?: Record<string, unknown>,
  auth = alice,
): boolean {
  const policy = Policy.parse(
    rules(`allow get, update: if ${condition};`, "function twice(x) { return [x, x]; }"),
  );
  const asMap = (d: Record<string, unknown>) =>
    new Map([
      ["data", fromJson(d)],
      ["id", "d1"],
    ]);
  const request = new Map<string, unknown>([
    ["auth", auth],
    ["time", new Timestamp(Date.now() * 1000)],
  ]);
  if (newData) request.set("resource", asMap(newData));
  return policy.allows(["docs", "d1"], {
    method: newData ? "update" : "get",
    request: request as never,
    resource: data ? asMap(data) : null,
  });
}

describe("rules expressions", () => {
  const doc = { owner: "alice", n: 3, tags: ["a", "b"], nested: { k: 1 }, flag: true, empty: null };
  const cases: Array<[string, boolean, Record<string, unknown>?]> = [
    ["resource.data.owner == request.auth.uid", true],
    ["resource.data.owner != request.auth.uid", false],
    ["request.auth.token.email.lower() == 'alice@example.com'", true],
    ["request.auth.token.email_verified == true && resource.data.n > 2", true],
    ["resource.data.n >= 4 || resource.data.flag", true],
    ["!resource.data.flag", false],
    ["'b' in resource.data.tags && 'owner' in resource.data && !('zzz' in resource.data)", true],
    [
      "resource.data.n is int && resource.data.owner is string && resource.data.nested is map && resource.data.tags is list",
      true,
    ],
    ["resource.data.n is string", false],
    ["resource.data.keys().size() == 6 && resource.data.tags.size() == 2", true],
    ["resource.data.keys().hasOnly(['owner', 'n', 'tags', 'nested', 'flag', 'empty'])", true],
    ["resource.data.keys().hasOnly(['owner'])", false],
    ["resource.data.tags.hasAny(['x', 'b'])", true],
    ["resource.data.tags.hasAny(['x'])", false],
    ["resource.data.get('missing', 7) == 7 && resource.data.get('n', 7) == 3", true],
    ["resource.data.nested['k'] == 1 && resource.data.tags[1] == 'b'", true],
    ["resource.data.empty == null", true],
    ["request.time > resource.data.n", false], // comparing a time with a number errs: refused
    ["resource.data.missing == 1", false], // a missing field errs: refused
    ["resource.data.missing == 1 || true", true], // ...unless the other side settles it
    ["resource.data.missing == 1 && false", false],
    ["twice(resource.data.n) == [3, 3]", true],
    ["resource.data.tags.join('-') == 'a-b' && [].join(',') == ''", true],
    ["[resource.data.n, 'x'].join('').size() >= 0", false], // join() of a non-text errs: refused
    // Updates: what changed between the stored and the new data.
    [
      "request.resource.data.diff(resource.data).affectedKeys().hasOnly(['n'])",
      true,
      { ...doc, n: 4 },
    ],
    [
      "request.resource.data.diff(resource.data).affectedKeys().hasOnly(['n'])",
      false,
      { ...doc, owner: "bob" },
    ],
    [
      "request.resource.data.diff(resource.data).affectedKeys().hasOnly(['n'])",
      false,
      { owner: "alice", n: 3, tags: ["a", "b"], nested: { k: 1 }, flag: true },
    ],
    [
      "request.resource.data.diff(resource.data).affectedKeys().hasAny(['tags'])",
      true,
      { ...doc, tags: ["a"] },
    ],
    ["request.resource.data.diff(resource.data).affectedKeys().size() == 0", true, { ...doc }],
  ];
  it("judges each expression as the service would", () => {
    for (const [condition, expected, newData] of cases) {
      assert.equal(decide(condition, doc, newData), expected, condition);
    }
  });

  it("reads a missing request.auth as null and refuses what looks into it", () => {
    assert.equal(decide("request.auth == null", doc, undefined, null as never), true);
    assert.equal(decide("request.auth.uid == 'alice'", doc, undefined, null as never), false);
    assert.equal(decide("resource == null", null), true);
  });

  it("turns stored values into rules values (timestamps order, integers compare with doubles)", () => {
    const m = fromFields({
      t: { timestampValue: "2026-01-01T00:00:00Z" },
      i: { integerValue: "2" },
      d: { doubleValue: 2 },
    });
    assert.ok(m.get("t") instanceof Timestamp);
    assert.equal(m.get("i"), m.get("d"));
  });
});

describe("rules paths", () => {
  const policy = Policy.parse(`rules_version = '2';
service cloud.firestore {
  match /databases/{database}/documents {
    match /a/{id} {
      allow get: if id == 'one';
      match /b/{sub} { allow get: if sub == id; }
    }
    match /c/{rest=**} { allow list: if rest == 'x/y/z'; }
  }
}`);
  const ctx = (method: "get" | "list") => ({
    method,
    request: new Map([["auth", null]]) as never,
    resource: null,
  });
  it("binds wildcards, nests matches and lets {name=**} take the rest", () => {
    const cases: Array<[string, "get" | "list", boolean]> = [
      ["a/one", "get", true],
      ["a/two", "get", false],
      ["a/one", "list", false],
      ["a/two/b/two", "get", true],
      ["a/two/b/three", "get", false],
      ["c/x/y/z", "list", true],
      ["c/x/y", "list", false],
      ["d/one", "get", false],
    ];
    for (const [path, method, expected] of cases)
      assert.equal(policy.allows(path.split("/"), ctx(method)), expected, `${method} ${path}`);
  });
});

describe("loading rules", () => {
  it("refuses, at load, every construct it cannot run", () => {
    const cases: Array<[string, RegExp]> = [
      [rules("allow read: if exists(/databases/x);"), /unsupported character|unsupported function/],
      [rules("allow read: if get(request.path).data.x == 1;"), /unsupported function "get\(\)"/],
      [
        rules("allow read: if request.auth.token.email.matches('.*');"),
        /unsupported method "matches\(\)"/,
      ],
      [rules("allow read: if somethingElse == 1;"), /unknown name "somethingElse"/],
      [
        rules("allow read: if request.time > timestamp.value(0);"),
        /unknown name "timestamp"|unsupported/,
      ],
      [rules("allow read: if 1 + 1 == 2;"), /unsupported character "\+"/],
      [rules("allow read: if true ? true : false;"), /unsupported character "\?"/],
      [
        rules("allow read: if f(1);", "function f(a, b) { return true; }"),
        /f\(\) takes 2 arguments/,
      ],
      [rules("allow read: if f(1);", "function f(a) { let b = a; return b; }"), /single return/],
      [rules("allow sometimes: if true;"), /unknown allow method/],
      [rules("allow read: if x is widget;"), /unknown type/],
      [rules("allow read: if true;").replace("'2'", "'1'"), /rules_version '2'/],
      [
        rules("allow read: if true;").replace("cloud.firestore", "firebase.storage"),
        /unsupported service/,
      ],
    ];
    for (const [source, message] of cases) {
      assert.throws(
        () => Policy.parse(source),
        (e: unknown) => e instanceof RulesError && message.test(e.message),
        source,
      );
    }
  });

  it("loads the project's own rules file", () => {
    assert.doesNotThrow(() =>
      Policy.load(new URL("../../firestore.rules", import.meta.url).pathname),
    );
  });
});
