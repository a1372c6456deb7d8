// Prints how fast the stand-in carries writes to listeners: the time from a write on one browser
// context to the snapshot in another (p50, p95), and writes per second, with 1 and 50 listening
// sessions, in memory and (50 sessions) saved to a data file as the local cloud runs it; plus the
// host's REST PATCH rate. Figures only, nothing is judged.
//
// Each streaming figure is printed beside the browser's own cost for the same path and load (a
// bare relay, bench/bareRelay.ts). Writes go back to back (each on the last one's answer) and
// paced (one every PACED_GAP_MS, as monitors write: each listener hears at most one change at a
// time). Back to back, the figures have a long tail on a small machine (the listening
// contexts, the writer and the server share its cores); the relay shows how much of it is the
// browser's own.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { bareRelayLatencies } from "./bareRelay.js";
import {
  type Running,
  call,
  launchBrowser,
  openPage,
  rest,
  startEmulator,
  startPageServer,
} from "../test/harness.js";

// FIRESTORE_BENCH_WRITES scales the run down (quick comparisons on a busy machine).
const SCALE = Number(process.env.FIRESTORE_BENCH_WRITES ?? 200) / 200;
const SEQUENTIAL_WRITES = Math.round(200 * SCALE);
const BURST_WRITES = Math.round(500 * SCALE);
const REST_WRITES = Math.round(500 * SCALE);
const LISTENER_CONTEXTS = 5;
const PACED_GAP_MS = 60;

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const emu = await startEmulator();
// The local cloud keeps its documents in a data file: every answer and listener message then waits
// for the commit's fdatasync. Those runs go to a stand-in of their own.
const dataDir = mkdtempSync(join(tmpdir(), "firestore-bench-"));
const saved = await startEmulator({ dataFile: join(dataDir, "firestore.json") });
const pages = await startPageServer();
const browser = await launchBrowser();

function figures(latencies: number[]): string {
  const sorted = [...latencies].sort((x, y) => x - y);
  return `p50 ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms`;
}

/**
 * Times SEQUENTIAL_WRITES writes from one context as seen by `sessions` listening sessions, the
 * writes back to back or started every `gapMs`.
 */
async function measure(
  target: Running,
  longPolling: boolean,
  sessions: number,
  gapMs = 0,
  note = "",
) {
  await fetch(`${target.base}/emulator/v1/projects/demo-quorel/databases/(default)/documents`, {
    method: "DELETE",
  });
  const ids = Array.from({ length: sessions }, (_, i) => `bench${String(i).padStart(3, "0")}`);
  for (const id of ids)
    await rest(target.base, "PATCH", `sessionJoins/${id}`, {
      fields: { status: { stringValue: "active" } },
    });
  const writer = await openPage(browser, pages.url, target.port, longPolling);
  // Listening sessions spread over a few contexts, each with its own SDK and channels.
  const listeners: Page[] = [];
  const groups = Math.min(LISTENER_CONTEXTS, sessions);
  for (let g = 0; g < groups; g++) {
    const page = await openPage(browser, pages.url, target.port, longPolling);
    const mine = ids.filter((_, i) => i % groups === g);
    await page.evaluate(`bench.listenMany(${JSON.stringify(mine)})`);
    listeners.push(page);
  }
  // The writer's streams are open before timing starts: a read opens Listen, a write that
  // changes nothing opens Write (the SDK opens each on first use).
  await call(writer, "read", ids[0]);
  await call(writer, "update", ids[0], { status: "active" });
  const eachMs = (await writer.evaluate(
    `bench.writeEach(${JSON.stringify(ids)}, ${SEQUENTIAL_WRITES}, ${gapMs})`,
  )) as number;
  let all: number[] = [];
  for (const page of listeners) {
    await page.waitForFunction(
      `bench.latencies.length >= ${Math.floor(SEQUENTIAL_WRITES / listeners.length) - 1}`,
      undefined,
      { timeout: 60_000 },
    );
    all = all.concat((await page.evaluate("bench.latencies")) as number[]);
  }
  const mode = longPolling ? "long-polling" : "streaming";
  const load = gapMs > 0 ? `a write every ${gapMs} ms` : "writes back to back";
  // The goal holds for 50 listening sessions: p95 within 20 ms streaming, 60 ms long-polling.
  const goal = sessions === 50 ? ` (goal ≤ ${longPolling ? 60 : 20} ms)` : "";
  let rates = "";
  if (gapMs === 0) {
    const burstMs = (await writer.evaluate(
      `bench.writeBurst(${JSON.stringify(ids)}, ${BURST_WRITES})`,
    )) as number;
    rates =
      `; writes/s one at a time ${((SEQUENTIAL_WRITES * 1000) / eachMs).toFixed(0)}, ` +
      `pipelined ${((BURST_WRITES * 1000) / burstMs).toFixed(0)}`;
  }
  console.log(
    `firestore stand-in, ${mode}, ${sessions} listening session(s), ${load}${note}: ` +
      `propagation ${figures(all)}${goal} (${all.length} snapshots)${rates}`,
  );
  for (const page of [writer, ...listeners]) await page.context().close();
  // The saved runs repeat a load already measured in memory: its relay figure stands for them.
  if (!longPolling && target === emu) {
    const relay = await bareRelayLatencies(browser, groups, SEQUENTIAL_WRITES, gapMs);
    console.log(`  the browser alone on the same path and load (a bare relay): ${figures(relay)}`);
  }
}

try {
  for (const longPolling of [false, true])
    for (const sessions of [1, 50])
      for (const gapMs of [0, PACED_GAP_MS]) await measure(emu, longPolling, sessions, gapMs);
  for (const longPolling of [false, true])
    await measure(saved, longPolling, 50, PACED_GAP_MS, ", saved to a data file");
  const start = performance.now();
  for (let i = 0; i < REST_WRITES; i++) {
    await rest(
      emu.base,
      "PATCH",
      `sessionJoins/rest${i % 50}?updateMask.fieldPaths=candidateProcesses`,
      {
        fields: {
          candidateProcesses: {
            arrayValue: {
              values: [
                {
                  mapValue: {
                    fields: { pid: { stringValue: String(i) }, name: { stringValue: "x" } },
                  },
                },
              ],
            },
          },
        },
      },
    );
  }
  console.log(
    `firestore stand-in, REST PATCH one at a time: ${((REST_WRITES * 1000) / (performance.now() - start)).toFixed(0)} writes/s`,
  );
} finally {
  await browser.close();
  await pages.close();
  await emu.stop();
  await saved.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
