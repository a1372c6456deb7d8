// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  formatHms,
  isDueForDeletion,
  isHeartbeatStale,
  isSessionRunning,
  remainingLifetimeSeconds,
  remainingSeconds,
  showsLifetimeWarning,
} from "./lifetime";

const created = Date.UTC(2026, 0, 1, 12, 0, 0);
const ts = (ms: number) => ({ toMillis: () => ms, toDate: () => new Date(ms) });

describe("lifetime", () => {
  it.each([
    ["just created", 0, 3600],
    ["999 ms later (whole seconds, rounded down)", 999, 3600],
    ["1 s later", 1000, 3599],
    ["59 min later", 59 * 60_000, 60],
    ["exactly one hour later", 3_600_000, 0],
    ["two hours later", 7_200_000, 0],
  ])("%s", (_label, elapsedMs, expected) => {
    expect(remainingLifetimeSeconds(ts(created), created + elapsedMs)).toBe(expected);
    expect(remainingSeconds(new Date(created), new Date(created + elapsedMs))).toBe(expected);
  });

  it("has no lifetime without createdAt (monitor) and none left (dashboard)", () => {
    expect(remainingLifetimeSeconds(undefined, created)).toBeNull();
    expect(remainingLifetimeSeconds(null, created)).toBeNull();
    expect(remainingSeconds(undefined, created)).toBe(0);
  });

  it.each([
    [
      "waiting, 59 minutes old",
      { status: "waiting", createdAt: ts(created) },
      59 * 60_000,
      true,
      false,
    ],
    // Evidence is kept for a day after the end, as the expiry notice says.
    [
      "waiting, an hour old",
      { status: "waiting", createdAt: ts(created) },
      3_600_000,
      false,
      false,
    ],
    [
      "waiting, a day after its hour",
      { status: "waiting", createdAt: ts(created) },
      3_600_000 + 86_400_000,
      false,
      true,
    ],
    [
      "expired ten minutes after creation, just now",
      { status: "expired", createdAt: ts(created), expiredAt: ts(created + 600_000) },
      600_000,
      false,
      false,
    ],
    [
      "expired 23 h 59 min ago",
      { status: "expired", createdAt: ts(created), expiredAt: ts(created + 600_000) },
      600_000 + 86_340_000,
      false,
      false,
    ],
    [
      "expired a day ago",
      { status: "expired", createdAt: ts(created), expiredAt: ts(created + 600_000) },
      600_000 + 86_400_000,
      false,
      true,
    ],
    ["ended", { status: "ended", createdAt: ts(created) }, 600_000, false, false],
    ["without createdAt", { status: "active" }, 0, false, false],
  ])("%s: running %s, deleted at list load %s", (_label, doc, elapsed, running, deleted) => {
    expect(isSessionRunning(doc, created + elapsed)).toBe(running);
    expect(isDueForDeletion(doc, created + elapsed)).toBe(deleted);
  });

  it.each([
    [10_000, false],
    [10_001, true],
    [-5_000, false],
  ])("heartbeat %i ms old is stale: %s", (age, stale) => {
    expect(isHeartbeatStale(ts(created), created + age)).toBe(stale);
  });

  it("ignores a missing heartbeat", () => {
    expect(isHeartbeatStale(undefined, created)).toBe(false);
  });

  it.each([
    [0, "00:00:00"],
    [2527, "00:42:07"],
    [3600, "01:00:00"],
    [360_000, "100:00:00"],
    [-3, "00:00:00"],
  ])("formats %i s as %s", (seconds, text) => {
    expect(formatHms(seconds)).toBe(text);
  });

  it.each([
    [301, false],
    [300, true],
    [1, true],
    [0, false],
  ])("warning at %i s: %s", (remaining, shown) => {
    expect(showsLifetimeWarning(remaining)).toBe(shown);
  });
});
