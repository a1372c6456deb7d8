import bcrypt from "bcryptjs";
import { badRequest, type Action } from "./endpoint";
import { textError } from "./http";
import { INVITATION_SUBJECT, invitationHtml } from "./invitation";
import type { Mailer } from "./mailer";
import type { SessionStore } from "./sessions";

const MAX_ADDRESS = 254;
// One plain address: no display name, no list, no white space or control characters (nothing that
// adds recipients or headers).
const ADDRESS =
  /^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$/;

export function isMailAddress(value: unknown): value is string {
  return typeof value === "string" && value.length <= MAX_ADDRESS && ADDRESS.test(value);
}

/** The name an invitation is signed with: the account's display name, as the create screens do. */
export type InviterName = (uid: string) => Promise<string | undefined>;

const DEFAULT_INVITER = "Someone from Quorel";

/**
 * sendEmail: mails the invitation of a session the caller owns, built here from the session (never
 * from caller markup), to the session's candidate address (or, for a session open to anyone, the
 * address its owner names). The password shown must be the session's own. 200 once the mail server
 * accepted the message; failures answer with a text body.
 */
export function sendEmailAction(
  mailer: Mailer,
  sessions: SessionStore,
  inviterName: InviterName,
): Action {
  return async (caller, body) => {
    const { sessionId, to, sessionPassword } = body;
    if (body.html !== undefined || body.subject !== undefined)
      return badRequest(
        "sendEmail writes the invitation itself; html and subject are not accepted",
      );
    if (typeof sessionId !== "string" || sessionId === "")
      return badRequest("sessionId must be a non-empty text");
    if (!isMailAddress(to)) return badRequest("to must be one e-mail address");
    if (
      sessionPassword !== undefined &&
      sessionPassword !== null &&
      typeof sessionPassword !== "string"
    )
      return badRequest("sessionPassword must be a text");
    const session = await sessions.session(sessionId);
    if (!session || session.userId !== caller.uid)
      return textError(403, "Invitations are sent only for sessions of your own");
    const expected = session.expectedCandidateEmail.toLowerCase();
    if (expected !== "" && expected !== to.toLowerCase())
      return textError(403, "Invitations go only to the session's candidate e-mail address");
    if (typeof sessionPassword === "string") {
      const hash = await sessions.passwordHash(session);
      if (hash === undefined || !(await bcrypt.compare(sessionPassword, hash)))
        return textError(403, "The password is not this session's password");
    }
    const html = invitationHtml({
      inviterName: (await inviterName(caller.uid)) || DEFAULT_INVITER,
      sessionName: session.name,
      sessionId: session.id,
      password: typeof sessionPassword === "string" ? sessionPassword : undefined,
    });
    const outcome = await mailer.send({ to, subject: INVITATION_SUBJECT, html });
    if (!outcome.ok) {
      console.warn(
        `sendEmail: mail server ${outcome.kind} (${outcome.detail}) for account ${caller.uid}`,
      );
      return outcome.kind === "unreachable"
        ? textError(503, "The mail server could not be reached")
        : textError(502, `The mail server refused the message: ${outcome.detail}`);
    }
    return { status: 200, body: { sent: true } };
  };
}
