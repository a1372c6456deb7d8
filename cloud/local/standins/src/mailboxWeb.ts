import type { IncomingMessage, ServerResponse } from "node:http";
import { describeRequest, fetchAuthLinks, type AuthLink } from "./authLinks";
import type { Mailbox, StoredMessage } from "./mailbox";
import { escapeHtml, sendHtml, sendJson } from "./web";

export interface MailboxWebOptions {
  authEmulatorUrl: string;
  projectId: string;
}

// The page runs no script; each message's HTML is shown in a sandboxed frame from its own route.
// Forms may also go to the Auth emulator, whose reset link wants the new password in its query.
function pageCsp(authEmulatorUrl: string): string {
  return `default-src 'none'; style-src 'unsafe-inline'; frame-src 'self'; form-action 'self' ${new URL(authEmulatorUrl).origin}`;
}
const MESSAGE_CSP = "sandbox; default-src 'none'; style-src 'unsafe-inline'; img-src data:";

const STYLE = `
body{font-family:system-ui,sans-serif;margin:0;background:#f5f3ff;color:#1e1b4b}
header{background:#1e1b4b;color:#f3e8ff;padding:16px 24px;display:flex;gap:16px;align-items:center}
header h1{font-size:20px;margin:0;flex:1}
header a,header button{color:#f3e8ff;background:#4c1d95;border:0;border-radius:6px;padding:6px 12px;font:inherit;cursor:pointer;text-decoration:none}
main{padding:16px 24px;max-width:960px}
section{background:#fff;border-radius:10px;padding:12px 16px;margin:12px 0;box-shadow:0 1px 4px rgba(0,0,0,.1)}
h2{font-size:16px}
table{border-collapse:collapse;width:100%}td,th{text-align:left;padding:4px 8px;border-bottom:1px solid #e9d5ff;vertical-align:top}
.meta{color:#6b21a8;font-size:13px}
iframe{width:100%;height:360px;border:1px solid #e9d5ff;border-radius:8px;background:#fff}
.empty{color:#6b7280}`;

/** The emulator's reset link only works with &newPassword=...; a small form adds it. */
function resetForm(link: string): string {
  const url = new URL(link);
  const hidden = [...url.searchParams]
    .map(
      ([name, value]) =>
        `<input type="hidden" name="${escapeHtml(name)}" value="${escapeHtml(value)}">`,
    )
    .join("");
  return `<form method="get" action="${escapeHtml(url.origin + url.pathname)}" target="_blank">${hidden}<input type="password" name="newPassword" minlength="6" required placeholder="New password" aria-label="New password"> <button type="submit">Set password</button></form>`;
}

function linkCell(l: AuthLink): string {
  if (l.requestType === "PASSWORD_RESET") return resetForm(l.link);
  return `<a href="${escapeHtml(l.link)}" target="_blank" rel="noopener">Open link</a>`;
}

function linksSection(links: AuthLink[] | undefined): string {
  if (links === undefined) {
    return `<section><h2>Account links</h2><p class="empty">The Auth emulator does not answer; start the local cloud to see verification and password-reset links.</p></section>`;
  }
  if (links.length === 0) {
    return `<section><h2>Account links</h2><p class="empty">No verification or password-reset links yet.</p></section>`;
  }
  const rows = [...links]
    .reverse()
    .map(
      (l) =>
        `<tr><td>${escapeHtml(describeRequest(l.requestType))}</td><td>${escapeHtml(l.email)}</td><td>${linkCell(l)}</td></tr>`,
    )
    .join("");
  return `<section><h2>Account links</h2><p class="meta">Open a link to verify an account, or choose a new password, as the e-mail would let you.</p><table><tr><th>Action</th><th>Account</th><th></th></tr>${rows}</table></section>`;
}

function messageSection(m: StoredMessage): string {
  const body = m.html
    ? `<iframe sandbox title="${escapeHtml(m.subject)}" src="/messages/${encodeURIComponent(m.id)}/html"></iframe>`
    : `<pre>${escapeHtml(m.text)}</pre>`;
  return `<section><h2>${escapeHtml(m.subject || "(no subject)")}</h2><p class="meta">To ${escapeHtml(m.to.join(", "))} · from ${escapeHtml(m.from)} · ${escapeHtml(m.receivedAt)}</p>${body}</section>`;
}

export function renderPage(messages: StoredMessage[], links: AuthLink[] | undefined): string {
  const list = messages.length
    ? [...messages].reverse().map(messageSection).join("")
    : `<section><p class="empty">No messages yet. Invitations sent by the local cloud appear here.</p></section>`;
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Quorel local mailbox</title><style>${STYLE}</style></head><body><header><h1>Quorel local mailbox</h1><a href="/">Refresh</a><form method="post" action="/clear"><button type="submit">Delete all messages</button></form></header><main>${linksSection(links)}<h2>Messages (${messages.length})</h2>${list}</main></body></html>`;
}

export function mailboxWeb(mailbox: Mailbox, options: MailboxWebOptions) {
  return async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    const url = new URL(req.url ?? "/", "http://mailbox.local");
    const path = url.pathname;
    const method = req.method ?? "GET";

    if (path === "/" && method === "GET") {
      const links = await fetchAuthLinks(options.authEmulatorUrl, options.projectId);
      return sendHtml(
        res,
        200,
        renderPage(mailbox.list(), links),
        pageCsp(options.authEmulatorUrl),
      );
    }
    if (path === "/clear" && method === "POST") {
      mailbox.remove();
      res.writeHead(303, { Location: "/" });
      return void res.end();
    }
    const htmlRoute = /^\/messages\/([^/]+)\/html$/.exec(path);
    if (htmlRoute && method === "GET") {
      const m = mailbox.get(decodeURIComponent(htmlRoute[1]));
      if (!m) return sendJson(res, 404, { error: "no such message" });
      return sendHtml(res, 200, m.html, MESSAGE_CSP);
    }
    if (path === "/api/messages") {
      if (method === "GET")
        return sendJson(res, 200, mailbox.list(url.searchParams.get("to") ?? undefined));
      if (method === "DELETE") return sendJson(res, 200, { deleted: mailbox.remove() });
    }
    const one = /^\/api\/messages\/([^/]+)$/.exec(path);
    if (one) {
      const id = decodeURIComponent(one[1]);
      if (method === "GET") {
        const m = mailbox.get(id);
        return m ? sendJson(res, 200, m) : sendJson(res, 404, { error: "no such message" });
      }
      if (method === "DELETE") {
        return mailbox.remove(id)
          ? sendJson(res, 200, { deleted: 1 })
          : sendJson(res, 404, { error: "no such message" });
      }
    }
    if (path === "/api/links" && method === "GET") {
      const links = await fetchAuthLinks(options.authEmulatorUrl, options.projectId);
      if (links === undefined)
        return sendJson(res, 503, { error: "the Auth emulator does not answer" });
      const wanted = url.searchParams.get("email")?.toLowerCase();
      return sendJson(
        res,
        200,
        links.filter((l) => !wanted || l.email.toLowerCase() === wanted),
      );
    }
    sendJson(res, 404, { error: "not found" });
  };
}
