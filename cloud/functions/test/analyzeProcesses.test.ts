import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { buildPrompt } from "../src/analyze";
import { answerText } from "../src/gemini";
import { captureConsole, post, SECRETS, startEnv, type Env } from "./harness";

/** The recommendations the desktop host cuts from the model's text: lines starting "1." or "-". */
function hostRecommendations(text: string): string[] {
  return text
    .split("\n")
    .map((l) => l.trim())
    .filter((l) => l.startsWith("1.") || l.startsWith("-"))
    .map((l) => l.replace(/^[\d\-.\s]+/, ""));
}

describe("analyzeProcesses", () => {
  let env: Env;
  before(async () => (env = await startEnv()));
  after(() => env.close());

  it("passes the model's generate-content answer through, recommending about a flagged tool", async () => {
    const processes = [
      { pid: "4", name: "c:\\windows\\system32\\svchost.exe" },
      { pid: "880", name: "c:\\users\\ann\\appdata\\local\\cluely\\cluely.exe" },
      { pid: "881", name: "c:\\users\\ann\\appdata\\local\\cluely\\cluely.exe" },
    ];
    const answer = await post(env.urls.analyzeProcesses, { processes });
    assert.equal(answer.status, 200);
    const text = answerText(answer.json);
    assert.equal(typeof text, "string");
    const recs = hostRecommendations(text!);
    assert.ok(
      recs.some((r) => r.includes("Cluely") && r.includes("cluely.exe")),
      recs.join(" | "),
    );
    assert.equal((answer.json as { modelVersion: string }).modelVersion, "gemini-test");
  });

  it("a list without known tools still gets a recommendation line", async () => {
    const answer = await post(env.urls.analyzeProcesses, { processes: [{ pid: "1", name: "" }] });
    assert.equal(answer.status, 200);
    assert.deepEqual(hostRecommendations(answerText(answer.json)!), [
      "No risky applications found.",
    ]);
  });

  const malformed: Array<[string, unknown]> = [
    ["no processes member", {}],
    ["processes not an array", { processes: { pid: "1", name: "a" } }],
    ["a numeric pid", { processes: [{ pid: 1, name: "a.exe" }] }],
    ["a missing name", { processes: [{ pid: "1" }] }],
    ["a null element", { processes: [null] }],
  ];
  for (const [label, body] of malformed) {
    it(`answers 400 for ${label}`, async () => {
      const answer = await post(env.urls.analyzeProcesses, body);
      assert.equal(answer.status, 400);
      assert.equal(typeof (answer.json as { error: unknown }).error, "string");
    });
  }

  it("refuses a prompt over the cap with 413 and never asks the model", async () => {
    // 300 distinct 4,000-character paths: 1.2 MB of prompt, far past the cap.
    const processes = Array.from({ length: 300 }, (_, i) => ({
      pid: String(i),
      name: `c:\\${String(i).padStart(4, "0")}${"x".repeat(3995)}.exe`,
    }));
    const asked = env.gemini.received.count;
    const answer = await post(env.urls.analyzeProcesses, { processes }, "verified-bob");
    assert.equal(answer.status, 413);
    assert.match((answer.json as { error: string }).error, /too large/);
    assert.equal(answerText(answer.json), undefined);
    assert.equal(env.gemini.received.count, asked);
  });

  it("limits the scans of one account with 429 and Retry-After", async () => {
    const limited = await startEnv({ analyzeCallsPerHour: 1 });
    try {
      const body = { processes: [{ pid: "1", name: "a.exe" }] };
      const first = await post(limited.urls.analyzeProcesses, body);
      const second = await post(limited.urls.analyzeProcesses, body);
      assert.deepEqual([first.status, second.status], [200, 429]);
      assert.ok(Number(second.headers.get("retry-after")) > 0);
      assert.equal(typeof (second.json as { error: unknown }).error, "string");
    } finally {
      await limited.close();
    }
  });

  // The host reads candidates[0].content.parts[0].text; an error answer must not have that path.
  const failures: Array<[string, number, number]> = [
    ["the model service failing", 500, 502],
    ["the model service refusing the key", 403, 502],
    ["the model service overloaded", 429, 503],
  ];
  for (const [label, providerStatus, expected] of failures) {
    it(`${label} (${providerStatus}) answers ${expected} with a JSON error and no model text`, async () => {
      env.gemini.failures.set(providerStatus, 1);
      const { result: answer, output } = await captureConsole(() =>
        post(env.urls.analyzeProcesses, { processes: [{ pid: "1", name: "a.exe" }] }),
      );
      assert.equal(answer.status, expected);
      assert.equal(answerText(answer.json), undefined);
      assert.equal(typeof (answer.json as { error: unknown }).error, "string");
      assert.ok(!output.includes(SECRETS.gemini));
    });
  }

  it("an unreachable model service answers 502 with a JSON error", async () => {
    const down = await startEnv({ geminiBase: "http://127.0.0.1:9/v1beta" });
    try {
      const answer = await post(down.urls.analyzeProcesses, { processes: [] });
      assert.equal(answer.status, 502);
      assert.equal(answerText(answer.json), undefined);
    } finally {
      await down.close();
    }
  });
});

describe("the AI prompt", () => {
  it("lists each executable once with its process count and asks for dash lines", () => {
    const prompt = buildPrompt([
      { pid: "1", name: "c:\\a\\chrome.exe" },
      { pid: "2", name: "c:\\a\\chrome.exe" },
      { pid: "3", name: "c:\\b\\code.exe" },
      { pid: "4", name: "" },
    ]);
    const lines = prompt.split("\n");
    assert.ok(lines.includes("c:\\a\\chrome.exe (2 processes)"));
    assert.ok(lines.includes("c:\\b\\code.exe"));
    assert.ok(lines.includes("(path not readable)"));
    assert.equal(lines.filter((l) => l.includes("chrome.exe")).length, 1);
    assert.match(prompt, /beginning with "- "/);
  });
});
