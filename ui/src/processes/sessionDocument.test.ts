// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ProcessInfo } from "./processInfo";
import {
  buildCandidateProcesses,
  buildClaim,
  buildCustomApps,
  buildDisconnect,
  buildExpiry,
  buildHeartbeat,
  buildHistoryAppend,
  buildJoin,
  buildSessionCreate,
  buildStart,
  buildVideoSessionCreate,
  defaultSessionName,
  isFinishedStatus,
  roomIdFromUrl,
  timestampMillis,
} from "./sessionDocument";

const SERVER = { sentinel: "server-time" };
const now = new Date("2026-03-04T10:20:30Z");

const createInput = {
  name: "Frontend",
  userId: "owner-1",
  customSuspiciousApps: ["discord", "slack"],
  candidateEmail: "Cand@Example.COM ",
  now,
};

describe("creation field sets", () => {
  it("writes exactly the creation fields with their initial values", () => {
    expect(buildSessionCreate(createInput, SERVER)).toEqual({
      name: "Frontend",
      processes: [],
      createdAt: SERVER,
      updatedAt: SERVER,
      userId: "owner-1",
      isActive: false,
      status: "waiting",
      customSuspiciousApps: ["discord", "slack"],
      refreshRate: 1,
      candidateJoined: false,
      sessionStarted: false,
      expectedCandidateEmail: "cand@example.com ",
      candidateUserId: null,
    });
  });

  it("adds the room fields for a video session", () => {
    const fields = buildVideoSessionCreate(
      { ...createInput, name: "", videoUrl: "https://rooms.test/abc" },
      SERVER,
    );
    expect(fields).toMatchObject({
      videoUrl: "https://rooms.test/abc",
      roomId: "abc",
      sessionType: "video",
    });
    expect(fields.name).toBe(defaultSessionName("video", now));
    expect(Object.keys(fields).sort()).toEqual(
      [
        ...Object.keys(buildSessionCreate(createInput, SERVER)),
        "videoUrl",
        "roomId",
        "sessionType",
      ].sort(),
    );
  });

  it.each([
    ["interview", "", `Session ${now.toLocaleDateString()}`],
    ["video", "", `Video Session ${now.toLocaleDateString()}`],
    ["interview", "  ", "  "],
  ] as const)("names a %s session typed %j as %j", (kind, typed, expected) => {
    const build = kind === "video" ? buildVideoSessionCreate : buildSessionCreate;
    expect(build({ ...createInput, name: typed, videoUrl: "https://r/x" }, SERVER).name).toBe(
      expected,
    );
  });

  it("takes the room ID after the last slash", () => {
    expect(roomIdFromUrl("https://quorel.daily.test/rooms/abc")).toBe("abc");
    expect(roomIdFromUrl("noslash")).toBe("noslash");
  });
});

describe("join field set", () => {
  it.each([
    [
      "keeps read values",
      { status: "active", sessionStarted: true, name: "N" },
      "interview",
      ["active", true, "N"],
    ],
    ["defaults an interview document", {}, "interview", ["waiting", false, "Untitled Session"]],
    ["defaults a video document", {}, "video", ["waiting", false, "Untitled Video Session"]],
    ["keeps an empty name", { name: "" }, "interview", ["waiting", false, ""]],
  ] as const)("%s", (_label, doc, kind, [status, started, name]) => {
    expect(buildJoin(doc, "cand-1", kind, now)).toEqual({
      candidateJoined: true,
      candidateUserId: "cand-1",
      candidateJoinedAt: now,
      lastUpdate: now,
      status,
      sessionStarted: started,
      name,
    });
  });
});

describe("small field sets", () => {
  it.each([
    [
      "start",
      buildStart(now),
      {
        status: "active",
        sessionStarted: true,
        monitoringStartedAt: now,
        isActive: true,
        lastUpdate: now,
      },
    ],
    [
      "claim",
      buildClaim("c", now),
      { candidateUserId: "c", candidateJoined: true, lastUpdate: now },
    ],
    [
      "heartbeat",
      buildHeartbeat(SERVER),
      { lastCandidateHeartbeat: SERVER, candidateDisconnected: false },
    ],
    ["disconnect", buildDisconnect(now), { candidateDisconnected: true, lastUpdate: now }],
    ["custom apps", buildCustomApps(["a"], now), { customSuspiciousApps: ["a"], lastUpdate: now }],
    [
      "candidate processes",
      buildCandidateProcesses([{ pid: "1", name: "x.exe" }], now),
      {
        candidateProcesses: [{ pid: "1", name: "x.exe" }],
        lastUpdate: now,
        candidateLastSeen: now,
      },
    ],
    [
      "candidate processes keep their version identity, drop anything else",
      buildCandidateProcesses(
        [
          { pid: "2", name: "c:\\n\\notes.exe", originalName: "cluely.exe", product: "Cluely" },
          { pid: "3", name: "y.exe", extra: 1 } as ProcessInfo,
        ],
        now,
      ),
      {
        candidateProcesses: [
          { pid: "2", name: "c:\\n\\notes.exe", originalName: "cluely.exe", product: "Cluely" },
          { pid: "3", name: "y.exe" },
        ],
        lastUpdate: now,
        candidateLastSeen: now,
      },
    ],
  ])("%s", (_label, fields, expected) => {
    expect(fields).toEqual(expected);
  });

  it.each([
    ["an account", "u-9", "u-9"],
    ["nobody signed in", null, "system"],
    ["an empty user ID", "", "system"],
  ])("expiry by %s", (_label, userId, endedBy) => {
    expect(buildExpiry({ userId, finalProcessCount: 7, wasSuspicious: true, now })).toEqual({
      status: "expired",
      expiredAt: now,
      endedBy,
      finalProcessCount: 7,
      wasSuspicious: true,
      lastUpdate: now,
      manuallyExpired: true,
    });
  });
});

describe("history append", () => {
  const stored = [{ pid: "10", name: "c:/tools/cluely.exe", detectedAt: 1, sessionId: "S" }];

  it("appends only pairs of name and pid not yet recorded, once each", () => {
    const fields = buildHistoryAppend(
      stored,
      [
        { pid: "10", name: "c:/tools/cluely.exe" }, // already recorded
        { pid: "11", name: "c:/tools/cluely.exe" }, // restarted: new pid
        { pid: "10", name: "c:/other/cluely.exe" }, // same pid, other name
        { pid: "11", name: "c:/tools/cluely.exe" }, // twice in one list
      ],
      "S",
      now,
    );
    expect(fields).toEqual({
      suspiciousProcessHistory: [
        ...stored,
        { pid: "11", name: "c:/tools/cluely.exe", detectedAt: now, sessionId: "S" },
        { pid: "10", name: "c:/other/cluely.exe", detectedAt: now, sessionId: "S" },
      ],
      hasSuspiciousActivity: true,
      lastSuspiciousActivity: now,
      lastUpdate: now,
    });
  });

  it.each([
    ["everything is recorded", stored, [{ pid: "10", name: "c:/tools/cluely.exe" }]],
    ["nothing is flagged", undefined, []],
  ])("writes nothing when %s", (_label, history, flagged) => {
    expect(buildHistoryAppend(history, flagged, "S", now)).toBeNull();
  });
});

describe("reading stored values", () => {
  it.each([
    ["a Timestamp-like", { toMillis: () => 1234, toDate: () => new Date(1) }, 1234],
    ["a toDate-only value", { toDate: () => new Date(99) }, 99],
    ["a Date", new Date(5000), 5000],
    ["millis", 42, 42],
    ["an RFC 3339 text", "1970-01-01T00:00:01Z", 1000],
    ["null (pending server time)", null, null],
    ["a missing value", undefined, null],
    ["garbage", { foo: 1 }, null],
    ["an invalid date", new Date(NaN), null],
  ])("reads %s", (_label, value, expected) => {
    expect(timestampMillis(value)).toBe(expected);
  });

  it.each([
    ["expired", true],
    ["ended", true],
    ["waiting", false],
    ["active", false],
    [undefined, false],
  ])("status %s finished: %s", (status, finished) => {
    expect(isFinishedStatus(status)).toBe(finished);
  });
});
