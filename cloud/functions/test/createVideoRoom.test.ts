import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { roomNameFor } from "../src/videoRoom";
import { captureConsole, post, SECRETS, startEnv, type Env } from "./harness";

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
