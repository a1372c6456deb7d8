/**
 * The join screens' admission checks, made in a fixed order on the document as read. The password
 * comparison (bcrypt) is passed in so that this module stays free of hashing and storage.
 */
import { isFinishedStatus, VIDEO_SESSION_TYPE } from "../processes/sessionDocument";
import type { SessionDocument, SessionKind } from "../processes/sessionDocument";
import type { SessionAccount } from "./roles";
import { sameEmail } from "./roles";

export type JoinRefusal =
  | "missingInput"
  | "notFound"
  | "notVideoSession"
  | "ended"
  | "wrongPassword"
  | "notInvited"
  | "locked";

export type JoinAdmission =
  { admitted: true } | { admitted: false; refusal: JoinRefusal; message: string };

const MESSAGES: Record<SessionKind, Record<JoinRefusal, string>> = {
  interview: {
    missingInput: "Session ID and password required",
    notFound: "Session not found",
    notVideoSession: "This is not a video session. Please use the regular join session page.",
    ended: "This session has ended and is no longer available",
    wrongPassword: "Incorrect password",
    notInvited: "You're not authorized to join this session.",
    locked: "This session is already locked to another candidate.",
  },
  video: {
    missingInput: "Session ID and password required",
    notFound: "Video session not found",
    notVideoSession: "This is not a video session. Please use the regular join session page.",
    ended: "This video session has ended and is no longer available",
    wrongPassword: "Incorrect password",
    notInvited: "You're not authorized to join this video session.",
    locked: "This video session is already locked to another candidate.",
  },
};

/** Shown when a read, comparison or update fails without a message of its own. */
export const JOIN_FALLBACK_ERROR = "Something went wrong. Please try again.";

export function joinRefusalMessage(refusal: JoinRefusal, kind: SessionKind): string {
  return MESSAGES[kind][refusal];
}

function refuse(refusal: JoinRefusal, kind: SessionKind): JoinAdmission {
  return { admitted: false, refusal, message: joinRefusalMessage(refusal, kind) };
}

export type JoinInput =
  { ok: true; sessionId: string; password: string } | { ok: false; admission: JoinAdmission };

/** First check, before anything is read: the ID is trimmed, the password is taken as typed. */
export function checkJoinInput(
  typedSessionId: string,
  typedPassword: string,
  kind: SessionKind,
): JoinInput {
  const sessionId = typedSessionId.trim();
  if (sessionId === "" || typedPassword === "")
    return { ok: false, admission: refuse("missingInput", kind) };
  return { ok: true, sessionId, password: typedPassword };
}

/** Compares the typed password with the stored hash; may reject (the screen reports that). */
export type PasswordCheck = (storedHash: string) => Promise<boolean> | boolean;

/**
 * The checks after the read, in order: the document exists; (video) it is a video session; it is
 * not expired or ended; the password matches; the account is the expected candidate or none is
 * expected; the session is not locked to another account. A rejection of `passwordMatches`
 * propagates to the caller.
 */
export async function admitJoin(
  session: SessionDocument | null | undefined,
  account: SessionAccount,
  kind: SessionKind,
  passwordMatches: PasswordCheck,
): Promise<JoinAdmission> {
  if (!session) return refuse("notFound", kind);
  if (kind === "video" && session.sessionType !== VIDEO_SESSION_TYPE && !session.videoUrl) {
    return refuse("notVideoSession", kind);
  }
  if (isFinishedStatus(session.status)) return refuse("ended", kind);
  const hash = typeof session.password === "string" ? session.password : "";
  if (!(await passwordMatches(hash))) return refuse("wrongPassword", kind);
  const expected = session.expectedCandidateEmail ?? "";
  if (expected !== "" && !sameEmail(expected, account.email)) return refuse("notInvited", kind);
  const lockedTo = session.candidateUserId ?? "";
  if (lockedTo !== "" && lockedTo !== (account.uid ?? "")) return refuse("locked", kind);
  return { admitted: true };
}
