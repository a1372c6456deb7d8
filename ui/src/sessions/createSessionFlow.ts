// What pressing the create button does, step by step, with every effect passed in so that the
// interview and video create screens share it and tests can watch each step.
import { isAcceptableSessionPassword } from "./sessionPassword";
import { buildInvitePayload, type InvitePayload } from "./inviteEmail";
import {
  sessionNameOrDefault,
  type SessionCreateInput,
  type SessionKind,
} from "../processes/sessionDocument";

export interface Notice {
  title: string;
  description: string;
}

export interface CreateSessionForm {
  name: string;
  customApps: string[];
  candidateEmail: string;
  password: string;
}

export interface CreatingAccount {
  uid: string;
  displayName: string | null | undefined;
}

export interface PrepareContext {
  sessionId: string;
  form: CreateSessionForm;
  /** The name to store; worked out afresh at each use, as the default name carries today's date. */
  sessionName(): string;
  /** For a step that fails and tells the user itself. */
  notify: Notify;
}

/**
 * How one kind of session is created. `Prepared` is what the optional step between hashing and
 * writing produced (the video room); the interview kind has none.
 */
export interface CreateSessionVariant<Prepared = undefined> {
  kind: SessionKind;
  /** A check made after the password check; a notice stops the creation. */
  checkForm?(form: CreateSessionForm): Notice | null;
  /** Runs after hashing and before writing. Null: it failed and told the user; nothing is written. */
  prepare?(context: PrepareContext): Promise<Prepared | null>;
  /** The whole document to set. */
  buildDocument(input: SessionCreateInput, prepared: Prepared | undefined): Record<string, unknown>;
  /** Members the invitation carries besides the common five. */
  inviteExtras?(prepared: Prepared | undefined): Partial<InvitePayload>;
  failureLogLine: string;
  failureNotice: Notice;
  /** Called after "Email sending failed:" is logged; the creation goes on regardless. */
  onInviteFailure?(notify: Notify): void;
  destination(sessionId: string): string;
}

export type Notify = (
  title: string,
  description: string,
  variant?: "default" | "destructive",
) => void;

export interface CreateSessionEffects {
  newSessionId(): string;
  hashPassword(password: string): Promise<string>;
  /** Stores the new session and, beside it where only the owner reads it, its password hash. */
  writeSession(
    sessionId: string,
    document: Record<string, unknown>,
    passwordHash: string,
  ): Promise<void>;
  sendInvite(payload: InvitePayload): Promise<unknown>;
  notify: Notify;
  navigate(path: string): void;
  setCreating(creating: boolean): void;
  now(): Date;
}

export const INVALID_PASSWORD_NOTICE: Notice = {
  title: "Invalid Password",
  description: "Password must be at least 6 characters long.",
};

export const INVALID_EMAIL_NOTICE: Notice = {
  title: "Invalid Email",
  description: "Please enter a valid candidate email address.",
};

/**
 * Both kinds of session need the candidate's address: without one the invitation cannot go out and
 * the session would be open to anyone who learns its password.
 */
export function checkCandidateEmail(form: CreateSessionForm): Notice | null {
  return form.candidateEmail === "" || !form.candidateEmail.includes("@")
    ? INVALID_EMAIL_NOTICE
    : null;
}

export type CreateOutcome = "created" | "refused" | "failed";

export async function createSession<Prepared>(
  form: CreateSessionForm,
  account: CreatingAccount,
  variant: CreateSessionVariant<Prepared>,
  effects: CreateSessionEffects,
): Promise<CreateOutcome> {
  if (!isAcceptableSessionPassword(form.password)) {
    effects.notify(
      INVALID_PASSWORD_NOTICE.title,
      INVALID_PASSWORD_NOTICE.description,
      "destructive",
    );
    return "refused";
  }
  const formNotice = variant.checkForm?.(form) ?? null;
  if (formNotice) {
    effects.notify(formNotice.title, formNotice.description, "destructive");
    return "refused";
  }

  effects.setCreating(true);
  try {
    const sessionId = effects.newSessionId();
    let document: Record<string, unknown>;
    let prepared: Prepared | undefined;
    try {
      const passwordHash = await effects.hashPassword(form.password);
      if (variant.prepare) {
        const sessionName = () => sessionNameOrDefault(form.name, variant.kind, effects.now());
        const result = await variant.prepare({
          sessionId,
          form,
          sessionName,
          notify: effects.notify,
        });
        if (result === null) return "failed";
        prepared = result;
      }
      document = variant.buildDocument(
        {
          name: form.name,
          userId: account.uid,
          customSuspiciousApps: form.customApps,
          candidateEmail: form.candidateEmail,
          now: effects.now(),
        },
        prepared,
      );
      await effects.writeSession(sessionId, document, passwordHash);
    } catch (error) {
      console.error(variant.failureLogLine, error);
      effects.notify(variant.failureNotice.title, variant.failureNotice.description, "destructive");
      return "failed";
    }

    const payload: InvitePayload = {
      ...buildInvitePayload({
        candidateEmail: form.candidateEmail,
        sessionId,
        sessionName: String(document.name),
        inviterDisplayName: account.displayName,
        password: form.password,
      }),
      ...variant.inviteExtras?.(prepared),
    };
    try {
      await effects.sendInvite(payload);
    } catch (error) {
      console.error("Email sending failed:", error);
      variant.onInviteFailure?.(effects.notify);
    }

    effects.navigate(variant.destination(sessionId));
    return "created";
  } finally {
    effects.setCreating(false);
  }
}
