// Detection latency of the live monitor: from starting a flagged process on the candidate's side
// (a copy of sleep under an "interview coder" folder) to its row under "Suspicious Processes" on the
// interviewer's screen, over repeated runs in two real app windows against the local cloud.
// Prints p50, p95, min and max (goal: p95 at most 1.5 s); the candidate's screen looks for changes
// every half second and writes one at most once a second. Then the same for a tool living half a
// second, from its start to its detection in the interviewer's timeline.
import {
  partyFolder,
  startLiveMonitor,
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

const parties = partyFolder("quorel-latency-");
let exitCode = 0;
try {
  await parties.create();
  const { interviewer } = await startLiveMonitor(parties, "Bn");

  const samples: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    // Start at a random phase of the candidate's timers.
    await new Promise((r) => setTimeout(r, Math.random() * 3000));
    const started = performance.now();
    const tool = await parties.startTool("interview coder");
    await waitForRow(interviewer.page, "suspicious-card", "Interview Coder", tool.pid, 60000);
    samples.push(performance.now() - started);
    await stopTool(tool);
    await waitForNoRow(interviewer.page, "suspicious-card", "Interview Coder", 60000);
  }
  const ms = (v: number) => `${Math.round(v)} ms`;
  const report = (title: string, values: number[]) => {
    values.sort((a, b) => a - b);
    console.log(`${title} (${values.length} runs):`);
    console.log(
      `  p50 ${ms(percentile(values, 50))}  p95 ${ms(percentile(values, 95))}  min ${ms(values[0])}  max ${ms(values.at(-1)!)}`,
    );
  };
  report("detection latency, process start -> interviewer's row", samples);

  const brief: number[] = [];
  let missed = 0;
  for (let run = 0; run < RUNS; run++) {
    await new Promise((r) => setTimeout(r, Math.random() * 3000));
    const started = performance.now();
    const tool = await parties.startTool("interview coder", "sleep", 0.5);
    try {
      await waitFor(
        interviewer.page,
        `a detection naming PID ${tool.pid}`,
        `return [...document.querySelectorAll('[data-testid="timeline-event"][data-kind="detection"]')].some((e) => new RegExp("\\\\b" + arg + "\\\\b").test(e.textContent));`,
        String(tool.pid),
        30000,
      );
      brief.push(performance.now() - started);
    } catch {
      missed += 1;
    }
  }
  if (missed > 0)
    console.log(`a tool living 0.5 s: ${missed} of ${RUNS} runs never reached the timeline`);
  report("a tool living 0.5 s, start -> interviewer's timeline", brief);
} catch (error) {
  console.error("detection latency benchmark failed:", error);
  exitCode = 1;
} finally {
  await parties.dispose();
}
process.exit(exitCode);
