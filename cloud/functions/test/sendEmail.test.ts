import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { SendLimiter } from "../src/rateLimit";
import { captureConsole, post, SECRETS, startEnv, type Env } from "./harness";

const INVITE =
  '\n    <div style="color:#f3e8ff;"><h2><span>Ann &amp; Co</span> invited you</h2><p>Session ID:<br />Ab3dEf6hIj9k</p></div>';

describe("sendEmail", () => {
  let env: Env;
  before(async () => (env = await startEnv({ emailSendsPerHour: 3 })));
  after(() => env.close());

  it("delivers to, subject and html unchanged and answers 2xx", async () => {
    env.mailbox.remove();
    const subject = "You're Invited to Join a Session on Quorel";
    const answer = await post(env.urls.sendEmail, {
      to: "cand@example.com",
      subject,
      html: INVITE,
    });
    assert.ok(answer.status >= 200 && answer.status < 300, answer.text);
    const [message] = env.mailbox.list("cand@example.com");
    assert.equal(message.subject, subject);
    assert.deepEqual(message.to, ["cand@example.com"]);
    assert.equal(message.from, "no-reply@quorel.example");
    // MIME transport ends the body with a line break of its own.
    assert.equal(message.html.replace(/\n$/, ""), INVITE);
  });

  const malformed: Array<[string, unknown]> = [
    ["no recipient", { subject: "s", html: "<p>x</p>" }],
    ["two recipients", { to: "a@example.com, b@example.com", subject: "s", html: "<p>x</p>" }],
    [
      "a recipient with a display name",
      { to: "Eve <e@example.com>", subject: "s", html: "<p>x</p>" },
    ],
    ["not an address", { to: "nobody", subject: "s", html: "<p>x</p>" }],
    [
      "a subject with a header break",
      { to: "a@example.com", subject: "s\r\nBcc: x@example.com", html: "<p>x</p>" },
    ],
    ["an empty subject", { to: "a@example.com", subject: " ", html: "<p>x</p>" }],
    ["no html", { to: "a@example.com", subject: "s" }],
    ["a numeric html", { to: "a@example.com", subject: "s", html: 5 }],
  ];
  for (const [label, body] of malformed) {
    it(`answers 400 for ${label} and sends nothing`, async () => {
      env.mailbox.remove();
      const answer = await post(env.urls.sendEmail, body, "verified-bob");
      assert.equal(answer.status, 400);
      assert.equal(typeof (answer.json as { error: unknown }).error, "string");
      assert.equal(env.mailbox.list().length, 0);
    });
  }

  it("a refusing mail server gives a non-2xx answer with a text body, logging no body or secret", async () => {
    const { result: answer, output } = await captureConsole(() =>
      post(
        env.urls.sendEmail,
        { to: "x@refused.invalid", subject: "s", html: "<p>private body</p>" },
        "verified-bob",
      ),
    );
    assert.equal(answer.status, 502);
    assert.match(answer.headers.get("content-type") ?? "", /^text\/plain/);
    assert.match(answer.text, /refused.*550/);
    assert.ok(!output.includes("private body") && !output.includes(SECRETS.smtp), output);
  });

  it("an unreachable mail server gives 503 with a text body", async () => {
    const down = await startEnv({ smtpPort: 9 });
    try {
      const answer = await post(down.urls.sendEmail, {
        to: "a@example.com",
        subject: "s",
        html: "<p>x</p>",
      });
      assert.equal(answer.status, 503);
      assert.match(answer.text, /could not be reached/);
    } finally {
      await down.close();
    }
  });

  it("limits the e-mails of one account, not of the others", async () => {
    const limited = await startEnv({ emailSendsPerHour: 2 });
    try {
      const urls = limited.urls.sendEmail;
      const statuses = [];
      for (let i = 0; i < 3; i++)
        statuses.push(
          (
            await post(
              urls,
              { to: "a@example.com", subject: "s", html: "<p>x</p>" },
              "verified-alice",
            )
          ).status,
        );
      assert.deepEqual(statuses, [200, 200, 429]);
      assert.equal(
        (await post(urls, { to: "a@example.com", subject: "s", html: "<p>x</p>" }, "verified-bob"))
          .status,
        200,
      );
      assert.equal(limited.mailbox.list().length, 3);
    } finally {
      await limited.close();
    }
  });
});

describe("the per-account send limit", () => {
  it("lets sends through again once the window has passed", () => {
    let now = 0;
    const limiter = new SendLimiter(2, 1000, () => now);
    const taken = [limiter.tryTake("a"), limiter.tryTake("a"), limiter.tryTake("a")];
    now = 999;
    taken.push(limiter.tryTake("a"));
    now = 1000;
    taken.push(limiter.tryTake("a"));
    assert.deepEqual(taken, [true, true, false, false, true]);
  });

  it("a limit of 0 means no limit", () => {
    const limiter = new SendLimiter(0, 1000);
    assert.ok([1, 2, 3, 4].every(() => limiter.tryTake("a")));
  });
});
