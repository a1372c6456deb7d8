/**
 * A session's event timeline: what happened, when, and by whom, kept as evidence.
 *
 * The interviewer's screen records its observations in the session document's map `timeline`
 * (event ID → event), which only the owner may write: detections, the candidate's link going and
 * coming back, reports stopping and resuming, custom-list changes and dismissals. Events that the
 * document already dates (the candidate's join, the start, the end) are derived from its fields, so
 * the candidate writes no timeline entry at all and cannot forge or erase a detection.
 *
 * The model is open: an event of a kind this build does not know is still shown, by its `title`
 * and `detail` texts when it has them, else by its kind.
 */
import { isFinishedStatus, timestampMillis, type SessionDocument } from "./sessionDocument";

/** The map field of the session document that holds the recorded events. */
export const TIMELINE_FIELD = "timeline";

export const EventKind = {
  Joined: "joined",
  Started: "started",
  Detection: "detection",
  ToolGone: "toolGone",
  Disconnected: "disconnected",
  Reconnected: "reconnected",
  ReportsStopped: "reportsStopped",
  ReportsResumed: "reportsResumed",
  CustomAppAdded: "customAppAdded",
  CustomAppRemoved: "customAppRemoved",
  /** The candidate machine's environment signals, first reported or changed. */
  Environment: "environment",
  Ended: "ended",
} as const;

/** Who did or caused something. */
export type Actor = "interviewer" | "candidate" | "system";

/** How a session ended, stored beside the expiry's fields. */
export const EndReason = { ByUser: "byUser", TimeLimit: "timeLimit" } as const;

export interface Dismissal {
  note: string;
  at: number;
}

/** One run of a flagged tool: from the first report that showed it to the first that did not. */
export interface Detection {
  id: string;
  tool: string;
  /** Full path of the first flagged process seen. */
  path: string;
  /** PID of the first flagged process seen. */
  pid: string;
  /** Every PID seen under this tool during the run. */
  pids: string[];
  firstSeen: number;
  lastSeen: number;
  /** When a report first lacked the tool; null while it runs (or when the session ended first). */
  goneAt: number | null;
  /**
   * "unflagged": the process was still there but no longer counts (its custom entry was removed).
   * "sessionEnded": never seen gone, but the session is over, so it is not running any more as far
   * as anyone can tell; its last sighting is all that is known.
   */
  goneReason: "gone" | "unflagged" | "sessionEnded" | null;
  dismissed: Dismissal | null;
  /**
   * Set when the process started and ended between two reports: how long the candidate's host saw
   * it running. The run's times are then the interviewer's estimate from when the record arrived.
   */
  ranMs: number | null;
}

export interface TimelineEvent {
  id: string;
  kind: string;
  at: number;
  actor: Actor | null;
  /** Set on detection and tool-gone events. */
  detection?: Detection;
  /** The stored fields (recorded events) or the fields the event was derived from. */
  fields: Record<string, unknown>;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

/** Whether the run is still going on: not seen gone, in a session that is not over. */
export function isRunning(detection: Detection): boolean {
  return detection.goneAt === null && detection.goneReason === null;
}

/**
 * Reads a stored detection; null when its essential fields are unreadable. In a finished session
 * a run never seen gone is closed at its last sighting.
 */
export function readDetection(
  id: string,
  stored: Record<string, unknown>,
  sessionOver = false,
): Detection | null {
  const firstSeen = timestampMillis(stored.firstSeen ?? stored.at);
  if (firstSeen === null) return null;
  const lastSeen = timestampMillis(stored.lastSeen) ?? firstSeen;
  const dismissed = record(stored.dismissed);
  const dismissedAt = dismissed ? timestampMillis(dismissed.at) : null;
  const pid = text(stored.pid);
  const pids = Array.isArray(stored.pids) ? stored.pids.filter((p) => typeof p === "string") : [];
  const goneReason = stored.goneReason === "unflagged" ? "unflagged" : "gone";
  const goneAt = timestampMillis(stored.goneAt);
  const ranMs =
    typeof stored.ranMs === "number" && Number.isFinite(stored.ranMs) && stored.ranMs >= 0
      ? stored.ranMs
      : null;
  return {
    id,
    tool: text(stored.tool) || "Unknown tool",
    path: text(stored.path),
    pid,
    pids: pids.length > 0 ? pids : pid ? [pid] : [],
    firstSeen,
    lastSeen: Math.max(lastSeen, firstSeen),
    goneAt,
    goneReason: goneAt !== null ? goneReason : sessionOver ? "sessionEnded" : null,
    dismissed:
      dismissed && dismissedAt !== null ? { note: text(dismissed.note), at: dismissedAt } : null,
    ranMs,
  };
}

/** The recorded detections of a session, oldest first. */
export function detectionsOf(session: SessionDocument): Detection[] {
  return timelineOf(session)
    .filter((e) => e.kind === EventKind.Detection && e.detection)
    .map((e) => e.detection!);
}

function actorOf(session: SessionDocument, uid: unknown): Actor | null {
  const id = text(uid);
  if (id === "") return null;
  if (id === text(session.userId)) return "interviewer";
  if (id === text(session.candidateUserId)) return "candidate";
  return id === "system" ? "system" : null;
}

/** Events that follow from the document's own dated fields. */
function derivedEvents(session: SessionDocument): TimelineEvent[] {
  const events: TimelineEvent[] = [];
  const joined = timestampMillis(session.candidateJoinedAt);
  if (joined !== null) {
    events.push({
      id: "joined",
      kind: EventKind.Joined,
      at: joined,
      actor: "candidate",
      fields: {},
    });
  }
  const started = timestampMillis(session.monitoringStartedAt);
  if (started !== null) {
    events.push({
      id: "started",
      kind: EventKind.Started,
      at: started,
      actor: "interviewer",
      fields: {},
    });
  }
  const ended = timestampMillis(session.expiredAt);
  if (ended !== null) {
    const reason = text(session.endReason);
    events.push({
      id: "ended",
      kind: EventKind.Ended,
      at: ended,
      actor: reason === EndReason.TimeLimit ? "system" : actorOf(session, session.endedBy),
      fields: { endedBy: text(session.endedBy), endReason: reason },
    });
  }
  return events;
}

// Same-moment events read in the order things happen.
const KIND_ORDER: Record<string, number> = {
  [EventKind.Joined]: 0,
  [EventKind.Started]: 1,
  [EventKind.Ended]: 9,
};

/** Every event of the session, recorded and derived, in time order. */
export function timelineOf(session: SessionDocument): TimelineEvent[] {
  const stored = record(session.timeline) ?? {};
  const events = derivedEvents(session);
  const over = isFinishedStatus(session.status);
  for (const [id, value] of Object.entries(stored)) {
    const fields = record(value);
    if (!fields) continue;
    const kind = text(fields.kind);
    if (kind === EventKind.Detection) {
      const detection = readDetection(id, fields, over);
      if (!detection) continue;
      events.push({
        id,
        kind,
        at: detection.firstSeen,
        actor: "candidate",
        detection,
        fields,
      });
      // A short-lived run is one event: its start and end are told together.
      if (detection.goneAt !== null && detection.ranMs === null) {
        events.push({
          id: `${id}:gone`,
          kind: EventKind.ToolGone,
          at: detection.goneAt,
          actor: "candidate",
          detection,
          fields,
        });
      }
      continue;
    }
    const at = timestampMillis(fields.at);
    if (at === null || kind === "") continue;
    const actor = fields.actor;
    events.push({
      id,
      kind,
      at,
      actor: actor === "interviewer" || actor === "candidate" || actor === "system" ? actor : null,
      fields,
    });
  }
  return events.sort(
    (a, b) =>
      a.at - b.at ||
      (KIND_ORDER[a.kind] ?? 5) - (KIND_ORDER[b.kind] ?? 5) ||
      a.id.localeCompare(b.id),
  );
}

// ---------------------------------------------------------------------------------------------
// Writing: the owner's screen records events as field-level updates of `timeline.{id}`, so two
// writes never rebuild the map from a stale copy.

/** Event IDs are field names in a path: letters, digits, "-" and "_" only. */
export function eventId(kind: string, at: number, subject = ""): string {
  const slug = subject
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
  return [kind, slug, String(Math.round(at))].filter((part) => part !== "").join("-");
}

/** A short-lived detection's ID: the same process gives the same ID on every screen. */
export function shortLivedEventId(tool: string, pid: string, ranMs: number): string {
  return eventId(EventKind.Detection, ranMs, `${tool} pid ${pid} ran`);
}

/** The field path of an event, or of one of its fields. */
export function timelinePath(id: string, field?: string): string {
  return field ? `${TIMELINE_FIELD}.${id}.${field}` : `${TIMELINE_FIELD}.${id}`;
}

/** A recorded event with no fields of its own beyond kind, time and actor. */
export function recordEvent(
  kind: string,
  at: Date,
  actor: Actor,
  extra: Record<string, unknown> = {},
): Record<string, unknown> {
  return {
    [timelinePath(eventId(kind, at.getTime(), text(extra.entry)))]: { kind, at, actor, ...extra },
  };
}

/** The dismissal of a detection: kept in the timeline, marked, with the interviewer's note. */
export function buildDismissal(
  detectionId: string,
  note: string,
  now: Date,
): Record<string, unknown> {
  return { [timelinePath(detectionId, "dismissed")]: { note: note.trim(), at: now } };
}

/** The latest recorded event of some kinds, or null. */
export function latestOf(
  events: readonly TimelineEvent[],
  kinds: readonly string[],
): TimelineEvent | null {
  for (let i = events.length - 1; i >= 0; i--) if (kinds.includes(events[i].kind)) return events[i];
  return null;
}
