// Saved before answered: writes acknowledged over REST and over the web SDK's Write stream are all
// there after kill -9 and a restart, across journal compactions; a data file in the whole-store
// shape of earlier versions is read; a torn last journal record is dropped and later writes survive.
import assert from "node:assert/strict";
import { appendFileSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { journalOf, writeSnapshot } from "../src/persist.js";
import { ROOT, freePort, launch, rest, stop, useBrowser, useTempDir } from "./harness.js";

const int = (n: number) => ({ integerValue: String(n) });

/** Every document of the collection, by ID. */
async function listed(base: string, collection: string): Promise<Map<string, any>> {
  const got = await rest(base, "GET", collection);
  assert.equal(got.status, 200);
  return new Map(
    (got.json.documents ?? []).map((d: any) => [d.name.slice(d.name.lastIndexOf("/") + 1), d]),
  );
}

describe("durability", () => {
  const browser = useBrowser();
  const dir = useTempDir("firestore-durability-");

  it("loses no acknowledged write to kill -9, with compactions under way", async () => {
    const dataFile = join(dir, "firestore.json");
    // A store saved by an earlier version: one whole-store file, no journal.
    const bulk = "x".repeat(2000);
    writeSnapshot(
      dataFile,
      1,
      Array.from({ length: 200 }, (_, i) => ({
        name: `${ROOT}/old/o${i}`,
        fields: { i: int(i), bulk: { stringValue: bulk } },
        createTime: 1,
        updateTime: 1,
      })),
    );
    const port = await freePort();
    const base = `http://127.0.0.1:${port}`;
    // A small compaction size, so the run folds the journal into the snapshot several times.
    let child = await launch(port, dataFile, ["--compact-at", "65536"]);
    const page = await browser.open(port, false);
    const restAcked: number[] = [];
    try {
      assert.equal((await listed(base, "old")).size, 200);

      // The page writes one document after another and notes each one the SDK saw acknowledged.
      await page.evaluate(`(async () => {
        window.acked = [];
        for (let i = 0; ; i++) {
          if ((await api.set("sdk" + i, { i, bulk: ${JSON.stringify(bulk)} })) !== "ok") break;
          window.acked.push(i);
        }
      })(); 0`);
      // Sixteen REST writers at once; the process is killed while they are mid-flight.
      let next = 0;
      let killed = false;
      const writer = async () => {
        while (!killed) {
          const i = next++;
          try {
            const r = await rest(base, "PATCH", `rest/r${i}`, {
              fields: { i: int(i), bulk: { stringValue: bulk } },
            });
            if (r.status === 200) restAcked.push(i);
          } catch {
            return; // the connection died with the process
          }
        }
      };
      const writers = Array.from({ length: 16 }, writer);
      while (restAcked.length < 600) await new Promise((r) => setTimeout(r, 5));
      killed = true;
      await stop(child, "SIGKILL");
      await Promise.all(writers);
      const sdkAcked = (await page.evaluate("window.acked.slice()")) as number[];
      assert.ok(sdkAcked.length > 10, `the page had ${sdkAcked.length} writes acknowledged`);

      child = await launch(port, dataFile, ["--compact-at", "65536"]);
      const restDocs = await listed(base, "rest");
      const lostRest = restAcked.filter(
        (i) => restDocs.get(`r${i}`)?.fields.i.integerValue !== String(i),
      );
      assert.deepEqual(lostRest, [], `${lostRest.length} of ${restAcked.length} REST writes lost`);
      const sdkDocs = await listed(base, "sessionJoins");
      const lostSdk = sdkAcked.filter(
        (i) => sdkDocs.get(`sdk${i}`)?.fields.i.integerValue !== String(i),
      );
      assert.deepEqual(lostSdk, [], `${lostSdk.length} of ${sdkAcked.length} SDK writes lost`);
      assert.equal((await listed(base, "old")).size, 200);
      // The journal was folded into the snapshot during the run (it holds the new documents).
      const snapshot = JSON.parse(readFileSync(dataFile, "utf8"));
      assert.ok(snapshot.documents.some((d: { name: string }) => d.name.includes("/rest/")));
      assert.ok(statSync(journalOf(dataFile)).size < statSync(dataFile).size);
    } finally {
      await page.context().close();
      await stop(child, "SIGKILL");
    }
  });

  it("drops a torn last journal record and keeps the writes made after it, and a reset", async () => {
    const dataFile = join(dir, "torn.json");
    const port = await freePort();
    const base = `http://127.0.0.1:${port}`;
    let child = await launch(port, dataFile);
    try {
      assert.equal((await rest(base, "PATCH", "t/a", { fields: { n: int(1) } })).status, 200);
      await stop(child, "SIGKILL");
      // A record cut off mid-write, as a crash during an append leaves it.
      appendFileSync(journalOf(dataFile), '0badc0de {"t":99,"set":[{"name":"');
      child = await launch(port, dataFile);
      assert.deepEqual((await rest(base, "GET", "t/a")).json.fields, { n: int(1) });
      assert.equal((await rest(base, "PATCH", "t/b", { fields: { n: int(2) } })).status, 200);
      await stop(child, "SIGKILL");
      child = await launch(port, dataFile);
      const docs = await listed(base, "t");
      assert.deepEqual([...docs.keys()].sort(), ["a", "b"]);
      assert.deepEqual(docs.get("b").fields, { n: int(2) });
      // A reset is journaled too: after it and a crash, only what came later is there.
      const reset = await fetch(`${base}/emulator/v1/${ROOT}`, { method: "DELETE" });
      assert.equal(reset.status, 200);
      assert.equal((await rest(base, "PATCH", "t/c", { fields: { n: int(3) } })).status, 200);
      await stop(child, "SIGKILL");
      child = await launch(port, dataFile);
      assert.deepEqual([...(await listed(base, "t")).keys()], ["c"]);
    } finally {
      await stop(child, "SIGKILL");
    }
  });
});
