// Session passwords: the plain text is only ever handed to the invitation; the owner-only secrets
// document keeps a bcrypt hash ("$2b$", cost 10) that the admission function compares against.
import bcrypt from "bcryptjs";

export const SESSION_PASSWORD_MIN_LENGTH = 6;
const BCRYPT_COST = 10;

/** The only rule on a session password: its length as typed (blanks count, nothing is trimmed). */
export function isAcceptableSessionPassword(password: string): boolean {
  return password.length >= SESSION_PASSWORD_MIN_LENGTH;
}

export function hashSessionPassword(password: string): Promise<string> {
  return bcrypt.hash(password, BCRYPT_COST);
}
