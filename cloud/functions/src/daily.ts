/** Room creation at the video-call service's REST interface. */
export interface RoomService {
  createRoom(name: string): Promise<RoomOutcome>;
}

export type RoomOutcome =
  | { ok: true; url: string; name: string }
  | { ok: false; kind: "unreachable" | "refused" | "malformed"; status?: number };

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
  const url = `${settings.baseUrl.replace(/\/+$/, "")}/rooms`;
  return {
    async createRoom(name) {
      let response: Response;
      try {
        response = await fetchImpl(url, {
          method: "POST",
          headers: {
            "Content-Type": "application/json",
            Authorization: `Bearer ${settings.apiKey}`,
          },
          body: JSON.stringify({
            name,
            privacy: "public",
            properties: { exp: Math.floor(now() / 1000) + settings.roomLifetimeSeconds },
          }),
        });
      } catch {
        return { ok: false, kind: "unreachable" };
      }
      if (!response.ok) {
        await response.body?.cancel();
        return { ok: false, kind: "refused", status: response.status };
      }
      let room: { url?: unknown; name?: unknown };
      try {
        room = (await response.json()) as typeof room;
      } catch {
        return { ok: false, kind: "malformed", status: response.status };
      }
      if (typeof room?.url !== "string")
        return { ok: false, kind: "malformed", status: response.status };
      return { ok: true, url: room.url, name: typeof room.name === "string" ? room.name : name };
    },
  };
}
