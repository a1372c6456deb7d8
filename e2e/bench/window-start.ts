// The window's start-to-first-page time: from just before the process starts to the load event
// of the first app:// page, read from the page's own navigation timing (same wall clock).
// usage: node --import tsx bench/window-start.ts [runs]

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchApp } from "../lib/app.ts";

const runs = Number(process.argv[2] ?? 5);
const work = await mkdtemp(path.join(tmpdir(), "quorel-start-"));
const cold: number[] = [];
const warm: number[] = [];
try {
  for (let i = 0; i < runs; i++) {
    // A fresh profile (first start) and then the same profile again (every later start).
    for (const [label, list] of [
      ["cold", cold],
      ["warm", warm],
    ] as const) {
      const app = await launchApp({ profile: path.join(work, `p${i}`) });
      const loadEnd = await app.page.evaluate(() => performance.timing.loadEventEnd);
      list.push(loadEnd - app.startedAt);
      await app.close();
      void label;
    }
  }
} finally {
  await rm(work, { recursive: true, force: true });
}
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`window start to first page load, median of ${runs} (all runs):`);
console.log(
  `  new profile     ${median(cold).toFixed(0).padStart(6)} ms  (${cold.map((x) => x.toFixed(0)).join(", ")})`,
);
console.log(
  `  same profile    ${median(warm).toFixed(0).padStart(6)} ms  (${warm.map((x) => x.toFixed(0)).join(", ")})`,
);
