// What a join does, step by step, with every effect passed in so that the interview and video join
// screens share it and tests can watch each step. The checks and their texts live in admission.ts.
import { checkJoinInput, JOIN_FALLBACK_ERROR, joinRefusalMessage } from "./admission";
import type { AdmissionVerdict } from "./admissionRequest";
import type { SessionAccount } from "./roles";
import {
  asSessionDocument,
  buildJoin,
  type SessionDocument,
  type SessionKind,
} from "../processes/sessionDocument";

export interface HostJoinCall {
  command: string;
  args: Record<string, unknown>;
}

export interface JoinVariant {
  kind: SessionKind;
  /** Console line written before the read, followed by the document path. */
  readingLine: string;
  /** Console line for a failed read, comparison or update, followed by the failure. */
  failureLogLine: string;
  /** The host command that records the join; its failure is only a console warning. */
  hostCall(sessionId: string, userId: string, session: SessionDocument): HostJoinCall;
  destination(sessionId: string): string;
}

export interface JoinEffects {
  documentPath(sessionId: string): string;
  /** The server's join checks, the password among them; admits the account to the session. */
  admit(sessionId: string, password: string, video: boolean): Promise<AdmissionVerdict>;
  readSession(sessionId: string): Promise<Record<string, unknown> | null>;
  invokeHost(command: string, args: Record<string, unknown>): Promise<unknown>;
  updateSession(sessionId: string, fields: Record<string, unknown>): Promise<void>;
  navigate(path: string): void;
  setVerifying(verifying: boolean): void;
  setError(error: string): void;
  now(): Date;
  /**
   * Shows the candidate what joining shares, with whom and for how long; true once they agree.
   * Asked after the checks pass and before anything is written.
   */
  askConsent(session: SessionDocument): Promise<boolean>;
}

export type JoinOutcome = "joined" | "refused" | "declined" | "failed";

/** The failure's own message, else the fixed fallback text. */
export function joinFailureMessage(error: unknown): string {
  if (typeof error === "string" && error) return error;
  if (error !== null && typeof error === "object" && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return JOIN_FALLBACK_ERROR;
}

export async function joinSession(
  typedSessionId: string,
  typedPassword: string,
  account: SessionAccount & { uid: string },
  variant: JoinVariant,
  effects: JoinEffects,
): Promise<JoinOutcome> {
  const input = checkJoinInput(typedSessionId, typedPassword, variant.kind);
  if (!input.ok) {
    if (!input.admission.admitted) effects.setError(input.admission.message);
    return "refused";
  }
  const { sessionId, password } = input;
  effects.setVerifying(true);
  effects.setError("");
  try {
    console.log(variant.readingLine, effects.documentPath(sessionId));
    // The checks (existence, kind, status, password, expected e-mail, lock) are the server's: the
    // document is readable only once the password has admitted this account.
    const verdict = await effects.admit(sessionId, password, variant.kind === "video");
    if (!verdict.admitted) {
      effects.setError(joinRefusalMessage(verdict.refusal, variant.kind));
      return "refused";
    }
    const data = await effects.readSession(sessionId);
    if (data === null) {
      effects.setError(joinRefusalMessage("notFound", variant.kind));
      return "refused";
    }
    const admitted: SessionDocument = asSessionDocument(data);
    if (!(await effects.askConsent(admitted))) {
      // Nothing was written by this screen: the candidate stays on the join screen with the fields
      // as typed.
      console.log("Join declined: the candidate did not agree to share");
      return "declined";
    }
    const call = variant.hostCall(sessionId, account.uid, admitted);
    try {
      await effects.invokeHost(call.command, call.args);
    } catch (error) {
      // The host's record of the join is a head start only: the monitor reports processes anyway.
      console.warn(`${call.command} failed:`, error);
    }
    await effects.updateSession(sessionId, {
      ...buildJoin(admitted, account.uid, variant.kind, effects.now()),
    });
    effects.navigate(variant.destination(sessionId));
    return "joined";
  } catch (error) {
    console.error(variant.failureLogLine, error);
    effects.setError(joinFailureMessage(error));
    return "failed";
  } finally {
    effects.setVerifying(false);
  }
}
