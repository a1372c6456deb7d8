// CPU an idle window costs on each screen: the real window offscreen, against the local cloud,
// brought to a screen and then left alone; the CPU time of its whole process tree (the host and
// the web engine's helper processes) over the sample, as a share of one core, with the DevTools
// connection closed as it is for the window's users. The monitors, which keep a listener and
// timers going, are sampled twice: the first minute, which still carries the page's start-up work
// (the script engine compiling what runs often, the collections that follow loading; it fades over
// the first minutes), and a minute once the screen has been open for a while, as the window runs
// for the rest of an interview. Prints figures only.
//   IDLE_CPU_SECONDS          length of each sample (default 60)
//   IDLE_CPU_SETTLED_SECONDS  how long a monitor is open before its second sample (default 300;
//                             0 skips it)
import { readdirSync, readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import type { CDPSession } from "playwright-core";
import type { RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";
import {
  activeSession,
  go,
  newSessionId,
  openMonitor,
  openParty,
  signIn,
  waitFor,
  type Party,
} from "../lib/monitorParties.ts";

const SECONDS = Number(process.env.IDLE_CPU_SECONDS ?? 60);
const SETTLED_SECONDS = Number(process.env.IDLE_CPU_SETTLED_SECONDS ?? 300);
const GOAL_PERCENT = 3;
const METRICS_SECONDS = Math.min(10, SECONDS);
// Closing the DevTools connection is work of its own for several seconds (the engine tears its
// agents down, the page hears a focus change): no user's window does it, so the sample starts
// after it.
const DETACH_SETTLE_MS = 10_000;
const WELCOME_LINE = "Next-gen AI built for real-time session visibility and integrity";
// Linux reports process times in clock ticks; 100 per second on every kernel built the usual way.
const TICKS_PER_SECOND = 100;

/** utime + stime (ticks) of every process in the tree under `root`, by pid. */
function treeTimes(root: number): Map<number, number> {
  const parent = new Map<number, number>();
  const ticks = new Map<number, number>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // exited meanwhile
    }
    // The command name may hold spaces and parentheses: fields are counted after its last ")".
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const pid = Number(entry);
    parent.set(pid, Number(fields[1]));
    ticks.set(pid, Number(fields[11]) + Number(fields[12]));
  }
  const inTree = (pid: number): boolean => {
    for (let at: number | undefined = pid; at !== undefined && at > 1; at = parent.get(at))
      if (at === root) return true;
    return false;
  };
  const tree = new Map<number, number>();
  for (const [pid, t] of ticks) if (inTree(pid)) tree.set(pid, t);
  return tree;
}

async function idlePercent(app: RunningApp): Promise<number> {
  const root = app.child.pid;
  if (root === undefined) throw new Error("the window has no process ID");
  const before = treeTimes(root);
  const started = performance.now();
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  const after = treeTimes(root);
  const elapsed = (performance.now() - started) / 1000;
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) ?? 0);
  return (used / TICKS_PER_SECOND / elapsed) * 100;
}

/**
 * The page is told it has the focus, as a window in front of the candidate has: an offscreen
 * window has none, and the page rests its animations when unfocused.
 */
async function focused(party: Party): Promise<void> {
  const session = await party.page.context().newCDPSession(party.page);
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
}

type Metrics = Record<string, number>;
async function pageMetrics(session: CDPSession): Promise<Metrics> {
  const { metrics } = await session.send("Performance.getMetrics");
  return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
}

const results: { screen: string; first: number; settled: number | null }[] = [];
/** `settles`: a screen with a listener and timers, sampled again once it has been open a while. */
async function measure(screen: string, party: Party, settles = false): Promise<void> {
  const shownAt = performance.now();
  // Let the screen settle (fonts, first snapshots, the first report) and, as nobody touches an
  // idle window, its background come to rest after the last input, before sampling.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await waitFor(
    party.page,
    "the background at rest",
    `return document.querySelector(".background-resting") !== null;`,
    null,
    30000,
  );
  const state = await party.page.evaluate(
    () => `${document.visibilityState}, ${document.hasFocus() ? "focused" : "unfocused"}`,
  );
  // Sampled with the DevTools connection closed, as the window runs for its users. The emulated
  // focus goes with it; the background is at rest either way (waited for above).
  const [first, settled] = await party.app.withoutDebugger(async () => {
    await new Promise((resolve) => setTimeout(resolve, DETACH_SETTLE_MS));
    const early = await idlePercent(party.app);
    if (!settles || SETTLED_SECONDS <= 0) return [early, null];
    const left = shownAt + SETTLED_SECONDS * 1000 - performance.now();
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, left)));
    return [early, await idlePercent(party.app)];
  });
  party.page = party.app.page;
  await focused(party);
  // What the page does, to tell the page's own work from the engine's: a shorter look with the
  // debugger attached (its counters start with each connection).
  const session = await party.page.context().newCDPSession(party.page);
  await session.send("Performance.enable");
  const before = await pageMetrics(session);
  await new Promise((resolve) => setTimeout(resolve, METRICS_SECONDS * 1000));
  const after = await pageMetrics(session);
  await session.detach();
  const per = (name: string) => ((after[name] ?? 0) - (before[name] ?? 0)) / METRICS_SECONDS;
  results.push({ screen, first, settled });
  const later =
    settled === null ? "" : `; ${settled.toFixed(1)}% after ${SETTLED_SECONDS} s on the screen`;
  console.log(
    `  ${screen}: ${first.toFixed(1)}% of one core in the first ${SECONDS} s${later} ` +
      `(${state}; no debugger attached)`,
  );
  console.log(
    `    page per second (${METRICS_SECONDS} s, debugger attached): ${(per("TaskDuration") * 1000).toFixed(1)} ms tasks, ` +
      `${(per("ScriptDuration") * 1000).toFixed(1)} ms script, ` +
      `${per("RecalcStyleCount").toFixed(2)} style recalcs, ${per("LayoutCount").toFixed(2)} layouts`,
  );
}

const profiles = await mkdtemp(path.join(tmpdir(), "quorel-idle-cpu-"));
const opened: RunningApp[] = [];
try {
  const owner = await cloud.createAccount({ verified: true, displayName: "Bench Interviewer" });
  const cand = await cloud.createAccount({ verified: true, displayName: "Bench Candidate" });
  console.log(`idle CPU per screen, ${SECONDS} s each, goal ≤ ${GOAL_PERCENT}% of one core:`);

  const interviewer = await openParty(path.join(profiles, "interviewer"), opened);
  await focused(interviewer);
  await waitFor(
    interviewer.page,
    "the welcome screen",
    `return document.body.innerText.includes(arg);`,
    WELCOME_LINE,
  );
  await measure("welcome", interviewer);

  await signIn(interviewer, owner);
  await measure("dashboard", interviewer);

  // The candidate's window reports its processes on the live monitor of an active session.
  const liveId = newSessionId("Cpu");
  await cloud.seedSession(liveId, activeSession(owner, cand));
  const candidate = await openParty(path.join(profiles, "candidate"), opened);
  await focused(candidate);
  await signIn(candidate, cand);
  await openMonitor(candidate, liveId);
  await waitFor(
    candidate.page,
    "the candidate's reports",
    `return Number(document.querySelector('[data-testid="figure-total"]')?.textContent) > 0;`,
    null,
    90000,
  );
  await measure("live monitor, reporting candidate", candidate, true);

  await openMonitor(interviewer, liveId);
  await waitFor(
    interviewer.page,
    "the candidate's processes",
    `return Number(document.querySelector('[data-testid="figure-total"]')?.textContent) > 0;`,
    null,
    90000,
  );
  await measure("live monitor, interviewer", interviewer, true);
  await candidate.app.close();

  const videoId = newSessionId("Cpv");
  await cloud.seedSession(
    videoId,
    activeSession(owner, cand, { name: "Video", sessionType: "video", videoUrl: "" }),
  );
  await go(interviewer.page, `/video-session-monitor/${videoId}`);
  await waitFor(
    interviewer.page,
    "the video monitor",
    `return document.body.innerText.includes("Video Interview Session");`,
    null,
    60000,
  );
  await measure("video monitor, interviewer", interviewer, true);

  const over = (figure: (row: (typeof results)[number]) => number | null) =>
    results.filter((row) => (figure(row) ?? 0) > GOAL_PERCENT).map((row) => row.screen);
  const early = over((row) => row.first);
  const settled = over((row) => row.settled);
  console.log(
    early.length
      ? `  over the goal in the first ${SECONDS} s: ${early.join(", ")}`
      : `  every screen within the goal in the first ${SECONDS} s`,
  );
  if (SETTLED_SECONDS > 0) {
    console.log(
      settled.length
        ? `  over the goal once settled: ${settled.join(", ")}`
        : "  every monitor within the goal once settled",
    );
  }
} finally {
  for (const app of opened) await app.close().catch(() => {});
  await rm(profiles, { recursive: true, force: true });
}
