import { simpleParser, type AddressObject } from "mailparser";
import { SMTPServer } from "smtp-server";
import type { Mailbox } from "./mailbox";
import type { Running } from "./web";

/** Recipients at this domain are refused, so that callers' handling of a refusing server can be tried. */
export const REFUSED_DOMAIN = "refused.invalid";

function addresses(field: AddressObject | AddressObject[] | undefined): string[] {
  const list = field === undefined ? [] : Array.isArray(field) ? field : [field];
  return list.flatMap((a) => a.value.map((v) => v.address ?? "")).filter((a) => a !== "");
}

/** An SMTP server that accepts any login (or none) and keeps every message in the mailbox. */
export function startSmtpSink(
  mailbox: Mailbox,
  port: number,
  host = "127.0.0.1",
): Promise<Running> {
  const server = new SMTPServer({
    authOptional: true,
    disabledCommands: ["STARTTLS"],
    allowInsecureAuth: true,
    size: 10_000_000,
    banner: "Quorel local mail sink",
    onAuth(_auth, _session, callback) {
      callback(null, { user: "local" });
    },
    onRcptTo(address, _session, callback) {
      if (address.address.toLowerCase().endsWith(`@${REFUSED_DOMAIN}`)) {
        const err = Object.assign(new Error("5.1.1 Recipient address rejected"), {
          responseCode: 550,
        });
        return callback(err);
      }
      callback();
    },
    onData(stream, session, callback) {
      simpleParser(stream)
        .then((parsed) => {
          mailbox.add({
            from:
              addresses(parsed.from)[0] ??
              (session.envelope.mailFrom ? session.envelope.mailFrom.address : ""),
            // The envelope says who the message was delivered to; the header may say otherwise.
            to: session.envelope.rcptTo.map((r) => r.address),
            subject: parsed.subject ?? "",
            html: typeof parsed.html === "string" ? parsed.html : "",
            text: parsed.text ?? "",
          });
          callback();
        })
        .catch((err: Error) => callback(err));
    },
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const address = server.server.address();
      resolve({
        port: typeof address === "object" && address ? address.port : port,
        close: () => new Promise<void>((done) => server.close(() => done())),
      });
    });
  });
}
