import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import {
  TOKENS,
  firestoreRest,
  post,
  seedSession,
  startEnv,
  storedSession,
  type Env,
} from "./harness";

const PASSWORD = "s3cret-Pass";

/** An unsigned ID token as the Auth emulator issues them, which the Firestore stand-in reads. */
function firestoreBearer(token: keyof typeof TOKENS): Record<string, string> {
  const { uid, email, email_verified } = TOKENS[token];
  const part = (o: object) => Buffer.from(JSON.stringify(o)).toString("base64url");
  const claims = { sub: uid, user_id: uid, email, email_verified };
  return { Authorization: `Bearer ${part({ alg: "none", typ: "JWT" })}.${part(claims)}.` };
}

/** The candidate's claim as the join screen writes it, straight to Firestore with the candidate's token. */
async function claim(id: string, token: keyof typeof TOKENS): Promise<number> {
  const fields = {
    candidateJoined: { booleanValue: true },
    candidateUserId: { stringValue: TOKENS[token].uid },
    candidateJoinedAt: { timestampValue: new Date().toISOString() },
    lastUpdate: { timestampValue: new Date().toISOString() },
  };
  const mask = Object.keys(fields)
    .map((f) => `updateMask.fieldPaths=${f}`)
    .join("&");
  return (
    await firestoreRest("PATCH", `sessionJoins/${id}?${mask}`, { fields }, firestoreBearer(token))
  ).status;
}

describe("admitCandidate", () => {
  let env: Env;
  before(async () => {
    env = await startEnv({ wrongPasswordsPerSession: 3, wrongPasswordsPerAccount: 5 });
  });
  after(() => env.close());

  // [what, session (or none), body, token, status, reason]: the join screens' checks, in their order.
  const cases: Array<
    [
      string,
      Parameters<typeof seedSession>[1] | null,
      Record<string, unknown>,
      string,
      number,
      string,
    ]
  > = [
    ["a missing session", null, { password: PASSWORD }, "verified-bob", 404, "not-found"],
    [
      "an interview session asked for as a video session",
      {},
      { password: PASSWORD, video: true },
      "verified-bob",
      409,
      "not-video",
    ],
    [
      "an expired session, before the password",
      { status: "expired" },
      { password: "wrong" },
      "verified-bob",
      410,
      "ended",
    ],
    ["an ended session", { status: "ended" }, { password: PASSWORD }, "verified-bob", 410, "ended"],
    [
      "a wrong password, before the e-mail",
      { expectedCandidateEmail: "x@example.com" },
      { password: "wrong" },
      "verified-bob",
      403,
      "wrong-password",
    ],
    [
      "a hash filed by another account",
      { hashOwner: "bob" },
      { password: PASSWORD },
      "verified-bob",
      403,
      "wrong-password",
    ],
    [
      "another account than the expected e-mail",
      { expectedCandidateEmail: "dave@example.com" },
      { password: PASSWORD },
      "verified-bob",
      403,
      "not-expected",
    ],
    [
      "a session locked to another candidate",
      { candidateUserId: "dave" },
      { password: PASSWORD },
      "verified-bob",
      409,
      "locked",
    ],
  ];
  let n = 0;
  for (const [what, seed, body, token, status, reason] of cases) {
    it(`refuses ${what}: ${status} ${reason}, admitting nobody`, async () => {
      const id = `Refused${String(++n).padStart(5, "0")}`;
      if (seed) await seedSession(id, { password: PASSWORD, ...seed });
      const answer = await post(env.urls.admitCandidate, { sessionId: id, ...body }, token);
      assert.equal(answer.status, status, answer.text);
      assert.equal((answer.json as { reason: string }).reason, reason);
      assert.equal(typeof (answer.json as { error: string }).error, "string");
      if (seed) assert.equal((await storedSession(id))?.admittedUserId, undefined);
    });
  }

  it("admits the right password (expected e-mail in any case, a trimmed ID), after which the claim goes through", async () => {
    await seedSession("AdmitMe00001", {
      password: PASSWORD,
      expectedCandidateEmail: "Bob@Example.com".toLowerCase(),
    });
    assert.equal(await claim("AdmitMe00001", "verified-bob"), 403, "a claim before admission");
    const answer = await post(
      env.urls.admitCandidate,
      {
        sessionId: "  AdmitMe00001 ",
        password: PASSWORD,
      },
      "verified-bob",
    );
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(answer.json, { admitted: true });
    assert.deepEqual((await storedSession("AdmitMe00001"))?.admittedUserId, { stringValue: "bob" });
    assert.equal(await claim("AdmitMe00001", "verified-dave"), 403, "a claim by another account");
    assert.equal(await claim("AdmitMe00001", "verified-bob"), 200, "the admitted account's claim");
    // The candidate joining again (after a restart) is admitted again; nobody else is.
    assert.equal(
      (
        await post(
          env.urls.admitCandidate,
          { sessionId: "AdmitMe00001", password: PASSWORD },
          "verified-bob",
        )
      ).status,
      200,
    );
    assert.equal(
      (
        await post(
          env.urls.admitCandidate,
          { sessionId: "AdmitMe00001", password: PASSWORD },
          "verified-dave",
        )
      ).status,
      403,
    );
  });

  it("answers 429 with Retry-After once a session has taken too many wrong passwords, even for the right one", async () => {
    await seedSession("Guessed00001", { password: PASSWORD });
    const attempt = (password: string, token: string) =>
      post(env.urls.admitCandidate, { sessionId: "Guessed00001", password }, token);
    const statuses = [];
    for (const token of ["verified-dave", "verified-erin", "verified-dave"])
      statuses.push((await attempt("000000", token)).status);
    const blocked = await attempt(PASSWORD, "verified-alice");
    assert.deepEqual(statuses, [403, 403, 403]);
    assert.equal(blocked.status, 429);
    const retry = Number(blocked.headers.get("retry-after"));
    assert.ok(Number.isInteger(retry) && retry > 800 && retry <= 900, String(retry));
    assert.match((blocked.json as { error: string }).error, /Too many incorrect passwords/);
    assert.equal((await storedSession("Guessed00001"))?.admittedUserId, undefined);
  });

  it("answers 429 once one account has tried too many wrong passwords over several sessions", async () => {
    const ids = ["Spread000001", "Spread000002", "Spread000003"];
    for (const id of ids) await seedSession(id, { password: PASSWORD });
    const statuses = [];
    for (let i = 0; i < 6; i++)
      statuses.push(
        (
          await post(
            env.urls.admitCandidate,
            { sessionId: ids[i % 3], password: `guess${i}` },
            "verified-erin",
          )
        ).status,
      );
    // erin's earlier wrong password (previous case) counts too: 5 per account in all.
    assert.deepEqual(statuses, [403, 403, 403, 403, 429, 429]);
    // Another account is not held back by erin's guesses on these sessions.
    assert.equal(
      (
        await post(
          env.urls.admitCandidate,
          { sessionId: ids[2], password: PASSWORD },
          "verified-bob",
        )
      ).status,
      200,
    );
  });

  it("right passwords do not count against the limits", async () => {
    await seedSession("Rejoined0001", { password: PASSWORD });
    const statuses = [];
    for (let i = 0; i < 6; i++)
      statuses.push(
        (
          await post(
            env.urls.admitCandidate,
            { sessionId: "Rejoined0001", password: PASSWORD },
            "verified-bob",
          )
        ).status,
      );
    assert.deepEqual(statuses, [200, 200, 200, 200, 200, 200]);
  });

  const malformed: Array<[string, unknown]> = [
    ["no sessionId", { password: PASSWORD }],
    ["an empty password", { sessionId: "AdmitMe00001", password: "" }],
    ["a numeric password", { sessionId: "AdmitMe00001", password: 123456 }],
    ["a text for video", { sessionId: "AdmitMe00001", password: PASSWORD, video: "yes" }],
  ];
  for (const [label, body] of malformed) {
    it(`answers 400 for ${label}`, async () => {
      assert.equal((await post(env.urls.admitCandidate, body, "verified-bob")).status, 400);
    });
  }

  it("a session ID that is no ID is simply not found", async () => {
    const answer = await post(
      env.urls.admitCandidate,
      { sessionId: "../secrets", password: PASSWORD },
      "verified-bob",
    );
    assert.equal(answer.status, 404);
  });
});
