// The built functions in the Functions emulator, callers holding real Auth-emulator ID tokens, the
// stand-ins as providers. Ports are picked free so a running local cloud is left alone.
import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { answerText } from "../src/gemini";
import { dailyStandin } from "../../local/standins/src/daily";
import { geminiStandin } from "../../local/standins/src/gemini";
import { Mailbox } from "../../local/standins/src/mailbox";
import { mailboxWeb } from "../../local/standins/src/mailboxWeb";
import { startSmtpSink } from "../../local/standins/src/smtpSink";
import { listen, type Running } from "../../local/standins/src/web";
import { post, seedSession, startFirestore } from "./harness";

const FUNCTIONS_DIR = resolve(__dirname, "..");
const FIREBASE = resolve(FUNCTIONS_DIR, "..", "node_modules", ".bin", "firebase");
const PROJECT = "demo-quorel";
const missing = !existsSync(FIREBASE)
  ? "firebase-tools is not installed in cloud/"
  : !existsSync(join(FUNCTIONS_DIR, "lib", "index.js"))
    ? "the functions are not built"
    : undefined;

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address() as { port: number };
      s.close(() => done(port));
    });
  });
}

async function waitFor(check: () => Promise<boolean>, what: string, tries = 360): Promise<void> {
  for (let i = 0; i < tries; i++) {
    if (await check().catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 500));
  }
  throw new Error(`gave up waiting for ${what}`);
}

describe("the functions in the Functions emulator", { skip: missing }, () => {
  const running: Running[] = [];
  let emulators: ChildProcess | undefined;
  let work = "";
  let log = "";
  let fnBase = "";
  let authBase = "";
  let mailbox: Mailbox;
  let mailboxUrl = "";
  let roomUrlPrefix = "";

  /** A new account on the Auth emulator; verified through its e-mail link when asked. Returns an ID token. */
  async function account(email: string, verified: boolean): Promise<string> {
    const api = (path: string, body: unknown) =>
      fetch(`${authBase}/identitytoolkit.googleapis.com/v1/${path}?key=fake-api-key`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(body),
      }).then(async (r) => {
        const json = (await r.json()) as Record<string, string>;
        assert.ok(r.ok, JSON.stringify(json));
        return json;
      });
    const password = "secret-pass-1";
    const { idToken } = await api("accounts:signUp", { email, password, returnSecureToken: true });
    if (!verified) return idToken;
    await api("accounts:sendOobCode", { requestType: "VERIFY_EMAIL", idToken });
    // The mailbox lists the verification link as a person would follow it.
    const links = (await (
      await fetch(`${mailboxUrl}/api/links?email=${encodeURIComponent(email)}`)
    ).json()) as Array<{ requestType: string; link: string }>;
    const link = links.find((l) => l.requestType === "VERIFY_EMAIL");
    assert.ok(link, "verification link listed in the mailbox");
    assert.equal((await fetch(link.link)).status, 200);
    return (await api("accounts:signInWithPassword", { email, password, returnSecureToken: true }))
      .idToken;
  }

  before(async () => {
    // The functions reach it through FIRESTORE_EMULATOR_HOST, which the emulators pass on.
    await startFirestore();
    const gemini = await listen(geminiStandin().handler, 0);
    // The Daily stand-in needs its own port in its prefix: the server listens first and hands
    // requests to the stand-in made once the port is known.
    const dailyServer = await listen((req, res) => void daily.handler(req, res), 0);
    roomUrlPrefix = `http://127.0.0.1:${dailyServer.port}/`;
    const daily = dailyStandin(roomUrlPrefix);
    mailbox = new Mailbox();
    const smtp = await startSmtpSink(mailbox, 0);
    running.push(gemini, dailyServer, smtp);
    const [auth, functions, hub, logging, eventarc, tasks] = [
      await freePort(),
      await freePort(),
      await freePort(),
      await freePort(),
      await freePort(),
      await freePort(),
    ];
    authBase = `http://127.0.0.1:${auth}`;
    fnBase = `http://127.0.0.1:${functions}/${PROJECT}/us-central1`;
    const web = await listen(
      mailboxWeb(mailbox, { authEmulatorUrl: authBase, projectId: PROJECT }),
      0,
    );
    running.push(web);
    mailboxUrl = `http://127.0.0.1:${web.port}`;

    // A copy of the functions folder whose parameters name the stand-ins started above.
    work = mkdtempSync(join(tmpdir(), "quorel-functions-emulator-"));
    const source = join(work, "functions");
    mkdirSync(source);
    cpSync(join(FUNCTIONS_DIR, "lib"), join(source, "lib"), { recursive: true });
    for (const f of ["package.json", ".secret.local"])
      cpSync(join(FUNCTIONS_DIR, f), join(source, f));
    symlinkSync(join(FUNCTIONS_DIR, "node_modules"), join(source, "node_modules"));
    const env = readFileSync(join(FUNCTIONS_DIR, `.env.${PROJECT}`), "utf8")
      .replace(/^GEMINI_API_BASE=.*$/m, `GEMINI_API_BASE=http://127.0.0.1:${gemini.port}/v1beta`)
      .replace(/^DAILY_API_BASE=.*$/m, `DAILY_API_BASE=${roomUrlPrefix}v1`)
      .replace(/^DAILY_ROOM_URL_PREFIX=.*$/m, `DAILY_ROOM_URL_PREFIX=${roomUrlPrefix}`)
      .replace(/^SMTP_PORT=.*$/m, `SMTP_PORT=${smtp.port}`);
    writeFileSync(join(source, `.env.${PROJECT}`), env);
    writeFileSync(
      join(work, "firebase.json"),
      JSON.stringify({
        functions: [{ source: "functions", codebase: "default" }],
        emulators: {
          singleProjectMode: true,
          auth: { host: "127.0.0.1", port: auth },
          functions: { host: "127.0.0.1", port: functions },
          hub: { host: "127.0.0.1", port: hub },
          logging: { host: "127.0.0.1", port: logging },
          eventarc: { host: "127.0.0.1", port: eventarc },
          tasks: { host: "127.0.0.1", port: tasks },
          ui: { enabled: false },
        },
      }),
    );
    emulators = spawn(
      FIREBASE,
      ["emulators:start", "--only", "auth,functions", "--project", PROJECT],
      {
        cwd: work,
        detached: true,
        // Without METADATA_SERVER_DETECTION the CLI waits for a cloud metadata server that is not there.
        env: { ...process.env, METADATA_SERVER_DETECTION: "none", NO_UPDATE_NOTIFIER: "1" },
        stdio: ["ignore", "pipe", "pipe"],
      },
    );
    emulators.stdout!.on("data", (d: Buffer) => (log += d.toString()));
    emulators.stderr!.on("data", (d: Buffer) => (log += d.toString()));
    try {
      await waitFor(async () => log.includes("All emulators ready"), "the emulators");
    } catch (err) {
      console.error(log);
      throw err;
    }
  });

  after(async () => {
    if (emulators?.pid && emulators.exitCode === null) {
      const exited = new Promise<boolean>((done) => emulators!.once("exit", () => done(true)));
      process.kill(-emulators.pid, "SIGTERM");
      // A clean shutdown can stall on a busy worker; the whole group goes after a grace period.
      const clean = await Promise.race([
        exited,
        new Promise<boolean>((done) => setTimeout(() => done(false), 20_000)),
      ]);
      if (!clean) {
        process.kill(-emulators.pid, "SIGKILL");
        await exited;
      }
    }
    await Promise.all(running.map((r) => r.close()));
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("answers each function for a verified account and refuses others with 401", async () => {
    const verified = await account("interviewer@example.com", true);
    const unverified = await account("newcomer@example.com", false);

    const room = await post(
      `${fnBase}/createVideoRoom`,
      { sessionName: "Emulator check" },
      verified,
    );
    assert.equal(room.status, 200, room.text);
    assert.ok((room.json as { room: { url: string } }).room.url.startsWith(roomUrlPrefix));

    const scan = await post(
      `${fnBase}/analyzeProcesses`,
      { processes: [{ pid: "7", name: "c:\\tools\\interviewcoder\\ic.exe" }] },
      verified,
    );
    assert.equal(scan.status, 200, scan.text);
    assert.match(answerText(scan.json) ?? "", /^- Close Interview Coder/m);

    // An invitation for a session of the caller's own, and the candidate's admission to it.
    const uid = (token: string) =>
      (JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString()) as { user_id: string })
        .user_id;
    await seedSession("EmulatorSes1", {
      owner: uid(verified),
      password: "right-pass-1",
      expectedCandidateEmail: "cand@example.com",
    });
    const mail = await post(
      `${fnBase}/sendEmail`,
      { sessionId: "EmulatorSes1", to: "cand@example.com", sessionPassword: "right-pass-1" },
      verified,
    );
    assert.equal(mail.status, 200, mail.text);
    const [invitation] = mailbox.list("cand@example.com");
    assert.equal(invitation?.subject, "You're Invited to Join a Session on Quorel");
    assert.match(invitation?.html ?? "", /Someone from Quorel<\/span> invited you/);
    const candidate = await account("cand@example.com", true);
    const wrong = await post(
      `${fnBase}/admitCandidate`,
      { sessionId: "EmulatorSes1", password: "wrong-pass" },
      candidate,
    );
    assert.equal(wrong.status, 403, wrong.text);
    const admitted = await post(
      `${fnBase}/admitCandidate`,
      { sessionId: "EmulatorSes1", password: "right-pass-1" },
      candidate,
    );
    assert.equal(admitted.status, 200, admitted.text);

    for (const fn of ["createVideoRoom", "analyzeProcesses", "sendEmail", "admitCandidate"]) {
      for (const token of [unverified, null, `${verified.slice(0, -4)}AAAA.`]) {
        const answer = await post(`${fnBase}/${fn}`, { sessionName: "x" }, token);
        assert.equal(answer.status, 401, `${fn}: ${answer.text}`);
        assert.equal(typeof (answer.json as { error?: unknown }).error, "string");
      }
    }
  });

  it("refuses a body that is not JSON with 400", async () => {
    const verified = await account("second@example.com", true);
    const answer = await post(`${fnBase}/sendEmail`, "{not json", verified, true);
    assert.equal(answer.status, 400);
  });

  it("the mailbox page's reset form sets a new password on the Auth emulator", async () => {
    const email = "forgetful@example.com";
    await account(email, true);
    const api = `${authBase}/identitytoolkit.googleapis.com/v1`;
    await fetch(`${api}/accounts:sendOobCode?key=fake-api-key`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ requestType: "PASSWORD_RESET", email }),
    });
    const page = await (await fetch(`${mailboxUrl}/`)).text();
    const form =
      /<tr><td>Reset password<\/td><td>forgetful@example\.com<\/td><td><form method="get" action="([^"]+)"[^>]*>(.*?)<\/form>/.exec(
        page,
      );
    assert.ok(form, "reset form on the mailbox page");
    const query = new URLSearchParams();
    for (const [, name, value] of form[2].matchAll(
      /<input type="hidden" name="([^"]+)" value="([^"]*)">/g,
    )) {
      query.set(name, value.replace(/&#38;/g, "&"));
    }
    query.set("newPassword", "brand-new-pass");
    assert.equal((await fetch(`${form[1]}?${query}`)).status, 200);
    const signIn = await fetch(`${api}/accounts:signInWithPassword?key=fake-api-key`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email, password: "brand-new-pass", returnSecureToken: true }),
    });
    assert.equal(signIn.status, 200);
  });

  it("answers the page's CORS preflight", async () => {
    const answer = await fetch(`${fnBase}/createVideoRoom`, {
      method: "OPTIONS",
      headers: {
        Origin: "app://quorel",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization,content-type",
      },
    });
    assert.equal(answer.status, 204);
    assert.equal(answer.headers.get("access-control-allow-origin"), "app://quorel");
  });
});
