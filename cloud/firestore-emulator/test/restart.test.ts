// The stand-in as a process of its own: documents survive a restart (clean stop or kill), and the
// web SDK reconnects by itself and goes on listening and writing.
import assert from "node:assert/strict";
import {} from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import {
  TRANSPORTS,
  call,
  freePort,
  latestData,
  launch,
  rest,
  stop,
  useBrowser,
  useTempDir,
} from "./harness.js";

const str = (s: string) => ({ stringValue: s });

describe("restart", () => {
  const browser = useBrowser();
  const dir = useTempDir("firestore-restart-");

  for (const [i, transport] of TRANSPORTS.entries()) {
    // One restart cleanly stopped, one killed: both keep what was answered before.
    const signal: NodeJS.Signals = i === 0 ? "SIGTERM" : "SIGKILL";
    it(`keeps the data and the ${transport.name} SDK reconnects by itself (stopped with ${signal})`, async () => {
      const port = await freePort();
      const base = `http://127.0.0.1:${port}`;
      const dataFile = join(dir, `${transport.name}.json`);
      let child = await launch(port, dataFile);
      const page = await browser.open(port, transport.longPolling);
      try {
        assert.equal(await call(page, "set", "keep1", { status: "waiting", n: 1 }), "ok");
        await call(page, "listen", "k", "keep1");
        await latestData(page, "k", { status: "waiting", n: 1 });

        await stop(child, signal);
        child = await launch(port, dataFile);

        // Saved before the restart, there after it.
        const got = await rest(base, "GET", "sessionJoins/keep1");
        assert.deepEqual(got.json.fields, { status: str("waiting"), n: { integerValue: "1" } });
        // The listener comes back on its own and hears writes made after the restart...
        await rest(base, "PATCH", "sessionJoins/keep1?updateMask.fieldPaths=status", {
          fields: { status: str("active") },
        });
        await latestData(page, "k", { status: "active", n: 1 });
        // ...and the page's own writes go through again.
        assert.equal(await call(page, "update", "keep1", { n: 2 }), "ok");
        assert.deepEqual((await rest(base, "GET", "sessionJoins/keep1")).json.fields.n, {
          integerValue: "2",
        });
      } finally {
        await page.context().close();
        await stop(child, "SIGTERM");
      }
    });
  }
});
