// The desktop host's real REST writer (its join and process-report commands, run by the host's
// own stand-in tests) writing into sessions that a page listens to over the web SDK.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { type Running, type Snap, TRANSPORTS, call, startEmulator, useBrowser } from "./harness.js";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const hostTests = join(repo, "build", "host", "quorel_tests");

interface Row {
  id: string;
  data: Record<string, unknown>;
}

describe(
  "host REST writer seen by a listening page",
  { skip: existsSync(hostTests) ? false : "build/host/quorel_tests is not built" },
  () => {
    const browser = useBrowser();

    for (const transport of TRANSPORTS) {
      it(`delivers the host's join and process reports to the page (${transport.name})`, async () => {
        const emu: Running = await startEmulator();
        const page = await browser.open(emu.port, transport.longPolling);
        try {
          await call(page, "listenAll", "all");
          await page.waitForFunction(`(api.snaps.all || []).length >= 1`, undefined, {
            timeout: 20_000,
          });
          const run = await promisify(execFile)(hostTests, ["--gtest_filter=FirestoreStandIn.*"], {
            env: { ...process.env, QUOREL_FIRESTORE_STANDIN_URL: emu.base },
          });
          assert.match(run.stdout, /\[ {2}PASSED {2}\] [1-9]\d* tests?\./);
          const final = await page.waitForFunction(
            `(() => { const l = api.snaps.all; const rows = l[l.length - 1].data;
             const joined = rows.some((r) => "candidateJoinedAt" in r.data);
             const emptied = rows.some((r) => r.data.status === "active" && Array.isArray(r.data.candidateProcesses) && r.data.candidateProcesses.length === 0);
             return joined && emptied ? rows : null; })()`,
            undefined,
            { timeout: 20_000 },
          );
          const rows = (await final.jsonValue()) as Row[];
          const seen = (await page.evaluate("api.snaps.all")) as Snap[];

          // The join on a missing session created it with the masked fields only.
          const joined = rows.find((r) => "candidateJoinedAt" in r.data)!;
          assert.deepEqual(Object.keys(joined.data).sort(), [
            "candidateJoined",
            "candidateJoinedAt",
            "candidateProcesses",
            "candidateUserId",
            "lastUpdate",
          ]);
          assert.deepEqual(joined.data.candidateProcesses, [
            { pid: "1", name: "/sbin/init" },
            { pid: "77", name: 'c:\\x "q"\\café.exe' },
          ]);
          assert.equal(typeof (joined.data.lastUpdate as { ms: number }).ms, "number");

          // The reports replaced the list of a session the page already held, leaving its other fields.
          const reported = rows.find(
            (r) =>
              r.data.status === "active" && (r.data.candidateProcesses as unknown[]).length === 0,
          )!;
          assert.equal(reported.data.status, "active");
          assert.equal(reported.data.userId, "owner");
          const lists = seen
            .map(
              (s) => (s.data as Row[]).find((r) => r.id === reported.id)?.data.candidateProcesses,
            )
            .filter(Boolean);
          const withProcesses = lists.filter(
            (l) => Array.isArray(l) && l.length > 0 && typeof l[0] === "object",
          );
          assert.ok(withProcesses.length > 0, "the page saw a reported process list");
          for (const l of withProcesses) {
            assert.ok(
              JSON.stringify(l) === JSON.stringify([{ pid: "10", name: "a" }]) ||
                JSON.stringify(l) ===
                  JSON.stringify([
                    { pid: "20", name: "b" },
                    { pid: "21", name: "c" },
                  ]),
              JSON.stringify(l),
            );
          }
        } finally {
          await page.context().close();
          await emu.stop();
        }
      });
    }
  },
);
