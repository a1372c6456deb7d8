/**
 * Who an account is to a session, decided from the account and the latest document.
 * E-mail addresses are compared lower-cased on both sides.
 */
import type { ProcessInfo } from "../processes/processInfo";
import { toProcessList } from "../processes/processInfo";
import type { SessionDocument } from "../processes/sessionDocument";

/** The parts of the signed-in account the decisions need. */
export interface SessionAccount {
  uid?: string | null;
  email?: string | null;
}

export interface SessionRoles {
  /** `userId` is the account's user ID: the interviewer. */
  isOwner: boolean;
  /** `candidateUserId` is the account's user ID. */
  isCandidate: boolean;
  /** `expectedCandidateEmail` is the account's e-mail. */
  isExpectedCandidate: boolean;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function sameEmail(a: unknown, b: unknown): boolean {
  return text(a).toLowerCase() === text(b).toLowerCase();
}

/**
 * The roles of an account in a session. Empty values never match: an account without an ID is
 * nobody, and a session without an expected e-mail has no expected candidate (an account without
 * an e-mail must not become one by comparing empty with empty).
 */
export function sessionRoles(
  session: SessionDocument,
  account: SessionAccount | null | undefined,
): SessionRoles {
  const uid = text(account?.uid);
  const email = text(account?.email);
  const expected = text(session.expectedCandidateEmail);
  return {
    isOwner: uid !== "" && text(session.userId) === uid,
    isCandidate: uid !== "" && text(session.candidateUserId) === uid,
    isExpectedCandidate: expected !== "" && email !== "" && sameEmail(expected, email),
  };
}

/** The monitors admit the owner, the candidate and the expected candidate. */
export function mayOpenMonitor(roles: SessionRoles): boolean {
  return roles.isOwner || roles.isCandidate || roles.isExpectedCandidate;
}

/** The expected candidate opening a monitor of a session nobody has joined yet claims it. */
export function needsClaim(session: SessionDocument, roles: SessionRoles): boolean {
  return roles.isExpectedCandidate && text(session.candidateUserId) === "";
}

/**
 * The process list a monitor shows: for the owner the candidate's list once the candidate has
 * joined (empty before), for the candidate their own list; null for anyone else, who may not see it.
 */
export function visibleProcesses(
  session: SessionDocument,
  roles: SessionRoles,
): ProcessInfo[] | null {
  if (roles.isOwner) {
    return session.candidateJoined === true ? toProcessList(session.candidateProcesses) : [];
  }
  if (roles.isCandidate) return toProcessList(session.candidateProcesses);
  return null;
}
