/**
 * The interviewer's view of the candidate's link, judged on a timer rather than when a snapshot
 * happens to arrive: a candidate who vanishes sends no snapshot, so a verdict taken only on
 * snapshots never comes.
 *
 * Ages are counted from when this screen received a new heartbeat or report, by its own clock, so a
 * skewed clock on either machine does not make a live candidate look stale. Only the first value
 * seen may be older than its receipt (a screen opened after the candidate left). It is then taken
 * as old, but no older than leaves a live candidate time to send the next one: a screen whose clock
 * runs ahead of the server's does not report a disconnect the moment it opens.
 */
import { timestampMillis, type SessionDocument } from "./sessionDocument";

/** The candidate's screen beats this often. */
export const HEARTBEAT_PERIOD_MS = 10_000;
/** Two and a half periods: one late beat on a slow link is not a disconnect. */
export const DISCONNECTED_AFTER_MS = 25_000;
/** Reports are stopped once more than this many report periods pass without one. */
export const REPORTS_STOPPED_AFTER_PERIODS = 3;
/** A first heartbeat seen counts at most this old: the next beat has time to arrive. */
const FIRST_BEAT_AGE_LIMIT_MS = DISCONNECTED_AFTER_MS - HEARTBEAT_PERIOD_MS - 2_000;
/** Likewise for a first report, whose period is at most 5 s. */
const FIRST_REPORT_AGE_LIMIT_MS = 6_000;

export type Connection =
  /** No heartbeat has ever arrived: the candidate has not opened a monitor yet. */
  | { kind: "waiting" }
  /** Only an old heartbeat is known, from before this screen opened: waiting for the next. */
  | { kind: "checking"; since: number }
  | {
      kind: "connected";
      /** When the latest process report arrived (null: none yet). */
      updatedAt: number | null;
      /** Set while the heartbeat is fresh but reports have stopped: when the last one arrived. */
      reportsStoppedSince: number | null;
    }
  | { kind: "disconnected"; since: number; updatedAt: number | null };

interface Receipt {
  /** The stored value, to tell a new one from a repeat. */
  value: number;
  /** When it counts as received, for ageing. */
  at: number;
  /** When it was sent as far as this screen can tell, for showing. */
  since: number;
}

function receive(
  previous: Receipt | null,
  stored: number | null,
  now: number,
  firstAgeLimit: number,
): Receipt | null {
  if (stored === null) return previous;
  if (previous === null) {
    const since = Math.min(stored, now);
    return { value: stored, at: Math.max(since, now - firstAgeLimit), since };
  }
  if (previous.value === stored) return previous;
  return { value: stored, at: now, since: now };
}

/**
 * The process report's stamp: the host's report time or the page's, whichever is newer; both
 * writers of `candidateProcesses` stamp `candidateLastSeen`.
 */
export function reportStamp(session: SessionDocument): number | null {
  return timestampMillis(session.candidateLastSeen);
}

export class ConnectionWatch {
  private beat: Receipt | null = null;
  private report: Receipt | null = null;

  /** Takes a snapshot's heartbeat and report stamps, received now. */
  observe(session: SessionDocument, now: number): void {
    const beat = timestampMillis(session.lastCandidateHeartbeat);
    this.beat = receive(this.beat, beat, now, FIRST_BEAT_AGE_LIMIT_MS);
    this.report = receive(this.report, reportStamp(session), now, FIRST_REPORT_AGE_LIMIT_MS);
  }

  /** The verdict at a moment, for reports expected every `reportPeriodMs`. */
  verdict(now: number, reportPeriodMs: number): Connection {
    const verdict = connectionVerdict(
      this.beat?.at ?? null,
      this.report?.at ?? null,
      reportPeriodMs,
      now,
    );
    // An old beat that is all this screen knows proves nothing either way until it ages out.
    if (verdict.kind === "connected" && this.beat!.since < this.beat!.at) {
      return { kind: "checking", since: this.beat!.since };
    }
    // Shown times are the best knowledge of when things happened, not the ageing marks.
    if (verdict.kind === "disconnected") {
      return { ...verdict, since: this.beat!.since, updatedAt: this.report?.since ?? null };
    }
    if (verdict.kind === "connected") {
      return {
        ...verdict,
        updatedAt: this.report?.since ?? null,
        reportsStoppedSince:
          verdict.reportsStoppedSince === null ? null : (this.report?.since ?? this.beat!.since),
      };
    }
    return verdict;
  }
}

/** The verdict from the last heartbeat and report receipts (local clock, milliseconds). */
export function connectionVerdict(
  beatAt: number | null,
  reportAt: number | null,
  reportPeriodMs: number,
  now: number,
): Connection {
  if (beatAt === null) return { kind: "waiting" };
  if (now - beatAt > DISCONNECTED_AFTER_MS) {
    return { kind: "disconnected", since: beatAt, updatedAt: reportAt };
  }
  const stoppedAfter = REPORTS_STOPPED_AFTER_PERIODS * reportPeriodMs;
  // Measured from the last report, or, before any, from the first beat of this watch.
  const lastSign = reportAt ?? beatAt;
  const stopped = now - lastSign > stoppedAfter;
  return { kind: "connected", updatedAt: reportAt, reportsStoppedSince: stopped ? lastSign : null };
}

/** Whole seconds between two moments, never negative. */
export function secondsBetween(from: number, to: number): number {
  return Math.max(0, Math.floor((to - from) / 1000));
}
