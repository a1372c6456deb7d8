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

type Failure = { ok: false; kind: "unreachable" | "refused" | "malformed"; status?: number };
export type RoomOutcome = { ok: true; url: string; name: string } | Failure;
export type TokenOutcome = { ok: true; token: string } | Failure;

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
  ): Promise<{ ok: true; json: Record<string, unknown> } | Failure> {
    let response: Response;
    try {
      response = await fetchImpl(`${base}${path}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${settings.apiKey}` },
        body: JSON.stringify(body),
      });
    } catch {
      return { ok: false, kind: "unreachable" };
    }
    if (!response.ok) {
      await response.body?.cancel();
      return { ok: false, kind: "refused", status: response.status };
    }
    try {
      const json = (await response.json()) as unknown;
      if (typeof json === "object" && json !== null)
        return { ok: true, json: json as Record<string, unknown> };
    } catch {
      // falls through to malformed
    }
    return { ok: false, kind: "malformed", status: response.status };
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
