// Prints the latency of each function over loopback (handlers, stand-in providers, injected verifier).
import { performance } from "node:perf_hooks";
import { post, seedSession, startEnv } from "../test/harness";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 200);

function quantile(sorted: number[], q: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function main(): Promise<void> {
  const env = await startEnv({
    emailSendsPerHour: 0,
    analyzeCallsPerHour: 0,
    videoRoomCallsPerHour: 0,
  });
  await seedSession("BenchSession", { owner: "alice", password: "bench-pass" });
  const processes = Array.from({ length: 400 }, (_, i) => ({
    pid: String(1000 + i),
    name: `c:\\program files\\app${i % 60}\\app${i % 60}.exe`,
  }));
  const bodies = {
    analyzeProcesses: { processes },
    sendEmail: {
      sessionId: "BenchSession",
      to: "bench@example.com",
      sessionPassword: "bench-pass",
    },
    createVideoRoom: { sessionName: "Bench room" },
    admitCandidate: { sessionId: "BenchSession", password: "bench-pass" },
  } as const;
  try {
    for (const fn of Object.keys(bodies) as (keyof typeof bodies)[]) {
      const times: number[] = [];
      for (let i = 0; i < ROUNDS; i++) {
        const start = performance.now();
        const answer = await post(env.urls[fn], bodies[fn]);
        times.push(performance.now() - start);
        if (answer.status !== 200)
          throw new Error(`${fn} answered ${answer.status}: ${answer.text}`);
      }
      times.sort((a, b) => a - b);
      console.log(
        `${fn}: ${ROUNDS} calls, median ${quantile(times, 0.5).toFixed(2)} ms, p95 ${quantile(times, 0.95).toFixed(2)} ms, max ${times[times.length - 1].toFixed(2)} ms`,
      );
    }
  } finally {
    await env.close();
  }
}

void main();
