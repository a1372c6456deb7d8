// The record the host's `send_invite_email` command mails to the candidate.

export const FALLBACK_INVITER_NAME = "Someone from Quorel";

export interface InvitePayload {
  to: string;
  session_id: string;
  session_name: string;
  inviter_name: string;
  session_password: string;
  /** Video sessions only. */
  video_url?: string;
}

export interface InviteInput {
  /** The candidate e-mail exactly as typed (the stored copy is lower-cased, this one is not). */
  candidateEmail: string;
  sessionId: string;
  sessionName: string;
  inviterDisplayName: string | null | undefined;
  /** The plain password as typed: the e-mail is how the candidate learns it. */
  password: string;
}

export function buildInvitePayload(input: InviteInput): InvitePayload {
  return {
    to: input.candidateEmail,
    session_id: input.sessionId,
    session_name: input.sessionName,
    inviter_name: input.inviterDisplayName || FALLBACK_INVITER_NAME,
    session_password: input.password,
  };
}
