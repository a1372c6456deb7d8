// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  ConnectionWatch,
  connectionVerdict,
  DISCONNECTED_AFTER_MS,
  HEARTBEAT_PERIOD_MS,
} from "./connectionWatch";

const T = Date.UTC(2026, 0, 1, 15, 0, 0);
const ts = (ms: number) => ({ toMillis: () => ms });

describe("connection verdict", () => {
  it("waits at least two and a half heartbeat periods before calling a disconnect", () => {
    expect(DISCONNECTED_AFTER_MS).toBeGreaterThanOrEqual(2.5 * HEARTBEAT_PERIOD_MS);
  });

  it.each([
    ["no heartbeat yet", null, null, 0, { kind: "waiting" }],
    [
      "beat 24 s ago, report 2 s ago",
      T - 24_000,
      T - 2_000,
      3_000,
      { kind: "connected", updatedAt: T - 2_000, reportsStoppedSince: null },
    ],
    // One heartbeat period plus a late beat is still a live candidate.
    [
      "beat 12 s ago (one late beat)",
      T - 12_000,
      T - 1_000,
      3_000,
      { kind: "connected", updatedAt: T - 1_000, reportsStoppedSince: null },
    ],
    [
      "beat 25.001 s ago",
      T - 25_001,
      T - 25_500,
      3_000,
      { kind: "disconnected", since: T - 25_001, updatedAt: T - 25_500 },
    ],
    [
      "beat fresh, last report 9 s ago (three 3-s periods)",
      T - 1_000,
      T - 9_000,
      3_000,
      { kind: "connected", updatedAt: T - 9_000, reportsStoppedSince: null },
    ],
    [
      "beat fresh, last report 9.001 s ago",
      T - 1_000,
      T - 9_001,
      3_000,
      { kind: "connected", updatedAt: T - 9_001, reportsStoppedSince: T - 9_001 },
    ],
    [
      "beat fresh, no report ever, first beat 16 s ago (5-s refresh only)",
      T - 16_000,
      null,
      5_000,
      { kind: "connected", updatedAt: null, reportsStoppedSince: T - 16_000 },
    ],
  ])("%s", (_label, beatAt, reportAt, period, expected) => {
    expect(connectionVerdict(beatAt, reportAt, period, T)).toEqual(expected);
  });
});

describe("ConnectionWatch", () => {
  it("ages a heartbeat from its receipt, so a candidate's clock far behind does not look stale", () => {
    const watch = new ConnectionWatch();
    const candidateClock = -120_000; // two minutes behind
    watch.observe({ lastCandidateHeartbeat: ts(T + candidateClock), candidateLastSeen: ts(T) }, T);
    watch.observe(
      { lastCandidateHeartbeat: ts(T + 10_000 + candidateClock), candidateLastSeen: ts(T + 9_000) },
      T + 10_000,
    );
    expect(watch.verdict(T + 20_000, 3_000).kind).toBe("connected");
    // No new beat: from the receipt at T+10 s, 25 s on.
    expect(watch.verdict(T + 35_001, 3_000)).toMatchObject({
      kind: "disconnected",
      since: T + 10_000,
    });
  });

  it("takes an old first value as old, after leaving a live candidate time for one more beat", () => {
    const watch = new ConnectionWatch();
    watch.observe(
      { lastCandidateHeartbeat: ts(T - 300_000), candidateLastSeen: ts(T - 299_000) },
      T,
    );
    // A live candidate beats within 10 s; a screen whose clock runs ahead must not cry wolf at once.
    expect(watch.verdict(T + 10_000, 3_000)).toEqual({ kind: "checking", since: T - 300_000 });
    expect(watch.verdict(T + 13_001, 3_000)).toEqual({
      kind: "disconnected",
      since: T - 300_000,
      updatedAt: T - 299_000,
    });
  });

  it("shows a first value stamped ahead of this screen's clock as received now", () => {
    const watch = new ConnectionWatch();
    watch.observe({ lastCandidateHeartbeat: ts(T + 60_000), candidateLastSeen: ts(T + 60_000) }, T);
    expect(watch.verdict(T + 25_001, 3_000)).toMatchObject({ kind: "disconnected", since: T });
  });

  it("is not refreshed by snapshots that repeat the same stamps (other fields changing)", () => {
    const watch = new ConnectionWatch();
    const doc = { lastCandidateHeartbeat: ts(T), candidateLastSeen: ts(T) };
    watch.observe(doc, T);
    for (let at = T + 1_000; at <= T + 30_000; at += 1_000) watch.observe({ ...doc }, at);
    expect(watch.verdict(T + 30_000, 3_000).kind).toBe("disconnected");
  });

  it("warns when beats go on but reports stop, and clears when they resume", () => {
    const watch = new ConnectionWatch();
    const seen = (beat: number, report: number, at: number) =>
      watch.observe({ lastCandidateHeartbeat: ts(beat), candidateLastSeen: ts(report) }, at);
    seen(T, T, T);
    seen(T + 10_000, T, T + 10_000);
    expect(watch.verdict(T + 10_000, 3_000)).toMatchObject({ reportsStoppedSince: T });
    seen(T + 10_000, T + 11_000, T + 11_000);
    expect(watch.verdict(T + 11_000, 3_000)).toMatchObject({
      kind: "connected",
      reportsStoppedSince: null,
      updatedAt: T + 11_000,
    });
  });
});
