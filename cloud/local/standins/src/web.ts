import {
  createServer,
  type IncomingMessage,
  type RequestListener,
  type Server,
  type ServerResponse,
} from "node:http";
import type { AddressInfo } from "node:net";

export interface Running {
  port: number;
  close(): Promise<void>;
}

/** Listens on loopback; port 0 picks a free port (tests). */
export function listen(
  handler: RequestListener,
  port: number,
  host = "127.0.0.1",
): Promise<Running & { server: Server }> {
  const server = createServer(handler);
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      server.off("error", reject);
      resolve({
        server,
        port: (server.address() as AddressInfo).port,
        close: () =>
          new Promise<void>((done) => {
            server.close(() => done());
            server.closeAllConnections();
          }),
      });
    });
  });
}

export async function readBody(req: IncomingMessage, limit = 5_000_000): Promise<string> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new Error("body too large");
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks).toString("utf8");
}

export function sendJson(res: ServerResponse, status: number, value: unknown): void {
  res.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Cache-Control": "no-store",
  });
  res.end(JSON.stringify(value));
}

export function sendHtml(res: ServerResponse, status: number, html: string, csp: string): void {
  res.writeHead(status, {
    "Content-Type": "text/html; charset=utf-8",
    "Content-Security-Policy": csp,
    "X-Content-Type-Options": "nosniff",
    "Cache-Control": "no-store",
  });
  res.end(html);
}

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** Failures to hand out on the next requests, set by tests through the control route. */
export class FailureSwitch {
  private pending: { status: number; count: number } | undefined;

  set(status: number, count: number): void {
    this.pending = count > 0 ? { status, count } : undefined;
  }

  /** The status to fail the current request with, if one is pending. */
  take(): number | undefined {
    if (!this.pending) return undefined;
    const { status } = this.pending;
    if (--this.pending.count <= 0) this.pending = undefined;
    return status;
  }
}

/** PUT /_standin/failure {"status": 500, "count": 1} makes the next requests fail. */
export async function handleFailureControl(
  req: IncomingMessage,
  res: ServerResponse,
  failures: FailureSwitch,
): Promise<void> {
  try {
    const body = JSON.parse(await readBody(req)) as { status?: unknown; count?: unknown };
    const status = Number(body.status);
    const count = body.count === undefined ? 1 : Number(body.count);
    if (!Number.isInteger(status) || status < 400 || status > 599 || !Number.isInteger(count))
      throw new Error();
    failures.set(status, count);
    sendJson(res, 200, { status, count });
  } catch {
    sendJson(res, 400, { error: 'expected {"status": 400..599, "count": n}' });
  }
}
