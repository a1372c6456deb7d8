import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import nodemailer from "nodemailer";
import { dailyStandin } from "../src/daily";
import { geminiStandin, recommend } from "../src/gemini";
import { Mailbox } from "../src/mailbox";
import { mailboxWeb } from "../src/mailboxWeb";
import { startSmtpSink } from "../src/smtpSink";
import { listen, sendJson, type Running } from "../src/web";

describe("Gemini stand-in", () => {
  const cases: Array<[string, string[], RegExp[]]> = [
    [
      "a tool among others",
      ["c:\\windows\\explorer.exe", "c:\\users\\a\\cluely\\cluely.exe"],
      [/^- Close Cluely \(c:\\users\\a\\cluely\\cluely\.exe\)/],
    ],
    [
      "both spellings of one tool name it once",
      ["c:\\p\\interview coder\\ic.exe", "c:\\p\\interviewcoder.exe"],
      [/^- Close Interview Coder/],
    ],
    [
      "two tools",
      ["/opt/teamviewer/tv", "/usr/bin/discord"],
      [/remote-control software/, /chat clients/],
    ],
    ["nothing known", ["c:\\windows\\explorer.exe"], [/^- No risky applications found\.$/]],
  ];
  for (const [label, names, expected] of cases) {
    it(`recommends for ${label}`, () => {
      const lines = recommend(["Running executables:", ...names].join("\n")).split("\n");
      const dashes = lines.filter((l) => l.startsWith("- "));
      for (const pattern of expected)
        assert.ok(
          dashes.some((l) => pattern.test(l)),
          `${pattern} in ${dashes.join(" | ")}`,
        );
      assert.equal(
        dashes.filter((l) => l.includes("Interview Coder")).length,
        label.startsWith("both") ? 1 : 0,
      );
    });
  }

  it("answers in the generate-content shape, wants a key, and fails on request", async () => {
    const standin = geminiStandin();
    const server = await listen(standin.handler, 0);
    try {
      const url = `http://127.0.0.1:${server.port}/v1beta/models/gemini-x:generateContent`;
      const body = JSON.stringify({
        contents: [{ role: "user", parts: [{ text: "c:\\a\\cluely.exe" }] }],
      });
      const ok = await fetch(url, { method: "POST", headers: { "x-goog-api-key": "k" }, body });
      const json = (await ok.json()) as {
        candidates: Array<{ content: { parts: Array<{ text: string }> } }>;
        modelVersion: string;
      };
      assert.equal(ok.status, 200);
      assert.match(json.candidates[0].content.parts[0].text, /Cluely/);
      assert.equal(json.modelVersion, "gemini-x");
      assert.equal((await fetch(url, { method: "POST", body })).status, 403);
      const control = await fetch(`http://127.0.0.1:${server.port}/_standin/failure`, {
        method: "PUT",
        body: '{"status":500,"count":1}',
      });
      assert.equal(control.status, 200);
      const statuses = [];
      for (let i = 0; i < 2; i++)
        statuses.push(
          (await fetch(url, { method: "POST", headers: { "x-goog-api-key": "k" }, body })).status,
        );
      assert.deepEqual(statuses, [500, 200]);
    } finally {
      await server.close();
    }
  });
});

describe("Daily stand-in", () => {
  let server: Running;
  let prefix: string;
  let standin: ReturnType<typeof dailyStandin>;
  before(async () => {
    server = await listen((req, res) => void standin.handler(req, res), 0);
    prefix = `http://127.0.0.1:${server.port}/`;
    standin = dailyStandin(prefix);
  });
  after(() => server.close());

  const create = (body: unknown, auth = "Bearer key") =>
    fetch(`${prefix}v1/rooms`, {
      method: "POST",
      headers: { Authorization: auth, "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });

  it("makes a room under the prefix, shows its placeholder, and refuses a second of the same name", async () => {
    const made = await create({ name: "room-1", privacy: "public", properties: { exp: 1 } });
    assert.equal(made.status, 200);
    const room = (await made.json()) as { url: string; name: string };
    assert.equal(room.url, `${prefix}room-1`);
    const page = await fetch(room.url);
    assert.equal(page.status, 200);
    assert.match(await page.text(), /room-1/);
    assert.equal((await create({ name: "room-1" })).status, 400);
  });

  it("lets into a private room only with a meeting token of that room", async () => {
    const made = await create({ name: "private-1", privacy: "private" });
    const other = await create({ name: "private-2", privacy: "private" });
    assert.equal(made.status, 200);
    assert.equal(other.status, 200);
    const mint = async (room: string) => {
      const r = await fetch(`${prefix}v1/meeting-tokens`, {
        method: "POST",
        headers: { Authorization: "Bearer key", "Content-Type": "application/json" },
        body: JSON.stringify({ properties: { room_name: room, is_owner: false } }),
      });
      return { status: r.status, token: ((await r.json()) as { token?: string }).token };
    };
    const token = await mint("private-1");
    assert.equal(token.status, 200);
    assert.equal((await mint("no-such-room")).status, 400);
    assert.equal((await fetch(`${prefix}private-1`)).status, 403);
    assert.equal((await fetch(`${prefix}private-1?t=forged`)).status, 403);
    assert.equal((await fetch(`${prefix}private-2?t=${token.token}`)).status, 403);
    assert.equal((await fetch(`${prefix}private-1?t=${token.token}`)).status, 200);
  });

  const refused: Array<[string, unknown, string, number]> = [
    ["an invalid name", { name: "a b/c" }, "Bearer key", 400],
    ["no API key", { name: "ok" }, "", 401],
  ];
  for (const [label, body, auth, status] of refused) {
    it(`answers ${status} for ${label}`, async () =>
      assert.equal((await create(body, auth)).status, status));
  }
});

describe("SMTP sink and mailbox", () => {
  let dir: string;
  let mailbox: Mailbox;
  let smtp: Running;
  let web: Running;
  let auth: Running;
  let base: string;
  const oobCodes = [
    {
      email: "new@example.com",
      requestType: "VERIFY_EMAIL",
      oobCode: "c1",
      oobLink: "http://127.0.0.1:9099/emulator/action?mode=verifyEmail&oobCode=c1",
    },
    {
      email: "old@example.com",
      requestType: "PASSWORD_RESET",
      oobCode: "c2",
      oobLink: "http://127.0.0.1:9099/emulator/action?mode=resetPassword&oobCode=c2",
    },
  ];
  const send = (to: string, subject: string, html: string) =>
    nodemailer
      .createTransport({
        host: "127.0.0.1",
        port: smtp.port,
        secure: false,
        auth: { user: "u", pass: "p" },
      })
      .sendMail({ from: "Quorel <no-reply@quorel.example>", to, subject, html });

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "mailbox-"));
    mailbox = new Mailbox(join(dir, "mailbox.json"));
    smtp = await startSmtpSink(mailbox, 0);
    // Stands in for the Auth emulator's out-of-band code listing.
    auth = await listen((req, res) => {
      if (req.url === "/emulator/v1/projects/demo-quorel/oobCodes")
        return sendJson(res, 200, { oobCodes });
      sendJson(res, 404, {});
    }, 0);
    web = await listen(
      mailboxWeb(mailbox, {
        authEmulatorUrl: `http://127.0.0.1:${auth.port}`,
        projectId: "demo-quorel",
      }),
      0,
    );
    base = `http://127.0.0.1:${web.port}`;
  });
  after(async () => {
    await Promise.all([smtp.close(), web.close(), auth.close()]);
    rmSync(dir, { recursive: true, force: true });
  });

  it("keeps every message, lists it by recipient, and keeps it across a restart", async () => {
    await fetch(`${base}/api/messages`, { method: "DELETE" });
    await send("Cand@Example.com", "Invite", "<p>Session ID: <b>X1</b></p>");
    await send("other@example.com", "Other", "<p>o</p>");
    const all = (await (await fetch(`${base}/api/messages`)).json()) as Array<{
      subject: string;
      html: string;
      to: string[];
    }>;
    assert.deepEqual(
      all.map((m) => m.subject),
      ["Invite", "Other"],
    );
    const mine = (await (
      await fetch(`${base}/api/messages?to=cand@example.com`)
    ).json()) as typeof all;
    assert.deepEqual(
      mine.map((m) => [m.subject, m.to]),
      [["Invite", ["Cand@example.com"]]],
    );
    assert.match(mine[0].html, /Session ID: <b>X1<\/b>/);
    const reopened = new Mailbox(join(dir, "mailbox.json"));
    assert.deepEqual(
      reopened.list().map((m) => m.subject),
      ["Invite", "Other"],
    );
  });

  it("refuses recipients at the refusing domain with 550", async () => {
    await assert.rejects(
      send("x@refused.invalid", "s", "<p>x</p>"),
      (err: { responseCode?: number }) => err.responseCode === 550,
    );
  });

  it("shows messages and account links on a page that runs no script and escapes what it shows", async () => {
    await fetch(`${base}/api/messages`, { method: "DELETE" });
    await send(
      "a@example.com",
      "<script>alert(1)</script>",
      "<p>hello</p><script>alert(2)</script>",
    );
    const page = await fetch(`${base}/`);
    const html = await page.text();
    assert.match(page.headers.get("content-security-policy") ?? "", /default-src 'none'/);
    assert.ok(!html.includes("<script>"), "no raw script tag on the page");
    assert.match(html, /&#60;script&#62;alert\(1\)/);
    assert.match(html, /Verify e-mail address<\/td><td>new@example\.com/);
    assert.match(html, /Reset password<\/td><td>old@example\.com/);
    assert.ok(html.includes(`href="${oobCodes[0].oobLink.replace(/&/g, "&#38;")}"`));
    // The reset link needs a new password in its query: a form sends the link's parameters with it.
    assert.match(
      html,
      /<form method="get" action="http:\/\/127\.0\.0\.1:9099\/emulator\/action" target="_blank"><input type="hidden" name="mode" value="resetPassword"><input type="hidden" name="oobCode" value="c2"><input type="password" name="newPassword"/,
    );
    assert.match(
      page.headers.get("content-security-policy") ?? "",
      new RegExp(`form-action 'self' http://127\\.0\\.0\\.1:${auth.port}`),
    );
    const [message] = (await (await fetch(`${base}/api/messages`)).json()) as Array<{ id: string }>;
    assert.match(html, new RegExp(`<iframe sandbox [^>]*src="/messages/${message.id}/html"`));
    const body = await fetch(`${base}/messages/${message.id}/html`);
    assert.match(
      body.headers.get("content-security-policy") ?? "",
      /^sandbox;.*default-src 'none'/,
    );
  });

  it("lists account links by e-mail, deletes single messages, and reports an absent emulator", async () => {
    const links = (await (await fetch(`${base}/api/links?email=old@example.com`)).json()) as Array<{
      requestType: string;
    }>;
    assert.deepEqual(
      links.map((l) => l.requestType),
      ["PASSWORD_RESET"],
    );
    const [message] = (await (await fetch(`${base}/api/messages`)).json()) as Array<{ id: string }>;
    assert.equal(
      (await fetch(`${base}/api/messages/${message.id}`, { method: "DELETE" })).status,
      200,
    );
    assert.equal((await fetch(`${base}/api/messages/${message.id}`)).status, 404);
    const lonely = await listen(
      mailboxWeb(mailbox, { authEmulatorUrl: "http://127.0.0.1:9", projectId: "demo-quorel" }),
      0,
    );
    try {
      assert.equal((await fetch(`http://127.0.0.1:${lonely.port}/api/links`)).status, 503);
      assert.match(
        await (await fetch(`http://127.0.0.1:${lonely.port}/`)).text(),
        /Auth emulator does not answer/,
      );
    } finally {
      await lonely.close();
    }
  });
});
