import bcrypt from "bcryptjs";
import { badRequest, type Action } from "./endpoint";
import type { Reply } from "./http";
import { tooMany, type RateLimit } from "./rateLimit";
import type { SessionStore } from "./sessions";

/**
 * Why a join was refused, in the order the join screens check: the screens show their own text for
 * each (the video join has texts of its own and the extra video check).
 */
export type Refusal =
  "not-found" | "not-video" | "ended" | "wrong-password" | "not-expected" | "locked";

const REFUSALS: Record<Refusal, [number, string]> = {
  "not-found": [404, "Session not found"],
  "not-video": [409, "This is not a video session. Please use the regular join session page."],
  ended: [410, "This session has ended and is no longer available"],
  "wrong-password": [403, "Incorrect password"],
  "not-expected": [403, "You're not authorized to join this session."],
  locked: [409, "This session is already locked to another candidate."],
};

function refuse(reason: Refusal): Reply {
  const [status, error] = REFUSALS[reason];
  return { status, body: { error, reason } };
}

const MAX_PASSWORD = 1024;

export interface AdmissionLimits {
  /** Wrong passwords per session (someone guessing one session's password). */
  perSession: RateLimit;
  /** Wrong passwords per account (one account guessing many sessions). */
  perAccount: RateLimit;
}

/**
 * admitCandidate: checks a join as the join screens describe it, with the password compared here
 * against the hash only the owner and this function can read, and records the admitted account. A
 * password attempt takes a slot in both wrong-password windows before the comparison (so parallel
 * guesses cannot share one free slot); a right password gives its slots back.
 */
export function admitCandidateAction(sessions: SessionStore, limits: AdmissionLimits): Action {
  return async (caller, body) => {
    const { sessionId, password, video } = body;
    if (typeof sessionId !== "string" || sessionId.trim() === "")
      return badRequest("sessionId must be a non-empty text");
    if (typeof password !== "string" || password === "" || password.length > MAX_PASSWORD)
      return badRequest("password must be a non-empty text");
    if (video !== undefined && typeof video !== "boolean")
      return badRequest("video must be true or false");

    const session = await sessions.session(sessionId.trim());
    if (!session) return refuse("not-found");
    if (video === true && session.sessionType !== "video" && session.videoUrl === "")
      return refuse("not-video");
    if (session.status === "expired" || session.status === "ended") return refuse("ended");

    const bySession = await limits.perSession.take(session.id);
    if (!bySession.ok)
      return tooMany(
        "Too many incorrect passwords for this session. Try again later.",
        bySession.retryAfterSeconds,
      );
    const byAccount = await limits.perAccount.take(caller.uid);
    if (!byAccount.ok) {
      await limits.perSession.giveBack(session.id, bySession.stamp);
      return tooMany(
        "Too many incorrect passwords from this account. Try again later.",
        byAccount.retryAfterSeconds,
      );
    }
    const hash = await sessions.passwordHash(session);
    const right = hash !== undefined && (await bcrypt.compare(password, hash));
    if (!right) {
      console.warn(`admitCandidate: wrong password for session ${session.id} by ${caller.uid}`);
      return refuse("wrong-password");
    }
    await limits.perSession.giveBack(session.id, bySession.stamp);
    await limits.perAccount.giveBack(caller.uid, byAccount.stamp);

    const expected = session.expectedCandidateEmail.toLowerCase();
    if (expected !== "" && expected !== (caller.email ?? "").toLowerCase())
      return refuse("not-expected");
    if (session.candidateUserId !== "" && session.candidateUserId !== caller.uid)
      return refuse("locked");

    await sessions.admit(session.id, caller.uid);
    return { status: 200, body: { admitted: true } };
  };
}
