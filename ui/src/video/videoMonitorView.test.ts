import { describe, expect, it } from "vitest";
import { INITIAL_LIVE_SESSION_STATE, type LiveSessionState } from "../sessions/liveSession";
import { videoFooterText, videoMonitorView } from "./videoMonitorView";

const state = (over: Partial<LiveSessionState>): LiveSessionState => ({
  ...INITIAL_LIVE_SESSION_STATE,
  loading: false,
  ...over,
});
const cluely = { pid: "42", name: "C:\\Users\\a\\AppData\\Local\\Programs\\Cluely\\Cluely.exe" };

describe("videoMonitorView", () => {
  it.each([
    ["no warning above five minutes", 301, null],
    ["warning within the last five minutes", 300, "Session ends in 00:05:00"],
    ["no warning at zero", 0, null],
  ])("%s", (_case, remaining, expected) => {
    expect(videoMonitorView(state({ remaining, session: {} }), "").lifetimeWarning).toBe(expected);
  });

  it("flags Cluely.exe with the video rule and counts the history when the session has one", () => {
    const flagged = videoMonitorView(state({ session: {}, processes: [cluely] }), "");
    expect(flagged.classification.flagged.map((p) => p.pid)).toEqual(["42"]);
    expect([flagged.suspiciousFigure, flagged.historyAlert]).toEqual([1, null]);

    const withHistory = videoMonitorView(
      state({ session: { suspiciousProcessHistory: [] }, processes: [cluely] }),
      "",
    );
    expect([withHistory.suspiciousFigure, withHistory.historyAlert]).toEqual([0, null]);
    const recorded = videoMonitorView(
      state({
        session: {
          suspiciousProcessHistory: [
            { pid: "1", name: "a", detectedAt: null, sessionId: "s" },
          ] as never,
        },
      }),
      "",
    );
    expect([recorded.suspiciousFigure, recorded.historyAlert]).toEqual([
      1,
      "Suspicious activity detected: 1 flagged process",
    ]);
  });

  it.each([
    [3, 9, "", "Live video interview session • 3 of 9 processes monitored"],
    [1, 9, "zo", 'Live video interview session • 1 of 9 processes monitored • Filtered by "zo"'],
  ])("footer %i of %i searching %j", (shown, total, search, text) => {
    expect(videoFooterText(shown, total, search)).toBe(text);
  });
});
