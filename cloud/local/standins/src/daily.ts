import { randomUUID } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";
import {
  escapeHtml,
  FailureSwitch,
  handleFailureControl,
  readBody,
  sendHtml,
  sendJson,
} from "./web";

interface Room {
  id: string;
  name: string;
  url: string;
  privacy: string;
  created_at: string;
  config: Record<string, unknown>;
}

const ROOM_NAME = /^[A-Za-z0-9_-]{1,128}$/;

interface MeetingToken {
  room_name: string;
  is_owner: boolean;
  user_name?: string;
  exp?: number;
}

/**
 * POST /v1/rooms, GET /v1/rooms/{name} and POST /v1/meeting-tokens of the video service's REST
 * interface; the rooms' URLs lie under `roomUrlPrefix`, and GET /{name} there shows a placeholder (no
 * call is possible offline), for a private room only with a meeting token of that room (`?t=`).
 */
export function dailyStandin(roomUrlPrefix: string) {
  const rooms = new Map<string, Room>();
  const tokens = new Map<string, MeetingToken>();
  const failures = new FailureSwitch();
  const prefixPath = new URL(roomUrlPrefix).pathname;

  const handler = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    const path = (req.url ?? "/").split("?")[0];
    if (path === "/_standin/failure" && req.method === "PUT")
      return handleFailureControl(req, res, failures);
    if (path.startsWith("/v1/")) {
      const failure = failures.take();
      if (failure !== undefined)
        return sendJson(res, failure, { error: "stand-in-failure", info: "failure requested" });
      if (!/^Bearer \S+/.test(req.headers.authorization ?? "")) {
        return sendJson(res, 401, {
          error: "authorization-header-error",
          info: "Bearer API key required",
        });
      }
    }
    if (path === "/v1/rooms" && req.method === "POST") {
      let body: { name?: unknown; privacy?: unknown; properties?: unknown };
      try {
        body = JSON.parse((await readBody(req)) || "{}");
      } catch {
        return sendJson(res, 400, { error: "invalid-request-error", info: "body is not JSON" });
      }
      const name = body.name === undefined ? randomUUID().slice(0, 20) : body.name;
      if (typeof name !== "string" || !ROOM_NAME.test(name)) {
        return sendJson(res, 400, {
          error: "invalid-request-error",
          info: "name may hold only A-Z, a-z, 0-9, '-' and '_'",
        });
      }
      if (rooms.has(name))
        return sendJson(res, 400, {
          error: "invalid-request-error",
          info: `a room named ${name} already exists`,
        });
      const room: Room = {
        id: randomUUID(),
        name,
        url: roomUrlPrefix + name,
        privacy: typeof body.privacy === "string" ? body.privacy : "public",
        created_at: new Date().toISOString(),
        config:
          typeof body.properties === "object" && body.properties !== null
            ? (body.properties as Record<string, unknown>)
            : {},
      };
      rooms.set(name, room);
      return sendJson(res, 200, { ...room, api_created: true });
    }
    if (path === "/v1/meeting-tokens" && req.method === "POST") {
      let body: { properties?: Partial<MeetingToken> };
      try {
        body = JSON.parse((await readBody(req)) || "{}");
      } catch {
        return sendJson(res, 400, { error: "invalid-request-error", info: "body is not JSON" });
      }
      const p = body.properties ?? {};
      if (typeof p.room_name !== "string" || !rooms.has(p.room_name))
        return sendJson(res, 400, {
          error: "invalid-request-error",
          info: "room_name: no such room",
        });
      const token = randomUUID();
      tokens.set(token, {
        room_name: p.room_name,
        is_owner: p.is_owner === true,
        user_name: typeof p.user_name === "string" ? p.user_name : undefined,
        exp: typeof p.exp === "number" ? p.exp : undefined,
      });
      return sendJson(res, 200, { token });
    }
    const lookup = /^\/v1\/rooms\/([^/]+)$/.exec(path);
    if (lookup && req.method === "GET") {
      const room = rooms.get(decodeURIComponent(lookup[1]));
      return room
        ? sendJson(res, 200, room)
        : sendJson(res, 404, { error: "not-found", info: "room not found" });
    }
    if (req.method === "GET" && path.startsWith(prefixPath)) {
      const room = rooms.get(decodeURIComponent(path.slice(prefixPath.length)));
      if (room && room.privacy === "private") {
        const t = tokens.get(new URL(req.url ?? "/", "http://x").searchParams.get("t") ?? "");
        const valid =
          t !== undefined && t.room_name === room.name && (t.exp ?? Infinity) > Date.now() / 1000;
        if (!valid) {
          const page = `<!doctype html><title>${escapeHtml(room.name)}</title><body><h1>Private room</h1><p>This room needs a meeting token.</p></body>`;
          return sendHtml(res, 403, page, "default-src 'none'");
        }
      }
      if (room) {
        const page = `<!doctype html><title>${escapeHtml(room.name)}</title><body><h1>Local video room ${escapeHtml(room.name)}</h1><p>The local set-up has no video service; this room is a placeholder.</p></body>`;
        return sendHtml(res, 200, page, "default-src 'none'");
      }
    }
    sendJson(res, 404, { error: "not-found", info: "no such route" });
  };
  return { handler, failures, rooms, tokens };
}
