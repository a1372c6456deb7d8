// Serves the function handlers on loopback with the local stand-ins as their providers.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { createServer as createNetServer, type AddressInfo } from "node:net";
import { resolve } from "node:path";
import bcrypt from "bcryptjs";
import { admitCandidateAction } from "../src/admission";
import { analyzeAction } from "../src/analyze";
import type { TokenVerifier } from "../src/auth";
import { dailyRooms } from "../src/daily";
import { sendEmailAction } from "../src/email";
import { postEndpoint } from "../src/endpoint";
import { adminFirestore } from "../src/firestore";
import { geminiModel } from "../src/gemini";
import { serve, type Handler } from "../src/http";
import { smtpMailer } from "../src/mailer";
import { firestoreRateLimit, perAccount } from "../src/rateLimit";
import { firestoreRooms } from "../src/rooms";
import { firestoreSessions } from "../src/sessions";
import { createVideoRoomAction } from "../src/videoRoom";
import { dailyStandin } from "../../local/standins/src/daily";
import { geminiStandin } from "../../local/standins/src/gemini";
import { Mailbox } from "../../local/standins/src/mailbox";
import { startSmtpSink } from "../../local/standins/src/smtpSink";
import { listen, type Running } from "../../local/standins/src/web";

export const SECRETS = {
  gemini: "gemini-key-never-logged",
  daily: "daily-key-never-logged",
  smtp: "smtp-pass-never-logged",
};

/** Tokens the injected verifier knows; any other token is refused like a forged one. */
export const TOKENS: Record<string, { uid: string; email: string; email_verified: boolean }> = {
  "verified-alice": { uid: "alice", email: "alice@example.com", email_verified: true },
  "verified-bob": { uid: "bob", email: "bob@example.com", email_verified: true },
  "verified-dave": { uid: "dave", email: "dave@example.com", email_verified: true },
  "verified-erin": { uid: "erin", email: "erin@example.com", email_verified: true },
  "unverified-carol": { uid: "carol", email: "carol@example.com", email_verified: false },
};
export const fakeVerifier: TokenVerifier = async (token) => {
  const known = TOKENS[token];
  if (!known) throw new Error("auth/argument-error");
  return known;
};

export const ORIGIN = "app://quorel";

/** Display names of the accounts above, as the Auth service would give them. */
export const DISPLAY_NAMES: Record<string, string> = { alice: "Ann & Co <Hiring>" };

const FIRESTORE_MAIN = resolve(__dirname, "..", "..", "firestore-emulator", "dist", "main.js");
const RULES = resolve(__dirname, "..", "..", "firestore.rules");
let firestore: { base: string; process: ChildProcess } | undefined;

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const s = createNetServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address() as AddressInfo;
      s.close(() => done(port));
    });
  });
}

/**
 * The Firestore stand-in with the project's access rules, one per test process, which the functions
 * reach with administrator rights (as they reach the real service) and the tests with any account.
 */
export async function startFirestore(): Promise<string> {
  if (firestore) return firestore.base;
  if (!existsSync(FIRESTORE_MAIN))
    throw new Error("the Firestore stand-in is not built (scripts/build.d/20-firestore-emulator)");
  const port = await freePort();
  const child = spawn(
    process.execPath,
    [FIRESTORE_MAIN, "--host", "127.0.0.1", "--port", String(port), "--rules", RULES],
    { stdio: "ignore" },
  );
  // The stand-in must not keep the test process alive, and must not outlive it.
  child.unref();
  process.once("exit", () => child.kill());
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    if (
      await fetch(base).then(
        (r) => r.ok,
        () => false,
      )
    )
      break;
    if (i > 200 || child.exitCode !== null) throw new Error("the Firestore stand-in did not start");
    await new Promise((r) => setTimeout(r, 50));
  }
  process.env.FIRESTORE_EMULATOR_HOST = `127.0.0.1:${port}`;
  process.env.GCLOUD_PROJECT = "demo-quorel";
  firestore = { base, process: child };
  return base;
}

const DOCUMENTS = "/v1/projects/demo-quorel/databases/(default)/documents";

/** A REST call to the Firestore stand-in, as the administrator unless headers say otherwise. */
export async function firestoreRest(
  method: string,
  path: string,
  body?: unknown,
  headers: Record<string, string> = { Authorization: "Bearer owner" },
): Promise<{ status: number; json: any }> {
  const res = await fetch(`${firestore!.base}${DOCUMENTS}${path ? "/" + path : ""}`, {
    method,
    headers: { "Content-Type": "application/json", ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, json: text ? JSON.parse(text) : null };
}

export interface SessionSeed {
  owner?: string;
  password?: string;
  /** Who filed the password hash (default: the owner). */
  hashOwner?: string;
  status?: string;
  expectedCandidateEmail?: string;
  candidateUserId?: string | null;
  admittedUserId?: string;
  video?: { url: string; roomId: string };
  name?: string;
}

/** Stores a session as the create screens leave it, its hash in the owner's secrets document. */
export async function seedSession(id: string, seed: SessionSeed = {}): Promise<void> {
  const owner = seed.owner ?? "alice";
  const fields: Record<string, unknown> = {
    name: { stringValue: seed.name ?? "Backend <round>" },
    userId: { stringValue: owner },
    status: { stringValue: seed.status ?? "waiting" },
    expectedCandidateEmail: { stringValue: seed.expectedCandidateEmail ?? "" },
    candidateUserId: seed.candidateUserId
      ? { stringValue: seed.candidateUserId }
      : { nullValue: null },
    candidateJoined: { booleanValue: Boolean(seed.candidateUserId) },
  };
  if (seed.admittedUserId) fields.admittedUserId = { stringValue: seed.admittedUserId };
  if (seed.video) {
    fields.videoUrl = { stringValue: seed.video.url };
    fields.roomId = { stringValue: seed.video.roomId };
    fields.sessionType = { stringValue: "video" };
  }
  const put = await firestoreRest("PATCH", `sessionJoins/${id}`, { fields });
  if (put.status !== 200) throw new Error(JSON.stringify(put.json));
  if (seed.password !== undefined) {
    const hash = await bcrypt.hash(seed.password, 4);
    const secret = await firestoreRest("PATCH", `sessionJoins/${id}/secrets/password`, {
      fields: { userId: { stringValue: seed.hashOwner ?? owner }, password: { stringValue: hash } },
    });
    if (secret.status !== 200) throw new Error(JSON.stringify(secret.json));
  }
}

export async function storedSession(id: string): Promise<Record<string, any> | undefined> {
  const r = await firestoreRest("GET", `sessionJoins/${id}`);
  return r.status === 200 ? r.json.fields : undefined;
}

export interface Env {
  urls: {
    analyzeProcesses: string;
    sendEmail: string;
    createVideoRoom: string;
    admitCandidate: string;
  };
  mailbox: Mailbox;
  gemini: ReturnType<typeof geminiStandin>;
  daily: ReturnType<typeof dailyStandin>;
  roomUrlPrefix: string;
  close(): Promise<void>;
}

function serveOnLoopback(handler: Handler): Promise<Server> {
  const adapter = serve(handler);
  const server = createServer(async (req, res) => {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    await adapter(
      {
        method: req.method,
        headers: req.headers,
        rawBody: chunks.length ? Buffer.concat(chunks) : undefined,
      },
      res,
    );
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export interface EnvOptions {
  emailSendsPerHour?: number;
  analyzeCallsPerHour?: number;
  videoRoomCallsPerHour?: number;
  wrongPasswordsPerSession?: number;
  wrongPasswordsPerAccount?: number;
  /** Replaces a provider's address, e.g. with a closed port. */
  smtpPort?: number;
  geminiBase?: string;
  /** The prefix the function expects, when it differs from the stand-in's. */
  functionRoomUrlPrefix?: string;
}

export async function startEnv(options: EnvOptions = {}): Promise<Env> {
  await startFirestore();
  // Every environment starts with an empty database (no sessions, no counted requests).
  const reset = await fetch(
    `${firestore!.base}/emulator/v1/projects/demo-quorel/databases/(default)/documents`,
    { method: "DELETE", headers: { Authorization: "Bearer owner" } },
  );
  if (!reset.ok) throw new Error(`resetting the Firestore stand-in: ${reset.status}`);
  const sessions = firestoreSessions(adminFirestore);
  const limit = (name: string, n: number | undefined, windowMs = 3600_000) =>
    firestoreRateLimit(adminFirestore, name, { limit: n ?? 50, windowMs });
  const running: Running[] = [];
  const gemini = geminiStandin();
  const geminiServer = await listen(gemini.handler, 0);
  running.push(geminiServer);
  // The Daily stand-in's prefix needs its own port, so it listens first and learns the prefix after.
  const dailyServer = await listen((req, res) => void daily.handler(req, res), 0);
  running.push(dailyServer);
  const roomUrlPrefix = `http://127.0.0.1:${dailyServer.port}/`;
  const daily = dailyStandin(roomUrlPrefix);
  const mailbox = new Mailbox();
  const smtp = await startSmtpSink(mailbox, 0);
  running.push(smtp);

  const endpoint = { verify: fakeVerifier, allowedOrigins: [ORIGIN] };
  const handlers = {
    analyzeProcesses: postEndpoint(
      endpoint,
      perAccount(
        limit("analyzeProcesses", options.analyzeCallsPerHour),
        analyzeAction(
          geminiModel({
            baseUrl: options.geminiBase ?? `http://127.0.0.1:${geminiServer.port}/v1beta`,
            model: "gemini-test",
            apiKey: SECRETS.gemini,
          }),
        ),
      ),
    ),
    sendEmail: postEndpoint(
      endpoint,
      perAccount(
        limit("sendEmail", options.emailSendsPerHour),
        sendEmailAction(
          smtpMailer({
            host: "127.0.0.1",
            port: options.smtpPort ?? smtp.port,
            secure: false,
            user: "quorel",
            password: SECRETS.smtp,
            from: "Quorel <no-reply@quorel.example>",
          }),
          sessions,
          async (uid) => DISPLAY_NAMES[uid],
        ),
        true,
      ),
    ),
    createVideoRoom: postEndpoint(
      endpoint,
      perAccount(
        limit("createVideoRoom", options.videoRoomCallsPerHour),
        createVideoRoomAction({
          rooms: dailyRooms({
            baseUrl: `http://127.0.0.1:${dailyServer.port}/v1`,
            apiKey: SECRETS.daily,
            roomLifetimeSeconds: 7200,
          }),
          registry: firestoreRooms(adminFirestore),
          sessions,
          roomUrlPrefix: options.functionRoomUrlPrefix ?? roomUrlPrefix,
        }),
      ),
    ),
    admitCandidate: postEndpoint(
      endpoint,
      admitCandidateAction(sessions, {
        perSession: limit("wrongPasswordBySession", options.wrongPasswordsPerSession ?? 5, 900_000),
        perAccount: limit(
          "wrongPasswordByAccount",
          options.wrongPasswordsPerAccount ?? 10,
          900_000,
        ),
      }),
    ),
  };
  const servers = await Promise.all(Object.values(handlers).map(serveOnLoopback));
  const url = (i: number) => `http://127.0.0.1:${(servers[i].address() as AddressInfo).port}/`;
  return {
    urls: {
      analyzeProcesses: url(0),
      sendEmail: url(1),
      createVideoRoom: url(2),
      admitCandidate: url(3),
    },
    mailbox,
    gemini,
    daily,
    roomUrlPrefix,
    async close() {
      for (const s of servers) s.closeAllConnections();
      await Promise.all(servers.map((s) => new Promise((done) => s.close(done))));
      await Promise.all(running.map((r) => r.close()));
    },
  };
}

export interface Answer {
  status: number;
  headers: Headers;
  text: string;
  json: unknown;
}

/** A POST with a JSON body (or the raw text given) and, unless token is null, a Bearer token. */
export async function post(
  url: string,
  body: unknown,
  token: string | null = "verified-alice",
  raw = false,
): Promise<Answer> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  return request(url, {
    method: "POST",
    headers,
    body: raw ? (body as string) : JSON.stringify(body),
  });
}

export async function request(url: string, init: RequestInit): Promise<Answer> {
  const response = await fetch(url, init);
  const text = await response.text();
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: response.status, headers: response.headers, text, json };
}

/** Collects console output while fn runs. */
export async function captureConsole<T>(
  fn: () => Promise<T>,
): Promise<{ result: T; output: string }> {
  const lines: string[] = [];
  const saved = { log: console.log, warn: console.warn, error: console.error, info: console.info };
  const keep = (...args: unknown[]) => void lines.push(args.map(String).join(" "));
  Object.assign(console, { log: keep, warn: keep, error: keep, info: keep });
  try {
    return { result: await fn(), output: lines.join("\n") };
  } finally {
    Object.assign(console, saved);
  }
}
