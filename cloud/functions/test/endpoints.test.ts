import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { ORIGIN, post, request, startEnv, type Env } from "./harness";

// A valid body for each function, so that only the checked aspect is wrong in each case.
const VALID: Record<keyof Env["urls"], unknown> = {
  analyzeProcesses: { processes: [{ pid: "1", name: "c:\\windows\\explorer.exe" }] },
  sendEmail: { sessionId: "Ab3De6Gh9Jk2", to: "cand@example.com" },
  createVideoRoom: { sessionName: "Backend interview" },
  admitCandidate: { sessionId: "Ab3De6Gh9Jk2", password: "secret1" },
};
const FUNCTIONS = Object.keys(VALID) as (keyof Env["urls"])[];

describe("checks shared by the functions", () => {
  let env: Env;
  before(async () => (env = await startEnv()));
  after(() => env.close());

  const unauthorized: Array<[string, Record<string, string>]> = [
    ["no Authorization header", {}],
    ["an empty Authorization header", { Authorization: "" }],
    ["a Basic credential", { Authorization: "Basic dXNlcjpwYXNz" }],
    ["Bearer without a token", { Authorization: "Bearer " }],
    ["a forged token", { Authorization: "Bearer eyJhbGciOiJub25lIn0.e30." }],
    ["an unverified account's token", { Authorization: "Bearer unverified-carol" }],
  ];
  for (const fn of FUNCTIONS) {
    for (const [label, auth] of unauthorized) {
      it(`${fn}: ${label} answers 401 with a JSON error`, async () => {
        const answer = await request(env.urls[fn], {
          method: "POST",
          headers: { "Content-Type": "application/json", ...auth },
          body: JSON.stringify(VALID[fn]),
        });
        assert.equal(answer.status, 401);
        assert.equal(typeof (answer.json as { error?: unknown }).error, "string");
        assert.equal(answer.headers.get("www-authenticate"), "Bearer");
      });
    }

    const malformed: Array<[string, string]> = [
      ["not JSON", "{processes:"],
      ["an empty body", ""],
      ["a JSON array", "[]"],
      ["a JSON string", '"hello"'],
      ["JSON null", "null"],
    ];
    for (const [label, raw] of malformed) {
      it(`${fn}: ${label} answers 400 with a JSON error`, async () => {
        const answer = await post(env.urls[fn], raw, "verified-alice", true);
        assert.equal(answer.status, 400);
        assert.match((answer.json as { error: string }).error, /JSON object/);
      });
    }

    for (const method of ["GET", "PUT", "DELETE", "PATCH"]) {
      it(`${fn}: ${method} answers 405`, async () => {
        const answer = await request(env.urls[fn], {
          method,
          headers: { Authorization: "Bearer verified-alice" },
          body: method === "GET" ? undefined : "{}",
        });
        assert.equal(answer.status, 405);
        assert.equal(answer.headers.get("allow"), "POST, OPTIONS");
        assert.equal(typeof (answer.json as { error?: unknown }).error, "string");
      });
    }
  }

  it("a CORS preflight from the page's origin is allowed without credentials", async () => {
    const answer = await request(env.urls.createVideoRoom, {
      method: "OPTIONS",
      headers: {
        Origin: ORIGIN,
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization,content-type",
      },
    });
    assert.equal(answer.status, 204);
    assert.equal(answer.headers.get("access-control-allow-origin"), ORIGIN);
    assert.match(answer.headers.get("access-control-allow-methods") ?? "", /POST/);
    assert.match(
      (answer.headers.get("access-control-allow-headers") ?? "").toLowerCase(),
      /authorization.*content-type/,
    );
  });

  it("a preflight from another origin gets no CORS grant", async () => {
    const answer = await request(env.urls.createVideoRoom, {
      method: "OPTIONS",
      headers: { Origin: "https://evil.example", "Access-Control-Request-Method": "POST" },
    });
    assert.equal(answer.headers.get("access-control-allow-origin"), null);
  });

  it("answers to the page's origin carry the CORS grant, failures included", async () => {
    for (const token of ["verified-alice", "forged"]) {
      const answer = await request(env.urls.createVideoRoom, {
        method: "POST",
        headers: {
          Origin: ORIGIN,
          "Content-Type": "application/json",
          Authorization: `Bearer ${token}`,
        },
        body: JSON.stringify({ sessionName: "cors" }),
      });
      assert.equal(answer.headers.get("access-control-allow-origin"), ORIGIN, token);
      assert.equal(answer.status, token === "forged" ? 401 : 200);
    }
  });
});
