/**
 * A session lives one hour from `createdAt` (server time), counted by each screen's own clock;
 * the candidate's liveness is a heartbeat no older than ten seconds.
 */
import { isFinishedStatus, timestampMillis } from "./sessionDocument";
import type { SessionDocument } from "./sessionDocument";

export const SESSION_LIFETIME_SECONDS = 3600;
export const SESSION_LIFETIME_MS = SESSION_LIFETIME_SECONDS * 1000;
/** A heartbeat older than this makes the owner's screen report the candidate disconnected. */
export const HEARTBEAT_STALE_AFTER_MS = 10_000;
/** The monitors warn about the end of the lifetime from this many seconds on. */
export const LIFETIME_WARNING_SECONDS = 300;

function millisOf(now: Date | number): number {
  return typeof now === "number" ? now : now.getTime();
}

/**
 * Seconds of lifetime left: 3600 minus the whole seconds elapsed since `createdAt` (rounded down),
 * never below 0; null when `createdAt` is missing (a monitor then runs no lifetime timers).
 */
export function remainingLifetimeSeconds(createdAt: unknown, now: Date | number): number | null {
  const created = timestampMillis(createdAt);
  if (created === null) return null;
  const elapsed = Math.floor((millisOf(now) - created) / 1000);
  return Math.max(0, SESSION_LIFETIME_SECONDS - elapsed);
}

/** As above, with a missing `createdAt` counting as no time left (the dashboard's reading). */
export function remainingSeconds(createdAt: unknown, now: Date | number): number {
  return remainingLifetimeSeconds(createdAt, now) ?? 0;
}

/** A session still runs when it is not finished and has lifetime left. */
export function isSessionRunning(session: SessionDocument, now: Date | number): boolean {
  return !isFinishedStatus(session.status) && remainingSeconds(session.createdAt, now) > 0;
}

/** An ended session stays on the dashboard, read-only, this long: the evidence its text promises. */
export const EVIDENCE_KEPT_MS = 24 * 3600 * 1000;

/**
 * When a session ended: its expiry, or, for one that nobody expired, the end of its hour; null
 * when neither is known.
 */
export function sessionEndMillis(session: SessionDocument): number | null {
  const expired = timestampMillis(session.expiredAt);
  if (expired !== null) return expired;
  const created = timestampMillis(session.createdAt);
  return created === null ? null : created + SESSION_LIFETIME_MS;
}

/**
 * The dashboard's clean-up test at a list load: the session ended (expired, or outlived its hour)
 * at least a day ago. Until then it stays listed as evidence.
 */
export function isDueForDeletion(session: SessionDocument, now: Date | number): boolean {
  const ended = sessionEndMillis(session);
  if (ended === null) return false;
  const finished = isFinishedStatus(session.status) || millisOf(now) >= ended;
  return finished && millisOf(now) - ended >= EVIDENCE_KEPT_MS;
}

/** True when the heartbeat is present and more than ten seconds older than `now`. */
export function isHeartbeatStale(lastHeartbeat: unknown, now: Date | number): boolean {
  const beat = timestampMillis(lastHeartbeat);
  return beat !== null && millisOf(now) - beat > HEARTBEAT_STALE_AFTER_MS;
}

/** Whole seconds as hh:mm:ss, each part at least two digits (hours may grow past 99). */
export function formatHms(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(seconds / 3600))}:${two(Math.floor((seconds % 3600) / 60))}:${two(seconds % 60)}`;
}

/** The last-minutes warning shows while 0 < remaining ≤ 300 seconds. */
export function showsLifetimeWarning(remaining: number): boolean {
  return remaining > 0 && remaining <= LIFETIME_WARNING_SECONDS;
}
