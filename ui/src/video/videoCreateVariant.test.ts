import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSession, type CreateSessionEffects } from "../sessions/createSessionFlow";
import { videoCreateVariant } from "./CreateVideoSessionScreen";
import type { VideoRoomEffects } from "./videoRoom";

// The screen module reaches the cloud clients; this test needs none of them.
vi.mock("../sessions/sessionDocumentStore", () => ({
  serverTime: () => "SERVER_TIME",
  setWholeSession: vi.fn(),
}));
vi.mock("../sessions/sessionHostCalls", () => ({ invokeAsUser: vi.fn(), currentIdToken: vi.fn() }));

const PREFIX = "http://rooms.example/";

function run(email: string, answer: () => Promise<Response>) {
  const notices: string[] = [];
  const writes: Record<string, unknown>[] = [];
  const invites: unknown[] = [];
  const paths: string[] = [];
  const room: VideoRoomEffects = {
    fetch: (() => answer()) as unknown as typeof fetch,
    functionsBaseUrl: "http://functions.example",
    roomPrefix: PREFIX,
    idToken: async () => "tok",
  };
  const effects: CreateSessionEffects = {
    newSessionId: () => "ABCDEFGHJKLM",
    hashPassword: async () => "hash",
    writeSession: async (_id, doc) => void writes.push(doc),
    sendInvite: async (payload) => {
      invites.push(payload);
      throw new Error("mail down");
    },
    notify: (title, description) => void notices.push(`${title} / ${description}`),
    navigate: (path) => void paths.push(path),
    setCreating: () => {},
    now: () => new Date(2026, 0, 2),
  };
  const form = { name: "", customApps: [], candidateEmail: email, password: "secret1" };
  return createSession(
    form,
    { uid: "owner", displayName: "Iris" },
    videoCreateVariant(() => room),
    effects,
  ).then((outcome) => ({ outcome, notices, writes, invites, paths }));
}

const json = (body: unknown) => async () => new Response(JSON.stringify(body));

beforeEach(() => {
  for (const level of ["log", "error", "warn"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("video creation", () => {
  it("writes the room fields, sends video_url and opens the video waiting room after a failed invitation", async () => {
    const result = await run("c@x.org", json({ data: { room: { url: `${PREFIX}abc` } } }));
    expect(result.outcome).toBe("created");
    expect(result.writes[0]).toMatchObject({
      videoUrl: `${PREFIX}abc`,
      roomId: "abc",
      sessionType: "video",
      name: `Video Session ${new Date(2026, 0, 2).toLocaleDateString()}`,
    });
    expect(result.invites[0]).toMatchObject({
      video_url: `${PREFIX}abc`,
      session_name: result.writes[0].name,
    });
    expect(result.notices).toEqual([
      "Invite Not Sent / The video session was created but email invite failed.",
    ]);
    expect(result.paths).toEqual(["/video-session-waiting/ABCDEFGHJKLM"]);
  });

  it.each([
    [
      "an e-mail without @",
      "nobody",
      json({ room: { url: `${PREFIX}a` } }),
      "Invalid Email / Please enter a valid candidate email address.",
    ],
    [
      "an unreachable function",
      "c@x.org",
      async () => Promise.reject(new Error("Failed to fetch")),
      "Video Room Error / Failed to fetch",
    ],
    [
      "a failure without a message",
      "c@x.org",
      async () => Promise.reject(new Error("")),
      "Video Room Error / Could not create the video call link.",
    ],
    [
      "a room on another host",
      "c@x.org",
      json({ room: { url: "https://else.example/a" } }),
      "Video Room Error / Invalid or missing video URL: https://else.example/a",
    ],
  ])("%s writes nothing and tells the user", async (_case, email, answer, notice) => {
    const result = await run(email, answer);
    expect(result.outcome).not.toBe("created");
    expect(result.notices).toEqual([notice]);
    expect([result.writes, result.invites, result.paths]).toEqual([[], [], []]);
  });
});
