// Serves the function handlers on loopback with the local stand-ins as their providers.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { analyzeAction } from "../src/analyze";
import type { TokenVerifier } from "../src/auth";
import { dailyRooms } from "../src/daily";
import { sendEmailAction } from "../src/email";
import { postEndpoint } from "../src/endpoint";
import { geminiModel } from "../src/gemini";
import { serve, type Handler } from "../src/http";
import { smtpMailer } from "../src/mailer";
import { SendLimiter } from "../src/rateLimit";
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
  "unverified-carol": { uid: "carol", email: "carol@example.com", email_verified: false },
};
export const fakeVerifier: TokenVerifier = async (token) => {
  const known = TOKENS[token];
  if (!known) throw new Error("auth/argument-error");
  return known;
};

export const ORIGIN = "app://quorel";

export interface Env {
  urls: { analyzeProcesses: string; sendEmail: string; createVideoRoom: string };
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
  /** Replaces a provider's address, e.g. with a closed port. */
  smtpPort?: number;
  geminiBase?: string;
  /** The prefix the function expects, when it differs from the stand-in's. */
  functionRoomUrlPrefix?: string;
}

export async function startEnv(options: EnvOptions = {}): Promise<Env> {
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
      analyzeAction(
        geminiModel({
          baseUrl: options.geminiBase ?? `http://127.0.0.1:${geminiServer.port}/v1beta`,
          model: "gemini-test",
          apiKey: SECRETS.gemini,
        }),
      ),
    ),
    sendEmail: postEndpoint(
      endpoint,
      sendEmailAction(
        smtpMailer({
          host: "127.0.0.1",
          port: options.smtpPort ?? smtp.port,
          secure: false,
          user: "quorel",
          password: SECRETS.smtp,
          from: "Quorel <no-reply@quorel.example>",
        }),
        new SendLimiter(options.emailSendsPerHour ?? 50, 3600_000),
      ),
    ),
    createVideoRoom: postEndpoint(
      endpoint,
      createVideoRoomAction(
        dailyRooms({
          baseUrl: `http://127.0.0.1:${dailyServer.port}/v1`,
          apiKey: SECRETS.daily,
          roomLifetimeSeconds: 7200,
        }),
        options.functionRoomUrlPrefix ?? roomUrlPrefix,
      ),
    ),
  };
  const servers = await Promise.all(Object.values(handlers).map(serveOnLoopback));
  const url = (i: number) => `http://127.0.0.1:${(servers[i].address() as AddressInfo).port}/`;
  return {
    urls: { analyzeProcesses: url(0), sendEmail: url(1), createVideoRoom: url(2) },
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
