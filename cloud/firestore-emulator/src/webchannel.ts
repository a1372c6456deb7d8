// The browser transport of the Listen and Write streams (WebChannel, protocol version 8): forward
// POSTs carry client messages, a hanging GET (streaming or long-poll) carries server arrays.
import { randomBytes } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";

export interface StreamHandler {
  handle(message: unknown): void;
  close(): void;
}

export interface StreamContext {
  /** Header lines the SDK sent in the handshake (Authorization among them when signed in). */
  headers: Record<string, string>;
  database: string;
}

export type HandlerFactory = (
  stream: string,
  context: StreamContext,
  send: (m: object) => void,
) => StreamHandler | null;

interface BackChannel {
  res: ServerResponse;
  longPoll: boolean;
  timer?: NodeJS.Timeout;
  written: number;
}

const KEEPALIVE_MS = 20_000;
const IDLE_SESSION_MS = 5 * 60_000;
/** Client messages one POST may carry (the SDK sends a handful). */
export const MAX_MAPS_PER_POST = 1000;
/**
 * Server arrays a client has not acknowledged, in bytes: a reader this far behind (or gone) is
 * dropped, and its SDK reopens the stream and starts over, instead of the server buffering without
 * end.
 */
export const MAX_UNACKED_BYTES = 64 * 1024 * 1024;
/** A streaming back channel is ended after this much, so the client's next GET acknowledges it. */
const STREAM_RENEW_BYTES = 1024 * 1024;
/** Open channels; past this the least recently active one without a back channel is dropped. */
export const MAX_CHANNELS = 1000;

/** JSON whose length in UTF-16 units equals its length in bytes: the SDK counts code units. */
function asciiJson(value: unknown): string {
  return JSON.stringify(value).replace(
    /[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"),
  );
}

function chunk(text: string): string {
  return `${text.length}\n${text}`;
}

class ChannelSession {
  handler!: StreamHandler;
  nextMapId = 0;
  private nextArrayId = 1;
  /** Arrays not yet acknowledged by the client: id and JSON text of [id, [payload]]. */
  private outgoing: Array<{ id: number; text: string }> = [];
  private back: BackChannel | null = null;
  private unacked = 0;
  private dropped = false;
  private flushQueued = false;
  /** Set while a forward POST is handled: its answers wait until its reply has left. */
  held = false;
  lastWritten = 0;
  lastActive = Date.now();

  /** `overflow` is called once the client has fallen more than `maxUnacked` bytes behind. */
  constructor(
    readonly sid: string,
    private readonly maxUnacked: number,
    private readonly overflow: (s: ChannelSession) => void,
  ) {}

  get backOpen(): boolean {
    return this.back !== null;
  }

  get unackedBytes(): number {
    return this.unacked;
  }

  /** Queues one stream message; the SDK reads it as the first element of the array's payload. */
  push(message: unknown): void {
    this.pushArray([message]);
  }

  /**
   * Queues a raw payload array: control messages such as ["noop"] go as they are. Arrays queued
   * in one turn (a commit's changes and its snapshot message) leave together in one chunk.
   */
  private pushArray(payload: unknown[], now = false): void {
    if (this.dropped) return;
    const id = this.nextArrayId++;
    const text = asciiJson([id, payload]);
    this.outgoing.push({ id, text });
    this.unacked += text.length;
    if (this.unacked > this.maxUnacked) {
      this.overflow(this);
      return;
    }
    if (now) this.flush();
    else if (!this.flushQueued && !this.held) {
      this.flushQueued = true;
      queueMicrotask(() => {
        this.flushQueued = false;
        this.flush();
      });
    }
  }

  acknowledge(aid: number): void {
    if (!Number.isFinite(aid)) return;
    let n = 0;
    while (n < this.outgoing.length && this.outgoing[n].id <= aid) {
      this.unacked -= this.outgoing[n].text.length;
      n++;
    }
    if (n > 0) this.outgoing.splice(0, n);
  }

  attach(res: ServerResponse, longPoll: boolean, aid: number): void {
    this.detach(true);
    this.acknowledge(aid);
    this.lastWritten = Number.isFinite(aid) ? aid : 0;
    const back: BackChannel = { res, longPoll, written: 0 };
    this.back = back;
    res.on("close", () => {
      if (this.back === back) this.detach(false);
    });
    res.writeHead(200, {
      "Content-Type": "text/plain; charset=utf-8",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    });
    if (this.outgoing.some((a) => a.id > this.lastWritten)) this.flush();
    else if (!longPoll) this.pushArray(["noop"], true); // an immediate byte tells the SDK no proxy buffers the stream
    if (this.back === back) this.arm(back);
  }

  private arm(back: BackChannel): void {
    clearTimeout(back.timer);
    back.timer = setTimeout(() => this.pushArray(["noop"]), KEEPALIVE_MS);
  }

  /** Writes whatever is queued to the open back channel, if any. */
  flush(): void {
    const back = this.back;
    if (!back) return;
    let first = this.outgoing.length;
    while (first > 0 && this.outgoing[first - 1].id > this.lastWritten) first--;
    const ready = this.outgoing.slice(first);
    if (ready.length === 0) return;
    const text = chunk(`[${ready.map((a) => a.text).join(",")}]`);
    back.res.write(text);
    back.written += text.length;
    this.lastWritten = ready[ready.length - 1].id;
    this.lastActive = Date.now();
    // A streaming response stays open however closely data follows data: the web SDK reads it as
    // a fetch stream, which hands the page each chunk as it arrives, while ending it would make
    // the next message wait for the client's next GET.
    if (back.longPoll || back.written >= STREAM_RENEW_BYTES) this.detach(true);
    else this.arm(back);
  }

  /** Forgets everything queued; nothing more is queued. */
  discard(): void {
    this.dropped = true;
    this.outgoing = [];
    this.unacked = 0;
  }

  detach(end: boolean): void {
    const back = this.back;
    if (!back) return;
    this.back = null;
    clearTimeout(back.timer);
    if (end && !back.res.writableEnded) back.res.end();
  }
}

/** A POST's message count and first map id are small whole numbers, or the POST is refused. */
function validMaps(form: URLSearchParams): boolean {
  const count = form.get("count");
  const ofs = form.get("ofs");
  if (count !== null && !(/^\d{1,9}$/.test(count) && Number(count) <= MAX_MAPS_PER_POST))
    return false;
  return ofs === null || /^\d{1,15}$/.test(ofs);
}

export interface ChannelLimits {
  maxUnackedBytes: number;
  maxChannels: number;
}

export class WebChannelServer {
  private readonly sessions = new Map<string, ChannelSession>();
  private readonly sweeper: NodeJS.Timeout;
  private readonly limits: ChannelLimits;

  /** `limits` defaults to MAX_UNACKED_BYTES and MAX_CHANNELS (tests use smaller ones). */
  constructor(
    private readonly factory: HandlerFactory,
    limits: Partial<ChannelLimits> = {},
  ) {
    this.limits = {
      maxUnackedBytes: limits.maxUnackedBytes ?? MAX_UNACKED_BYTES,
      maxChannels: limits.maxChannels ?? MAX_CHANNELS,
    };
    this.sweeper = setInterval(() => this.sweep(), 60_000);
    this.sweeper.unref();
  }

  get sessionCount(): number {
    return this.sessions.size;
  }

  /** Handles /google.firestore.v1.Firestore/{stream}/channel; false when the path is not ours. */
  handle(req: IncomingMessage, res: ServerResponse, url: URL, body: string): boolean {
    const m = /^\/google\.firestore\.v1\.Firestore\/(\w+)\/channel$/.exec(url.pathname);
    if (!m) return false;
    const q = url.searchParams;
    const sid = q.get("SID");
    if (req.method === "POST" && sid === null) {
      this.handshake(m[1], q, body, res);
      return true;
    }
    const session = sid === null ? undefined : this.sessions.get(sid);
    if (req.method === "POST" && q.get("TYPE") === "terminate") {
      if (session) this.drop(session);
      res.writeHead(200, { "Content-Type": "text/plain" }).end();
      return true;
    }
    if (!session) {
      // The SDK looks for this text past the first character and then reopens its stream.
      res.writeHead(400, { "Content-Type": "text/plain" }).end("Error: Unknown SID");
      return true;
    }
    session.lastActive = Date.now();
    if (req.method === "GET") {
      session.attach(res, q.get("CI") === "1", Number(q.get("AID")));
      return true;
    }
    if (req.method === "POST") {
      const form = new URLSearchParams(body);
      if (!validMaps(form)) {
        res.writeHead(400, { "Content-Type": "text/plain" }).end("Error: bad request");
        return true;
      }
      session.acknowledge(Number(q.get("AID")));
      session.held = true;
      try {
        this.deliver(session, form);
      } finally {
        // Order of what leaves: first what other channels hear of these messages (their flushes
        // were queued while the commits ran: other parties wait for them, and every write to a
        // socket can hand the CPU to the client it wakes), then this reply, then this channel's
        // answers. The reply counts only what the back channel has carried: the client sends one
        // POST at a time, so its next message (a write made on this one's answer) need not wait
        // for this reply behind the answer.
        queueMicrotask(() => {
          session.held = false;
          const reply = [session.backOpen ? 1 : 0, session.lastWritten, session.unackedBytes];
          res
            .writeHead(200, { "Content-Type": "text/plain; charset=utf-8" })
            .end(chunk(JSON.stringify(reply)));
          session.flush();
        });
      }
      return true;
    }
    res.writeHead(405).end();
    return true;
  }

  private handshake(stream: string, q: URLSearchParams, body: string, res: ServerResponse): void {
    const form = new URLSearchParams(body);
    if (!validMaps(form)) {
      res.writeHead(400, { "Content-Type": "text/plain" }).end("Error: bad request");
      return;
    }
    if (this.sessions.size >= this.limits.maxChannels && !this.evictOne()) {
      res.writeHead(503, { "Content-Type": "text/plain" }).end("Error: too many channels");
      return;
    }
    const headers: Record<string, string> = {};
    for (const line of (form.get("headers") ?? "").split("\r\n")) {
      const at = line.indexOf(":");
      if (at > 0) headers[line.slice(0, at).trim().toLowerCase()] = line.slice(at + 1).trim();
    }
    const session = new ChannelSession(
      randomBytes(12).toString("base64url"),
      this.limits.maxUnackedBytes,
      (s) => this.drop(s),
    );
    const context: StreamContext = { headers, database: q.get("database") ?? "" };
    const handler = this.factory(stream, context, (payload) => session.push(payload));
    if (!handler) {
      res.writeHead(404, { "Content-Type": "text/plain" }).end(`Error: unknown stream ${stream}`);
      return;
    }
    session.handler = handler;
    this.sessions.set(session.sid, session);
    res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8" });
    res.end(chunk(JSON.stringify([[0, ["c", session.sid, "", 8, 14]]])));
    // The first stream message rides in the handshake; its answers wait for the back channel.
    this.deliver(session, form);
  }

  private deliver(session: ChannelSession, form: URLSearchParams): void {
    const count = Number(form.get("count") ?? 0);
    const ofs = Number(form.get("ofs") ?? 0);
    for (let i = 0; i < count; i++) {
      const mapId = ofs + i;
      if (mapId < session.nextMapId) continue; // a retried POST repeats maps already handled
      session.nextMapId = mapId + 1;
      const data = form.get(`req${i}___data__`);
      if (data === null) continue;
      let message: unknown;
      try {
        message = JSON.parse(data);
      } catch {
        continue;
      }
      try {
        session.handler.handle(message);
      } catch (e) {
        console.error(`firestore-emulator: stream message failed: ${(e as Error).stack ?? e}`);
      }
    }
  }

  /** Makes room for a new channel by dropping the least recently active one nobody reads. */
  private evictOne(): boolean {
    let victim: ChannelSession | undefined;
    for (const s of this.sessions.values())
      if (!s.backOpen && (!victim || s.lastActive < victim.lastActive)) victim = s;
    if (victim) this.drop(victim);
    return victim !== undefined;
  }

  private drop(session: ChannelSession): void {
    if (this.sessions.get(session.sid) !== session) return;
    this.sessions.delete(session.sid);
    session.discard();
    session.detach(true);
    session.handler.close();
  }

  private sweep(): void {
    const cutoff = Date.now() - IDLE_SESSION_MS;
    for (const s of this.sessions.values()) if (!s.backOpen && s.lastActive < cutoff) this.drop(s);
  }

  /** Ends every session (the server is stopping or was reset). */
  closeAll(): void {
    for (const s of [...this.sessions.values()]) this.drop(s);
    clearInterval(this.sweeper);
  }
}
