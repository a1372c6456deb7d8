// Prints what a saved write costs with a large store on disk: the stand-in runs as its own process
// with a data file of about 44 MB, and one REST PATCH at a time is timed (each answered only once
// it is on disk). Figures only, nothing is judged.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { writeSnapshot } from "../src/persist.js";
import { ROOT, freePort, launch, rest, stop } from "../test/harness.js";

const STORED_DOCUMENTS = 2000;
const DOCUMENT_BYTES = 22_000; // 2,000 × 22 kB ≈ 44 MB
const WRITES = Number(process.env.FIRESTORE_BENCH_WRITES ?? 200);

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const dir = mkdtempSync(join(tmpdir(), "firestore-bench-"));
const dataFile = join(dir, "firestore.json");
const fill = "z".repeat(DOCUMENT_BYTES);
writeSnapshot(
  dataFile,
  1,
  Array.from({ length: STORED_DOCUMENTS }, (_, i) => ({
    name: `${ROOT}/stored/s${i}`,
    fields: { fill: { stringValue: fill } },
    createTime: 1,
    updateTime: 1,
  })),
);
const port = await freePort();
const base = `http://127.0.0.1:${port}`;
const child = await launch(port, dataFile);
try {
  const times: number[] = [];
  for (let i = 0; i < WRITES; i++) {
    const start = performance.now();
    const r = await rest(base, "PATCH", `sessionJoins/d${i % 50}?updateMask.fieldPaths=n`, {
      fields: { n: { integerValue: String(i) } },
    });
    if (r.status !== 200) throw new Error(`write answered ${r.status}`);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  console.log(
    `firestore stand-in, saved REST PATCH with a ${((STORED_DOCUMENTS * DOCUMENT_BYTES) / 1e6).toFixed(0)} MB store: ` +
      `p50 ${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ms (${WRITES} writes, each on disk before its answer)`,
  );
} finally {
  await stop(child, "SIGKILL");
  rmSync(dir, { recursive: true, force: true });
}
