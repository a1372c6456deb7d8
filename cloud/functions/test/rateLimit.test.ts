import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { adminFirestore } from "../src/firestore";
import { firestoreRateLimit } from "../src/rateLimit";
import { startEnv, type Env } from "./harness";

describe("the sliding-window limit kept in Firestore", () => {
  let env: Env;
  before(async () => (env = await startEnv()));
  after(() => env.close());

  it("refuses past the limit, says when to retry, and lets requests through once the window has passed", async () => {
    let now = 1_000_000;
    const limit = firestoreRateLimit(
      adminFirestore,
      "t1",
      { limit: 2, windowMs: 10_000 },
      () => now,
    );
    const seen: unknown[] = [];
    seen.push((await limit.take("a")).ok, (await limit.take("a")).ok);
    now += 4_000;
    seen.push(await limit.take("a"));
    seen.push((await limit.take("b")).ok); // another key has a window of its own
    now += 5_999;
    seen.push((await limit.take("a")).ok);
    now += 1;
    seen.push((await limit.take("a")).ok);
    assert.deepEqual(seen, [true, true, { ok: false, retryAfterSeconds: 6 }, true, false, true]);
  });

  it("gives back a counted event", async () => {
    const limit = firestoreRateLimit(adminFirestore, "t2", { limit: 1, windowMs: 60_000 });
    const first = await limit.take("a");
    assert.ok(first.ok);
    assert.equal((await limit.take("a")).ok, false);
    await limit.giveBack("a", first.stamp);
    assert.equal((await limit.take("a")).ok, true);
  });

  it("counts parallel requests once each: no more than the limit get through", async () => {
    const limit = firestoreRateLimit(adminFirestore, "t3", { limit: 3, windowMs: 60_000 });
    const verdicts = await Promise.all(Array.from({ length: 10 }, () => limit.take("a")));
    assert.equal(verdicts.filter((v) => v.ok).length, 3);
  });

  it("a limit of 0 means no limit", async () => {
    const limit = firestoreRateLimit(adminFirestore, "t4", { limit: 0, windowMs: 60_000 });
    const verdicts = await Promise.all([1, 2, 3, 4].map(() => limit.take("a")));
    assert.ok(verdicts.every((v) => v.ok));
  });
});
