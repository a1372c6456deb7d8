import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pickRoomUrl, requestVideoRoom, type VideoRoomEffects } from "./videoRoom";

const PREFIX = "https://quorel.daily.example/";

describe("pickRoomUrl", () => {
  it.each([
    ["room.url", { room: { url: `${PREFIX}a` } }, `${PREFIX}a`],
    ["data.room.url", { data: { room: { url: `${PREFIX}b` } } }, `${PREFIX}b`],
    [
      "both: room.url wins",
      { room: { url: `${PREFIX}a` }, data: { room: { url: `${PREFIX}b` } } },
      `${PREFIX}a`,
    ],
    [
      "room.url a number falls through",
      { room: { url: 7 }, data: { room: { url: `${PREFIX}b` } } },
      `${PREFIX}b`,
    ],
    [
      "room.url null falls through",
      { room: { url: null }, data: { room: { url: `${PREFIX}b` } } },
      `${PREFIX}b`,
    ],
    ["neither", { room: {} }, null],
    ["not an object", "text", null],
    ["null answer", null, null],
  ])("%s", (_case, answer, expected) => {
    expect(pickRoomUrl(answer)).toBe(expected);
  });
});

describe("requestVideoRoom", () => {
  let lines: string[];
  beforeEach(() => {
    lines = [];
    vi.spyOn(console, "log").mockImplementation((...parts) => lines.push(parts.join(" ")));
  });
  afterEach(() => vi.restoreAllMocks());

  function effects(status: number, body: string, token: string | null = "tok") {
    const fetch = vi.fn(async (_url: string, _init: RequestInit) => new Response(body, { status }));
    const value: VideoRoomEffects = {
      fetch: fetch as unknown as typeof globalThis.fetch,
      functionsBaseUrl: "http://functions.example/base",
      roomPrefix: PREFIX,
      idToken: async () => token ?? undefined,
    };
    return { value, fetch };
  }

  it("posts the session name with the ID token and logs every step of an accepted answer", async () => {
    const { value, fetch } = effects(500, JSON.stringify({ room: { url: `${PREFIX}abc` } }));
    await expect(
      requestVideoRoom({ typedName: "", sessionName: "Video Session 1/2/2026" }, value),
    ).resolves.toBe(`${PREFIX}abc`);
    expect(fetch).toHaveBeenCalledWith("http://functions.example/base/createVideoRoom", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer tok" },
      body: JSON.stringify({ sessionName: "Video Session 1/2/2026" }),
    });
    expect(lines).toEqual([
      "📡 Creating Daily video room for session: ",
      "📥 Raw response status: 500",
      "📝 Raw response body received",
      `✅ Parsed JSON: {\n  "room": {\n    "url": "${PREFIX}abc"\n  }\n}`,
      `🔍 result.room?.url: ${PREFIX}abc`,
      "🔍 result.data?.room?.url: undefined",
      `🎯 Final extracted videoUrl: ${PREFIX}abc`,
    ]);
  });

  it.each([
    [
      "another host",
      JSON.stringify({ room: { url: "https://elsewhere.example/abc" } }),
      "Invalid or missing video URL: https://elsewhere.example/abc",
    ],
    [
      "prefix in another case",
      JSON.stringify({ room: { url: PREFIX.toUpperCase() + "abc" } }),
      `Invalid or missing video URL: ${PREFIX.toUpperCase()}abc`,
    ],
    ["no URL", JSON.stringify({ ok: true }), "Invalid or missing video URL: null"],
    ["not JSON", "<html>", "Daily API returned invalid JSON."],
  ])("refuses an answer with %s", async (_case, body, message) => {
    const { value } = effects(200, body);
    await expect(requestVideoRoom({ typedName: "X", sessionName: "X" }, value)).rejects.toThrow(
      message,
    );
  });

  it("sends no Authorization header without a token", async () => {
    const { value, fetch } = effects(200, JSON.stringify({ room: { url: `${PREFIX}a` } }), null);
    await requestVideoRoom({ typedName: "X", sessionName: "X" }, value);
    expect(fetch.mock.calls[0][1]).toMatchObject({
      headers: { "Content-Type": "application/json" },
    });
    expect(fetch.mock.calls[0][1].headers).not.toHaveProperty("Authorization");
  });
});
