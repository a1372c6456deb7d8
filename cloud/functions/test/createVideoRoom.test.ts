import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { roomNameFor } from "../src/videoRoom";
import { captureConsole, post, SECRETS, seedSession, startEnv, type Env } from "./harness";

describe("createVideoRoom", () => {
  let env: Env;
  before(async () => (env = await startEnv()));
  after(() => env.close());

  it("answers { room: { url } } with a new room under the prefix", async () => {
    const first = await post(env.urls.createVideoRoom, {
      sessionName: "Frontend Interview 12/15/2026",
    });
    const second = await post(env.urls.createVideoRoom, {
      sessionName: "Frontend Interview 12/15/2026",
    });
    for (const answer of [first, second]) {
      assert.equal(answer.status, 200);
      const url = (answer.json as { room: { url: unknown } }).room.url;
      assert.equal(typeof url, "string");
      assert.ok((url as string).startsWith(env.roomUrlPrefix), String(url));
      assert.match(
        (url as string).slice(env.roomUrlPrefix.length),
        /^frontend-interview-12-15-2026-[0-9a-f]{8}$/,
      );
    }
    assert.notEqual(
      (first.json as { room: { url: string } }).room.url,
      (second.json as { room: { url: string } }).room.url,
    );
    assert.equal(env.daily.rooms.size, 2);
  });

  it("makes private rooms, recorded as the caller's", async () => {
    const answer = await post(env.urls.createVideoRoom, { sessionName: "Private" });
    const name = (answer.json as { room: { name: string } }).room.name;
    assert.equal(env.daily.rooms.get(name)?.privacy, "private");
    // Without a meeting token the room does not let anyone in.
    const url = (answer.json as { room: { url: string } }).room.url;
    assert.equal((await fetch(url)).status, 403);
  });

  it("mints a meeting token for the owner and the admitted candidate only", async () => {
    const made = await post(
      env.urls.createVideoRoom,
      { sessionName: "Video round" },
      "verified-alice",
    );
    const room = (made.json as { room: { url: string; name: string } }).room;
    const video = { url: room.url, roomId: room.name };
    await seedSession("VideoLocked1", { owner: "alice", video, candidateUserId: "bob" });
    await seedSession("VideoAdmit01", { owner: "alice", video, admittedUserId: "dave" });
    await seedSession("VideoEnded01", {
      owner: "alice",
      video,
      candidateUserId: "bob",
      status: "expired",
    });
    // A session of erin's pointing at alice's room gets no way into it.
    await seedSession("VideoTheft01", { owner: "erin", video });
    const cases: Array<[string, string, number, boolean?]> = [
      ["VideoLocked1", "verified-alice", 200, true],
      ["VideoLocked1", "verified-bob", 200, false],
      ["VideoLocked1", "verified-dave", 403],
      ["VideoAdmit01", "verified-dave", 200, false],
      ["VideoAdmit01", "verified-bob", 403],
      ["VideoEnded01", "verified-bob", 410],
      ["VideoTheft01", "verified-erin", 409],
      ["NoSuchVideo1", "verified-alice", 403],
    ];
    for (const [sessionId, token, status, isOwner] of cases) {
      const before = env.daily.tokens.size;
      const answer = await post(env.urls.createVideoRoom, { sessionId }, token);
      assert.equal(answer.status, status, `${sessionId} by ${token}: ${answer.text}`);
      if (status !== 200) {
        assert.equal(env.daily.tokens.size, before, `${sessionId} by ${token}: a token was minted`);
        continue;
      }
      const { token: meeting, url } = answer.json as { token: string; url: string };
      assert.equal(url, room.url);
      assert.deepEqual(
        {
          room: env.daily.tokens.get(meeting)?.room_name,
          owner: env.daily.tokens.get(meeting)?.is_owner,
        },
        { room: room.name, owner: isOwner },
      );
      assert.equal((await fetch(`${url}?t=${meeting}`)).status, 200);
    }
  });

  it("limits the requests of one account with 429 and Retry-After", async () => {
    const limited = await startEnv({ videoRoomCallsPerHour: 2 });
    try {
      const statuses = [];
      for (let i = 0; i < 3; i++)
        statuses.push((await post(limited.urls.createVideoRoom, { sessionName: "x" })).status);
      const refused = await post(limited.urls.createVideoRoom, { sessionName: "x" });
      assert.deepEqual([...statuses, refused.status], [200, 200, 429, 429]);
      assert.ok(Number(refused.headers.get("retry-after")) > 0);
      assert.equal(
        (await post(limited.urls.createVideoRoom, { sessionName: "x" }, "verified-bob")).status,
        200,
      );
    } finally {
      await limited.close();
    }
  });

  it("an empty session name still gets a room", async () => {
    const answer = await post(env.urls.createVideoRoom, { sessionName: "" });
    assert.equal(answer.status, 200);
    assert.match((answer.json as { room: { url: string } }).room.url, /\/quorel-room-[0-9a-f]{8}$/);
  });

  const malformed: Array<[string, unknown]> = [
    ["no sessionName", {}],
    ["a numeric sessionName", { sessionName: 7 }],
    ["a null sessionName", { sessionName: null }],
  ];
  for (const [label, body] of malformed) {
    it(`answers 400 for ${label}`, async () => {
      const answer = await post(env.urls.createVideoRoom, body);
      assert.equal(answer.status, 400);
      assert.equal(typeof (answer.json as { error: unknown }).error, "string");
    });
  }

  // Host and page both read room.url; an error answer must not carry one.
  for (const status of [400, 401, 500]) {
    it(`the video service answering ${status} gives 502 with a JSON error and no room`, async () => {
      env.daily.failures.set(status, 1);
      const { result: answer, output } = await captureConsole(() =>
        post(env.urls.createVideoRoom, { sessionName: "x" }),
      );
      assert.equal(answer.status, 502);
      assert.equal((answer.json as { room?: unknown }).room, undefined);
      assert.match((answer.json as { error: string }).error, new RegExp(`status ${status}`));
      assert.ok(!output.includes(SECRETS.daily));
    });
  }

  it("a room URL outside the configured prefix is not handed on", async () => {
    const other = await startEnv({ functionRoomUrlPrefix: "https://quorel.daily.co/" });
    try {
      const answer = await captureConsole(() =>
        post(other.urls.createVideoRoom, { sessionName: "x" }),
      );
      assert.equal(answer.result.status, 502);
      assert.equal((answer.result.json as { room?: unknown }).room, undefined);
    } finally {
      await other.close();
    }
  });
});

describe("room names", () => {
  const cases: Array<[string, string]> = [
    ["Backend Interview", "backend-interview-r"],
    ["  Crème brûlée / Q&A  ", "creme-brulee-q-a-r"],
    ["", "quorel-room-r"],
    ["!!!", "quorel-room-r"],
    ["a".repeat(60), `${"a".repeat(40)}-r`],
    ["Video Session 12/15/2026", "video-session-12-15-2026-r"],
  ];
  for (const [sessionName, expected] of cases) {
    it(`${JSON.stringify(sessionName)} -> ${expected}`, () => {
      const name = roomNameFor(sessionName, () => "r");
      assert.equal(name, expected);
      assert.match(name, /^[a-z0-9-]{1,128}$/);
    });
  }
});
