/**
 * The session document `sessionJoins/{sessionId}`: its fields, status values and the exact field
 * sets each writer sends. Screens build every write here so that no screen spells a field name.
 *
 * Time fields come in two kinds. Client time is passed as a `Date` (`now`), which the Firestore
 * client stores as a timestamp. Server time (`createdAt`, `updatedAt`, `lastCandidateHeartbeat`) is
 * a sentinel the caller passes in — the screen hands over Firestore's `serverTimestamp()` — so this
 * module stays free of any Firebase import.
 */
import type { ProcessInfo } from "./processInfo";
import { processName, processPid } from "./processInfo";
import { normaliseCustomApps } from "./customApps";
import type { EnvironmentSignals } from "./environment";
import type { ShortLivedProcess } from "./processChanges";

export type { ProcessInfo } from "./processInfo";

/** Collection holding one document per session; the document ID is the session ID. */
export const SESSIONS_COLLECTION = "sessionJoins";

/** Lifecycle values of `status`. "ended" is only ever read (a finished session), never written here. */
export const SessionStatus = {
  Waiting: "waiting",
  Active: "active",
  Expired: "expired",
  Ended: "ended",
} as const;
export type SessionStatus = (typeof SessionStatus)[keyof typeof SessionStatus];

/** True for the statuses a reader treats as a finished session. */
export function isFinishedStatus(status: unknown): boolean {
  return status === SessionStatus.Expired || status === SessionStatus.Ended;
}

/** Interview sessions and video sessions share the document; a few texts and fields differ. */
export type SessionKind = "interview" | "video";

/** Value of `sessionType` on video sessions; interview sessions have no such field. */
export const VIDEO_SESSION_TYPE = "video";

/** A timestamp as read back: a Firestore Timestamp (or anything with toMillis/toDate), a Date, millis. */
export type TimestampLike = { toMillis(): number } | { toDate(): Date } | Date | number;

/** Milliseconds since the epoch of a stored time value, or null when it is missing or unreadable. */
export function timestampMillis(value: unknown): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (value instanceof Date) {
    const ms = value.getTime();
    return Number.isFinite(ms) ? ms : null;
  }
  if (typeof value === "string") {
    const ms = Date.parse(value);
    return Number.isFinite(ms) ? ms : null;
  }
  if (typeof value === "object") {
    const candidate = value as { toMillis?: unknown; toDate?: unknown };
    if (typeof candidate.toMillis === "function") {
      const ms = (candidate.toMillis as () => unknown).call(value);
      return typeof ms === "number" && Number.isFinite(ms) ? ms : null;
    }
    if (typeof candidate.toDate === "function") {
      return timestampMillis((candidate.toDate as () => unknown).call(value));
    }
  }
  return null;
}

/** One element of `suspiciousProcessHistory`; the pair (`name`, `pid`) is its identity. */
export interface SuspiciousHistoryEntry<Time = TimestampLike> {
  pid: string;
  name: string;
  /** Client time of the owner's screen when the entry was added. */
  detectedAt: Time;
  sessionId: string;
}

/**
 * The document as read. Every field may be absent (older or partly written documents), so each is
 * optional; readers apply the defaults the helpers below encode.
 */
export interface SessionDocument {
  name?: string;
  password?: string;
  processes?: ProcessInfo[];
  createdAt?: TimestampLike | null;
  updatedAt?: TimestampLike | null;
  userId?: string;
  isActive?: boolean;
  status?: SessionStatus | string;
  customSuspiciousApps?: string[];
  refreshRate?: number;
  candidateJoined?: boolean;
  sessionStarted?: boolean;
  expectedCandidateEmail?: string;
  candidateUserId?: string | null;
  candidateJoinedAt?: TimestampLike | null;
  lastUpdate?: TimestampLike | null;
  candidateProcesses?: ProcessInfo[];
  candidateLastSeen?: TimestampLike | null;
  /** Processes that started and ended since the previous report, with how long each ran. */
  candidateShortLived?: unknown[];
  /** The candidate machine's environment signals (see environment.ts). */
  candidateEnvironment?: unknown;
  lastCandidateHeartbeat?: TimestampLike | null;
  candidateDisconnected?: boolean;
  monitoringStartedAt?: TimestampLike | null;
  suspiciousProcessHistory?: SuspiciousHistoryEntry[];
  hasSuspiciousActivity?: boolean;
  lastSuspiciousActivity?: TimestampLike | null;
  expiredAt?: TimestampLike | null;
  endedBy?: string;
  finalProcessCount?: number;
  wasSuspicious?: boolean;
  manuallyExpired?: boolean;
  /** How the session ended: "byUser" (a party pressed the control) or "timeLimit". */
  endReason?: string;
  /** The interviewer's screen's recorded events, by event ID. */
  timeline?: Record<string, unknown>;
  videoUrl?: string;
  roomId?: string;
  sessionType?: string;
}

/** Views a snapshot's data as a session document (no copy; fields stay as stored). */
export function asSessionDocument(data: unknown): SessionDocument {
  return data !== null && typeof data === "object" ? (data as SessionDocument) : {};
}

/** How often the candidate's computer reports its processes while a session is active, in seconds. */
export const REPORT_PERIOD_SECONDS = 3;

/** Reporting period announced at creation, in seconds; no timer reads it. */
export const DEFAULT_REFRESH_RATE = 1;

/** "Session {date}" / "Video Session {date}", {date} being the local short date form of `now`. */
export function defaultSessionName(kind: SessionKind, now: Date): string {
  const date = now.toLocaleDateString();
  return kind === "video" ? `Video Session ${date}` : `Session ${date}`;
}

/** The session name as typed, or the default name when nothing was typed. */
export function sessionNameOrDefault(typed: string, kind: SessionKind, now: Date): string {
  return typed === "" ? defaultSessionName(kind, now) : typed;
}

/** Name written at join when the document has none. */
export function untitledSessionName(kind: SessionKind): string {
  return kind === "video" ? "Untitled Video Session" : "Untitled Session";
}

/** The video room's name: the part of its URL after the last "/". */
export function roomIdFromUrl(videoUrl: string): string {
  return videoUrl.slice(videoUrl.lastIndexOf("/") + 1);
}

// ---------------------------------------------------------------------------------------------
// Field sets, one per writer.

export interface SessionCreateInput {
  /** The name as typed; empty gives the default name. */
  name: string;
  /** The signed-in interviewer's user ID: the owner. */
  userId: string;
  customSuspiciousApps: readonly string[];
  /** The candidate e-mail as typed; stored lower-cased (not trimmed). Empty admits any account. */
  candidateEmail: string;
  /** The creator's clock, for the default name's date. */
  now: Date;
}

export interface SessionCreateFields<ServerTime> {
  name: string;
  processes: ProcessInfo[];
  createdAt: ServerTime;
  updatedAt: ServerTime;
  userId: string;
  isActive: false;
  status: "waiting";
  customSuspiciousApps: string[];
  refreshRate: number;
  candidateJoined: false;
  sessionStarted: false;
  expectedCandidateEmail: string;
  candidateUserId: null;
}

/** The whole new interview session document (a set without merge). */
export function buildSessionCreate<ServerTime>(
  input: SessionCreateInput,
  serverTime: ServerTime,
): SessionCreateFields<ServerTime> {
  return createFields(input, "interview", serverTime);
}

export interface VideoSessionCreateInput extends SessionCreateInput {
  /** The accepted room URL. */
  videoUrl: string;
}

export interface VideoSessionCreateFields<ServerTime> extends SessionCreateFields<ServerTime> {
  videoUrl: string;
  roomId: string;
  sessionType: typeof VIDEO_SESSION_TYPE;
}

/** The whole new video session document: the interview fields plus the room. */
export function buildVideoSessionCreate<ServerTime>(
  input: VideoSessionCreateInput,
  serverTime: ServerTime,
): VideoSessionCreateFields<ServerTime> {
  return {
    ...createFields(input, "video", serverTime),
    videoUrl: input.videoUrl,
    roomId: roomIdFromUrl(input.videoUrl),
    sessionType: VIDEO_SESSION_TYPE,
  };
}

function createFields<ServerTime>(
  input: SessionCreateInput,
  kind: SessionKind,
  serverTime: ServerTime,
): SessionCreateFields<ServerTime> {
  return {
    name: sessionNameOrDefault(input.name, kind, input.now),
    processes: [],
    createdAt: serverTime,
    updatedAt: serverTime,
    userId: input.userId,
    isActive: false,
    status: SessionStatus.Waiting,
    customSuspiciousApps: normaliseCustomApps(input.customSuspiciousApps),
    refreshRate: DEFAULT_REFRESH_RATE,
    candidateJoined: false,
    sessionStarted: false,
    expectedCandidateEmail: input.candidateEmail.toLowerCase(),
    candidateUserId: null,
  };
}

export interface JoinFields {
  candidateJoined: true;
  candidateUserId: string;
  candidateJoinedAt: Date;
  lastUpdate: Date;
  status: string;
  sessionStarted: boolean;
  name: string;
}

/**
 * The join screen's update: the candidate fields, plus `status`, `sessionStarted` and `name`
 * rewritten with their read values (defaults when absent).
 */
export function buildJoin(
  session: SessionDocument,
  candidateUserId: string,
  kind: SessionKind,
  now: Date,
): JoinFields {
  return {
    candidateJoined: true,
    candidateUserId,
    candidateJoinedAt: now,
    lastUpdate: now,
    status: session.status ?? SessionStatus.Waiting,
    sessionStarted: session.sessionStarted ?? false,
    name: session.name ?? untitledSessionName(kind),
  };
}

export interface StartFields {
  status: "active";
  sessionStarted: true;
  monitoringStartedAt: Date;
  isActive: true;
  lastUpdate: Date;
}

/** The waiting room's start of monitoring. */
export function buildStart(now: Date): StartFields {
  return {
    status: SessionStatus.Active,
    sessionStarted: true,
    monitoringStartedAt: now,
    isActive: true,
    lastUpdate: now,
  };
}

export interface ClaimFields {
  candidateUserId: string;
  candidateJoined: true;
  lastUpdate: Date;
}

/** The monitor's claim by the expected candidate. */
export function buildClaim(candidateUserId: string, now: Date): ClaimFields {
  return { candidateUserId, candidateJoined: true, lastUpdate: now };
}

export interface HeartbeatFields<ServerTime> {
  lastCandidateHeartbeat: ServerTime;
  candidateDisconnected: false;
}

/** The candidate's heartbeat; its time is the server's. */
export function buildHeartbeat<ServerTime>(serverTime: ServerTime): HeartbeatFields<ServerTime> {
  return { lastCandidateHeartbeat: serverTime, candidateDisconnected: false };
}

export interface DisconnectFields {
  candidateDisconnected: true;
  lastUpdate: Date;
}

/** The owner's verdict that the candidate's heartbeat went stale. */
export function buildDisconnect(now: Date): DisconnectFields {
  return { candidateDisconnected: true, lastUpdate: now };
}

export interface CandidateProcessesFields {
  candidateProcesses: ProcessInfo[];
  lastUpdate: Date;
  candidateLastSeen: Date;
}

/**
 * The candidate refresh's write: the whole list, exactly as the host returned it. It stamps
 * `candidateLastSeen` as the host's report does, so the interviewer's screen can tell a report from
 * other changes whichever of the two writers sent it.
 */
/** A process as written: pid and name, and the version identity where the host read it. */
function storedProcess(p: ProcessInfo): ProcessInfo {
  const record: ProcessInfo = { pid: p.pid, name: p.name };
  if (typeof p.originalName === "string" && p.originalName !== "")
    record.originalName = p.originalName;
  if (typeof p.product === "string" && p.product !== "") record.product = p.product;
  return record;
}

export function buildCandidateProcesses(
  processes: readonly ProcessInfo[],
  now: Date,
): CandidateProcessesFields {
  return {
    // The version identity travels along where the host read it, so a renamed tool is still
    // recognised on the interviewer's side.
    candidateProcesses: processes.map(storedProcess),
    lastUpdate: now,
    candidateLastSeen: now,
  };
}

export interface CandidateReportFields extends CandidateProcessesFields {
  candidateShortLived: ShortLivedProcess[];
  candidateEnvironment?: EnvironmentSignals;
}

/**
 * The process reporter's write on a host that follows the process table: the list, the processes
 * that came and went since the previous report (replacing the previous ones), and the environment
 * when the host read it.
 */
export function buildCandidateReport(
  processes: readonly ProcessInfo[],
  shortLived: readonly ShortLivedProcess[],
  environment: EnvironmentSignals | null,
  now: Date,
): CandidateReportFields {
  const fields: CandidateReportFields = {
    ...buildCandidateProcesses(processes, now),
    candidateShortLived: shortLived.map((p) => ({ ...storedProcess(p), ranMs: p.ranMs })),
  };
  if (environment !== null) fields.candidateEnvironment = environment;
  return fields;
}

function historyKey(name: string, pid: string): string {
  return `${pid}\u0000${name}`;
}

/**
 * Flagged processes not yet in the history, as new entries (the pair name+pid is the identity;
 * a process seen twice in the same list gives one entry).
 */
export function newHistoryEntries(
  history: readonly unknown[] | undefined,
  flagged: readonly ProcessInfo[],
  sessionId: string,
  now: Date,
): SuspiciousHistoryEntry<Date>[] {
  const seen = new Set(
    (history ?? []).map((entry) => historyKey(processName(entry), processPid(entry))),
  );
  const entries: SuspiciousHistoryEntry<Date>[] = [];
  for (const process of flagged) {
    const key = historyKey(process.name, process.pid);
    if (seen.has(key)) continue;
    seen.add(key);
    entries.push({ pid: process.pid, name: process.name, detectedAt: now, sessionId });
  }
  return entries;
}

export interface HistoryAppendFields {
  suspiciousProcessHistory: unknown[];
  hasSuspiciousActivity: true;
  lastSuspiciousActivity: Date;
  lastUpdate: Date;
}

/**
 * The owner's history write: the stored history followed by the new entries, or null when every
 * flagged process is already recorded (then nothing is written).
 */
export function buildHistoryAppend(
  history: readonly unknown[] | undefined,
  flagged: readonly ProcessInfo[],
  sessionId: string,
  now: Date,
): HistoryAppendFields | null {
  const added = newHistoryEntries(history, flagged, sessionId, now);
  if (added.length === 0) return null;
  return {
    suspiciousProcessHistory: [...(history ?? []), ...added],
    hasSuspiciousActivity: true,
    lastSuspiciousActivity: now,
    lastUpdate: now,
  };
}

export interface CustomAppsFields {
  customSuspiciousApps: string[];
  lastUpdate: Date;
}

/** The owner's write of the whole custom list. */
export function buildCustomApps(list: readonly string[], now: Date): CustomAppsFields {
  return { customSuspiciousApps: [...list], lastUpdate: now };
}

/** Value of `endedBy` when no account was signed in on the expiring screen. */
export const ENDED_BY_SYSTEM = "system";

export interface ExpiryInput {
  /** The account whose screen expires the session; absent when nobody is signed in. */
  userId: string | null | undefined;
  /** Number of processes in the expiring screen's (unfiltered) list. */
  finalProcessCount: number;
  /** The history has an entry, or the screen's list holds a flagged process. */
  wasSuspicious: boolean;
  now: Date;
}

export interface ExpiryFields {
  status: "expired";
  expiredAt: Date;
  endedBy: string;
  finalProcessCount: number;
  wasSuspicious: boolean;
  lastUpdate: Date;
  manuallyExpired: true;
}

/** A monitor's expiry, whether pressed or by the lifetime. */
export function buildExpiry(input: ExpiryInput): ExpiryFields {
  return {
    status: SessionStatus.Expired,
    expiredAt: input.now,
    endedBy: input.userId ? input.userId : ENDED_BY_SYSTEM,
    finalProcessCount: input.finalProcessCount,
    wasSuspicious: input.wasSuspicious,
    lastUpdate: input.now,
    manuallyExpired: true,
  };
}

/** True when the session's stored history has at least one entry. */
export function hasHistory(session: SessionDocument): boolean {
  return (
    Array.isArray(session.suspiciousProcessHistory) && session.suspiciousProcessHistory.length > 0
  );
}
