import type { IncomingHttpHeaders, ServerResponse } from "node:http";

/** What a handler needs of an incoming request; Express requests and plain Node requests both fit. */
export interface IncomingCall {
  method?: string;
  headers: IncomingHttpHeaders;
  /** The body as received (the functions framework keeps it beside its own parse). */
  rawBody?: Buffer;
  /** The framework's parse of the body, used only when no raw body is at hand. */
  body?: unknown;
}

export interface Reply {
  status: number;
  headers?: Record<string, string>;
  /** Objects are sent as JSON, strings as plain text, undefined as an empty body. */
  body?: unknown;
}

export type Handler = (call: IncomingCall) => Promise<Reply>;

export function jsonError(status: number, message: string): Reply {
  return { status, body: { error: message } };
}

export function textError(status: number, message: string): Reply {
  return { status, body: message };
}

/** Reads the JSON object body; undefined when the body is absent, not JSON or not an object. */
export function readJsonObject(call: IncomingCall): Record<string, unknown> | undefined {
  let value: unknown = call.body;
  if (call.rawBody !== undefined) {
    try {
      value = JSON.parse(call.rawBody.toString("utf8"));
    } catch {
      return undefined;
    }
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  return value as Record<string, unknown>;
}

/** Writes a reply to a Node (or Express) response. */
export function writeReply(res: ServerResponse, reply: Reply): void {
  res.statusCode = reply.status;
  for (const [name, value] of Object.entries(reply.headers ?? {})) res.setHeader(name, value);
  if (reply.body === undefined) {
    res.end();
  } else if (typeof reply.body === "string") {
    res.setHeader("Content-Type", "text/plain; charset=utf-8");
    res.end(reply.body);
  } else {
    res.setHeader("Content-Type", "application/json; charset=utf-8");
    res.end(JSON.stringify(reply.body));
  }
}

/** Adapts a handler to the (request, response) signature of the functions framework. */
export function serve(handler: Handler) {
  return async (req: IncomingCall, res: ServerResponse): Promise<void> => {
    let reply: Reply;
    try {
      reply = await handler(req);
    } catch (err) {
      // Handlers turn expected failures into replies; anything else is a fault of ours.
      console.error(
        "unexpected handler failure:",
        err instanceof Error ? err.message : String(err),
      );
      reply = jsonError(500, "Internal error");
    }
    writeReply(res, reply);
  };
}
