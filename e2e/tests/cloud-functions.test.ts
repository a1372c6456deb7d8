// The host's three cloud commands in the real window against the running local cloud: the
// functions on the Functions emulator, the stand-ins behind them, callers with Auth-emulator tokens.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchApp, type RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";

const ROOM_URL_PREFIX = process.env.QUOREL_VIDEO_ROOM_PREFIX ?? "http://127.0.0.1:8092/";

interface Outcome {
  ok: boolean;
  value: unknown;
}

let profiles: string;
let app: RunningApp;
let idToken: string;
let ownerUid: string;
// bcrypt of "pw'123" (cost 4), as the create screens file it beside the session.
const PASSWORD_HASH = "$2b$04$TeJViWxw4tNRIUXgWzGfZOXfNNmNmoocRUfDklf7XBZdyavL/F2ne";

/** Runs a host command from the page; a rejection comes back as its error text. */
async function invoke(command: string, args: Record<string, unknown>): Promise<Outcome> {
  return app.page.evaluate(
    async ([c, a]) => {
      const host = (
        window as unknown as {
          __QUOREL_HOST__: { invoke(c: string, a: unknown): Promise<unknown> };
        }
      ).__QUOREL_HOST__;
      try {
        return { ok: true, value: await host.invoke(c, a) };
      } catch (e) {
        return { ok: false, value: e instanceof Error ? e.message : e };
      }
    },
    [command, args] as const,
  );
}

interface MailboxMessage {
  subject: string;
  to: string[];
  html: string;
}

async function messagesTo(address: string): Promise<MailboxMessage[]> {
  const response = await fetch(
    `${cloud.MAILBOX_URL}/api/messages?to=${encodeURIComponent(address)}`,
  );
  assert.equal(response.status, 200);
  return (await response.json()) as MailboxMessage[];
}

before(async () => {
  profiles = await mkdtemp(path.join(tmpdir(), "quorel-functions-"));
  const interviewer = await cloud.createAccount({ verified: true, displayName: "Ivy & Co" });
  idToken = interviewer.idToken;
  ownerUid = interviewer.uid;
  app = await launchApp({ profile: path.join(profiles, "interviewer") });
});

after(async () => {
  await app?.close();
  await rm(profiles, { recursive: true, force: true });
});

// The host sets no time-out on its requests; a stuck cloud fails the test instead of hanging it.
describe("cloud commands through the local cloud", { timeout: 180_000 }, () => {
  test("send_invite_email lands the invitation the function writes from the session in the mailbox", async () => {
    const to = cloud.uniqueEmail("candidate");
    // The function takes the name from the session and the inviter from the account; the password
    // must be the session's own.
    await cloud.seedSession("Ab3dEf6hIj9k", {
      name: "Backend <Round 2>",
      userId: ownerUid,
      status: "waiting",
      expectedCandidateEmail: to.toLowerCase(),
      candidateUserId: null,
    });
    await cloud.seedSecret("Ab3dEf6hIj9k", { userId: ownerUid, password: PASSWORD_HASH });
    const payload = {
      to,
      session_id: "Ab3dEf6hIj9k",
      session_name: "Backend <Round 2>",
      inviter_name: "Ivy & Co",
      session_password: "pw'123",
      video_url: "http://127.0.0.1:8092/ignored",
    };
    assert.deepEqual(await invoke("send_invite_email", { payload, idToken }), {
      ok: true,
      value: "✅ Email sent successfully",
    });
    const [message, ...more] = await cloud.eventually("the invitation", async () => {
      const found = await messagesTo(to);
      return found.length ? found : undefined;
    });
    assert.equal(more.length, 0);
    assert.equal(message.subject, "You're Invited to Join a Session on Quorel");
    const html = message.html;
    assert.match(
      html,
      /^\n {4}<div style="font-family: 'Segoe UI', sans-serif; background-color:#1e1b4b;/,
    );
    // Values sit on lines of their own; white space between tags has no effect on display.
    const flat = html.replace(/\s+/g, " ");
    assert.ok(
      flat.includes('<span style="color:#c084fc;">Ivy &amp; Co</span> invited you to a session'),
      html,
    );
    assert.ok(flat.includes("Session Name:</strong><br /> Backend &lt;Round 2&gt; </p>"), html);
    assert.ok(flat.includes("Session ID:</strong><br /> Ab3dEf6hIj9k </p>"), html);
    assert.ok(
      html.includes(
        '<p style="margin:12px 0;"><strong style="color:#c4b5fd;">Password:</strong><br />pw&#39;123</p>',
      ),
      html,
    );
    assert.ok(html.includes("Powered by Quorel • Digital Presence, Redefined"), html);
  });

  test("analyze_processes_with_ai returns recommendations for a list with a flagged tool", async () => {
    const processes = [
      { pid: "4", name: "c:\\windows\\system32\\svchost.exe" },
      { pid: "912", name: "c:\\users\\cand\\appdata\\local\\programs\\cluely\\cluely.exe" },
    ];
    const outcome = await invoke("analyze_processes_with_ai", { processes, idToken });
    assert.equal(outcome.ok, true, String(outcome.value));
    const recommendations = outcome.value as string[];
    assert.ok(Array.isArray(recommendations) && recommendations.length > 0);
    assert.ok(
      recommendations.some((r) => r.startsWith("Close Cluely") && r.includes("cluely.exe")),
      recommendations.join(" | "),
    );
  });

  test("create_video_room returns a room URL under the prefix", async () => {
    const named = await invoke("create_video_room", { sessionName: "Frontend Interview", idToken });
    assert.equal(named.ok, true, String(named.value));
    assert.ok(
      String(named.value).startsWith(`${ROOM_URL_PREFIX}frontend-interview-`),
      String(named.value),
    );
    const unnamed = await invoke("create_video_room", { idToken });
    assert.equal(unnamed.ok, true, String(unnamed.value));
    assert.match(
      String(unnamed.value).slice(ROOM_URL_PREFIX.length),
      /^quorel-\d{10}-[0-9a-f]{8}$/,
    );
  });

  test("the page's own createVideoRoom request passes the CORS preflight and gets a room", async () => {
    const base =
      process.env.QUOREL_FUNCTIONS_URL ?? "http://127.0.0.1:5001/demo-quorel/us-central1";
    const answer = await app.page.evaluate(
      async ([url, token]) => {
        const response = await fetch(`${url}/createVideoRoom`, {
          method: "POST",
          headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
          body: JSON.stringify({ sessionName: "Page Room" }),
        });
        return { status: response.status, body: await response.text() };
      },
      [base, idToken] as const,
    );
    assert.equal(answer.status, 200, answer.body);
    const url = (JSON.parse(answer.body) as { room: { url: string } }).room.url;
    assert.ok(url.startsWith(`${ROOM_URL_PREFIX}page-room-`), url);
  });

  test("without a token each function refuses and the command fails with its error text", async () => {
    const to = cloud.uniqueEmail("nobody");
    const cases: Array<[string, Record<string, unknown>, RegExp]> = [
      [
        "send_invite_email",
        { payload: { to, session_id: "x", session_name: "y", inviter_name: "z" } },
        /^❌ sendEmail failed: \{"error":/,
      ],
      ["create_video_room", { sessionName: "x" }, /^❌ Server returned error: \{"error":/],
      [
        "analyze_processes_with_ai",
        { processes: [{ pid: "1", name: "a.exe" }] },
        /^❌ Malformed Gemini response$/,
      ],
    ];
    for (const [command, args, expected] of cases) {
      const outcome = await invoke(command, args);
      assert.equal(outcome.ok, false, command);
      assert.match(String(outcome.value), expected, command);
    }
    assert.deepEqual(await messagesTo(to), []);
  });
});
