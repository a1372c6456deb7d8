/**
 * The join screens' refusals and their texts. The checks themselves (existence, kind, status,
 * password, expected e-mail, lock, in that order) are made by the admission function, which alone
 * may read the password hash; only the input check is made here, before anything is asked.
 */
import type { SessionKind } from "../processes/sessionDocument";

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
