/** The invitation e-mail: a fixed subject and template; every inserted value is escaped text. */
export const INVITATION_SUBJECT = "You're Invited to Join a Session on Quorel";

export interface Invitation {
  inviterName: string;
  sessionName: string;
  sessionId: string;
  /** Absent: the mail has no password paragraph (an empty text still shows one). */
  password?: string;
}

export function escapeHtml(text: string): string {
  return text.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );
}

export function invitationHtml(i: Invitation): string {
  const password =
    i.password === undefined
      ? ""
      : `<p style="margin:12px 0;"><strong style="color:#c4b5fd;">Password:</strong><br />${escapeHtml(i.password)}</p>`;
  return `
    <div style="font-family: 'Segoe UI', sans-serif; background-color:#1e1b4b; color:#f3e8ff; padding:24px; border-radius:12px; max-width:480px; margin:auto; box-shadow: 0 4px 12px rgba(0,0,0,0.3);">
      <h2 style="margin-top:0; font-size:22px; font-weight:600;">
        <span style="color:#c084fc;">${escapeHtml(i.inviterName)}</span> invited you to a session
      </h2>
      <p style="margin:12px 0;">
        <strong style="color:#c4b5fd;">Session Name:</strong><br />
        ${escapeHtml(i.sessionName)}
      </p>
      <p style="margin:12px 0;">
        <strong style="color:#c4b5fd;">Session ID:</strong><br />
        ${escapeHtml(i.sessionId)}
      </p>
      ${password}
      <p style="margin-top:32px; font-size:12px; color:#a78bfa; text-align:center;">
        Powered by Quorel \u2022 Digital Presence, Redefined
      </p>
    </div>
  `;
}
