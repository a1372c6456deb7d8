// The join password is checked by the cloud function `admitCandidate`, which alone (with the owner)
// reads the session's password hash; it answers which join check failed, in the screens' order.
import { postToFunction, type FunctionCallEffects } from "../shared/functionCall";
import type { JoinRefusal } from "./admission";

export type AdmissionVerdict = { admitted: true } | { admitted: false; refusal: JoinRefusal };

export type AdmissionEffects = FunctionCallEffects;

const REFUSALS: Record<string, JoinRefusal> = {
  "not-found": "notFound",
  "not-video": "notVideoSession",
  ended: "ended",
  "wrong-password": "wrongPassword",
  "not-expected": "notInvited",
  locked: "locked",
};

/**
 * Asks for admission. A refusal of one of the join checks comes back as its reason; anything else
 * (too many wrong passwords, an unreachable or failing function) is thrown with the function's own
 * message, which the join screen shows as the failure's message.
 */
export async function requestAdmission(
  sessionId: string,
  password: string,
  video: boolean,
  effects: AdmissionEffects,
): Promise<AdmissionVerdict> {
  const response = await postToFunction(
    effects,
    "admitCandidate",
    video ? { sessionId, password, video } : { sessionId, password },
  );
  let answer: { error?: unknown; reason?: unknown } = {};
  try {
    answer = (await response.json()) as typeof answer;
  } catch {
    // No JSON: the status alone decides below.
  }
  if (response.ok) return { admitted: true };
  const refusal = typeof answer.reason === "string" ? REFUSALS[answer.reason] : undefined;
  if (refusal) return { admitted: false, refusal };
  throw new Error(typeof answer.error === "string" && answer.error ? answer.error : "");
}
