// @vitest-environment node
import { describe, expect, it } from "vitest";
import { mayOpenMonitor, needsClaim, sessionRoles, visibleProcesses } from "./roles";
import type { SessionDocument } from "../processes/sessionDocument";

const session: SessionDocument = {
  userId: "owner",
  candidateUserId: "cand",
  expectedCandidateEmail: "cand@example.com",
  candidateJoined: true,
  candidateProcesses: [{ pid: "1", name: "a.exe" }],
};

describe("session roles", () => {
  it.each([
    ["owner", session, { uid: "owner", email: "o@example.com" }, [true, false, false]],
    ["candidate", session, { uid: "cand", email: "other@example.com" }, [false, true, false]],
    [
      "expected candidate, e-mail with capitals",
      session,
      { uid: "new", email: "Cand@Example.COM" },
      [false, false, true],
    ],
    ["stranger", session, { uid: "x", email: "x@example.com" }, [false, false, false]],
    ["no account", session, null, [false, false, false]],
    [
      "account without e-mail, session without expected e-mail",
      { ...session, expectedCandidateEmail: "" },
      { uid: "x", email: null },
      [false, false, false],
    ],
    [
      "account without ID, session not yet joined",
      { ...session, candidateUserId: null },
      { uid: "", email: "" },
      [false, false, false],
    ],
  ] as const)("%s", (_label, doc, account, [isOwner, isCandidate, isExpectedCandidate]) => {
    const roles = sessionRoles(doc, account);
    expect(roles).toEqual({ isOwner, isCandidate, isExpectedCandidate });
    expect(mayOpenMonitor(roles)).toBe(isOwner || isCandidate || isExpectedCandidate);
  });

  it.each([
    [
      "unjoined session, expected candidate",
      { ...session, candidateUserId: null },
      "cand@example.com",
      true,
    ],
    [
      "unjoined session with empty ID",
      { ...session, candidateUserId: "" },
      "cand@example.com",
      true,
    ],
    ["already locked", session, "cand@example.com", false],
    ["not the expected candidate", { ...session, candidateUserId: null }, "x@example.com", false],
  ])("claim: %s", (_label, doc, email, expected) => {
    expect(needsClaim(doc, sessionRoles(doc, { uid: "someone", email }))).toBe(expected);
  });

  it.each([
    ["owner after the join", session, "owner", [{ pid: "1", name: "a.exe" }]],
    ["owner before the join", { ...session, candidateJoined: false }, "owner", []],
    ["owner, joined but no list", { ...session, candidateProcesses: undefined }, "owner", []],
    ["candidate", { ...session, candidateJoined: false }, "cand", [{ pid: "1", name: "a.exe" }]],
    ["candidate without a list", { ...session, candidateProcesses: undefined }, "cand", []],
    ["expected candidate not yet recorded", session, "new", null],
  ])("process list shown to the %s", (_label, doc, uid, expected) => {
    expect(visibleProcesses(doc, sessionRoles(doc, { uid, email: "cand@example.com" }))).toEqual(
      expected,
    );
  });
});
