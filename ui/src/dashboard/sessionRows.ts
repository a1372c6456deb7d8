// What the dashboard shows for each listed session, worked out when the screen is drawn.
import { formatDistanceToNow } from "date-fns";
import { isSessionSuspicious } from "../processes/catalogue";
import { isSessionRunning, remainingSeconds } from "../processes/lifetime";
import { SessionStatus, timestampMillis, type SessionDocument } from "../processes/sessionDocument";

/** A listed session: the document's fields and its ID. */
export interface SessionRow extends SessionDocument {
  id: string;
}

export type RowBadge = "Ended" | "Active" | "Expired";
export type RowStatusWord = "Ended" | "Suspicious" | "Clean";

export interface RowView {
  title: string;
  badge: RowBadge;
  running: boolean;
  suspicious: boolean;
  remaining: number;
  processCount: number;
  detectionCount: number;
  statusWord: RowStatusWord;
}

const countOf = (value: unknown) => (Array.isArray(value) ? value.length : 0);

export function rowView(row: SessionDocument, now: Date | number): RowView {
  const running = isSessionRunning(row, now);
  const suspicious = isSessionSuspicious(row);
  const ended = row.status === SessionStatus.Ended;
  return {
    title: typeof row.name === "string" && row.name !== "" ? row.name : "Unnamed Session",
    badge: ended ? "Ended" : running ? "Active" : "Expired",
    running,
    suspicious,
    remaining: remainingSeconds(row.createdAt, now),
    processCount: countOf(row.processes),
    detectionCount: countOf(row.suspiciousProcessHistory),
    statusWord: ended ? "Ended" : suspicious ? "Suspicious" : "Clean",
  };
}

/** "5 minutes ago", "about 2 hours ago", "in 3 minutes"; "Unknown time" without `createdAt`. */
export function relativeCreatedTime(createdAt: unknown): string {
  const created = timestampMillis(createdAt);
  if (created === null) return "Unknown time";
  return formatDistanceToNow(created, { addSuffix: true });
}

/**
 * Any listed session that is neither expired nor ended and has not outlived its hour. Sessions
 * past their hour stay listed for a day as evidence; they no longer hold up a new session.
 */
export function hasRunningSession(rows: readonly SessionDocument[], now: Date | number): boolean {
  return rows.some(
    (row) =>
      row.status !== SessionStatus.Expired &&
      row.status !== SessionStatus.Ended &&
      (timestampMillis(row.createdAt) === null || remainingSeconds(row.createdAt, now) > 0),
  );
}

/** The greeting's name: display name, else the e-mail address before the at sign, else "User". */
export function greetingName(
  user: { displayName?: string | null; email?: string | null } | null | undefined,
): string {
  if (user?.displayName) return user.displayName;
  const local = (user?.email ?? "").split("@")[0];
  return local !== "" ? local : "User";
}
