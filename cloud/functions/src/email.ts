import { badRequest, type Action } from "./endpoint";
import { textError } from "./http";
import type { Mailer } from "./mailer";
import type { SendLimiter } from "./rateLimit";

const MAX_SUBJECT = 300;
const MAX_HTML = 200_000;
// One plain address: no display name, no list, no line breaks (nothing that adds recipients or headers).
const ADDRESS = /^[^\s@<>,;:"()[\]\\]+@[^\s@<>,;:"()[\]\\]+\.[^\s@<>,;:"()[\]\\]+$/;

export function readMail(
  body: Record<string, unknown>,
): { to: string; subject: string; html: string } | string {
  const { to, subject, html } = body;
  if (typeof to !== "string" || !ADDRESS.test(to.trim())) return "to must be one e-mail address";
  if (typeof subject !== "string" || subject.trim() === "")
    return "subject must be a non-empty text";
  if (subject.length > MAX_SUBJECT || /[\r\n]/.test(subject))
    return "subject must be one line of at most 300 characters";
  if (typeof html !== "string" || html.trim() === "") return "html must be a non-empty text";
  if (html.length > MAX_HTML) return "html is too long";
  return { to: to.trim(), subject, html };
}

/** sendEmail: 200 once the mail server accepted the message; failures carry a text body. */
export function sendEmailAction(mailer: Mailer, limiter: SendLimiter): Action {
  return async (caller, body) => {
    const mail = readMail(body);
    if (typeof mail === "string") return badRequest(mail);
    if (!limiter.tryTake(caller.uid)) {
      return {
        ...textError(429, "Too many e-mails sent from this account; try again later"),
        headers: { "Retry-After": "600" },
      };
    }
    const outcome = await mailer.send(mail);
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
