import nodemailer from "nodemailer";

export interface OutgoingMail {
  to: string;
  subject: string;
  html: string;
}

export type SendOutcome =
  { ok: true } | { ok: false; kind: "unreachable" | "refused"; detail: string };

export interface Mailer {
  send(mail: OutgoingMail): Promise<SendOutcome>;
}

export interface SmtpSettings {
  host: string;
  port: number;
  /** TLS from the first byte (port 465); otherwise STARTTLS when the server offers it. */
  secure: boolean;
  user: string;
  password: string;
  from: string;
}

const CONNECTION_CODES = new Set(["ECONNECTION", "ETIMEDOUT", "ESOCKET", "EDNS", "ETLS", "EAUTH"]);

export function smtpMailer(settings: SmtpSettings): Mailer {
  const transport = nodemailer.createTransport({
    host: settings.host,
    port: settings.port,
    secure: settings.secure,
    auth: settings.user ? { user: settings.user, pass: settings.password } : undefined,
    // No pooling: a function instance may sleep between invitations.
    connectionTimeout: 15000,
    greetingTimeout: 15000,
    socketTimeout: 30000,
  });
  return {
    async send(mail) {
      try {
        await transport.sendMail({
          from: settings.from,
          to: mail.to,
          subject: mail.subject,
          html: mail.html,
        });
        return { ok: true };
      } catch (err) {
        const e = err as {
          code?: string;
          responseCode?: number;
          response?: string;
          message?: string;
        };
        // Only the server's reply line goes back to the caller: never credentials or the message.
        if (e.responseCode !== undefined) {
          return {
            ok: false,
            kind: "refused",
            detail: `${e.responseCode} ${firstLine(e.response ?? "")}`.trim(),
          };
        }
        const kind = e.code && CONNECTION_CODES.has(e.code) ? "unreachable" : "refused";
        return { ok: false, kind, detail: e.code ?? "send failed" };
      }
    },
  };
}

function firstLine(text: string): string {
  return text.split(/\r?\n/)[0].slice(0, 200);
}
