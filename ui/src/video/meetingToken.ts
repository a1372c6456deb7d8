// Video rooms are private: each party enters with a meeting token that `createVideoRoom` mints for
// the session's interviewer and its admitted candidate only.
import { useEffect, useState } from "react";
import { currentIdToken } from "../sessions/sessionHostCalls";
import { deployment } from "../shared/config";
import { postToFunction, type FunctionCallEffects } from "../shared/functionCall";

export type MeetingTokenEffects = FunctionCallEffects;

/** This account's token for the session's room; rejects with the function's message otherwise. */
export async function requestMeetingToken(
  sessionId: string,
  effects: MeetingTokenEffects,
): Promise<string> {
  const response = await postToFunction(effects, "createVideoRoom", { sessionId });
  const answer = (await response.json().catch(() => ({}))) as { token?: unknown; error?: unknown };
  if (response.ok && typeof answer.token === "string" && answer.token !== "") return answer.token;
  throw new Error(typeof answer.error === "string" ? answer.error : `status ${response.status}`);
}

/** Where the request for this account's meeting token stands. */
export type MeetingTokenState =
  { kind: "waiting" } | { kind: "ready"; token: string } | { kind: "failed"; message: string };

/** The token once it has come, or why it did not (waiting while there is no room to enter). */
export function useMeetingToken(sessionId: string, hasRoom: boolean): MeetingTokenState {
  const [outcome, setOutcome] = useState<{ sessionId: string; state: MeetingTokenState }>();
  useEffect(() => {
    if (!hasRoom || sessionId === "") return;
    let current = true;
    requestMeetingToken(sessionId, {
      fetch: (input, init) => fetch(input, init),
      functionsBaseUrl: deployment.functionsBaseUrl,
      idToken: currentIdToken,
    }).then(
      (token) => current && setOutcome({ sessionId, state: { kind: "ready", token } }),
      (error: unknown) => {
        console.error("Could not get a meeting token:", error);
        const message = error instanceof Error ? error.message : String(error);
        if (current) setOutcome({ sessionId, state: { kind: "failed", message } });
      },
    );
    return () => {
      current = false;
    };
  }, [sessionId, hasRoom]);
  return outcome?.sessionId === sessionId ? outcome.state : { kind: "waiting" };
}
