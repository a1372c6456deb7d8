import { join } from "node:path";
import { dailyStandin } from "./daily";
import { geminiStandin } from "./gemini";
import { Mailbox } from "./mailbox";
import { mailboxWeb } from "./mailboxWeb";
import { startSmtpSink } from "./smtpSink";
import { listen, type Running } from "./web";

function port(name: string, fallback: number): number {
  const value = Number(process.env[name] ?? fallback);
  if (!Number.isInteger(value) || value < 0 || value > 65535)
    throw new Error(`${name} is not a port number`);
  return value;
}

async function main(): Promise<void> {
  const repo = join(__dirname, "..", "..", "..", "..");
  const mailbox = new Mailbox(
    process.env.QUOREL_MAILBOX_FILE ?? join(repo, "build", "local", "mailbox.json"),
  );
  const roomUrlPrefix = process.env.DAILY_ROOM_URL_PREFIX ?? "http://127.0.0.1:8092/";
  const running: Running[] = [];
  const stop = async (code: number) => {
    await Promise.allSettled(running.map((r) => r.close()));
    process.exit(code);
  };
  process.on("SIGTERM", () => void stop(0));
  process.on("SIGINT", () => void stop(0));
  try {
    const gemini = await listen(geminiStandin().handler, port("GEMINI_STANDIN_PORT", 8091));
    running.push(gemini);
    const daily = await listen(
      dailyStandin(roomUrlPrefix).handler,
      port("DAILY_STANDIN_PORT", 8092),
    );
    running.push(daily);
    const smtp = await startSmtpSink(mailbox, port("SMTP_SINK_PORT", 2525));
    running.push(smtp);
    const web = await listen(
      mailboxWeb(mailbox, {
        authEmulatorUrl: process.env.AUTH_EMULATOR_URL ?? "http://127.0.0.1:9099",
        projectId: process.env.QUOREL_PROJECT_ID ?? "demo-quorel",
      }),
      port("MAILBOX_PORT", 8025),
    );
    running.push(web);
    console.log(
      `standins: ready (gemini http://127.0.0.1:${gemini.port}, daily http://127.0.0.1:${daily.port}, ` +
        `smtp 127.0.0.1:${smtp.port}, mailbox http://127.0.0.1:${web.port}/)`,
    );
  } catch (err) {
    console.error(`standins: could not start: ${err instanceof Error ? err.message : String(err)}`);
    await stop(1);
  }
}

void main();
