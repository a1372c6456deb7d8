import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  EXPIRY_FAILED_NOTICE,
  LIVE_MONITOR_OPTIONS,
  LiveSession,
  SESSION_EXPIRED_NOTICE,
  VIDEO_MONITOR_OPTIONS,
  type HostWait,
  type LiveSessionEffects,
  type LiveSessionOptions,
  type SessionData,
} from "./liveSession";
import type { Notice } from "../shared/alertNotifier";
import type { ProcessInfo } from "../processes/processInfo";
import type { HostProcessAnswer } from "../processes/processChanges";
import type { EnvironmentSignals } from "../processes/environment";

const ID = "AbCdEfGhIj12";
const T0 = new Date("2026-12-15T12:00:00.000Z").getTime();
const OWNER = { uid: "owner-1", email: "owner@example.com" };
const CANDIDATE = { uid: "cand-1", email: "cand@example.com" };
const STRANGER = { uid: "other-1", email: "other@example.com" };
const SERVER_TIME = { serverTime: true };

const coder: ProcessInfo = { pid: "4242", name: "/tmp/interview coder/helper" };
const shell: ProcessInfo = { pid: "1", name: "/usr/bin/bash" };
const app: ProcessInfo = { pid: "77", name: "c:\\program files\\app\\app.exe" };
const coderHelper: ProcessInfo = { pid: "4250", name: coder.name };

/** A document store with one document and one listener; writes apply and echo like the real client. */
class FakeStore {
  doc: SessionData | null;
  listener: ((data: SessionData | null) => void) | null = null;
  writes: SessionData[] = [];
  /** Fields whose writes fail (any of them named in a write). */
  failing = new Set<string>();
  echo = true;
  constructor(doc: SessionData | null) {
    this.doc = doc;
  }
  emit() {
    this.listener?.(this.doc === null ? null : structuredClone(this.doc));
  }
  set(fields: SessionData) {
    this.doc = { ...(this.doc ?? {}), ...fields };
    this.emit();
  }
  async update(fields: SessionData) {
    if (Object.keys(fields).some((k) => this.failing.has(k))) throw new Error("write refused");
    if (this.doc === null) throw new Error("not-found");
    this.writes.push(fields);
    const doc = structuredClone(this.doc);
    // A dotted key names a nested field, as in the real client's updates.
    for (const [path, v] of Object.entries(fields)) {
      const keys = path.split(".");
      let node = doc;
      for (const key of keys.slice(0, -1)) node = (node[key] ??= {}) as SessionData;
      node[keys[keys.length - 1]] = v === SERVER_TIME ? new Date(Date.now()) : v;
    }
    this.doc = doc;
    if (this.echo) this.emit();
  }
  writesOf(field: string) {
    return this.writes.filter((w) => field in w);
  }
}

interface Harness {
  store: FakeStore;
  live: LiveSession;
  effects: LiveSessionEffects;
  notices: Notice[];
  paths: string[];
  reports: ProcessInfo[][];
  hostList: ProcessInfo[];
  logs: string[];
}

let logs: string[];

function harness(
  doc: SessionData | null,
  account: { uid: string; email: string } | null,
  options: LiveSessionOptions = LIVE_MONITOR_OPTIONS,
): Harness {
  const store = new FakeStore(doc);
  const h = {
    store,
    notices: [] as Notice[],
    paths: [] as string[],
    reports: [] as ProcessInfo[][],
    hostList: [shell],
    logs,
  } as Harness;
  h.effects = {
    watch: (_id, onData) => {
      store.listener = onData;
      queueMicrotask(() => store.emit());
      return () => {
        store.listener = null;
      };
    },
    update: vi.fn((_id: string, fields: SessionData) => store.update(fields)),
    serverTime: () => SERVER_TIME,
    listProcesses: vi.fn(async () => h.hostList.map((p) => ({ ...p }))),
    // A host that answers with the bare list, unless a test gives it a process log.
    listProcessChanges: vi.fn(async (): Promise<HostProcessAnswer> => ({
      kind: "list",
      processes: await h.effects.listProcesses(),
    })),
    reportProcesses: vi.fn(async (_id: string, processes: ProcessInfo[]) => {
      h.reports.push(processes);
    }),
    notify: (notice) => h.notices.push(notice),
    navigate: (path) => h.paths.push(path),
    now: () => new Date(Date.now()),
  };
  h.live = new LiveSession(ID, account, options, h.effects);
  h.live.start();
  return h;
}

const settle = () => vi.advanceTimersByTimeAsync(0);

function activeSession(extra: SessionData = {}): SessionData {
  return {
    userId: OWNER.uid,
    status: "active",
    createdAt: new Date(T0 - 60_000),
    candidateJoined: true,
    candidateUserId: CANDIDATE.uid,
    expectedCandidateEmail: CANDIDATE.email,
    candidateProcesses: [shell, app],
    customSuspiciousApps: [],
    ...extra,
  };
}

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  logs = [];
  const record = (...args: unknown[]) => {
    logs.push(args.map((a) => (a instanceof Error ? a.message : String(a))).join(" "));
  };
  vi.spyOn(console, "log").mockImplementation(record);
  vi.spyOn(console, "error").mockImplementation(record);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("snapshot handling: who sees what", () => {
  it.each([
    ["no document", null, OWNER, "Session not found."],
    ["a stranger", activeSession(), STRANGER, "You're not authorized to join this session."],
    [
      "an expired session, owner",
      activeSession({ status: "expired" }),
      OWNER,
      "This session has expired and can be deleted from the dashboard.",
    ],
    [
      "an expired session, candidate",
      activeSession({ status: "expired" }),
      CANDIDATE,
      "This session has expired and can be deleted from the dashboard.",
    ],
  ])("%s: error page", async (_what, doc, account, error) => {
    const h = harness(doc, account);
    await settle();
    expect(h.live.getState()).toMatchObject({ error, loading: false });
    // Only the candidate's heartbeat goes on writing; nothing else is written.
    expect(h.store.writes.filter((w) => !("lastCandidateHeartbeat" in w))).toEqual([]);
  });

  it.each([
    ["owner, candidate joined", OWNER, {}, [shell, app]],
    ["owner, candidate not joined", OWNER, { candidateJoined: false }, []],
    ["owner, joined but empty list", OWNER, { candidateProcesses: [] }, []],
    ["candidate", CANDIDATE, {}, [shell, app]],
    ["candidate, no list yet", CANDIDATE, { candidateProcesses: undefined }, []],
  ])("%s: the list shown", async (_what, account, extra, shown) => {
    const h = harness(activeSession(extra), account);
    await settle();
    expect(h.live.getState()).toMatchObject({ error: "", loading: false, processes: shown });
  });

  it("a report that repeats the list keeps the list shown; one that changes it replaces it", async () => {
    const h = harness(activeSession(), OWNER);
    await settle();
    const shown = h.live.getState().processes;
    const states: unknown[] = [];
    h.live.subscribe((state) => states.push(state.processes));
    // The same processes in fresh objects, as every report of an unchanged machine arrives.
    h.store.set({
      candidateProcesses: [{ ...shell }, { ...app }],
      lastUpdate: new Date(T0 + 3000),
    });
    await settle();
    expect(h.live.getState().processes).toBe(shown);
    expect(states.every((processes) => processes === shown)).toBe(true);

    h.store.set({ candidateProcesses: [shell, { ...app, pid: "78" }] });
    await settle();
    expect(h.live.getState().processes).toEqual([shell, { ...app, pid: "78" }]);
    expect(h.live.getState().processes).not.toBe(shown);
  });

  it("a snapshot that repeats the stored custom list keeps the list the screen classified with", async () => {
    const h = harness(activeSession({ customSuspiciousApps: ["zoom"] }), OWNER);
    await settle();
    const stored = h.live.getState().session?.customSuspiciousApps;
    h.store.set({ customSuspiciousApps: ["zoom"], lastUpdate: new Date(T0 + 3000) });
    await settle();
    expect(h.live.getState().session?.lastUpdate).toEqual(new Date(T0 + 3000));
    expect(h.live.getState().session?.customSuspiciousApps).toBe(stored);
    h.store.set({ customSuspiciousApps: ["zoom", "sleep"] });
    await settle();
    expect(h.live.getState().session?.customSuspiciousApps).toEqual(["zoom", "sleep"]);
  });

  it("the expected candidate claims an unclaimed session, then sees their list and beats", async () => {
    const h = harness(activeSession({ candidateUserId: null, candidateJoined: false }), CANDIDATE);
    await settle();
    expect(h.store.writes[0]).toEqual({
      candidateUserId: CANDIDATE.uid,
      candidateJoined: true,
      lastUpdate: new Date(T0),
    });
    expect(h.live.getState()).toMatchObject({ error: "", loading: false, processes: [shell, app] });
    expect(h.store.writesOf("lastCandidateHeartbeat")).toHaveLength(1);
  });

  it("a claim that fails leaves the expected candidate without permission to view", async () => {
    const h = harness(activeSession({ candidateUserId: null, candidateJoined: false }), CANDIDATE);
    h.store.failing.add("candidateUserId");
    await settle();
    expect(logs).toContain("Error claiming session: write refused");
    expect(h.live.getState().error).toBe("You don't have permission to view this session.");
  });

  it("after an expiry elsewhere, deleting the document changes the error to not found; nothing clears it", async () => {
    const h = harness(activeSession(), OWNER);
    await settle();
    h.store.set({ status: "expired" });
    expect(h.live.getState().error).toBe(
      "This session has expired and can be deleted from the dashboard.",
    );
    h.store.doc = null;
    h.store.emit();
    expect(h.live.getState().error).toBe("Session not found.");
    h.store.doc = activeSession();
    h.store.emit();
    await settle();
    expect(h.live.getState().error).toBe("Session not found.");
  });
});

describe("the owner's view of the candidate's link", () => {
  const linkEvents = (h: Harness) =>
    Object.values((h.store.doc?.timeline ?? {}) as Record<string, { kind: string; at: Date }>)
      .filter((e) => e.kind !== "detection")
      .sort((a, b) => +a.at - +b.at)
      .map((e) => [e.kind, +e.at - T0]);

  it("judges a candidate who stops beating disconnected on its own timer, with no snapshot", async () => {
    const h = harness(activeSession({ lastCandidateHeartbeat: new Date(T0) }), OWNER);
    await settle();
    expect(h.live.getState().connection.kind).toBe("connected");
    h.store.listener = null; // the candidate's window is gone: nothing arrives any more
    await vi.advanceTimersByTimeAsync(25_000);
    expect(h.live.getState().disconnected).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.live.getState()).toMatchObject({
      disconnected: true,
      connection: { kind: "disconnected", since: T0 },
    });
    expect(h.store.writesOf("candidateDisconnected")).toEqual([
      expect.objectContaining({ candidateDisconnected: true, lastUpdate: new Date(T0 + 26_000) }),
    ]);
    // Reports stop with the window, before the heartbeat counts as missed.
    expect(linkEvents(h)).toEqual([
      ["reportsStopped", 0],
      ["disconnected", 0],
    ]);
  });

  it("a healthy candidate beating every 10 s is never judged disconnected", async () => {
    const h = harness(activeSession({ lastCandidateHeartbeat: new Date(T0) }), OWNER);
    await settle();
    for (let s = 1; s <= 36; s++) {
      // A beat every 10 s arriving up to 2 s late, reports every 3 s.
      if (s % 10 === 2) h.store.set({ lastCandidateHeartbeat: new Date(T0 + (s - 2) * 1000) });
      if (s % 3 === 0) h.store.set({ candidateLastSeen: new Date(T0 + s * 1000) });
      await vi.advanceTimersByTimeAsync(1_000);
      expect(h.live.getState().connection).toMatchObject({
        kind: "connected",
        reportsStoppedSince: null,
      });
    }
    expect(linkEvents(h)).toEqual([]);
  });

  it("warns when beats go on but reports stop, records it once, and clears when they resume", async () => {
    const h = harness(
      activeSession({ lastCandidateHeartbeat: new Date(T0), candidateLastSeen: new Date(T0) }),
      OWNER,
    );
    await settle();
    for (let s = 1; s <= 20; s++) {
      if (s % 10 === 0) h.store.set({ lastCandidateHeartbeat: new Date(T0 + s * 1000) });
      await vi.advanceTimersByTimeAsync(1_000);
    }
    expect(h.live.getState().connection).toMatchObject({
      kind: "connected",
      reportsStoppedSince: T0,
    });
    h.store.set({ candidateLastSeen: new Date(T0 + 21_000) });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.live.getState().connection).toMatchObject({ reportsStoppedSince: null });
    expect(linkEvents(h)).toEqual([
      ["reportsStopped", 0],
      ["reportsResumed", 20_000],
    ]);
  });

  it("a returning beat records the reconnect; a second screen on the same session adds nothing", async () => {
    const doc = activeSession({ lastCandidateHeartbeat: new Date(T0 - 600_000) });
    const h = harness(doc, OWNER);
    await vi.advanceTimersByTimeAsync(1_000);
    // An old beat is all the screen knows: it waits for the next one before judging.
    expect(h.live.getState().connection).toEqual({ kind: "checking", since: T0 - 600_000 });
    await vi.advanceTimersByTimeAsync(13_000);
    expect(h.live.getState().disconnected).toBe(true);
    // Another of the interviewer's windows opens on what the first has recorded.
    const second = harness(structuredClone(h.store.doc), OWNER);
    await vi.advanceTimersByTimeAsync(14_000);
    expect(
      second.store.writes.filter((w) => Object.keys(w).some((k) => k.startsWith("timeline"))),
    ).toEqual([]);
    h.store.set({ lastCandidateHeartbeat: new Date(T0 + 28_000), candidateDisconnected: false });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.live.getState().disconnected).toBe(false);
    expect(linkEvents(h)).toEqual([
      ["disconnected", -600_000],
      ["reconnected", 28_000],
    ]);
  });

  it("the candidate's screen never judges", async () => {
    const c = harness(activeSession({ lastCandidateHeartbeat: new Date(T0 - 60_000) }), CANDIDATE);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(c.live.getState()).toMatchObject({
      disconnected: false,
      connection: { kind: "waiting" },
    });
    expect(
      c.store.writesOf("candidateDisconnected").every((w) => w.candidateDisconnected === false),
    ).toBe(true);
  });
});

describe("the suspicious process history", () => {
  it("records a flagged process once, and again under a new process ID", async () => {
    const h = harness(activeSession({ candidateProcesses: [shell, coder] }), OWNER);
    await settle();
    expect(h.store.writesOf("suspiciousProcessHistory")).toEqual([
      {
        suspiciousProcessHistory: [
          { pid: "4242", name: coder.name, detectedAt: new Date(T0), sessionId: ID },
        ],
        hasSuspiciousActivity: true,
        lastSuspiciousActivity: new Date(T0),
        lastUpdate: new Date(T0),
      },
    ]);
    // Further reports of the same process add nothing.
    h.store.set({ candidateProcesses: [coder, shell, app] });
    await settle();
    expect(h.store.writesOf("suspiciousProcessHistory")).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(2000);
    h.store.set({ candidateProcesses: [shell, { pid: "5000", name: coder.name }] });
    await settle();
    const history = h.store.doc?.suspiciousProcessHistory as { pid: string; detectedAt: Date }[];
    expect(history.map((e) => e.pid)).toEqual(["4242", "5000"]);
    expect(history[1].detectedAt).toEqual(new Date(T0 + 2000));
  });

  it.each([
    ["a lower-cased cluely path", { pid: "9", name: "/opt/cluely/cluely" }, [], true],
    ["a custom entry in the stored list", { pid: "9", name: "/usr/bin/sleep" }, ["sleep"], true],
    ["an ordinary process", { pid: "9", name: "/usr/bin/sleep" }, [], false],
  ])("%s", async (_what, process, custom, recorded) => {
    const h = harness(
      activeSession({ candidateProcesses: [process], customSuspiciousApps: custom }),
      OWNER,
    );
    await settle();
    expect(h.store.writesOf("suspiciousProcessHistory")).toHaveLength(recorded ? 1 : 0);
  });

  it("only the owner records; a failed write is logged and handling goes on", async () => {
    const c = harness(activeSession({ candidateProcesses: [coder] }), CANDIDATE);
    await settle();
    expect(c.store.writesOf("suspiciousProcessHistory")).toEqual([]);

    const h = harness(activeSession({ candidateProcesses: [coder] }), OWNER);
    h.store.failing.add("suspiciousProcessHistory");
    await settle();
    expect(logs).toContain("Error updating suspicious process history: write refused");
    expect(h.live.getState()).toMatchObject({ processes: [coder], remaining: 3540 });
  });

  it("a pass overtaken by a newer snapshot while waiting for its write leaves the newer state", async () => {
    const h = harness(activeSession({ candidateProcesses: [coder] }), OWNER);
    h.store.echo = false;
    let release!: () => void;
    vi.mocked(h.effects.update).mockImplementationOnce(
      (_id, fields) =>
        new Promise<void>((resolve) => (release = () => void h.store.update(fields).then(resolve))),
    );
    await settle();
    h.store.doc = activeSession({ candidateProcesses: [app] });
    h.store.emit();
    await settle();
    release();
    await settle();
    expect(h.live.getState().processes).toEqual([app]);
  });
});

describe("the lifetime", () => {
  it("counts down from createdAt, expires once at zero, then notifies and leaves", async () => {
    const h = harness(
      activeSession({ createdAt: new Date(T0 - 3590_000), candidateProcesses: [shell, coder] }),
      OWNER,
    );
    await settle();
    expect(h.live.getState().remaining).toBe(10);
    await vi.advanceTimersByTimeAsync(4000);
    expect(h.live.getState().remaining).toBe(6);
    // A snapshot restarts the countdown from the document, not from the screen's count.
    h.store.set({ candidateProcesses: [shell, coder, app] });
    await settle();
    expect(h.live.getState().remaining).toBe(6);
    await vi.advanceTimersByTimeAsync(7000);
    expect(h.store.writesOf("status")).toEqual([
      {
        status: "expired",
        expiredAt: new Date(T0 + 10_000),
        endedBy: OWNER.uid,
        finalProcessCount: 3,
        wasSuspicious: true,
        lastUpdate: new Date(T0 + 10_000),
        manuallyExpired: true,
        endReason: "timeLimit",
      },
    ]);
    expect(h.notices).toEqual([SESSION_EXPIRED_NOTICE]);
    expect(h.paths).toEqual(["/dashboard"]);
  });

  it.each([
    ["created over an hour ago, owner", new Date(T0 - 3700_000), OWNER, [shell], false],
    ["exactly an hour ago, candidate", new Date(T0 - 3600_000), CANDIDATE, [shell, app], false],
  ])("%s: the first snapshot expires it", async (_what, createdAt, account, list, suspicious) => {
    const h = harness(activeSession({ createdAt, candidateProcesses: list }), account);
    await settle();
    expect(h.store.writesOf("status")).toEqual([
      expect.objectContaining({
        status: "expired",
        endedBy: account.uid,
        finalProcessCount: list.length,
        wasSuspicious: suspicious,
      }),
    ]);
    expect(h.paths).toEqual(["/dashboard"]);
  });

  it("no createdAt, no lifetime", async () => {
    const h = harness(activeSession({ createdAt: undefined }), OWNER);
    await settle();
    await vi.advanceTimersByTimeAsync(3_700_000);
    expect(h.live.getState().remaining).toBe(0);
    expect(h.store.writesOf("status")).toEqual([]);
  });
});

describe("expiry", () => {
  it("the candidate's press names the candidate; presses while expiring do nothing", async () => {
    const h = harness(
      activeSession({ suspiciousProcessHistory: [{ pid: "1", name: "x", sessionId: ID }] }),
      CANDIDATE,
    );
    await settle();
    await Promise.all([h.live.expire(), h.live.expire()]);
    expect(h.store.writesOf("status")).toEqual([
      expect.objectContaining({
        endedBy: CANDIDATE.uid,
        wasSuspicious: true,
        finalProcessCount: 2,
        endReason: "byUser",
      }),
    ]);
  });

  it("without a signed-in account the expiry is the system's", async () => {
    const h = harness(activeSession(), null);
    await h.live.expire();
    expect(h.store.writesOf("status")[0]).toMatchObject({
      endedBy: "system",
      finalProcessCount: 0,
      wasSuspicious: false,
    });
  });

  it("a failed expiry logs, notifies, stays and may be tried again", async () => {
    const h = harness(activeSession(), OWNER);
    await settle();
    h.store.failing.add("status");
    await h.live.expire();
    expect(logs).toContain("Error expiring session: write refused");
    expect(h.notices).toEqual([EXPIRY_FAILED_NOTICE]);
    expect(h.paths).toEqual([]);
    expect(h.live.getState().expiring).toBe(false);
    h.store.failing.clear();
    await h.live.expire();
    expect(h.store.writesOf("status")).toHaveLength(1);
    expect(h.paths).toEqual(["/dashboard"]);
  });
});

describe("the candidate's timers", () => {
  it("heartbeat at once and every 10 s, refresh every 5 s, reporter at once and every 3 s while active", async () => {
    const h = harness(activeSession({ status: "waiting" }), CANDIDATE);
    await settle();
    expect(logs.slice(0, 2)).toEqual([`💓 Heartbeat active ${ID}`, "✅ Initial heartbeat written"]);
    expect(h.store.writesOf("lastCandidateHeartbeat")).toEqual([
      { lastCandidateHeartbeat: SERVER_TIME, candidateDisconnected: false },
    ]);
    expect(h.reports).toEqual([]);

    h.store.set({ status: "active" });
    await settle();
    expect(h.reports).toEqual([[shell]]);
    expect(logs).toContain(`Updated 1 processes for session ${ID}`);

    h.hostList = [shell, coder];
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.reports).toHaveLength(2);
    expect(h.store.writesOf("candidateProcesses")).toEqual([
      {
        candidateProcesses: [shell, coder],
        lastUpdate: new Date(T0 + 5000),
        candidateLastSeen: new Date(T0 + 5000),
      },
    ]);
    expect(h.live.getState().processes).toEqual([shell, coder]);

    await vi.advanceTimersByTimeAsync(5000);
    expect(h.store.writesOf("lastCandidateHeartbeat")).toHaveLength(2);
    expect(logs).toContain("📤 Attempting to write heartbeat to Firestore");
    expect(logs).toContain("✅ Heartbeat written");
    expect(h.reports).toHaveLength(4);

    h.live.stop();
    expect(logs.at(-1)).toBe("🛑 Clearing heartbeat interval");
    const calls = vi.mocked(h.effects.listProcesses).mock.calls.length;
    const writes = h.store.writes.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(vi.mocked(h.effects.listProcesses).mock.calls.length).toBe(calls);
    expect(h.store.writes.length).toBe(writes);
  });

  it("failures are logged and the timers go on", async () => {
    const h = harness(activeSession(), CANDIDATE);
    h.store.failing.add("lastCandidateHeartbeat");
    h.store.failing.add("candidateProcesses");
    vi.mocked(h.effects.listProcesses).mockRejectedValueOnce(new Error("no snapshot"));
    vi.mocked(h.effects.reportProcesses)
      .mockResolvedValueOnce()
      .mockRejectedValueOnce(new Error("refused"));
    await vi.advanceTimersByTimeAsync(10_000);
    for (const line of [
      "🔥 Initial heartbeat failed: write refused",
      "Failed to update processes: no snapshot",
      "Failed to update processes: refused",
      "Failed to update candidate processes: write refused",
      "🔥 Heartbeat failed: write refused",
    ]) {
      expect(logs).toContain(line);
    }
    // Cycles after the failures went through.
    expect(h.reports.length).toBeGreaterThan(0);
    expect(logs).toContain(`Updated 1 processes for session ${ID}`);
  });

  it("an error page stops the reporter but not the refresh or the heartbeat", async () => {
    const h = harness(activeSession(), CANDIDATE);
    await settle();
    h.store.set({ status: "expired" });
    const reports = h.reports.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.reports.length).toBe(reports);
    expect(h.store.writesOf("lastCandidateHeartbeat")).toHaveLength(2);
    expect(h.store.writesOf("candidateProcesses")).toHaveLength(2);
  });

  it("the owner's machine never reports", async () => {
    const h = harness(activeSession(), OWNER);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(h.effects.listProcesses).not.toHaveBeenCalled();
    expect(h.store.writesOf("lastCandidateHeartbeat")).toEqual([]);
  });
});

describe("the custom list", () => {
  it("adding flags at once and writes the stored list plus the entry; removing writes it without", async () => {
    const sleeper = { pid: "31", name: "/tmp/x/sleep" };
    const h = harness(
      activeSession({ customSuspiciousApps: ["zoom"], candidateProcesses: [sleeper] }),
      OWNER,
    );
    await settle();
    h.store.echo = false;
    expect(h.live.addCustomApp("  SLEEP ")).toBe(true);
    expect(h.live.getState().customApps).toEqual(["zoom", "sleep"]);
    expect(h.store.writes.at(-1)).toEqual({
      customSuspiciousApps: ["zoom", "sleep"],
      lastUpdate: new Date(T0),
      [`timeline.customAppAdded-sleep-${T0}`]: {
        kind: "customAppAdded",
        at: new Date(T0),
        actor: "interviewer",
        entry: "sleep",
      },
    });
    // Duplicates, in any case, and blanks change nothing.
    expect(h.live.addCustomApp("Sleep")).toBe(false);
    expect(h.live.addCustomApp("   ")).toBe(false);
    h.store.emit();
    await settle();
    expect(h.store.doc?.suspiciousProcessHistory).toEqual([expect.objectContaining({ pid: "31" })]);

    h.live.removeCustomApp("sleep");
    await settle();
    expect(h.live.getState().customApps).toEqual(["zoom"]);
    expect(h.store.writesOf("customSuspiciousApps").at(-1)).toEqual({
      customSuspiciousApps: ["zoom"],
      lastUpdate: new Date(T0),
      [`timeline.customAppRemoved-sleep-${T0}`]: expect.objectContaining({ entry: "sleep" }),
    });
  });

  it("the screen's list follows the stored one; write failures are logged", async () => {
    const h = harness(activeSession({ customSuspiciousApps: ["a"] }), OWNER);
    await settle();
    h.store.failing.add("customSuspiciousApps");
    h.live.addCustomApp("b");
    await settle();
    expect(logs).toContain("Error updating custom suspicious apps: write refused");
    expect(h.live.getState().customApps).toEqual(["a", "b"]);
    h.live.removeCustomApp("a");
    await settle();
    expect(logs).toContain("Error removing custom suspicious app: write refused");
    h.store.set({ customSuspiciousApps: ["c"] });
    expect(h.live.getState().customApps).toEqual(["c"]);
    expect(h.notices).toEqual([]);
  });
});

describe("the video monitor's options", () => {
  const quiet = VIDEO_MONITOR_OPTIONS;

  it("a heartbeat, a 3 s refresh, a quiet expiry, a merged list, custom failures notified", async () => {
    const c = harness(activeSession(), CANDIDATE, quiet);
    await settle();
    await vi.advanceTimersByTimeAsync(3000);
    expect(c.store.writesOf("lastCandidateHeartbeat")).toHaveLength(1);
    expect(c.store.writesOf("candidateProcesses")).toHaveLength(1);

    const o = harness(
      activeSession({
        lastCandidateHeartbeat: new Date(T0 - 60_000),
        customSuspiciousApps: ["a"],
        candidateProcesses: [{ pid: "5", name: "c:\\cluely.exe" }],
      }),
      OWNER,
      quiet,
    );
    await settle();
    expect(o.store.writesOf("suspiciousProcessHistory")).toHaveLength(1);
    o.store.failing.add("customSuspiciousApps");
    o.live.addCustomApp("b");
    await settle();
    o.store.set({ customSuspiciousApps: ["c"] });
    expect(o.live.getState().customApps).toEqual(["a", "b", "c"]);
    expect(o.notices).toEqual([quiet.customAppFailureNotices!.add]);
    await o.live.expire();
    expect(o.notices).toHaveLength(1);
    expect(o.paths).toEqual(["/dashboard"]);
  });
});

describe("the timeline of detections", () => {
  it("one event per run of a tool however many reports show it; dismissing marks it, keeps it", async () => {
    const cluely = { pid: "900", name: "c:\\tools\\cluely\\cluely.exe" };
    const h = harness(activeSession(), OWNER, VIDEO_MONITOR_OPTIONS);
    await settle();
    for (let s = 1; s <= 30; s++) {
      h.store.set({ candidateProcesses: [shell, { ...cluely, pid: s < 15 ? "900" : "901" }] });
      await vi.advanceTimersByTimeAsync(1_000);
    }
    h.store.set({ candidateProcesses: [shell] });
    await settle();
    const timeline = h.store.doc?.timeline as Record<string, Record<string, unknown>>;
    const runs = Object.entries(timeline).filter(([, e]) => e.kind === "detection");
    expect(runs).toHaveLength(1);
    const [id, run] = runs[0];
    expect(run).toMatchObject({
      tool: "Cluely",
      path: cluely.name,
      pids: ["900", "901"],
      firstSeen: new Date(T0),
      lastSeen: new Date(T0 + 29_000),
      goneAt: new Date(T0 + 30_000),
      goneReason: "gone",
    });
    await h.live.dismissDetection(id, "our own screen recorder");
    expect(timeline[id]).not.toHaveProperty("dismissed"); // the store's copy, not the snapshot
    expect((h.store.doc?.timeline as Record<string, Record<string, unknown>>)[id]).toMatchObject({
      kind: "detection",
      dismissed: { note: "our own screen recorder", at: new Date(T0 + 30_000) },
    });
  });
});

describe("a host that does not answer", () => {
  it("fails the cycle after the limit, so reports go on once the host answers again", async () => {
    const h = harness(activeSession(), CANDIDATE);
    let hang = true;
    h.effects.listProcesses = vi.fn(() =>
      hang ? new Promise<ProcessInfo[]>(() => {}) : Promise.resolve([shell]),
    );
    await vi.advanceTimersByTimeAsync(11_000);
    expect(h.reports).toEqual([]);
    expect(logs).toContain(
      "Failed to update processes: list_processes did not answer within 10000 ms",
    );
    hang = false;
    // A look started just before the host recovered still runs into the limit; the next one reports.
    await vi.advanceTimersByTimeAsync(11_000);
    expect(h.reports.length).toBeGreaterThan(0);
  });
});

/** A host that follows its process table: a log of starts and ends, read from a cursor. */
class FollowingHost {
  table: ProcessInfo[] = [shell];
  environment: EnvironmentSignals = {
    virtualMachine: { likely: false, evidence: [] },
    remoteSession: { active: false, evidence: [] },
    displays: { count: 1, mirrored: null },
    captureHiddenWindows: { checked: false, windows: [] },
  };
  private log: { started: boolean; process: ProcessInfo; ranMs: number | null }[] = [];
  start(process: ProcessInfo) {
    this.table = [...this.table, process];
    this.log.push({ started: true, process, ranMs: null });
  }
  end(process: ProcessInfo, ranMs: number) {
    this.table = this.table.filter((p) => p.pid !== process.pid);
    this.log.push({ started: false, process, ranMs });
  }
  /** A process that starts and ends between two looks. */
  flash(process: ProcessInfo, ranMs: number) {
    this.start(process);
    this.end(process, ranMs);
  }
  answer(cursor: string | null): HostProcessAnswer {
    const after = this.log.slice(cursor === null ? 0 : Number(cursor));
    return {
      kind: "changes",
      changes: {
        processes: this.table.map((p) => ({ ...p })),
        started: after.filter((e) => e.started).map((e) => e.process),
        ended: after.filter((e) => !e.started).map((e) => ({ ...e.process, ranMs: e.ranMs })),
        cursor: String(this.log.length),
        environment: structuredClone(this.environment),
      },
    };
  }
}

function withFollowingHost(h: Harness): FollowingHost {
  const host = new FollowingHost();
  vi.mocked(h.effects.listProcessChanges).mockImplementation(async (cursor) => host.answer(cursor));
  return host;
}

/** When the reporter's writes went out, in ms after the start. */
const reportTimes = (h: Harness) =>
  h.store.writesOf("candidateShortLived").map((w) => (w.lastUpdate as Date).getTime() - T0);

describe("the reporter on a host that follows the process table", () => {
  it("writes a flagged start at the next look (at most once a second); the rest every 3 s", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withFollowingHost(h);
    await settle();
    expect(reportTimes(h)).toEqual([0]);
    await vi.advanceTimersByTimeAsync(1_100);
    host.start(coder); // seen at the next look, 1.25 s
    await vi.advanceTimersByTimeAsync(300);
    expect(reportTimes(h)).toEqual([0, 1250]);
    await vi.advanceTimersByTimeAsync(300);
    host.start(coderHelper); // seen at 1.75 s, but the last write was 0.5 s before: 2.25 s
    await vi.advanceTimersByTimeAsync(1_000);
    expect(reportTimes(h)).toEqual([0, 1250, 2250]);
    host.start(app); // nothing flagged: rides with the 3-second report
    await vi.advanceTimersByTimeAsync(2_000);
    expect(reportTimes(h)).toEqual([0, 1250, 2250]);
    await vi.advanceTimersByTimeAsync(1_500);
    expect(reportTimes(h)).toEqual([0, 1250, 2250, 5250]);
    expect(h.store.writes.at(-1)).toMatchObject({
      candidateProcesses: [shell, coder, coderHelper, app],
      candidateShortLived: [],
      candidateLastSeen: new Date(T0 + 5250),
    });
    // The writes go through the page, not the host's command.
    expect(h.reports).toEqual([]);
  });

  it("a process that came and went between two looks is written once, with how long it ran", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withFollowingHost(h);
    await settle();
    const helper = { pid: "300", name: "/usr/bin/true" };
    host.flash(helper, 250);
    host.flash(coder, 400);
    await vi.advanceTimersByTimeAsync(1_000);
    // The flagged one first, then the rest.
    expect(h.store.writesOf("candidateShortLived").map((w) => w.candidateShortLived)).toEqual([
      [],
      [
        { ...coder, ranMs: 400 },
        { ...helper, ranMs: 250 },
      ],
    ]);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(h.store.writesOf("candidateShortLived").at(-1)?.candidateShortLived).toEqual([]);
    expect(h.store.doc?.candidateProcesses).toEqual([shell]);
  });

  it("what a failed write carried goes out with the next one", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withFollowingHost(h);
    await settle();
    h.store.failing.add("candidateShortLived");
    host.flash(coder, 400);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(logs).toContain("Failed to update processes: write refused");
    h.store.failing.clear();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.store.doc?.candidateShortLived).toEqual([{ ...coder, ranMs: 400 }]);
  });

  it("a changed signal is written at the next look, with the readings", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withFollowingHost(h);
    await vi.advanceTimersByTimeAsync(1_500);
    expect(h.store.writesOf("candidateEnvironment")).toHaveLength(1);
    host.environment.remoteSession = { active: true, evidence: ["SSH_CONNECTION is set"] };
    await vi.advanceTimersByTimeAsync(500);
    expect(h.store.writesOf("candidateEnvironment")).toHaveLength(2);
    expect(h.store.doc?.candidateEnvironment).toMatchObject({
      remoteSession: { active: true, evidence: ["SSH_CONNECTION is set"] },
    });
  });
});

/** A following host that holds a waiting question until a start or end after its cursor. */
class WaitingHost extends FollowingHost {
  calls = 0;
  private waiters: (() => void)[] = [];
  override start(process: ProcessInfo) {
    super.start(process);
    this.wake();
  }
  override end(process: ProcessInfo, ranMs: number) {
    super.end(process, ranMs);
    this.wake();
  }
  async ask(cursor: string | null, wait?: HostWait): Promise<HostProcessAnswer> {
    this.calls += 1;
    const news = () => {
      const after = wait?.newerThan ?? cursor;
      const { changes } = this.answer(after) as Extract<HostProcessAnswer, { kind: "changes" }>;
      return changes.started.length + changes.ended.length > 0;
    };
    if (wait !== undefined && !news()) {
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, wait.ms);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    return this.answer(cursor);
  }
  private wake() {
    for (const waiter of this.waiters.splice(0)) waiter();
  }
}

describe("the reporter on a host that waits for a change", () => {
  const withWaitingHost = (h: Harness) => {
    const host = new WaitingHost();
    vi.mocked(h.effects.listProcessChanges).mockImplementation((cursor, wait) =>
      host.ask(cursor, wait),
    );
    return host;
  };

  it("an idle candidate asks the host about once per report, not four times a second", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withWaitingHost(h);
    await settle();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(reportTimes(h)).toEqual([
      0, 3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000, 27000, 30000,
    ]);
    expect(host.calls).toBeLessThanOrEqual(12);
  });

  it("writes a flagged start when the host tells of it, keeping the 1-second gap", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withWaitingHost(h);
    await settle();
    await vi.advanceTimersByTimeAsync(1_100);
    host.start(coder); // told at once: written at 1.1 s
    await vi.advanceTimersByTimeAsync(100);
    expect(reportTimes(h)).toEqual([0, 1100]);
    await vi.advanceTimersByTimeAsync(200);
    host.start(coderHelper); // told at 1.4 s, but the last write was 0.3 s before: 2.1 s
    await vi.advanceTimersByTimeAsync(1_000);
    expect(reportTimes(h)).toEqual([0, 1100, 2100]);
    const calls = host.calls;
    host.start(app); // told, but nothing flagged: waits for the 3-second report
    await vi.advanceTimersByTimeAsync(2_000);
    expect(reportTimes(h)).toEqual([0, 1100, 2100]);
    // The news woke one look; the next waits past it instead of asking again and again.
    expect(host.calls - calls).toBeLessThanOrEqual(2);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(reportTimes(h)).toEqual([0, 1100, 2100, 5100]);
    expect(h.store.writes.at(-1)).toMatchObject({
      candidateProcesses: [shell, coder, coderHelper, app],
    });
  });

  it("a reporter that stopped while its question waited writes nothing when the answer comes", async () => {
    const h = harness(activeSession(), CANDIDATE);
    const host = withWaitingHost(h);
    await settle();
    await vi.advanceTimersByTimeAsync(1_500); // a question is waiting at the host
    h.store.set({ status: "expired" });
    await settle();
    const written = reportTimes(h).length;
    host.start(coder);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(reportTimes(h)).toHaveLength(written);
  });
});

describe("the owner's view of short-lived processes and the environment", () => {
  const environment = (extra: Partial<EnvironmentSignals> = {}): EnvironmentSignals => ({
    virtualMachine: { likely: false, evidence: [] },
    remoteSession: { active: false, evidence: [] },
    displays: { count: 1, mirrored: null },
    captureHiddenWindows: { checked: false, windows: [] },
    ...extra,
  });
  const events = (h: Harness, kind: string) =>
    Object.values((h.store.doc?.timeline ?? {}) as Record<string, Record<string, unknown>>).filter(
      (e) => e.kind === kind,
    );

  it("a flagged short-lived process becomes one closed detection with its life, once", async () => {
    const h = harness(
      activeSession({
        candidateShortLived: [
          { ...coder, ranMs: 400 },
          { pid: "8", name: "/usr/bin/true", ranMs: 100 },
        ],
      }),
      OWNER,
    );
    await settle();
    for (let i = 0; i < 3; i++) {
      h.store.set({ lastUpdate: new Date(Date.now()) });
      await vi.advanceTimersByTimeAsync(1_000);
    }
    const detections = events(h, "detection");
    expect(detections).toEqual([
      expect.objectContaining({
        tool: "Interview Coder",
        path: coder.name,
        pid: coder.pid,
        ranMs: 400,
        firstSeen: new Date(T0 - 400),
        goneAt: new Date(T0),
      }),
    ]);
    expect(h.store.doc?.suspiciousProcessHistory).toEqual([
      { pid: coder.pid, name: coder.name, detectedAt: new Date(T0), sessionId: ID },
    ]);
  });

  it("a short-lived process of a tool whose run is open joins that run", async () => {
    const h = harness(
      activeSession({
        candidateProcesses: [shell, coder],
        candidateShortLived: [{ pid: "4243", name: coder.name, ranMs: 300 }],
      }),
      OWNER,
    );
    await settle();
    await vi.advanceTimersByTimeAsync(1_000);
    h.store.set({ lastUpdate: new Date(Date.now()) });
    await settle();
    expect(events(h, "detection")).toEqual([
      expect.objectContaining({ tool: "Interview Coder", pids: [coder.pid, "4243"] }),
    ]);
    expect(events(h, "detection")[0]).not.toHaveProperty("ranMs");
  });

  it("the environment is recorded when first reported and again on each change only", async () => {
    const h = harness(activeSession({ candidateEnvironment: environment() }), OWNER);
    await settle();
    h.store.set({ candidateEnvironment: environment() });
    await settle();
    expect(events(h, "environment")).toEqual([
      expect.objectContaining({
        title: "Environment reported",
        detail:
          "No remote session · 1 display, mirroring not checked · " +
          "Windows hidden from capture: not checked · No sign of a virtual machine",
      }),
    ]);
    await vi.advanceTimersByTimeAsync(1_000);
    h.store.set({
      candidateEnvironment: environment({
        virtualMachine: { likely: true, evidence: ['firmware sys_vendor: "QEMU"'] },
      }),
    });
    await settle();
    expect(events(h, "environment").map((e) => [e.title, e.detail])).toEqual([
      ["Environment reported", expect.any(String)],
      ["Environment changed", 'Virtual machine likely (firmware sys_vendor: "QEMU")'],
    ]);
  });
});
