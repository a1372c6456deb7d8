// One HTTP server for both faces of the stand-in: the WebChannel streams the web SDK opens and the
// REST interface. Every answer carries CORS headers that allow credentials from the caller's origin.
import { type IncomingMessage, type Server, type ServerResponse, createServer } from "node:http";
import { ListenSession } from "./listen.js";
import { RestApi } from "./rest.js";
import type { Store } from "./store.js";
import { type ChannelLimits, WebChannelServer } from "./webchannel.js";
import { WriteSession } from "./writeStream.js";
import type { Policy } from "./rules/policy.js";
import { Gate } from "./rules/gate.js";

export interface Emulator {
  server: Server;
  channels: WebChannelServer;
  /** Stops accepting requests and ends open streams. */
  close(): Promise<void>;
}

function cors(req: IncomingMessage, res: ServerResponse): void {
  const origin = req.headers.origin;
  // The SDK sends credentials, so "*" would be refused: echo the caller's origin.
  if (origin) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Access-Control-Allow-Credentials", "true");
    res.setHeader("Access-Control-Expose-Headers", "X-HTTP-Session-Id");
    res.setHeader("Vary", "Origin");
  }
}

const MAX_BODY_BYTES = 32 * 1024 * 1024;

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const parts: Buffer[] = [];
    let size = 0;
    req.on("data", (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Error("request body too large"));
        req.destroy();
        return;
      }
      parts.push(c);
    });
    req.on("end", () => resolve(Buffer.concat(parts).toString("utf8")));
    req.on("error", reject);
  });
}

/** With a policy every request is judged by the access rules under its caller's credential. */
export function createEmulator(
  store: Store,
  policy?: Policy,
  channelLimits: Partial<ChannelLimits> = {},
): Emulator {
  const channels = new WebChannelServer((stream, context, send) => {
    const gate = Gate.for(policy, context.headers.authorization);
    // What a stream says may rest on commits just made: it leaves once they are saved.
    const saved = (m: object) => store.whenSaved(() => send(m));
    if (stream === "Listen") return new ListenSession(store, saved, gate);
    if (stream === "Write") return new WriteSession(store, saved, gate);
    return null;
  }, channelLimits);
  const rest = new RestApi(store);

  const server = createServer(async (req, res) => {
    cors(req, res);
    res.on("error", () => {}); // a client that went away mid-answer is not the server's failure
    const url = new URL(req.url ?? "/", "http://localhost");
    if (req.method === "OPTIONS") {
      res.writeHead(204, {
        "Access-Control-Allow-Methods": "GET, POST, PATCH, DELETE, OPTIONS",
        "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "*",
        "Access-Control-Max-Age": "3600",
      });
      res.end();
      return;
    }
    let body: string;
    try {
      body = await readBody(req);
    } catch {
      return;
    }
    try {
      if (channels.handle(req, res, url, body)) return;
      const reply = rest.handle(
        req.method ?? "GET",
        url,
        body,
        Gate.for(policy, req.headers.authorization),
      );
      if (reply) {
        const text = JSON.stringify(reply.body);
        // After what the listeners hear of the write (their flushes are queued by then): they are
        // the other parties, and answering first could hand the CPU to this caller.
        store.whenSaved(() =>
          queueMicrotask(() => {
            if (res.writableEnded || res.destroyed) return;
            res.writeHead(reply.status, { "Content-Type": "application/json; charset=utf-8" });
            res.end(text);
          }),
        );
        return;
      }
      if (url.pathname === "/" && req.method === "GET") {
        res.writeHead(200, { "Content-Type": "text/plain" }).end("Ok\n");
        return;
      }
      res.writeHead(404, { "Content-Type": "application/json" });
      res.end(
        JSON.stringify({
          error: { code: 404, message: `Not found: ${url.pathname}`, status: "NOT_FOUND" },
        }),
      );
    } catch (e) {
      console.error("firestore-emulator: request failed:", e);
      if (!res.headersSent) res.writeHead(500, { "Content-Type": "application/json" });
      if (!res.writableEnded)
        res.end(JSON.stringify({ error: { code: 500, message: String(e), status: "INTERNAL" } }));
    }
  });
  // Hanging GETs stay open for a long time; Node's default request time-outs would cut them.
  server.requestTimeout = 0;
  server.headersTimeout = 60_000;
  server.keepAliveTimeout = 65_000;

  return {
    server,
    channels,
    close: () =>
      new Promise<void>((resolve) => {
        channels.closeAll();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}
