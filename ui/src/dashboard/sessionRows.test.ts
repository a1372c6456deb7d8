import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { greetingName, hasRunningSession, relativeCreatedTime, rowView } from "./sessionRows";

const NOW = new Date("2026-12-15T12:00:00.000Z").getTime();
const ago = (seconds: number) => new Date(NOW - seconds * 1000);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("remaining time, running, badge and status word", () => {
  it.each([
    // createdAt, status, remaining, running, badge
    [ago(0), "waiting", 3600, true, "Active"],
    [ago(59 * 60), "waiting", 60, true, "Active"],
    [ago(3599), "active", 1, true, "Active"],
    [ago(3599.999), "active", 1, true, "Active"],
    [ago(3600), "active", 0, false, "Expired"],
    [ago(7200), "waiting", 0, false, "Expired"],
    [undefined, "waiting", 0, false, "Expired"],
    [ago(60), "expired", 3540, false, "Expired"],
    [ago(60), "ended", 3540, false, "Ended"],
    [new Date(NOW + 120_000), "active", 3720, true, "Active"],
  ] as const)(
    "created %s, status %s → %i s left, running %s, badge %s",
    (createdAt, status, remaining, running, badge) => {
      const view = rowView({ createdAt, status }, NOW);
      expect([view.remaining, view.running, view.badge]).toEqual([remaining, running, badge]);
    },
  );

  it.each([
    [{ status: "ended", hasSuspiciousActivity: true }, "Ended", true],
    [{ status: "active", hasSuspiciousActivity: true }, "Suspicious", true],
    [{ status: "active", suspiciousProcessHistory: [{}, {}, {}] }, "Suspicious", true],
    [
      { status: "active", processes: [{ pid: "1", name: "C:\\Tools\\ChatGPT.exe" }] },
      "Suspicious",
      true,
    ],
    [{ status: "active", processes: [{ pid: "1", name: "/usr/bin/bash" }] }, "Clean", false],
  ] as const)("%o reads %s", (doc, word, suspicious) => {
    const view = rowView(doc as never, NOW);
    expect([view.statusWord, view.suspicious]).toEqual([word, suspicious]);
  });

  it("names and counts", () => {
    expect(rowView({}, NOW)).toMatchObject({
      title: "Unnamed Session",
      processCount: 0,
      detectionCount: 0,
    });
    const view = rowView(
      {
        name: "Backend",
        processes: [{ pid: "1", name: "a" }],
        suspiciousProcessHistory: [{} as never, {} as never],
      },
      NOW,
    );
    expect(view).toMatchObject({ title: "Backend", processCount: 1, detectionCount: 2 });
  });

  it.each([
    [[], false],
    [[{ status: "ended" }, { status: "expired" }], false],
    // Past its hour a session is kept as evidence, not as a running one.
    [[{ status: "ended" }, { status: "waiting", createdAt: ago(7200) }], false],
    [[{ status: "waiting", createdAt: ago(3000) }], true],
    [[{}], true],
  ] as const)("running session among %o: %s", (rows, expected) => {
    expect(hasRunningSession(rows as never, NOW)).toBe(expected);
  });
});

describe("relative creation time", () => {
  it.each([
    [0, "less than a minute ago"],
    [1, "1 minute ago"],
    [44, "44 minutes ago"],
    [45, "about 1 hour ago"],
    [89, "about 1 hour ago"],
    [90, "about 2 hours ago"],
    [1439, "about 24 hours ago"],
    [1440, "1 day ago"],
    [2519, "1 day ago"],
    [2520, "2 days ago"],
    [-5, "in 5 minutes"],
  ])("%i minutes → %s", (minutes, phrase) => {
    expect(relativeCreatedTime(ago(minutes * 60))).toBe(phrase);
  });

  it("rounds half a minute up and reads a missing time as unknown", () => {
    expect(relativeCreatedTime(ago(89))).toBe("1 minute ago");
    expect(relativeCreatedTime(ago(90))).toBe("2 minutes ago");
    expect(relativeCreatedTime(undefined)).toBe("Unknown time");
    expect(relativeCreatedTime(null)).toBe("Unknown time");
  });
});

describe("greeting name", () => {
  it.each([
    [{ displayName: "Ada Lovelace", email: "ada@example.com" }, "Ada Lovelace"],
    [{ displayName: "", email: "grace.hopper@example.com" }, "grace.hopper"],
    [{ displayName: null, email: "linus@example.com" }, "linus"],
    [{ displayName: null, email: null }, "User"],
    [{ displayName: "", email: "" }, "User"],
    [null, "User"],
  ])("%o → %s", (user, name) => {
    expect(greetingName(user)).toBe(name);
  });
});
