// Detection latency of the live monitor: from starting a flagged process on the candidate's side
// (a copy of sleep under an "interview coder" folder) to its row under "Suspicious Processes" on the
// interviewer's screen, over repeated runs in two real app windows against the local cloud.
// Prints p50, p95, min and max; the candidate's 3-second reporter bounds it.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import type { RunningApp } from "../lib/app.ts";
import * as cloud from "../lib/cloud.ts";
import {
  activeSession,
  newSessionId,
  openMonitor,
  openParty,
  signIn,
  startTool,
  stopTool,
  waitFor,
  waitForNoRow,
  waitForRow,
} from "../lib/monitorParties.ts";

const RUNS = Number(process.env.QUOREL_BENCH_RUNS ?? 15);

function percentile(sorted: number[], p: number): number {
  // Nearest rank.
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length));
  return sorted[Math.min(sorted.length, rank) - 1];
}

const opened: RunningApp[] = [];
const profiles = await mkdtemp(path.join(tmpdir(), "quorel-latency-"));
let exitCode = 0;
try {
  const owner = await cloud.createAccount({ verified: true });
  const cand = await cloud.createAccount({ verified: true });
  const [interviewer, candidate] = await Promise.all([
    openParty(path.join(profiles, "interviewer"), opened),
    openParty(path.join(profiles, "candidate"), opened),
  ]);
  await Promise.all([signIn(interviewer, owner), signIn(candidate, cand)]);
  const sessionId = newSessionId("Bn");
  await cloud.seedSession(sessionId, activeSession(owner, cand));
  await Promise.all([openMonitor(interviewer, sessionId), openMonitor(candidate, sessionId)]);
  await waitFor(
    interviewer.page,
    "the candidate's processes",
    `return Number(document.querySelector('[data-testid="figure-total"]')?.textContent) > 0;`,
    null,
    60000,
  );

  const folder = path.join(profiles, "tools", "interview coder");
  const samples: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    // Start at a random phase of the candidate's timers.
    await new Promise((r) => setTimeout(r, Math.random() * 3000));
    const started = performance.now();
    const tool = await startTool(folder);
    await waitForRow(interviewer.page, "suspicious-card", "Interview Coder", tool.pid, 60000);
    samples.push(performance.now() - started);
    await stopTool(tool);
    await waitForNoRow(interviewer.page, "suspicious-card", "Interview Coder", 60000);
  }
  samples.sort((a, b) => a - b);
  const ms = (v: number) => `${Math.round(v)} ms`;
  console.log(`detection latency, process start -> interviewer's row (${samples.length} runs):`);
  console.log(
    `  p50 ${ms(percentile(samples, 50))}  p95 ${ms(percentile(samples, 95))}  min ${ms(samples[0])}  max ${ms(samples.at(-1)!)}`,
  );
} catch (error) {
  console.error("detection latency benchmark failed:", error);
  exitCode = 1;
} finally {
  for (const app of opened) await app.close().catch(() => {});
  await rm(profiles, { recursive: true, force: true });
}
process.exit(exitCode);
