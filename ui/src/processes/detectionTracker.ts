/**
 * Turns the flagged processes of each report into detection events: one per run of a tool, whatever
 * PIDs it runs under, from the first report that shows it to the first that does not.
 *
 * The interviewer's screen runs it on every snapshot and writes what it returns as field-level
 * updates. The last-seen time moves on in memory at every report but is written only now and then
 * (and whenever a new PID joins the run); closing a run writes the exact time it was last seen.
 */
import { groupFlagged, type DetectionVariant } from "./catalogue";
import type { ShortLivedProcess } from "./processChanges";
import type { ProcessInfo } from "./processInfo";
import { EventKind, eventId, shortLivedEventId, timelinePath, type Detection } from "./timeline";

/** How often a running tool's last-seen time is written while nothing else about it changes. */
export const LAST_SEEN_WRITE_EVERY_MS = 10_000;

/** A tool present in one report. */
export interface ToolSighting {
  tool: string;
  /** Path and PID of its first process in the report. */
  path: string;
  pid: string;
  pids: string[];
}

function baseName(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? "";
  return name === "" ? "Unnamed process" : name;
}

/**
 * The tools of a report's flagged processes, by the screen's naming (built-in tool names, then the
 * custom entry that flagged it); a process no rule names counts under its file name.
 */
export function toolSightings(
  flagged: readonly ProcessInfo[],
  namingList: readonly string[],
  variant: DetectionVariant,
): Map<string, ToolSighting> {
  const sightings = new Map<string, ToolSighting>();
  for (const process of flagged) {
    const tool =
      groupFlagged([process], namingList, variant)[0]?.cleanName ?? baseName(process.name);
    const seen = sightings.get(tool);
    if (seen) {
      if (!seen.pids.includes(process.pid)) seen.pids.push(process.pid);
    } else {
      sightings.set(tool, { tool, path: process.name, pid: process.pid, pids: [process.pid] });
    }
  }
  return sightings;
}

export class DetectionTracker {
  /** Per run: the last report that showed it, and the last-seen time last written. */
  private readonly seen = new Map<string, number>();
  private readonly written = new Map<string, number>();
  /** Runs this tracker opened whose write has not come back in a snapshot yet. */
  private readonly opened = new Map<string, Detection>();
  /** Short-lived detections this tracker wrote, by event ID. */
  private readonly recordedShortLived = new Set<string>();

  /**
   * The updates one report calls for, or null when there are none.
   * `runs`: the recorded detections; `report`: the candidate's whole (unfiltered) list.
   */
  plan(
    runs: readonly Detection[],
    sightings: ReadonlyMap<string, ToolSighting>,
    report: readonly ProcessInfo[],
    now: Date,
  ): Record<string, unknown> | null {
    const at = now.getTime();
    const updates: Record<string, unknown> = {};
    const open = new Map<string, Detection>();
    for (const run of runs) if (run.goneAt === null && !open.has(run.tool)) open.set(run.tool, run);
    for (const [tool, run] of this.opened) {
      if (runs.some((r) => r.id === run.id)) this.opened.delete(tool);
      else if (!open.has(tool)) open.set(tool, run);
    }

    for (const sighting of sightings.values()) {
      const run = open.get(sighting.tool);
      if (!run) {
        const id = eventId(EventKind.Detection, at, sighting.tool);
        updates[timelinePath(id)] = {
          kind: EventKind.Detection,
          tool: sighting.tool,
          path: sighting.path,
          pid: sighting.pid,
          pids: sighting.pids,
          firstSeen: now,
          lastSeen: now,
          at: now,
        };
        this.seen.set(id, at);
        this.written.set(id, at);
        this.opened.set(sighting.tool, {
          id,
          tool: sighting.tool,
          path: sighting.path,
          pid: sighting.pid,
          pids: sighting.pids,
          firstSeen: at,
          lastSeen: at,
          goneAt: null,
          goneReason: null,
          dismissed: null,
          ranMs: null,
        });
        continue;
      }
      this.seen.set(run.id, at);
      const newPids = sighting.pids.filter((pid) => !run.pids.includes(pid));
      const lastWritten = this.written.get(run.id) ?? run.lastSeen;
      if (newPids.length > 0 || at - lastWritten >= LAST_SEEN_WRITE_EVERY_MS) {
        updates[timelinePath(run.id, "lastSeen")] = now;
        if (newPids.length > 0) {
          const pids = [...run.pids, ...newPids];
          updates[timelinePath(run.id, "pids")] = pids;
          const pending = this.opened.get(run.tool);
          if (pending?.id === run.id) pending.pids = pids;
        }
        this.written.set(run.id, at);
      }
    }

    for (const run of open.values()) {
      if (sightings.has(run.tool)) continue;
      const stillRunning = report.some((p) => p.name === run.path && run.pids.includes(p.pid));
      const lastSeen = Math.max(this.seen.get(run.id) ?? run.lastSeen, run.lastSeen);
      updates[timelinePath(run.id, "lastSeen")] = new Date(lastSeen);
      updates[timelinePath(run.id, "goneAt")] = now;
      updates[timelinePath(run.id, "goneReason")] = stillRunning ? "unflagged" : "gone";
      this.seen.delete(run.id);
      this.written.delete(run.id);
      this.opened.delete(run.tool);
    }
    return Object.keys(updates).length > 0 ? updates : null;
  }

  /**
   * Detections for flagged processes that started and ended between two reports: one closed event
   * each, with how long it ran; when the tool's run is open anyway, the PID joins that run. Their
   * IDs follow from the process, so the same record arriving in later snapshots, or on a second
   * screen, adds nothing. `planned`: this report's updates from `plan`, which this one extends.
   */
  planShortLived(
    runs: readonly Detection[],
    flagged: readonly ShortLivedProcess[],
    namingList: readonly string[],
    variant: DetectionVariant,
    now: Date,
    planned: Record<string, unknown> | null = null,
  ): Record<string, unknown> | null {
    const updates: Record<string, unknown> = {};
    const at = now.getTime();
    for (const process of flagged) {
      const tool = [...toolSightings([process], namingList, variant).keys()][0];
      const id = shortLivedEventId(tool, process.pid, process.ranMs);
      if (this.recordedShortLived.has(id) || runs.some((run) => run.id === id)) continue;
      const open =
        this.opened.get(tool) ?? runs.find((run) => run.tool === tool && run.goneAt === null);
      // A run closed by this very report no longer takes PIDs.
      if (open && !(timelinePath(open.id, "goneAt") in (planned ?? {}))) {
        const path = timelinePath(open.id, "pids");
        const pids = (updates[path] ?? planned?.[path] ?? open.pids) as string[];
        if (!pids.includes(process.pid)) updates[path] = [...pids, process.pid];
        continue;
      }
      this.recordedShortLived.add(id);
      const started = new Date(at - process.ranMs);
      updates[timelinePath(id)] = {
        kind: EventKind.Detection,
        tool,
        path: process.name,
        pid: process.pid,
        pids: [process.pid],
        firstSeen: started,
        lastSeen: now,
        goneAt: now,
        goneReason: "gone",
        ranMs: process.ranMs,
        at: started,
      };
    }
    return Object.keys(updates).length > 0 ? updates : null;
  }
}
