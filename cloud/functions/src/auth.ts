import type { IncomingHttpHeaders } from "node:http";

export interface Caller {
  uid: string;
  email?: string;
}

export interface VerifiedToken {
  uid: string;
  email?: string;
  email_verified?: boolean;
}

/** Checks an ID token; rejects when it is not a valid token of this project. */
export type TokenVerifier = (idToken: string) => Promise<VerifiedToken>;

export type AuthOutcome = { ok: true; caller: Caller } | { ok: false; message: string };

const BEARER = /^Bearer\s+(\S+)\s*$/i;

/** Accepts only a valid ID token of an account whose e-mail address is verified. */
export async function authenticate(
  headers: IncomingHttpHeaders,
  verify: TokenVerifier,
): Promise<AuthOutcome> {
  const header = headers.authorization;
  if (typeof header !== "string" || header.trim() === "") {
    return { ok: false, message: "Missing Authorization header with a Bearer ID token" };
  }
  const match = BEARER.exec(header);
  if (!match) return { ok: false, message: "Authorization header must be: Bearer <ID token>" };
  let token: VerifiedToken;
  try {
    token = await verify(match[1]);
  } catch {
    return { ok: false, message: "Invalid or expired ID token" };
  }
  if (token.email_verified !== true) {
    return { ok: false, message: "The account's e-mail address is not verified" };
  }
  return { ok: true, caller: { uid: token.uid, email: token.email } };
}
