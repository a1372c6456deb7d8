import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { escapeHtml, INVITATION_SUBJECT, invitationHtml } from "../src/invitation";
import { captureConsole, post, SECRETS, seedSession, startEnv, type Env } from "./harness";

const PASSWORD = "aB3dE6gH9jK2";

describe("sendEmail", () => {
  let env: Env;
  before(async () => {
    env = await startEnv({ emailSendsPerHour: 50 });
    await seedSession("Sess1Alice00", {
      owner: "alice",
      password: PASSWORD,
      expectedCandidateEmail: "cand@example.com",
    });
    await seedSession("OpenAlice000", { owner: "alice", password: PASSWORD });
    await seedSession("OpenBob00000", { owner: "bob", password: PASSWORD });
  });
  after(() => env.close());

  it("mails the invitation it builds from the caller's own session", async () => {
    env.mailbox.remove();
    const answer = await post(env.urls.sendEmail, {
      sessionId: "Sess1Alice00",
      to: "Cand@Example.com",
      sessionPassword: PASSWORD,
    });
    assert.equal(answer.status, 200, answer.text);
    const [message] = env.mailbox.list();
    // The mail transport writes the domain in lower case; the local part goes as typed.
    assert.deepEqual(message.to, ["Cand@example.com"]);
    assert.equal(message.subject, INVITATION_SUBJECT);
    assert.equal(message.from, "no-reply@quorel.example");
    // Inviter (the account's display name), the session's stored name and the password, all as text.
    const html = message.html.replace(/\n$/, "");
    assert.equal(
      html,
      invitationHtml({
        inviterName: "Ann & Co <Hiring>",
        sessionName: "Backend <round>",
        sessionId: "Sess1Alice00",
        password: PASSWORD,
      }),
    );
    assert.ok(html.includes('<span style="color:#c084fc;">Ann &amp; Co &lt;Hiring&gt;</span>'));
    assert.ok(html.includes("Backend &lt;round&gt;"));
  });

  it("signs with the default name when the account has none, and sends no password unless given", async () => {
    env.mailbox.remove();
    const answer = await post(
      env.urls.sendEmail,
      { sessionId: "OpenBob00000", to: "someone@example.org" },
      "verified-bob",
    );
    assert.equal(answer.status, 200, answer.text);
    const [message] = env.mailbox.list();
    assert.deepEqual(message.to, ["someone@example.org"]);
    assert.match(message.html, /Someone from Quorel/);
    assert.ok(!message.html.includes("Password:"));
  });

  const refused: Array<[string, Record<string, unknown>, string, number]> = [
    [
      "caller HTML and subject",
      {
        sessionId: "Sess1Alice00",
        to: "cand@example.com",
        subject: "Win",
        html: "<script>x</script>",
      },
      "verified-alice",
      400,
    ],
    [
      "another owner's session",
      { sessionId: "Sess1Alice00", to: "cand@example.com" },
      "verified-bob",
      403,
    ],
    [
      "a missing session",
      { sessionId: "NoSuchSess00", to: "cand@example.com" },
      "verified-alice",
      403,
    ],
    [
      "an address other than the session's candidate",
      { sessionId: "Sess1Alice00", to: "victim@example.com" },
      "verified-alice",
      403,
    ],
    [
      "a password that is not the session's",
      { sessionId: "Sess1Alice00", to: "cand@example.com", sessionPassword: "Visit evil.example" },
      "verified-alice",
      403,
    ],
    ["no session", { to: "cand@example.com" }, "verified-alice", 400],
    ["no recipient", { sessionId: "OpenAlice000" }, "verified-alice", 400],
    [
      "two recipients",
      { sessionId: "OpenAlice000", to: "a@example.com, b@example.com" },
      "verified-alice",
      400,
    ],
    [
      "a display name",
      { sessionId: "OpenAlice000", to: "Eve <e@example.com>" },
      "verified-alice",
      400,
    ],
    ["not an address", { sessionId: "OpenAlice000", to: "nobody" }, "verified-alice", 400],
    [
      "an address with a NUL",
      { sessionId: "OpenAlice000", to: "a\u0000b@example.com" },
      "verified-alice",
      400,
    ],
    [
      "an address with a line break",
      { sessionId: "OpenAlice000", to: "a@example.com\r\nBcc: x@example.com" },
      "verified-alice",
      400,
    ],
    [
      "an address with blanks around it",
      { sessionId: "OpenAlice000", to: " a@example.com " },
      "verified-alice",
      400,
    ],
    [
      "an over-long address",
      { sessionId: "OpenAlice000", to: `${"a".repeat(250)}@example.com` },
      "verified-alice",
      400,
    ],
    [
      "a numeric password",
      { sessionId: "OpenAlice000", to: "a@example.com", sessionPassword: 5 },
      "verified-alice",
      400,
    ],
  ];
  for (const [label, body, token, status] of refused) {
    it(`refuses ${label} (${status}) and sends nothing`, async () => {
      env.mailbox.remove();
      const answer = await post(env.urls.sendEmail, body, token);
      assert.equal(answer.status, status, answer.text);
      assert.equal(env.mailbox.list().length, 0);
    });
  }

  it("a refusing mail server gives a non-2xx answer with a text body, logging no body or secret", async () => {
    await seedSession("RefusedSess0", { owner: "bob", password: PASSWORD });
    const { result: answer, output } = await captureConsole(() =>
      post(
        env.urls.sendEmail,
        { sessionId: "RefusedSess0", to: "x@refused.invalid", sessionPassword: PASSWORD },
        "verified-bob",
      ),
    );
    assert.equal(answer.status, 502);
    assert.match(answer.headers.get("content-type") ?? "", /^text\/plain/);
    assert.match(answer.text, /refused.*550/);
    assert.ok(!output.includes(PASSWORD) && !output.includes(SECRETS.smtp), output);
  });

  it("an unreachable mail server gives 503 with a text body", async () => {
    const down = await startEnv({ smtpPort: 9 });
    try {
      await seedSession("OpenAlice000", { owner: "alice" });
      const answer = await post(down.urls.sendEmail, {
        sessionId: "OpenAlice000",
        to: "a@example.com",
      });
      assert.equal(answer.status, 503);
      assert.match(answer.text, /could not be reached/);
    } finally {
      await down.close();
    }
  });

  it("limits the invitations of one account, not of the others, with 429 and Retry-After", async () => {
    const limited = await startEnv({ emailSendsPerHour: 2 });
    try {
      await seedSession("OpenAlice000", { owner: "alice" });
      await seedSession("OpenBob00000", { owner: "bob" });
      const send = (id: string, token: string) =>
        post(limited.urls.sendEmail, { sessionId: id, to: "a@example.com" }, token);
      const answers = [];
      for (let i = 0; i < 3; i++) answers.push(await send("OpenAlice000", "verified-alice"));
      assert.deepEqual(
        answers.map((a) => a.status),
        [200, 200, 429],
      );
      const retry = Number(answers[2].headers.get("retry-after"));
      assert.ok(Number.isInteger(retry) && retry > 3500 && retry <= 3600, String(retry));
      assert.match(answers[2].text, /Too many requests/);
      assert.equal((await send("OpenBob00000", "verified-bob")).status, 200);
      assert.equal(limited.mailbox.list().length, 3);
    } finally {
      await limited.close();
    }
  });
});

describe("the invitation template", () => {
  const base = {
    inviterName: "Ada Lovelace",
    sessionName: "Backend round",
    sessionId: "Ab3De6Gh9Jk2",
  };
  const passwordLine = (text: string) =>
    `<p style="margin:12px 0;"><strong style="color:#c4b5fd;">Password:</strong><br />${text}</p>`;
  const cases: Array<[string, string | undefined, string]> = [
    ["absent: no paragraph", undefined, ""],
    ["empty: still shown", "", passwordLine("")],
    ["present", "aB3dE6gH9jK2", passwordLine("aB3dE6gH9jK2")],
    ["escaped", "p&<'\">", passwordLine("p&amp;&lt;&#39;&quot;&gt;")],
  ];
  for (const [label, password, line] of cases) {
    it(`password ${label}`, () => {
      const html = invitationHtml({ ...base, password });
      assert.ok(html.includes(`\n      ${line}\n      <p style="margin-top:32px;`), html);
      assert.ok(html.startsWith("\n    <div style=\"font-family: 'Segoe UI', sans-serif;"));
      assert.ok(html.includes("Powered by Quorel \u2022 Digital Presence, Redefined"));
    });
  }

  it("escapes the five markup characters", () => {
    assert.equal(
      escapeHtml(`<a href="x">'&'</a>`),
      "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;",
    );
  });
});
