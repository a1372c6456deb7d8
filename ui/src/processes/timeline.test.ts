// @vitest-environment node
import { describe, expect, it } from "vitest";
import { DetectionTracker, toolSightings } from "./detectionTracker";
import { buildDismissal, detectionsOf, EventKind, recordEvent, timelineOf } from "./timeline";
import { describeEvent } from "./timelineText";
import { summaryByTool, verdictLine, verdictOf } from "./verdict";

const T = new Date(2026, 0, 1, 15, 0, 0).getTime();
const at = (s: number) => new Date(T + s * 1000);

/** Applies field-path updates the way the store does ("a.b.c" names a nested field). */
function apply(doc: Record<string, unknown>, updates: Record<string, unknown> | null): void {
  for (const [path, value] of Object.entries(updates ?? {})) {
    const keys = path.split(".");
    let node = doc;
    for (const key of keys.slice(0, -1)) {
      node[key] ??= {};
      node = node[key] as Record<string, unknown>;
    }
    node[keys[keys.length - 1]] = value;
  }
}

const CLUELY = "/opt/cluely/cluely";
const proc = (pid: string, name: string) => ({ pid, name });
const SHELL = proc("10", "/usr/bin/bash");

/** The interviewer's screen seeing one report after another. */
function runReports(
  reports: [seconds: number, processes: { pid: string; name: string }[]][],
  custom: string[] = [],
) {
  const doc: Record<string, unknown> = { userId: "owner", candidateUserId: "cand" };
  const tracker = new DetectionTracker();
  for (const [s, report] of reports) {
    const flagged = report.filter((p) =>
      [...custom, "cluely"].some((entry) => p.name.includes(entry)),
    );
    const updates = tracker.plan(
      detectionsOf(doc),
      toolSightings(flagged, custom, "video-monitor"),
      report,
      at(s),
    );
    apply(doc, updates);
  }
  return doc;
}

describe("detections from reports", () => {
  it("one run of a tool is one event with first seen, last seen and duration", () => {
    const reports: [number, { pid: string; name: string }[]][] = [[0, [SHELL]]];
    for (let s = 3; s <= 60; s += 3) reports.push([s, [SHELL, proc("4242", CLUELY)]]);
    reports.push([63, [SHELL]], [66, [SHELL]]);
    const doc = runReports(reports);
    const runs = detectionsOf(doc);
    expect(runs).toHaveLength(1);
    expect(runs[0]).toMatchObject({
      tool: "Cluely",
      path: CLUELY,
      pid: "4242",
      firstSeen: T + 3_000,
      lastSeen: T + 60_000, // exact, although running last-seen writes are spaced out
      goneAt: T + 63_000,
      goneReason: "gone",
    });
    const kinds = timelineOf(doc).map((e) => e.kind);
    expect(kinds).toEqual([EventKind.Detection, EventKind.ToolGone]);
    expect(describeEvent(timelineOf(doc)[1]).detail).toContain("ran 57 s");
  });

  it("a tool restarted under new PIDs counts once in the summary, with every PID", () => {
    const doc = runReports([
      [0, [proc("1", CLUELY)]],
      [3, [proc("2", CLUELY)]], // restarted between two reports
      [6, [proc("2", CLUELY), proc("3", CLUELY)]],
      [9, [SHELL]],
      [30, [proc("7", CLUELY)]], // started again later: a second run
      [33, [SHELL]],
    ]);
    const runs = detectionsOf(doc);
    expect(runs.map((r) => r.pids)).toEqual([["1", "2", "3"], ["7"]]);
    expect(summaryByTool(runs)).toEqual([
      {
        tool: "Cluely",
        detections: 2,
        dismissed: 0,
        processes: 4,
        firstSeen: T,
        lastSeen: T + 30_000,
        durationMs: 6_000,
        running: false,
      },
    ]);
  });

  it("names custom-flagged tools by their entry and tells a removed entry from a gone tool", () => {
    const discord = proc("55", "/usr/lib/discord/discord");
    const doc: Record<string, unknown> = {};
    const tracker = new DetectionTracker();
    const step = (s: number, custom: string[]) => {
      const flagged = [discord].filter((p) => custom.some((e) => p.name.includes(e)));
      apply(
        doc,
        tracker.plan(
          detectionsOf(doc),
          toolSightings(flagged, custom, "live-monitor"),
          [discord],
          at(s),
        ),
      );
    };
    step(0, ["discord"]);
    step(3, []);
    expect(detectionsOf(doc)[0]).toMatchObject({ tool: "Discord", goneReason: "unflagged" });
    expect(describeEvent(timelineOf(doc)[1]).title).toBe("Discord no longer flagged");
  });

  it("does not open a second run when a report arrives before its own write comes back", () => {
    const tracker = new DetectionTracker();
    const report = [proc("1", CLUELY)];
    const sightings = toolSightings(report, [], "video-monitor");
    const first = tracker.plan([], sightings, report, at(0));
    const second = tracker.plan([], sightings, report, at(1)); // snapshot without the write yet
    expect(Object.keys(first ?? {})).toHaveLength(1);
    expect(second).toBeNull();
  });
});

describe("short-lived detections", () => {
  it("one event with its life, the same ID on every screen, and the summary's time running", () => {
    const doc: Record<string, unknown> = { userId: "owner", candidateUserId: "cand" };
    const flash = { pid: "77", name: CLUELY, ranMs: 400 };
    const first = new DetectionTracker().planShortLived([], [flash], [], "live-monitor", at(10));
    const second = new DetectionTracker().planShortLived([], [flash], [], "live-monitor", at(11));
    expect(Object.keys(first!)).toEqual(Object.keys(second!));
    apply(doc, first);
    const events = timelineOf(doc);
    expect(events.map((e) => e.kind)).toEqual([EventKind.Detection]);
    expect(describeEvent(events[0])).toEqual({
      title: "Cluely detected",
      detail: `${CLUELY} · PID 77 · ran 0.4 s · started and ended between two reports; reported at 15:00:10`,
    });
    expect(summaryByTool(detectionsOf(doc))[0]).toMatchObject({ tool: "Cluely", detections: 1 });
    // Seen again (the record stays in the document until the next report): nothing new.
    expect(
      new DetectionTracker().planShortLived(detectionsOf(doc), [flash], [], "live-monitor", at(12)),
    ).toBeNull();
  });
});

describe("timeline and verdict", () => {
  const session = {
    userId: "owner",
    candidateUserId: "cand",
    candidateJoinedAt: at(-60),
    monitoringStartedAt: at(-30),
    expiredAt: at(600),
    endedBy: "cand",
    timeline: {
      a: {
        kind: "detection",
        tool: "Cluely",
        path: CLUELY,
        pid: "1",
        pids: ["1"],
        firstSeen: at(10),
        lastSeen: at(20),
        goneAt: at(23),
      },
      b: {
        kind: "detection",
        tool: "Discord",
        path: "/d",
        pid: "2",
        pids: ["2"],
        firstSeen: at(100),
        lastSeen: at(100),
      },
      ...recordEvent(EventKind.Disconnected, at(200), "candidate"),
      x: {
        kind: "environmentChanged",
        at: at(300),
        title: "Second display attached",
        detail: "HDMI-1",
      },
    },
  };

  it("derives join, start and end (by whom) and orders every event by time", () => {
    const events = timelineOf(session);
    expect(events.map((e) => e.kind)).toEqual([
      "joined",
      "started",
      "detection",
      "toolGone",
      "detection",
      "disconnected",
      "environmentChanged",
      "ended",
    ]);
    expect(describeEvent(events[7]).title).toBe("Session ended by the candidate");
    // A kind this build does not know still reads as its writer meant.
    expect(describeEvent(events[6])).toEqual({
      title: "Second display attached",
      detail: "HDMI-1",
    });
    expect(describeEvent(timelineOf({ ...session, endReason: "timeLimit" }).at(-1)!).title).toBe(
      "Session ended: time limit reached",
    );
  });

  it("a finished session runs nothing: a run never seen gone ends at its last sighting", () => {
    const over = { ...session, status: "expired" };
    const runs = detectionsOf(over);
    expect(runs[1]).toMatchObject({ goneAt: null, goneReason: "sessionEnded" });
    expect(verdictLine(verdictOf(runs))).toBe(
      "Discord detected at 15:01:40, last seen 15:01:40 (2 tools in all)",
    );
    expect(summaryByTool(runs).map((s) => s.running)).toEqual([false, false]);
    const discord = timelineOf(over).find((e) => e.detection?.tool === "Discord")!;
    expect(describeEvent(discord).detail).not.toContain("still running");
    // No "gone" event is made up for it.
    expect(timelineOf(over).filter((e) => e.kind === "toolGone")).toHaveLength(1);
    // While the session runs, the same record is a running tool.
    expect(summaryByTool(detectionsOf(session)).map((s) => s.running)).toEqual([false, true]);
  });

  it("the verdict names the latest standing detection; a dismissed one stays listed, marked", () => {
    expect(verdictLine(verdictOf(detectionsOf(session)))).toBe(
      "Discord detected at 15:01:40, running (2 tools in all)",
    );
    const doc = structuredClone(session) as Record<string, unknown>;
    apply(doc, buildDismissal("b", "  typo in the custom list ", at(120)));
    const runs = detectionsOf(doc);
    expect(runs[1].dismissed).toEqual({ note: "typo in the custom list", at: T + 120_000 });
    expect(verdictLine(verdictOf(runs))).toBe("Cluely detected at 15:00:10, gone at 15:00:23");
    apply(doc, buildDismissal("a", "", at(130)));
    expect(verdictLine(verdictOf(detectionsOf(doc)))).toBe("Clean so far (2 dismissed)");
    expect(timelineOf(doc).filter((e) => e.kind === "detection")).toHaveLength(2);
    expect(
      summaryByTool(detectionsOf(doc)).map((s) => [s.tool, s.detections, s.dismissed]),
    ).toEqual([
      ["Cluely", 0, 1],
      ["Discord", 0, 1],
    ]);
  });
});
