// cloud/local/start: every part answers once it prints its readiness line, and SIGTERM stops them
// all (the stand-in saving its documents). Uses the fixed local-cloud ports, so the test script
// runs it in a network namespace of its own where those ports are free.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { rest } from "./harness.js";

const cloud = dirname(dirname(dirname(fileURLToPath(import.meta.url))));

function portOpen(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const s = connect(port, "127.0.0.1");
    s.once("connect", () => {
      s.destroy();
      resolve(true);
    });
    s.once("error", () => resolve(false));
  });
}

describe("local cloud start script", () => {
  const data = mkdtempSync(join(tmpdir(), "local-cloud-"));
  after(() => rmSync(data, { recursive: true, force: true }));

  it("starts Auth, Functions and the Firestore stand-in, says when ready, and stops them all on SIGTERM", async () => {
    for (const port of [8080, 9099, 5001])
      assert.equal(await portOpen(port), false, `port ${port} must be free for this test`);
    const child = spawn(join(cloud, "local", "start"), [], {
      env: { ...process.env, QUOREL_LOCAL_DATA: data },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    child.stdout!.on("data", (d: Buffer) => (out += d.toString()));
    child.stderr!.on("data", (d: Buffer) => (err += d.toString()));
    const exited = new Promise<number | null>((resolve) =>
      child.on("exit", (code) => resolve(code)),
    );
    const ready = await Promise.race([
      new Promise<boolean>((resolve) =>
        child.stdout!.on("data", () => out.includes("Local cloud ready") && resolve(true)),
      ),
      exited.then(() => false),
    ]);
    assert.ok(ready, `start failed:\n${out}\n${err}`);
    assert.equal(out.trim(), "Local cloud ready");

    const auth = await (await fetch("http://127.0.0.1:9099/")).json();
    assert.equal(auth.authEmulator.ready, true);
    const signUp = await fetch(
      "http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/accounts:signUp?key=fake-key",
      {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({
          email: "someone@example.com",
          password: "secret123",
          returnSecureToken: true,
        }),
      },
    );
    assert.equal(signUp.status, 200);
    const fn = await fetch("http://127.0.0.1:5001/demo-quorel/us-central1/createVideoRoom", {
      method: "OPTIONS",
    });
    assert.ok(fn.status < 500, `functions answered ${fn.status}`);
    const base = "http://127.0.0.1:8080";
    // The access rules are on: no credential is refused, the administrator's goes through.
    const patch = [
      "PATCH",
      "sessionJoins/cloud1?updateMask.fieldPaths=status",
      { fields: { status: { stringValue: "waiting" } } },
    ] as const;
    assert.equal((await rest(base, ...patch)).status, 403);
    const put = await rest(base, ...patch, { Authorization: "Bearer owner" });
    assert.equal(put.status, 200);
    const standins = existsSync(join(cloud, "local", "standins", "start"))
      ? [8091, 8092, 2525, 8025]
      : [];
    for (const port of standins) assert.equal(await portOpen(port), true, `stand-in port ${port}`);

    child.kill("SIGTERM");
    assert.equal(await exited, 0, err);
    for (const port of [8080, 9099, 5001, ...standins])
      assert.equal(await portOpen(port), false, `port ${port} closed after stop`);
    const saved = JSON.parse(readFileSync(join(data, "firestore.json"), "utf8"));
    assert.deepEqual(
      saved.documents.map((d: { name: string }) => d.name),
      ["projects/demo-quorel/databases/(default)/documents/sessionJoins/cloud1"],
    );
  });
});
