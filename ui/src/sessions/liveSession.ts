/**
 * The session logic behind a live monitor, shared by both parties: the listener and its
 * snapshot handling, the candidate's refresh, heartbeat and process reporter, the session's
 * lifetime and its expiry. Plain TypeScript with every effect passed in, so the screens stay thin
 * and tests drive it with fake timers and a fake store. The video monitor runs the same logic with
 * other options (no heartbeat, faster refresh, its own detection variant, a quiet expiry).
 */
import type { Notice } from "../shared/alertNotifier";
import {
  flaggedProcesses,
  isSuspicious,
  namingList,
  detectionList,
  wasSuspiciousAtExpiry,
  type CustomLists,
  type DetectionVariant,
} from "../processes/catalogue";
import {
  addCustomApp,
  mergeCustomApps,
  normaliseCustomApps,
  removeCustomApp,
  storedListWith,
  storedListWithout,
} from "../processes/customApps";
import { remainingLifetimeSeconds } from "../processes/lifetime";
import { ConnectionWatch, type Connection } from "../processes/connectionWatch";
import { DetectionTracker, toolSightings } from "../processes/detectionTracker";
import {
  buildDismissal,
  detectionsOf,
  EndReason,
  EventKind,
  latestOf,
  recordEvent,
  timelineOf,
  type Actor,
} from "../processes/timeline";
import { sameProcesses, type ProcessInfo } from "../processes/processInfo";
import {
  boundShortLived,
  shortLivedOf,
  toShortLivedList,
  type HostProcessAnswer,
  type ShortLivedProcess,
} from "../processes/processChanges";
import {
  buildEnvironmentEvent,
  environmentKey,
  readEnvironment,
  recordedEnvironment,
  type EnvironmentSignals,
} from "../processes/environment";
import {
  mayOpenMonitor,
  needsClaim,
  sessionRoles,
  visibleProcesses,
  type SessionAccount,
  type SessionRoles,
} from "./roles";
import {
  asSessionDocument,
  buildCandidateProcesses,
  buildCandidateReport,
  buildClaim,
  buildCustomApps,
  buildDisconnect,
  buildExpiry,
  buildHeartbeat,
  buildHistoryAppend,
  SessionStatus,
  type SessionDocument,
} from "../processes/sessionDocument";

export const SESSION_NOT_FOUND_ERROR = "Session not found.";
export const NOT_AUTHORIZED_ERROR = "You're not authorized to join this session.";
export const SESSION_EXPIRED_ERROR =
  "This session has expired and can be deleted from the dashboard.";
export const NO_PERMISSION_ERROR = "You don't have permission to view this session.";

export const SESSION_EXPIRED_NOTICE: Notice = {
  title: "Session Expired",
  description: "The monitoring session has expired and will auto-delete in 24 hours.",
};
export const EXPIRY_FAILED_NOTICE: Notice = {
  title: "Error",
  description: "Failed to expire session. Please try again.",
  variant: "destructive",
};

export const HEARTBEAT_PERIOD_MS = 10_000;
/** The longest a report waits: one goes out at least this often while the session is active. */
export const REPORTER_PERIOD_MS = 3_000;
/**
 * The reporter asks the host at most this often. The host holds each question until something
 * changed or a report is due, so an idle candidate asks about once per report; a host that
 * answers at once is asked this often.
 */
export const REPORT_POLL_MS = 250;
/** Changes are written at most this often. */
export const REPORT_MIN_GAP_MS = 1_000;
const TICK_MS = 1_000;
/** A host call that has not answered by then counts as failed, so a hung call cannot stop reports. */
export const HOST_CALL_LIMIT_MS = 10_000;

export interface LiveSessionOptions {
  /** Detection rule for the history, the expiry's verdict and the screen's lists. */
  variant: DetectionVariant;
  /** The candidate's screen beats and the owner's screen judges the beat. */
  heartbeat: boolean;
  /** Period of the candidate refresh (list, show, write). */
  candidateRefreshMs: number;
  /** Shown after a successful expiry; null goes straight to the dashboard. */
  expiredNotice: Notice | null;
  /** How the screen's custom list follows the stored one: a copy of it, or a merge into it. */
  customAppsUpkeep: "copy" | "merge";
  /** Shown when writing the custom list fails; null logs only. */
  customAppFailureNotices: { add: Notice; remove: Notice } | null;
}

export const LIVE_MONITOR_OPTIONS: LiveSessionOptions = {
  variant: "live-monitor",
  heartbeat: true,
  candidateRefreshMs: 5_000,
  expiredNotice: SESSION_EXPIRED_NOTICE,
  customAppsUpkeep: "copy",
  customAppFailureNotices: null,
};

/** The video session monitor: a 3-second refresh, straight to the dashboard on expiry. */
export const VIDEO_MONITOR_OPTIONS: LiveSessionOptions = {
  variant: "video-monitor",
  // The interviewer needs the candidate's link on this screen too.
  heartbeat: true,
  candidateRefreshMs: 3_000,
  expiredNotice: null,
  customAppsUpkeep: "merge",
  customAppFailureNotices: {
    add: {
      title: "Error",
      description: "Failed to add custom app. Please try again.",
      variant: "destructive",
    },
    remove: {
      title: "Error",
      description: "Failed to remove custom app. Please try again.",
      variant: "destructive",
    },
  },
};

export type SessionData = Record<string, unknown>;

/** How long a look at the host may wait for news, and what it knows already. */
export interface HostWait {
  ms: number;
  newerThan: string | null;
}

/** Everything the logic does to the world. */
export interface LiveSessionEffects {
  /** Follows the document; null when it does not exist. Returns the function that stops it. */
  watch(sessionId: string, onData: (data: SessionData | null) => void): () => void;
  /** Writes only the named fields. */
  update(sessionId: string, fields: SessionData): Promise<void>;
  /** The store's own clock, resolved when a write is applied. */
  serverTime(): unknown;
  /** The machine's processes, through the desktop host. */
  listProcesses(): Promise<ProcessInfo[]>;
  /**
   * The processes with what started and ended since `cursor` (null: since the host began to
   * look) and the environment signals; a host without that answers with the bare list. With
   * `wait` the host may hold the answer until something after `wait.newerThan` (or `cursor`)
   * happens, `wait.ms` at most.
   */
  listProcessChanges(cursor: string | null, wait?: HostWait): Promise<HostProcessAnswer>;
  /** Hands a process list to the desktop host, which writes it into the session. */
  reportProcesses(sessionId: string, processes: ProcessInfo[]): Promise<void>;
  notify(notice: Notice): void;
  navigate(path: string): void;
  now(): Date;
}

export interface LiveSessionState {
  session: SessionDocument | null;
  roles: SessionRoles;
  processes: ProcessInfo[];
  loading: boolean;
  error: string;
  remaining: number;
  expiring: boolean;
  disconnected: boolean;
  /** The owner's view of the candidate's link, judged every second. */
  connection: Connection;
  customApps: string[];
}

const NO_ROLES: SessionRoles = { isOwner: false, isCandidate: false, isExpectedCandidate: false };

function sameList(a: readonly string[] | undefined, b: readonly string[] | undefined): boolean {
  const x = a ?? [];
  const y = b ?? [];
  return x.length === y.length && x.every((item, i) => item === y[i]);
}

type Interval = ReturnType<typeof setInterval>;
type Timeout = ReturnType<typeof setTimeout>;

export const INITIAL_LIVE_SESSION_STATE: LiveSessionState = Object.freeze({
  session: null,
  roles: NO_ROLES,
  processes: [],
  loading: true,
  error: "",
  remaining: 0,
  expiring: false,
  disconnected: false,
  connection: { kind: "waiting" } as Connection,
  customApps: [],
});

export class LiveSession {
  private state: LiveSessionState = INITIAL_LIVE_SESSION_STATE;
  private readonly subscribers = new Set<(state: LiveSessionState) => void>();
  private stopListening: (() => void) | null = null;
  private stopped = false;
  /** Number of the latest snapshot; a pass overtaken by a newer one stops after its write. */
  private latestPass = 0;
  private storedCustomApps: string[] | undefined = undefined;

  private lifetimeOnce: Timeout | null = null;
  /**
   * One timer for everything done once a second (the countdown, the owner's look at the
   * candidate's link), so that the screen changes once a second, not once per duty: every change
   * costs the window a frame.
   */
  private secondTimer: Interval | null = null;
  private countingDown = false;
  private refreshTimer: Interval | null = null;
  private heartbeatTimer: Interval | null = null;
  /** The candidate the running heartbeat beats for; a change restarts it. */
  private heartbeatFor: string | null = null;
  /** The reporter's pause before its next look; `reporterRun` counts its starts. */
  private reporterTimer: Timeout | null = null;
  private reporterRun = 0;
  private reporting = false;
  /** Whether the owner looks at the candidate's link every second. */
  private watching = false;
  private readonly connectionWatch = new ConnectionWatch();
  private readonly detections = new DetectionTracker();
  /** Link events written by this screen and not yet back in a snapshot, by channel. */
  private readonly pendingLink = new Map<string, string>();
  /** The environment this screen recorded and has not yet seen back in a snapshot. */
  private pendingEnvironment: string | null = null;
  // A cycle still waiting for the host or the store is not started twice.
  private refreshBusy = false;
  private reportBusy = false;
  /** The reporter's last write: when it went out, what it said, and where the host's log was. */
  private reported: {
    at: number | null;
    /** The environment signals it carried. */
    environment: string | null;
    cursor: string | null;
    /** The host's cursor in the latest answer, written or not: what a waiting look already knows. */
    seen: string | null;
  } = { at: null, environment: null, cursor: null, seen: null };

  constructor(
    private readonly sessionId: string,
    private readonly account: SessionAccount | null,
    private readonly options: LiveSessionOptions,
    private readonly effects: LiveSessionEffects,
  ) {}

  getState(): LiveSessionState {
    return this.state;
  }

  subscribe(subscriber: (state: LiveSessionState) => void): () => void {
    this.subscribers.add(subscriber);
    return () => {
      this.subscribers.delete(subscriber);
    };
  }

  start(): void {
    if (this.stopListening || this.stopped) return;
    this.stopListening = this.effects.watch(this.sessionId, (data) => {
      void this.handleSnapshot(data);
    });
  }

  /** Leaving the screen: the listener and every timer end. */
  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.stopListening?.();
    this.stopListening = null;
    this.cancelLifetime();
    this.stopRefresh();
    this.stopHeartbeat();
    this.stopReporter();
    this.stopWatch();
    this.subscribers.clear();
  }

  /** The custom lists detection consults: the stored list, then the screen's. */
  customLists(): CustomLists {
    return {
      stored: this.state.session?.customSuspiciousApps ?? [],
      screen: this.state.customApps,
    };
  }

  /**
   * Adds typed text to the custom list: the screen's list at once (detection follows before the
   * write lands), the stored list by a write. False when there was nothing to add.
   */
  addCustomApp(typed: string): boolean {
    const addition = addCustomApp(this.state.customApps, typed);
    if (!addition.added) return false;
    this.setState({ customApps: addition.list });
    const stored = storedListWith(this.state.session?.customSuspiciousApps, addition.entry);
    const now = this.effects.now();
    this.effects
      .update(this.sessionId, {
        ...buildCustomApps(stored, now),
        ...recordEvent(EventKind.CustomAppAdded, now, "interviewer", { entry: addition.entry }),
      })
      .catch((failure) => {
        console.error("Error updating custom suspicious apps:", failure);
        if (this.options.customAppFailureNotices)
          this.effects.notify(this.options.customAppFailureNotices.add);
      });
    return true;
  }

  removeCustomApp(entry: string): void {
    this.setState({ customApps: removeCustomApp(this.state.customApps, entry) });
    const stored = storedListWithout(this.state.session?.customSuspiciousApps, entry);
    const now = this.effects.now();
    this.effects
      .update(this.sessionId, {
        ...buildCustomApps(stored, now),
        ...recordEvent(EventKind.CustomAppRemoved, now, "interviewer", { entry }),
      })
      .catch((failure) => {
        console.error("Error removing custom suspicious app:", failure);
        if (this.options.customAppFailureNotices)
          this.effects.notify(this.options.customAppFailureNotices.remove);
      });
  }

  /** The owner marks a detection as a false positive; it stays in the timeline, marked. */
  async dismissDetection(detectionId: string, note: string): Promise<void> {
    const now = this.effects.now();
    await this.effects.update(this.sessionId, {
      ...buildDismissal(detectionId, note, now),
      lastUpdate: now,
    });
  }

  // ---------------------------------------------------------------------------------------------
  // Snapshot handling

  private async handleSnapshot(raw: SessionData | null): Promise<void> {
    if (this.stopped) return;
    const pass = ++this.latestPass;
    const overtaken = () => this.stopped || pass !== this.latestPass;

    if (raw === null) {
      this.fail(SESSION_NOT_FOUND_ERROR);
      return;
    }
    let session = asSessionDocument(raw);
    this.keepSession(session);

    let roles = sessionRoles(session, this.account);
    if (!mayOpenMonitor(roles)) {
      this.fail(NOT_AUTHORIZED_ERROR);
      return;
    }

    if (needsClaim(session, roles) && this.account?.uid) {
      const claim = buildClaim(this.account.uid, this.effects.now());
      try {
        await this.effects.update(this.sessionId, { ...claim });
        // Carry on as the candidate now recorded, rather than refusing the claimant this once.
        session = { ...session, candidateUserId: claim.candidateUserId, candidateJoined: true };
        roles = sessionRoles(session, this.account);
      } catch (failure) {
        console.error("Error claiming session:", failure);
      }
      if (overtaken()) return;
      this.keepSession(session);
    }

    // The link verdict is taken on the watch timer; a snapshot only brings new receipts.
    if (roles.isOwner && this.options.heartbeat) {
      this.connectionWatch.observe(session, this.effects.now().getTime());
      // Judged after this pass has made its own writes, never in the middle of them.
      setTimeout(() => this.judgeConnection(), 0);
    }

    if (session.status === SessionStatus.Expired) {
      this.fail(SESSION_EXPIRED_ERROR);
      return;
    }
    // The error page is final: later snapshots may change its text (above) but show nothing else.
    if (this.state.error !== "") return;

    const shown = visibleProcesses(session, roles);
    if (shown === null) {
      this.fail(NO_PERMISSION_ERROR);
      return;
    }
    this.setState({ processes: this.keptIfSame(shown), loading: false });

    if (roles.isOwner) {
      const flagged = flaggedProcesses(shown, this.customLists(), this.options.variant);
      // Processes that came and went between two reports count as the listed ones do.
      const shortLivedFlagged =
        session.candidateJoined === true
          ? (flaggedProcesses(
              toShortLivedList(session.candidateShortLived),
              this.customLists(),
              this.options.variant,
            ) as ShortLivedProcess[])
          : [];
      const now = this.effects.now();
      const append = buildHistoryAppend(
        session.suspiciousProcessHistory,
        [...flagged, ...shortLivedFlagged.map((p) => ({ pid: p.pid, name: p.name }))],
        this.sessionId,
        now,
      );
      if (append) {
        try {
          await this.effects.update(this.sessionId, { ...append });
        } catch (failure) {
          console.error("Error updating suspicious process history:", failure);
        }
        if (overtaken()) return;
      }
      // Before the candidate joins the list is empty by rule, which says nothing about tools.
      if (session.candidateJoined === true) {
        const custom = this.customLists();
        const runs = this.detections.plan(
          detectionsOf(session),
          toolSightings(
            flagged,
            [...(custom.stored ?? []), ...(custom.screen ?? [])],
            this.options.variant,
          ),
          shown,
          now,
        );
        const shortRuns = this.detections.planShortLived(
          detectionsOf(session),
          shortLivedFlagged,
          namingList(custom, this.options.variant),
          this.options.variant,
          now,
          runs,
        );
        const environment = readEnvironment(session.candidateEnvironment);
        const environmentEvent =
          environment === null ? null : this.environmentEvent(session, environment, now);
        if (runs || shortRuns || environmentEvent) {
          this.effects
            .update(this.sessionId, {
              ...runs,
              ...shortRuns,
              ...environmentEvent,
              lastUpdate: now,
            })
            .catch((failure) => {
              if (environmentEvent) this.pendingEnvironment = null;
              console.error("Error recording detections:", failure);
            });
        }
      }
    }

    this.restartLifetime(session);
  }

  /** Step 2: the latest data becomes the session; the screen's custom list follows the stored one. */
  private keepSession(next: SessionDocument): void {
    const stored = normaliseCustomApps(next.customSuspiciousApps);
    // Every snapshot brings new arrays; the stored list is kept when it says the same, so the
    // screen's classification (worked out again when the list changes) is not redone for nothing.
    const before = this.state.session?.customSuspiciousApps;
    const session =
      before !== undefined &&
      next.customSuspiciousApps !== undefined &&
      sameList(before, next.customSuspiciousApps)
        ? { ...next, customSuspiciousApps: before }
        : next;
    const patch: Partial<LiveSessionState> = {
      session,
      roles: sessionRoles(session, this.account),
    };
    if (this.storedCustomApps === undefined || !sameList(this.storedCustomApps, stored)) {
      patch.customApps =
        this.options.customAppsUpkeep === "merge"
          ? mergeCustomApps(this.state.customApps, stored)
          : [...stored];
      this.storedCustomApps = stored;
    }
    this.setState(patch);
  }

  private fail(error: string): void {
    this.setState({ error, loading: false });
  }

  /**
   * The event for the candidate's environment when it differs from the last one recorded (or from
   * this screen's own write not yet back in a snapshot), so each change is recorded once.
   */
  private environmentEvent(
    session: SessionDocument,
    environment: EnvironmentSignals,
    now: Date,
  ): Record<string, unknown> | null {
    const recorded = recordedEnvironment(session);
    const recordedKey = environmentKey(recorded);
    if (this.pendingEnvironment === recordedKey) this.pendingEnvironment = null;
    const key = environmentKey(environment);
    if (key === (this.pendingEnvironment ?? recordedKey)) return null;
    const event = buildEnvironmentEvent(recorded, environment, now);
    if (event) this.pendingEnvironment = key;
    return event;
  }

  // ---------------------------------------------------------------------------------------------
  // The candidate's link, judged by the owner's screen every second

  private judgeConnection(): void {
    const { session, roles } = this.state;
    if (this.stopped || session === null || !roles.isOwner) return;
    const now = this.effects.now();
    // While active the host reports every 3 s; before that only the slower refresh writes.
    const period =
      session.status === SessionStatus.Active
        ? REPORTER_PERIOD_MS
        : this.options.candidateRefreshMs;
    // A new verdict every second, even an unchanged one: the chip shows its age in seconds.
    const connection = this.connectionWatch.verdict(now.getTime(), period);
    this.setState({ connection, disconnected: connection.kind === "disconnected" });
    this.recordLink(session, connection, now);
  }

  /**
   * The latest link event of a channel: this screen's own write until the snapshot that carries it,
   * else the stored one.
   */
  private linkState(channel: string, kinds: string[], session: SessionDocument): string | null {
    const stored = latestOf(timelineOf(session), kinds)?.kind ?? null;
    const pending = this.pendingLink.get(channel);
    if (pending !== undefined && pending === stored) this.pendingLink.delete(channel);
    return pending ?? stored;
  }

  private writeLink(channel: string, kind: string, fields: SessionData): void {
    this.pendingLink.set(channel, kind);
    this.effects.update(this.sessionId, fields).catch((failure) => {
      this.pendingLink.delete(channel);
      console.error("Error recording the candidate's connection:", failure);
    });
  }

  /**
   * Records changes of the verdict in the timeline, each once however many screens watch: an
   * event is written only when the latest one of its channel says otherwise, and a disconnect or a
   * stop is named by its own start, so two screens write the same entry.
   */
  private recordLink(session: SessionDocument, connection: Connection, now: Date): void {
    if (session.status === SessionStatus.Expired || session.candidateJoined !== true) return;
    const link = this.linkState("link", [EventKind.Disconnected, EventKind.Reconnected], session);
    const candidate: Actor = "candidate";
    if (connection.kind === "disconnected" && link !== EventKind.Disconnected) {
      this.writeLink("link", EventKind.Disconnected, {
        ...recordEvent(EventKind.Disconnected, new Date(connection.since), candidate),
        ...(session.candidateDisconnected === true ? {} : buildDisconnect(now)),
      });
    } else if (connection.kind === "connected" && link === EventKind.Disconnected) {
      this.writeLink("link", EventKind.Reconnected, {
        ...recordEvent(EventKind.Reconnected, now, candidate),
        lastUpdate: now,
      });
    }
    if (connection.kind !== "connected") return;
    const reports = this.linkState(
      "reports",
      [EventKind.ReportsStopped, EventKind.ReportsResumed],
      session,
    );
    if (connection.reportsStoppedSince !== null && reports !== EventKind.ReportsStopped) {
      this.writeLink("reports", EventKind.ReportsStopped, {
        ...recordEvent(
          EventKind.ReportsStopped,
          new Date(connection.reportsStoppedSince),
          candidate,
        ),
        lastUpdate: now,
      });
    } else if (connection.reportsStoppedSince === null && reports === EventKind.ReportsStopped) {
      this.writeLink("reports", EventKind.ReportsResumed, {
        ...recordEvent(EventKind.ReportsResumed, now, candidate),
        lastUpdate: now,
      });
    }
  }

  private stopWatch(): void {
    this.watching = false;
    this.syncSecondTimer(false);
  }

  /** Starts the second timer (afresh when `restart`) while it has a duty, stops it when not. */
  private syncSecondTimer(restart: boolean): void {
    const needed = this.countingDown || this.watching;
    if (this.secondTimer !== null && (restart || !needed)) {
      clearInterval(this.secondTimer);
      this.secondTimer = null;
    }
    if (needed && this.secondTimer === null) {
      this.secondTimer = setInterval(() => this.onSecond(), TICK_MS);
    }
  }

  private onSecond(): void {
    if (this.countingDown) {
      const before = this.state.remaining;
      const next = Math.max(0, before - 1);
      this.setState({ remaining: next });
      if (before > 0 && next === 0) void this.expire(EndReason.TimeLimit);
    }
    if (this.watching) this.judgeConnection();
  }

  // ---------------------------------------------------------------------------------------------
  // Lifetime

  private restartLifetime(session: SessionDocument): void {
    const remaining = remainingLifetimeSeconds(session.createdAt, this.effects.now());
    if (remaining === null) return;
    this.setState({ remaining });
    this.cancelLifetime();
    if (remaining === 0) {
      void this.expire(EndReason.TimeLimit);
      return;
    }
    this.lifetimeOnce = setTimeout(() => void this.expire(EndReason.TimeLimit), remaining * 1000);
    // The countdown counts from this snapshot's figure, a whole second at a time.
    this.countingDown = true;
    this.syncSecondTimer(true);
  }

  private cancelLifetime(): void {
    if (this.lifetimeOnce !== null) clearTimeout(this.lifetimeOnce);
    this.lifetimeOnce = null;
    this.countingDown = false;
    this.syncSecondTimer(false);
  }

  // ---------------------------------------------------------------------------------------------
  // Expiry

  /** Ends the session; runs once however many triggers fire, again only after a failure. */
  async expire(reason: string = EndReason.ByUser): Promise<void> {
    if (this.state.expiring || this.stopped) return;
    this.setState({ expiring: true });
    const session = this.state.session ?? {};
    const processes = this.state.processes;
    const fields = buildExpiry({
      userId: this.account?.uid,
      finalProcessCount: processes.length,
      wasSuspicious: wasSuspiciousAtExpiry(
        session,
        processes,
        this.customLists(),
        this.options.variant,
      ),
      now: this.effects.now(),
    });
    try {
      await this.effects.update(this.sessionId, { ...fields, endReason: reason });
    } catch (failure) {
      console.error("Error expiring session:", failure);
      this.effects.notify(EXPIRY_FAILED_NOTICE);
      this.setState({ expiring: false });
      return;
    }
    if (this.stopped) return;
    if (this.options.expiredNotice) this.effects.notify(this.options.expiredNotice);
    this.cancelLifetime();
    this.effects.navigate("/dashboard");
  }

  // ---------------------------------------------------------------------------------------------
  // The candidate's timers, kept in line with the latest state after every change

  private syncCandidateTimers(): void {
    if (this.stopped) return;
    const { session, roles, error } = this.state;
    const candidate = session !== null && roles.isCandidate;

    const watching = this.options.heartbeat && session !== null && roles.isOwner && error === "";
    if (watching && !this.watching) {
      this.watching = true;
      this.syncSecondTimer(false);
    } else if (!watching) {
      this.stopWatch();
    }

    if (candidate && this.refreshTimer === null) {
      this.refreshTimer = setInterval(
        () => void this.refreshOnce(),
        this.options.candidateRefreshMs,
      );
    } else if (!candidate) {
      this.stopRefresh();
    }

    const beatFor =
      candidate && this.options.heartbeat ? String(session?.candidateUserId ?? "") : null;
    if (beatFor !== this.heartbeatFor) {
      this.stopHeartbeat();
      if (beatFor !== null) this.startHeartbeat(beatFor);
    }

    const report = candidate && session?.status === SessionStatus.Active && error === "";
    if (report && !this.reporting) {
      this.reporting = true;
      void this.reportLoop(++this.reporterRun);
    } else if (!report) {
      this.stopReporter();
    }
  }

  private async refreshOnce(): Promise<void> {
    if (this.refreshBusy) return;
    this.refreshBusy = true;
    try {
      const processes = await this.listProcessesInTime();
      if (this.stopped) return;
      this.setState({ processes: this.keptIfSame(processes) });
      await this.effects.update(this.sessionId, {
        ...buildCandidateProcesses(processes, this.effects.now()),
      });
    } catch (failure) {
      console.error("Failed to update candidate processes:", failure);
    } finally {
      this.refreshBusy = false;
    }
  }

  /** The host's process list, or a failure when the host has not answered within the limit. */
  private listProcessesInTime(): Promise<ProcessInfo[]> {
    return this.inTime(this.effects.listProcesses());
  }

  /**
   * A host call's answer, or a failure when the host has not answered within the limit (and the
   * time the call was allowed to wait).
   */
  private inTime<T>(call: Promise<T>, waitMs = 0): Promise<T> {
    const limitMs = HOST_CALL_LIMIT_MS + waitMs;
    return new Promise((resolve, reject) => {
      const limit = setTimeout(
        () => reject(new Error(`list_processes did not answer within ${limitMs} ms`)),
        limitMs,
      );
      call.then(
        (list) => {
          clearTimeout(limit);
          resolve(list);
        },
        (failure: unknown) => {
          clearTimeout(limit);
          reject(failure instanceof Error ? failure : new Error(String(failure)));
        },
      );
    });
  }

  private stopRefresh(): void {
    if (this.refreshTimer !== null) clearInterval(this.refreshTimer);
    this.refreshTimer = null;
  }

  private startHeartbeat(beatFor: string): void {
    this.heartbeatFor = beatFor;
    console.log("💓 Heartbeat active", this.sessionId);
    void this.beat("✅ Initial heartbeat written", "🔥 Initial heartbeat failed:");
    this.heartbeatTimer = setInterval(() => {
      console.log("📤 Attempting to write heartbeat to Firestore");
      void this.beat("✅ Heartbeat written", "🔥 Heartbeat failed:");
    }, HEARTBEAT_PERIOD_MS);
  }

  private async beat(written: string, failed: string): Promise<void> {
    try {
      await this.effects.update(this.sessionId, { ...buildHeartbeat(this.effects.serverTime()) });
      console.log(written);
    } catch (failure) {
      console.error(failed, failure);
    }
  }

  private stopHeartbeat(): void {
    if (this.heartbeatFor === null) return;
    console.log("🛑 Clearing heartbeat interval");
    if (this.heartbeatTimer !== null) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
    this.heartbeatFor = null;
  }

  /**
   * The reporter: one look at the host after another while the session is active. Each look
   * waits at the host until something changed or the 3-second report is due; a change that cannot
   * wait (below) and is held by the 1-second gap is asked for again when the gap has passed.
   */
  private async reportLoop(run: number): Promise<void> {
    const current = () => this.reporting && run === this.reporterRun && !this.stopped;
    let pending = false;
    while (current()) {
      const asked = this.effects.now().getTime();
      // A change held by the gap is written now, without waiting for news.
      pending = await this.reportOnce(run, pending ? 0 : this.reportWaitMs(asked));
      if (!current()) return;
      const at = this.effects.now().getTime();
      let pauseMs = REPORT_POLL_MS - (at - asked);
      if (pending && this.reported.at !== null) {
        pauseMs = Math.max(pauseMs, REPORT_MIN_GAP_MS - (at - this.reported.at));
      }
      if (pauseMs > 0) {
        await new Promise((resolve) => {
          this.reporterTimer = setTimeout(resolve, pauseMs);
        });
        this.reporterTimer = null;
      }
    }
  }

  /** How long the next look may wait at the host: until the next 3-second report is due. */
  private reportWaitMs(at: number): number {
    if (this.reported.at === null) return 0;
    return Math.max(0, REPORTER_PERIOD_MS - (at - this.reported.at));
  }

  /**
   * One look at the host. A host that follows the process table is asked what changed since the
   * last report; the page writes at least every 3 s, and at once (at most once a second) when a
   * flagged process started, ended or came and went, or a signal changed. Other comings and goings
   * (a machine always has some) ride with the next 3-second report, so a busy machine does not
   * write every second. A host without that gets the list every 3 s to write.
   * True when a change that cannot wait is held by the 1-second gap.
   */
  private async reportOnce(run: number, waitMs: number): Promise<boolean> {
    if (this.reportBusy) return false;
    this.reportBusy = true;
    try {
      const answer = await this.inTime(
        this.effects.listProcessChanges(
          this.reported.cursor,
          waitMs > 0 ? { ms: waitMs, newerThan: this.reported.seen } : undefined,
        ),
        waitMs,
      );
      // A reporter stopped meanwhile (the session ended, the screen went) writes nothing more.
      if (this.stopped || run !== this.reporterRun || !this.reporting) return false;
      const at = this.effects.now().getTime();
      const since = this.reported.at === null ? Infinity : at - this.reported.at;
      if (answer.kind === "list") {
        if (since < REPORTER_PERIOD_MS) return false;
        this.reported.at = at;
        await this.effects.reportProcesses(this.sessionId, answer.processes);
        console.log(`Updated ${answer.processes.length} processes for session ${this.sessionId}`);
        return false;
      }
      const { changes } = answer;
      this.reported.seen = changes.cursor;
      const shortLived = shortLivedOf(changes);
      const environment = environmentKey(changes.environment);
      const detection = detectionList(this.customLists(), this.options.variant);
      const flagged = (p: ProcessInfo) => isSuspicious(p, detection, this.options.variant);
      const urgent =
        environment !== this.reported.environment ||
        changes.started.some(flagged) ||
        changes.ended.some(flagged);
      if (since < REPORTER_PERIOD_MS && !(urgent && since >= REPORT_MIN_GAP_MS)) return urgent;
      this.reported.at = at;
      const written = boundShortLived(shortLived, flagged);
      await this.effects.update(this.sessionId, {
        ...buildCandidateReport(changes.processes, written, changes.environment, new Date(at)),
      });
      // Only a report that landed moves the cursor: what a failed one carried goes out again.
      this.reported.environment = environment;
      this.reported.cursor = changes.cursor;
      console.log(`Updated ${changes.processes.length} processes for session ${this.sessionId}`);
    } catch (failure) {
      console.error("Failed to update processes:", failure);
    } finally {
      this.reportBusy = false;
    }
    return false;
  }

  private stopReporter(): void {
    this.reporting = false;
    this.reporterRun += 1;
    if (this.reporterTimer !== null) clearTimeout(this.reporterTimer);
    this.reporterTimer = null;
  }

  // ---------------------------------------------------------------------------------------------

  /** The list already shown when `next` names the same processes, else `next`. */
  private keptIfSame(next: ProcessInfo[]): ProcessInfo[] {
    return sameProcesses(next, this.state.processes) ? this.state.processes : next;
  }

  private setState(patch: Partial<LiveSessionState>): void {
    if (this.stopped) return;
    const changed = (Object.keys(patch) as (keyof LiveSessionState)[]).some(
      (key) => !Object.is(patch[key], this.state[key]),
    );
    if (changed) this.state = { ...this.state, ...patch };
    if (patch.error !== undefined && patch.error !== "") this.cancelLifetime();
    this.syncCandidateTimers();
    // Subscribers render the screen: a patch that changes nothing draws nothing.
    if (changed) for (const subscriber of this.subscribers) subscriber(this.state);
  }
}
