// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { admitJoin, checkJoinInput } from "./admission";
import type { SessionDocument, SessionKind } from "../processes/sessionDocument";

const open: SessionDocument = {
  status: "waiting",
  password: "HASH",
  expectedCandidateEmail: "cand@example.com",
  candidateUserId: null,
};
const video: SessionDocument = { ...open, sessionType: "video", videoUrl: "https://r/abc" };
const account = { uid: "cand", email: "Cand@Example.com" };
const rightPassword = (hash: string) => hash === "HASH";

describe("join admission", () => {
  it.each<[string, SessionDocument | null, SessionKind, string | null]>([
    ["admits the invited candidate", open, "interview", null],
    ["admits the same candidate again", { ...open, candidateUserId: "cand" }, "interview", null],
    [
      "admits anyone when no e-mail is expected",
      { ...open, expectedCandidateEmail: "" },
      "interview",
      null,
    ],
    ["admits into an active session", { ...open, status: "active" }, "interview", null],
    ["admits into a document without status", { ...open, status: undefined }, "interview", null],
    ["refuses a missing document", null, "interview", "Session not found"],
    ["refuses a missing video document", null, "video", "Video session not found"],
    [
      "refuses an expired session",
      { ...open, status: "expired" },
      "interview",
      "This session has ended and is no longer available",
    ],
    [
      "refuses an ended video session",
      { ...video, status: "ended" },
      "video",
      "This video session has ended and is no longer available",
    ],
    [
      "refuses another candidate's e-mail",
      { ...open, expectedCandidateEmail: "x@example.com" },
      "interview",
      "You're not authorized to join this session.",
    ],
    [
      "refuses a locked session",
      { ...open, candidateUserId: "other" },
      "interview",
      "This session is already locked to another candidate.",
    ],
    [
      "refuses a locked video session",
      { ...video, candidateUserId: "other" },
      "video",
      "This video session is already locked to another candidate.",
    ],
    [
      "refuses an interview session on the video screen",
      open,
      "video",
      "This is not a video session. Please use the regular join session page.",
    ],
    [
      "admits a video session marked by type only",
      { ...open, sessionType: "video" },
      "video",
      null,
    ],
    [
      "admits a video session marked by URL only",
      { ...open, videoUrl: "https://r/x" },
      "video",
      null,
    ],
  ])("%s", async (_label, doc, kind, message) => {
    const result = await admitJoin(doc, account, kind, rightPassword);
    expect(result.admitted ? null : result.message).toBe(message);
  });

  it("checks in order: status before password, password before e-mail, e-mail before lock", async () => {
    const compare = vi.fn(() => false);
    const expiredAndWrong = await admitJoin(
      { ...open, status: "expired" },
      account,
      "interview",
      compare,
    );
    expect(expiredAndWrong).toMatchObject({ refusal: "ended" });
    expect(compare).not.toHaveBeenCalled();

    const everythingWrong = {
      ...open,
      expectedCandidateEmail: "x@example.com",
      candidateUserId: "other",
    };
    expect(await admitJoin(everythingWrong, account, "interview", compare)).toMatchObject({
      refusal: "wrongPassword",
    });
    expect(compare).toHaveBeenCalledWith("HASH");
    expect(await admitJoin(everythingWrong, account, "interview", rightPassword)).toMatchObject({
      refusal: "notInvited",
    });

    const notVideoAndExpired = { ...open, status: "expired" };
    expect(await admitJoin(notVideoAndExpired, account, "video", rightPassword)).toMatchObject({
      refusal: "notVideoSession",
    });
  });

  it("lets a failing comparison reach the caller", async () => {
    await expect(
      admitJoin(open, account, "interview", () => Promise.reject(new Error("bad hash"))),
    ).rejects.toThrow("bad hash");
  });

  it.each([
    ["  ABC123  ", "secret", { ok: true, sessionId: "ABC123", password: "secret" }],
    ["ABC", " pw ", { ok: true, sessionId: "ABC", password: " pw " }],
    ["   ", "secret", false],
    ["ABC", "", false],
  ] as const)("input %j / %j", (id, password, expected) => {
    const result = checkJoinInput(id, password, "interview");
    if (expected === false) {
      expect(result).toEqual({
        ok: false,
        admission: {
          admitted: false,
          refusal: "missingInput",
          message: "Session ID and password required",
        },
      });
    } else {
      expect(result).toEqual(expected);
    }
  });
});
