// What a candidate agrees to before a join completes: exactly what leaves their computer, who sees
// it and for how long. Worded for the candidate, not the interviewer.
import type { SessionDocument } from "../processes/sessionDocument";

export interface ConsentNotice {
  title: string;
  paragraphs: string[];
  shared: string[];
  notShared: string;
  agree: string;
  decline: string;
}

export function consentNotice(session: SessionDocument): ConsentNotice {
  const name =
    typeof session.name === "string" && session.name !== "" ? session.name : "this session";
  return {
    title: "Before you join: what this computer will share",
    paragraphs: [
      `While you are in "${name}", Quorel on this computer sends to the interviewer who created the session:`,
    ],
    shared: [
      "• the names and full paths of the programs running on this computer, every few seconds;",
      "• a liveness signal every 10 seconds, so the interviewer can see that you are still connected.",
    ],
    notShared:
      "Nothing else is shared: not your screen, your keystrokes or your files, and not your camera or " +
      "microphone outside a video call you join yourself. Sharing stops when you leave the monitor " +
      "or the session ends (at most one hour after it was created). The session's record (its events " +
      "and any flagged programs) is kept for 24 hours after it ends, and the interviewer may download " +
      "it as a report.",
    agree: "I agree",
    decline: "Decline",
  };
}
