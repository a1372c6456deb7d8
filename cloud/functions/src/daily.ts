import { type CallFailure, postJson } from "./postJson";

/** Rooms and meeting tokens at the video-call service's REST interface. */
export interface RoomService {
  createRoom(name: string): Promise<RoomOutcome>;
  /** A token that lets one party into a private room until `expiresAt` (Unix seconds). */
  createToken(room: string, party: TokenParty): Promise<TokenOutcome>;
}

export interface TokenParty {
  isOwner: boolean;
  userName: string;
  expiresAt: number;
}

export type RoomOutcome = { ok: true; url: string; name: string } | CallFailure;
export type TokenOutcome = { ok: true; token: string } | CallFailure;

export interface DailySettings {
  /** e.g. https://api.daily.co/v1 */
  baseUrl: string;
  apiKey: string;
  /** Seconds a room stays open; sessions last an hour. */
  roomLifetimeSeconds: number;
}

export function dailyRooms(
  settings: DailySettings,
  now: () => number = Date.now,
  fetchImpl: typeof fetch = fetch,
): RoomService {
  const base = settings.baseUrl.replace(/\/+$/, "");
  async function post(
    path: string,
    body: unknown,
  ): Promise<{ ok: true; json: Record<string, unknown> } | CallFailure> {
    const answer = await postJson(
      fetchImpl,
      `${base}${path}`,
      { Authorization: `Bearer ${settings.apiKey}` },
      body,
    );
    if (!answer.ok) return answer;
    if (typeof answer.json === "object" && answer.json !== null)
      return { ok: true, json: answer.json as Record<string, unknown> };
    return { ok: false, kind: "malformed", status: answer.status };
  }
  return {
    async createRoom(name) {
      // Private: only holders of a meeting token minted by createVideoRoom get in.
      const answer = await post("/rooms", {
        name,
        privacy: "private",
        properties: { exp: Math.floor(now() / 1000) + settings.roomLifetimeSeconds },
      });
      if (!answer.ok) return answer;
      const room = answer.json;
      if (typeof room.url !== "string") return { ok: false, kind: "malformed" };
      return { ok: true, url: room.url, name: typeof room.name === "string" ? room.name : name };
    },
    async createToken(room, party) {
      const answer = await post("/meeting-tokens", {
        properties: {
          room_name: room,
          is_owner: party.isOwner,
          user_name: party.userName,
          exp: party.expiresAt,
        },
      });
      if (!answer.ok) return answer;
      const token = answer.json.token;
      return typeof token === "string" && token !== ""
        ? { ok: true, token }
        : { ok: false, kind: "malformed" };
    },
  };
}
