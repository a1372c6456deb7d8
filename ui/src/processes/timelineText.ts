/**
 * The words for each timeline event, shared by the screens, the HTML report and the CSV. A kind
 * this build does not know shows its own `title` and `detail` texts, or its kind.
 */
import type { SessionDocument } from "./sessionDocument";
import { EventKind, isRunning, latestOf, timelineOf, type TimelineEvent } from "./timeline";
import { clockTime, formatDuration, formatRan } from "./verdict";

export interface EventText {
  title: string;
  detail: string;
}

type Describer = (event: TimelineEvent) => EventText;

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

const ACTOR_NAMES = { interviewer: "the interviewer", candidate: "the candidate", system: "" };

function detectionDetail(event: TimelineEvent): string {
  const d = event.detection!;
  if (d.ranMs !== null) {
    const parts = [
      d.path || "(no path)",
      `PID ${d.pid}`,
      `ran ${formatRan(d.ranMs)}`,
      `started and ended between two reports; reported at ${clockTime(d.lastSeen)}`,
    ];
    if (d.dismissed) parts.push(`dismissed: ${d.dismissed.note || "no note"}`);
    return parts.join(" · ");
  }
  const parts = [
    d.path || "(no path)",
    `PID ${d.pid}${d.pids.length > 1 ? ` (${d.pids.length} PIDs: ${d.pids.join(", ")})` : ""}`,
    `first seen ${clockTime(d.firstSeen)}`,
    `last seen ${clockTime(d.lastSeen)}`,
    isRunning(d) ? "still running" : formatDuration(d.lastSeen - d.firstSeen),
  ];
  if (d.dismissed) parts.push(`dismissed: ${d.dismissed.note || "no note"}`);
  return parts.join(" · ");
}

export const EVENT_DESCRIBERS: Record<string, Describer> = {
  [EventKind.Joined]: () => ({ title: "Candidate joined", detail: "" }),
  [EventKind.Started]: () => ({ title: "Monitoring started", detail: "" }),
  [EventKind.Detection]: (e) => ({
    title: `${e.detection!.tool} detected`,
    detail: detectionDetail(e),
  }),
  [EventKind.ToolGone]: (e) => ({
    title:
      e.detection!.goneReason === "unflagged"
        ? `${e.detection!.tool} no longer flagged`
        : `${e.detection!.tool} gone`,
    detail: `ran ${formatDuration(e.detection!.lastSeen - e.detection!.firstSeen)}, last seen ${clockTime(e.detection!.lastSeen)}`,
  }),
  [EventKind.Environment]: (e) => ({
    title: text(e.fields.title) || "Environment changed",
    detail: text(e.fields.detail),
  }),
  [EventKind.Disconnected]: () => ({
    title: "Candidate disconnected",
    detail: "no heartbeat from the candidate's screen since this time",
  }),
  [EventKind.Reconnected]: () => ({ title: "Candidate reconnected", detail: "" }),
  [EventKind.ReportsStopped]: () => ({
    title: "Process reports stopped",
    detail: "the candidate's screen kept beating but sent no process list since this time",
  }),
  [EventKind.ReportsResumed]: () => ({ title: "Process reports resumed", detail: "" }),
  [EventKind.CustomAppAdded]: (e) => ({
    title: `Custom app added: "${text(e.fields.entry)}"`,
    detail: "",
  }),
  [EventKind.CustomAppRemoved]: (e) => ({
    title: `Custom app removed: "${text(e.fields.entry)}"`,
    detail: "",
  }),
  [EventKind.Ended]: (e) => ({
    title:
      e.actor === "system"
        ? "Session ended: time limit reached"
        : e.actor
          ? `Session ended by ${ACTOR_NAMES[e.actor]}`
          : "Session ended",
    detail: "",
  }),
};

export function describeEvent(event: TimelineEvent): EventText {
  const describer = EVENT_DESCRIBERS[event.kind];
  if (describer) return describer(event);
  return { title: text(event.fields.title) || event.kind, detail: text(event.fields.detail) };
}

/**
 * Who ended the session and when, told to the one reading it: "You ended …", "The interviewer
 * ended …", or the time limit. Null while the session has not ended.
 */
export function endedLine(
  session: SessionDocument,
  viewerUid: string | null | undefined,
): string | null {
  const ended = latestOf(timelineOf(session), [EventKind.Ended]);
  if (!ended) return null;
  const at = clockTime(ended.at);
  if (ended.actor === "system")
    return `The session ended at ${at}: its one-hour time limit was reached.`;
  if (viewerUid && text(ended.fields.endedBy) === viewerUid)
    return `You ended this session at ${at}.`;
  if (ended.actor === "interviewer") return `The interviewer ended this session at ${at}.`;
  if (ended.actor === "candidate") return `The candidate ended this session at ${at}.`;
  return `The session ended at ${at}.`;
}
