import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { it } from "node:test";

function freePort(): Promise<number> {
  return new Promise((done) => {
    const s = createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address() as { port: number };
      s.close(() => done(port));
    });
  });
}

function accepts(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = createConnection({ port, host: "127.0.0.1" });
    socket.once("connect", () => (socket.destroy(), done(true)));
    socket.once("error", () => done(false));
  });
}

it("start serves every stand-in on the configured ports and stops cleanly on SIGTERM", async () => {
  const [gemini, daily, smtp, mailbox] = [
    await freePort(),
    await freePort(),
    await freePort(),
    await freePort(),
  ];
  const dir = mkdtempSync(join(tmpdir(), "standins-start-"));
  const child = spawn(resolve(__dirname, "..", "start"), [], {
    env: {
      ...process.env,
      GEMINI_STANDIN_PORT: String(gemini),
      DAILY_STANDIN_PORT: String(daily),
      SMTP_SINK_PORT: String(smtp),
      MAILBOX_PORT: String(mailbox),
      DAILY_ROOM_URL_PREFIX: `http://127.0.0.1:${daily}/`,
      QUOREL_MAILBOX_FILE: join(dir, "mailbox.json"),
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  try {
    let out = "";
    await new Promise<void>((done, fail) => {
      child.stdout!.on(
        "data",
        (d: Buffer) => ((out += d.toString()), out.includes("ready") && done()),
      );
      child.once("exit", (code) => fail(new Error(`exited early with ${code}: ${out}`)));
    });
    assert.match(out, new RegExp(`mailbox http://127\\.0\\.0\\.1:${mailbox}/`));
    assert.deepEqual(await Promise.all([gemini, daily, smtp, mailbox].map(accepts)), [
      true,
      true,
      true,
      true,
    ]);
    const room = await fetch(`http://127.0.0.1:${daily}/v1/rooms`, {
      method: "POST",
      headers: { Authorization: "Bearer k" },
      body: '{"name":"r1"}',
    });
    assert.equal(((await room.json()) as { url: string }).url, `http://127.0.0.1:${daily}/r1`);
    const exited = new Promise<number | null>((done) => child.once("exit", (code) => done(code)));
    child.kill("SIGTERM");
    assert.equal(await exited, 0);
    assert.deepEqual(await Promise.all([gemini, daily, smtp, mailbox].map(accepts)), [
      false,
      false,
      false,
      false,
    ]);
  } finally {
    if (child.exitCode === null) child.kill("SIGKILL");
    rmSync(dir, { recursive: true, force: true });
  }
});
