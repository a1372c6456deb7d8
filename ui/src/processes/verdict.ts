/**
 * What the timeline adds up to: the verdict strip's one line and the summary by tool. Counting is
 * by tool, not by PID: a tool restarted under new PIDs is still one tool. Dismissed detections stay
 * listed but no longer decide the verdict.
 */
import { format } from "date-fns";
import { isRunning, type Detection } from "./timeline";

export interface ToolSummary {
  tool: string;
  /** Runs of the tool that are not dismissed. */
  detections: number;
  dismissed: number;
  /** Distinct PIDs over all runs. */
  processes: number;
  firstSeen: number;
  lastSeen: number;
  /** Sum of the runs' durations (first to last seen), milliseconds. */
  durationMs: number;
  running: boolean;
}

/** One row per tool, in order of first sighting. */
export function summaryByTool(detections: readonly Detection[]): ToolSummary[] {
  const byTool = new Map<string, ToolSummary & { pidSet: Set<string> }>();
  for (const run of [...detections].sort((a, b) => a.firstSeen - b.firstSeen)) {
    let row = byTool.get(run.tool);
    if (!row) {
      row = {
        tool: run.tool,
        detections: 0,
        dismissed: 0,
        processes: 0,
        firstSeen: run.firstSeen,
        lastSeen: run.lastSeen,
        durationMs: 0,
        running: false,
        pidSet: new Set(),
      };
      byTool.set(run.tool, row);
    }
    if (run.dismissed) row.dismissed += 1;
    else row.detections += 1;
    for (const pid of run.pids) row.pidSet.add(pid);
    row.lastSeen = Math.max(row.lastSeen, run.lastSeen);
    row.durationMs += run.lastSeen - run.firstSeen;
    row.running ||= isRunning(run);
  }
  return [...byTool.values()].map(({ pidSet, ...row }) => ({ ...row, processes: pidSet.size }));
}

export type Verdict =
  { kind: "clean"; dismissed: number } | { kind: "flagged"; latest: Detection; tools: number };

/** "Clean so far" unless a detection stands; then the latest one that is not dismissed. */
export function verdictOf(detections: readonly Detection[]): Verdict {
  const standing = detections.filter((d) => !d.dismissed);
  if (standing.length === 0) return { kind: "clean", dismissed: detections.length };
  const latest = standing.reduce((a, b) => (b.firstSeen >= a.firstSeen ? b : a));
  return { kind: "flagged", latest, tools: new Set(standing.map((d) => d.tool)).size };
}

/** A moment as the screens show it: local time, 24-hour clock, seconds. */
export function clockTime(at: number): string {
  return format(at, "HH:mm:ss");
}

/** A span in words short enough for a table cell: "45 s", "2 min 5 s", "1 h 3 min". */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.round(ms / 1000));
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min ${seconds % 60} s`;
  return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
}

/** How long a short-lived process ran: tenths of a second under 10 s ("0.4 s"), else as above. */
export function formatRan(ms: number): string {
  if (ms < 9_950) return `${(Math.max(0, ms) / 1000).toFixed(1)} s`;
  return formatDuration(ms);
}

/** The verdict strip's line. */
export function verdictLine(verdict: Verdict): string {
  if (verdict.kind === "clean") {
    return verdict.dismissed > 0 ? `Clean so far (${verdict.dismissed} dismissed)` : "Clean so far";
  }
  const { latest, tools } = verdict;
  const others = tools > 1 ? ` (${tools} tools in all)` : "";
  const state = isRunning(latest)
    ? "running"
    : latest.goneAt !== null
      ? `gone at ${clockTime(latest.goneAt)}`
      : `last seen ${clockTime(latest.lastSeen)}`;
  return `${latest.tool} detected at ${clockTime(latest.firstSeen)}, ${state}${others}`;
}
