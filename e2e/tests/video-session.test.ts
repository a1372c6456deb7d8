// Video sessions in two real app windows against the local cloud: the interviewer creates sessions
// (the room comes from the Daily stand-in through the functions), the candidate joins, both land on
// the video monitor (the call cannot connect offline and the screen carries on), a real process
// under a "cluely" folder is flagged, and the candidate ends the session. "Join Video Call" hands
// the room's address to the system browser, here a stand-in program that writes down what it got.
import assert from "node:assert/strict";
import { chmod, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, describe, test } from "node:test";
import * as cloud from "../lib/cloud.ts";
import {
  activeSession,
  agreeToShare,
  confirmDialog,
  go,
  newSessionId,
  press,
  signIn,
  stopTool,
  waitFor,
  type Party,
  useSuiteFolder,
} from "../lib/monitorParties.ts";

const ROOM_PREFIX = "http://127.0.0.1:8092/";
const PASSWORD = "video-pass";

const suite = useSuiteFolder("quorel-video-");
// The system browser's stand-in: a program that writes down the addresses it is handed (one line
// each; a batch file on Windows, which the window starts through cmd). Made in the suite's folder,
// so after the folder exists.
let browserLog: string;

async function makeBrowserStandIn(): Promise<string> {
  browserLog = path.join(suite.folder, "browser.log");
  if (process.platform === "win32") {
    const browser = path.join(suite.folder, "browser.cmd");
    await writeFile(browser, `@>>"${browserLog}" echo %~1\r\n`);
    return browser;
  }
  const browser = path.join(suite.folder, "browser");
  await writeFile(browser, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${browserLog}'\n`);
  await chmod(browser, 0o755);
  return browser;
}
const handedToBrowser = async () =>
  (await readFile(browserLog, "utf8").catch(() => "")).replace(/\r\n/g, "\n");

const fill = (party: Party, placeholder: string, value: string) =>
  party.page.getByPlaceholder(placeholder, { exact: true }).fill(value, { force: true });

const pathIs = (party: Party, what: string, pathname: string, timeout = 60000) =>
  waitFor(party.page, what, `return location.pathname === arg;`, pathname, timeout);

describe("video sessions", () => {
  let owner: cloud.Account;
  let cand: cloud.Account;
  let interviewer: Party;
  let candidate: Party;
  let namedId = "";

  before(async () => {
    owner = await cloud.createAccount({ verified: true, displayName: "Vera Video" });
    cand = await cloud.createAccount({ verified: true, email: cloud.uniqueEmail("videocand") });
    const browser = await makeBrowserStandIn();
    [interviewer, candidate] = await Promise.all([
      suite.openWindow("interviewer", { QUOREL_BROWSER: browser }),
      suite.openWindow("candidate"),
    ]);
    await Promise.all([signIn(interviewer, owner), signIn(candidate, cand)]);
  });

  async function createVideoSession(name: string): Promise<string> {
    await go(interviewer.page, "/create-video-session");
    await waitFor(
      interviewer.page,
      "the video create form",
      `return document.body.innerText.includes("Video Session Configuration");`,
    );
    if (name) await fill(interviewer, "e.g., Frontend Developer Video Interview", name);
    await fill(interviewer, "candidate@example.com", cand.email);
    await fill(interviewer, "Enter a secure password", PASSWORD);
    await press(interviewer.page, "Create Video Session");
    await waitFor(
      interviewer.page,
      "the video waiting room",
      `return /^\\/video-session-waiting\\/[A-Za-z0-9]{12}$/.test(location.pathname);`,
      null,
      90000,
    );
    return new URL(interviewer.page.url()).pathname.split("/").at(-1)!;
  }

  test("creating with a name and without stores the room, its ID and the video type", async () => {
    const cases = [
      { typed: "Frontend Video", expectName: (n: string) => n === "Frontend Video" },
      { typed: "", expectName: (n: string) => /^Video Session \S+$/.test(n) },
    ];
    for (const { typed, expectName } of cases) {
      const id = await createVideoSession(typed);
      if (typed) namedId = id;
      const doc = await cloud.readSession(id);
      assert.ok(doc, `session ${id} stored`);
      assert.equal(doc.sessionType, "video");
      assert.ok(
        typeof doc.videoUrl === "string" && doc.videoUrl.startsWith(ROOM_PREFIX),
        String(doc.videoUrl),
      );
      assert.equal(doc.roomId, (doc.videoUrl as string).split("/").at(-1));
      assert.ok((doc.roomId as string).length > 0);
      assert.ok(expectName(String(doc.name)), String(doc.name));
      assert.equal(doc.status, "waiting");
      assert.ok(interviewer.console.includes(`📡 Creating Daily video room for session: ${typed}`));
      assert.ok(interviewer.console.includes(`🎯 Final extracted videoUrl: ${doc.videoUrl}`));
      await waitFor(
        interviewer.page,
        "the video call entry",
        `return document.body.innerText.includes("Join Video Call");`,
      );
    }
  });

  test('"Join Video Call" opens the room in the system browser; the window stays', async () => {
    assert.ok(namedId, "a named session was created");
    const videoUrl = (await cloud.readSession(namedId))?.videoUrl;
    assert.ok(typeof videoUrl === "string" && videoUrl.startsWith(ROOM_PREFIX), String(videoUrl));
    await go(interviewer.page, `/video-session-waiting/${namedId}`);
    await waitFor(
      interviewer.page,
      "the video call entry",
      `return document.body.innerText.includes("Join Video Call");`,
    );
    // A click lands where the button is: wait until nothing (a notification) lies over it.
    await waitFor(
      interviewer.page,
      "the uncovered Join Video Call button",
      `const b = [...document.querySelectorAll("button")].find((e) => e.textContent.trim() === "Join Video Call");
       if (!b) return false;
       b.scrollIntoView({ block: "center" });
       const r = b.getBoundingClientRect();
       const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
       return !!hit && b.contains(hit);`,
    );
    await press(interviewer.page, "Join Video Call");
    let handed = "";
    for (let tries = 0; tries < 150 && !handed; tries++) {
      handed = await handedToBrowser();
      if (!handed) await new Promise((resolve) => setTimeout(resolve, 200));
    }
    await new Promise((resolve) => setTimeout(resolve, 1000)); // a second hand-over would land by now
    handed = await handedToBrowser();
    const hostLines = interviewer.app
      .output()
      .split("\n")
      .filter((l) => l.startsWith("Quorel:"));
    assert.equal(
      handed,
      `${videoUrl}\n`,
      `the browser got the room's address, once; host: ${hostLines}`,
    );
    assert.equal(new URL(interviewer.page.url()).pathname, `/video-session-waiting/${namedId}`);
    const pages = interviewer.app.browser.contexts().flatMap((c) => c.pages());
    assert.equal(pages.length, 1, "no second window");
  });

  test("an answer outside the room prefix is refused and nothing is written", async () => {
    const before = (await cloud.listSessionIds()).length;
    await go(interviewer.page, "/create-video-session");
    await waitFor(
      interviewer.page,
      "the video create form",
      `return document.body.innerText.includes("Video Session Configuration");`,
    );
    // The next room request answers with a room on another host.
    await interviewer.page.evaluate(() => {
      const real = window.fetch.bind(window);
      window.fetch = (input, init) => {
        if (String(input).endsWith("/createVideoRoom")) {
          window.fetch = real;
          return Promise.resolve(
            new Response(JSON.stringify({ room: { url: "https://elsewhere.example/abc" } }), {
              status: 200,
            }),
          );
        }
        return real(input, init);
      };
    });
    await fill(interviewer, "candidate@example.com", cand.email);
    await fill(interviewer, "Enter a secure password", PASSWORD);
    await press(interviewer.page, "Create Video Session");
    const line =
      "Toast: Video Room Error - Invalid or missing video URL: https://elsewhere.example/abc";
    await cloud.eventually(
      "the refusal notice",
      async () => (interviewer.console.includes(line) ? true : undefined),
      60000,
    );
    assert.ok(
      interviewer.console.includes(
        "❌ Could not create video room: Invalid or missing video URL: https://elsewhere.example/abc",
      ),
    );
    assert.equal(new URL(interviewer.page.url()).pathname, "/create-video-session");
    assert.equal((await cloud.listSessionIds()).length, before);
  });

  test("an interview session's ID is refused at the video join page", async () => {
    const interviewId = newSessionId("Iv");
    await cloud.seedSession(interviewId, {
      ...activeSession(owner, cand),
      status: "waiting",
      candidateJoined: false,
      candidateUserId: null,
    });
    await go(candidate.page, "/video-join");
    await waitFor(
      candidate.page,
      "the video join form",
      `return document.body.innerText.includes("How video sessions work:");`,
    );
    await fill(candidate, "Enter video session ID", interviewId);
    await fill(candidate, "Enter session password", "whatever-it-is");
    await press(candidate.page, "Join Video Session");
    await waitFor(
      candidate.page,
      "the refusal",
      `return document.body.innerText.includes("This is not a video session. Please use the regular join session page.");`,
    );
    assert.equal((await cloud.readSession(interviewId))?.candidateJoined, false);
  });

  test("the candidate joins and the interviewer starts: both on the video monitor", async () => {
    assert.ok(namedId, "a named session was created");
    await fill(candidate, "Enter video session ID", namedId);
    await fill(candidate, "Enter session password", PASSWORD);
    await press(candidate.page, "Join Video Session");
    await agreeToShare(candidate.page);
    await pathIs(candidate, "the candidate's video monitor", `/video-session-monitor/${namedId}`);
    // This host offers no video join command: the failure is a warning and the join completes.
    assert.ok(
      candidate.console.some((l) =>
        l.startsWith("join_video_session_and_start_monitoring failed:"),
      ),
    );
    const doc = await cloud.readSession(namedId);
    assert.equal(doc?.candidateJoined, true);
    assert.equal(doc?.candidateUserId, cand.uid);

    await go(interviewer.page, `/video-session-waiting/${namedId}`);
    await waitFor(
      interviewer.page,
      "the joined candidate",
      `return document.body.innerText.includes("Candidate Connected!");`,
      null,
      60000,
    );
    await press(interviewer.page, "Start Monitoring Now");
    await pathIs(
      interviewer,
      "the interviewer's video monitor",
      `/video-session-monitor/${namedId}`,
    );

    for (const party of [candidate, interviewer]) {
      await waitFor(
        party.page,
        "the video monitor",
        `return document.body.innerText.includes("Video Interview Session") && !!document.querySelector('[data-testid="video-call"]');`,
        null,
        60000,
      );
      // The call logs its join from an effect once drawn; the line may arrive a moment later.
      await cloud.eventually(
        "the room join logged",
        async () =>
          party.console.some((l) => l.startsWith("VideoCall: Joining Daily room:")) || undefined,
      );
    }
    await waitFor(
      interviewer.page,
      "the candidate's processes",
      `return Number(document.querySelector('[data-testid="figure-processes"]')?.textContent) > 0;`,
      null,
      90000,
    );
    assert.equal((await cloud.readSession(namedId))?.status, "active");
  });

  test('a real process under a "cluely" folder is flagged with the video rule and recorded', async () => {
    const tool = await suite.startTool("cluely");
    await waitFor(
      interviewer.page,
      "the flagged cluely process",
      `return (document.querySelector('[data-testid="suspicious-card"]')?.textContent ?? "").includes("PID: " + arg);`,
      String(tool.pid),
      90000,
    );
    await waitFor(
      interviewer.page,
      "the activity alert",
      `return /^Suspicious activity detected: \\d+ flagged process(es)?$/.test(document.querySelector('[data-testid="history-alert"]')?.textContent ?? "");`,
      null,
      60000,
    );
    const history = ((await cloud.readSession(namedId))?.suspiciousProcessHistory ?? []) as {
      pid: string;
    }[];
    assert.ok(history.some((e) => e.pid === String(tool.pid)));
    await stopTool(tool);
  });

  test('"End Session" by the candidate expires the session in their name, with no notice', async () => {
    await press(candidate.page, "End Session");
    await confirmDialog(candidate.page);
    await pathIs(candidate, "the candidate's dashboard", "/dashboard");
    const doc = await cloud.eventually(
      "the expiry",
      async () => {
        const d = await cloud.readSession(namedId);
        return d?.status === "expired" ? d : undefined;
      },
      30000,
    );
    assert.equal(doc.endedBy, cand.uid);
    assert.equal(doc.manuallyExpired, true);
    assert.equal(doc.wasSuspicious, true);
    assert.deepEqual(
      candidate.dialogs.filter((d) => d.startsWith("Session Expired")),
      [],
    );
    assert.ok(!candidate.console.some((l) => l.startsWith("Toast: Session Expired")));
  });
});
