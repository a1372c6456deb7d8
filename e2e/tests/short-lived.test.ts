// A tool that lives half a second on the candidate's machine, shorter than the gap between two
// process reports, still reaches the interviewer's timeline: every run, with its PID. Also the
// candidate's environment signals reach the interviewer's Environment card and timeline.
import assert from "node:assert/strict";
import { once } from "node:events";
import { describe, before, test } from "node:test";
import * as cloud from "../lib/cloud.ts";
import {
  startLiveMonitor,
  testIdText,
  useSuiteFolder,
  waitFor,
  type Party,
} from "../lib/monitorParties.ts";

const RUNS = 20;
const LIFE_SECONDS = 0.5;

const suite = useSuiteFolder("quorel-short-lived-");

describe("short-lived tools", () => {
  let interviewer: Party;
  let sessionId = "";

  before(async () => {
    ({ interviewer, sessionId } = await startLiveMonitor(suite, "Sl"));
  });

  test(`a tool living ${LIFE_SECONDS} s shows in the interviewer's timeline in ${RUNS} of ${RUNS} runs`, async () => {
    const missed: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      // Start at a random phase of the candidate's reporter.
      await new Promise((r) => setTimeout(r, Math.random() * 3000));
      const tool = await suite.startTool("interview coder", "sleep", LIFE_SECONDS);
      const pid = String(tool.pid);
      await once(tool, "exit");
      try {
        // Either its own short-lived event or, when a report happened to list it, a run that
        // names its PID.
        await waitFor(
          interviewer.page,
          `a detection naming PID ${pid}`,
          `return [...document.querySelectorAll('[data-testid="timeline-event"][data-kind="detection"]')].some((e) => e.textContent.includes("Interview Coder detected") && new RegExp("\\\\b" + arg + "\\\\b").test(e.textContent));`,
          pid,
          20_000,
        );
      } catch {
        missed.push(run);
      }
    }
    assert.deepEqual(
      missed,
      [],
      `runs whose tool never reached the timeline: ${missed.join(", ")}`,
    );
    // The candidate's host reported some of them as short-lived, with their life.
    const timeline = ((await cloud.readSession(sessionId))?.timeline ?? {}) as Record<
      string,
      Record<string, unknown>
    >;
    const lives = Object.values(timeline)
      .filter((e) => e.kind === "detection" && typeof e.ranMs === "number")
      .map((e) => e.ranMs as number);
    for (const ms of lives) assert.ok(ms > 0 && ms < 2000, `a half-second tool ran ${ms} ms`);
  });

  test("the candidate's environment reaches the interviewer's card and timeline", async () => {
    await waitFor(
      interviewer.page,
      "the Environment card",
      `return !!document.querySelector('[data-testid="environment-card"]');`,
    );
    const card = (await testIdText(interviewer.page, "environment-card")) ?? "";
    // This machine cannot look for windows hidden from capture: it says so instead of "none".
    assert.match(card, /Hidden from capture\s*not checked/);
    assert.match(card, /Remote session/);
    assert.match(card, /Displays/);
    assert.match(card, /Virtual machine/);
    const doc = await cloud.readSession(sessionId);
    const kinds = Object.values((doc?.timeline ?? {}) as Record<string, { kind: string }>).map(
      (e) => e.kind,
    );
    assert.ok(kinds.includes("environment"), `timeline kinds: ${kinds.join(", ")}`);
  });
});
