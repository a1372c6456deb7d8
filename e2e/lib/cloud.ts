// Helpers for end-to-end suites that talk to the local cloud directly: clear it, make accounts
// through the Auth emulator's REST interface, read the links it would have e-mailed, and seed or
// read session documents through the Firestore stand-in's REST interface.

export const PROJECT_ID = process.env.QUOREL_PROJECT_ID ?? "demo-quorel";
export const AUTH_URL = process.env.QUOREL_AUTH_URL ?? "http://127.0.0.1:9099";
export const FIRESTORE_URL = process.env.QUOREL_FIRESTORE_URL ?? "http://127.0.0.1:8080";
export const MAILBOX_URL = process.env.QUOREL_MAILBOX_URL ?? "http://127.0.0.1:8025";

const API_KEY = "fake-api-key";
// The Auth emulator and the Firestore stand-in take this bearer as the project owner (admin
// operations; the stand-in's access rules do not apply to it), which seeding and inspection need.
const OWNER = { Authorization: "Bearer owner" };
const DOCUMENTS = `${FIRESTORE_URL}/v1/projects/${PROJECT_ID}/databases/(default)/documents`;

async function call<T>(
  method: string,
  url: string,
  body?: unknown,
  headers: Record<string, string> = {},
): Promise<T> {
  const response = await fetch(url, {
    method,
    headers: { ...(body === undefined ? {} : { "Content-Type": "application/json" }), ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${url} answered ${response.status}: ${text}`);
  return (text ? JSON.parse(text) : {}) as T;
}

// ---- clearing ----

export async function resetFirestore(): Promise<void> {
  await call(
    "DELETE",
    `${FIRESTORE_URL}/emulator/v1/projects/${PROJECT_ID}/databases/(default)/documents`,
    undefined,
    OWNER,
  );
}

export async function resetAuth(): Promise<void> {
  await call("DELETE", `${AUTH_URL}/emulator/v1/projects/${PROJECT_ID}/accounts`);
}

export async function resetCloud(): Promise<void> {
  await Promise.all([resetFirestore(), resetAuth()]);
}

// ---- accounts ----

export interface Account {
  uid: string;
  email: string;
  password: string;
  displayName: string;
  idToken: string;
}

const identity = (path: string) =>
  `${AUTH_URL}/identitytoolkit.googleapis.com/v1/${path}?key=${API_KEY}`;

/** A fresh unique address, so suites never collide with each other's accounts. */
export function uniqueEmail(tag: string): string {
  return `${tag}.${Date.now().toString(36)}${Math.random().toString(36).slice(2, 7)}@example.com`;
}

export async function createAccount(options: {
  email?: string;
  password?: string;
  displayName?: string;
  verified: boolean;
}): Promise<Account> {
  const email = options.email ?? uniqueEmail("user");
  const password = options.password ?? "secret123";
  const displayName = options.displayName ?? "";
  const created = await call<{ localId: string; idToken: string }>(
    "POST",
    identity("accounts:signUp"),
    {
      email,
      password,
      returnSecureToken: true,
    },
  );
  const update: Record<string, unknown> = {
    localId: created.localId,
    emailVerified: options.verified,
  };
  if (displayName) update.displayName = displayName;
  await call(
    "POST",
    `${AUTH_URL}/identitytoolkit.googleapis.com/v1/projects/${PROJECT_ID}/accounts:update`,
    update,
    OWNER,
  );
  // Sign in again so the token carries the verified flag and the name.
  const { idToken } = await signInWithPassword(email, password);
  return { uid: created.localId, email, password, displayName, idToken };
}

export async function signInWithPassword(
  email: string,
  password: string,
): Promise<{ uid: string; idToken: string }> {
  const r = await call<{ localId: string; idToken: string }>(
    "POST",
    identity("accounts:signInWithPassword"),
    {
      email,
      password,
      returnSecureToken: true,
    },
  );
  return { uid: r.localId, idToken: r.idToken };
}

export interface AccountInfo {
  localId: string;
  email: string;
  emailVerified: boolean;
  displayName?: string;
}

/** The account as the Auth emulator holds it, or undefined when there is none. */
export async function lookupAccount(email: string): Promise<AccountInfo | undefined> {
  const r = await call<{ users?: AccountInfo[] }>(
    "POST",
    `${AUTH_URL}/identitytoolkit.googleapis.com/v1/projects/${PROJECT_ID}/accounts:lookup`,
    { email: [email] },
    OWNER,
  );
  return r.users?.[0];
}

// ---- out-of-band codes (verification and reset links) ----

export interface OobCode {
  email: string;
  requestType: string; // "VERIFY_EMAIL", "PASSWORD_RESET", ...
  oobCode: string;
  oobLink: string;
}

export async function oobCodes(email?: string, requestType?: string): Promise<OobCode[]> {
  const r = await call<{ oobCodes?: OobCode[] }>(
    "GET",
    `${AUTH_URL}/emulator/v1/projects/${PROJECT_ID}/oobCodes`,
  );
  return (r.oobCodes ?? []).filter(
    (c) =>
      (!email || c.email.toLowerCase() === email.toLowerCase()) &&
      (!requestType || c.requestType === requestType),
  );
}

/** Opens the link the verification e-mail would carry, as the user would; the address is then verified. */
export async function followVerificationLink(email: string): Promise<void> {
  const codes = await oobCodes(email, "VERIFY_EMAIL");
  const latest = codes.at(-1);
  if (!latest) throw new Error(`No verification link was sent to ${email}`);
  const response = await fetch(latest.oobLink);
  if (!response.ok) throw new Error(`The verification link answered ${response.status}`);
}

// ---- Firestore typed values ----

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type FieldValue =
  null | boolean | number | string | Date | FieldValue[] | { [key: string]: FieldValue };
type Typed = Record<string, Json>;

/** Plain values to Firestore's typed JSON; Date becomes a timestamp, integers integerValue. */
export function encodeValue(value: FieldValue): Typed {
  if (value === null) return { nullValue: null };
  if (typeof value === "boolean") return { booleanValue: value };
  if (typeof value === "number")
    return Number.isInteger(value) ? { integerValue: String(value) } : { doubleValue: value };
  if (typeof value === "string") return { stringValue: value };
  if (value instanceof Date) return { timestampValue: value.toISOString() };
  if (Array.isArray(value)) return { arrayValue: { values: value.map(encodeValue) } };
  return { mapValue: { fields: encodeFields(value) } };
}

export function encodeFields(fields: { [key: string]: FieldValue }): Record<string, Typed> {
  return Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, encodeValue(v)]));
}

export function decodeValue(typed: Typed): FieldValue {
  if ("nullValue" in typed) return null;
  if ("booleanValue" in typed) return Boolean(typed.booleanValue);
  if ("integerValue" in typed) return Number(typed.integerValue);
  if ("doubleValue" in typed) return Number(typed.doubleValue);
  if ("stringValue" in typed) return String(typed.stringValue);
  if ("timestampValue" in typed) return new Date(String(typed.timestampValue));
  if ("arrayValue" in typed) {
    const values = ((typed.arrayValue as { values?: Typed[] }).values ?? []) as Typed[];
    return values.map(decodeValue);
  }
  if ("mapValue" in typed)
    return decodeFields((typed.mapValue as { fields?: Record<string, Typed> }).fields ?? {});
  throw new Error(`Unknown Firestore value ${JSON.stringify(typed)}`);
}

export function decodeFields(fields: Record<string, Typed>): { [key: string]: FieldValue } {
  return Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, decodeValue(v)]));
}

// ---- session documents ----

const sessionUrl = (sessionId: string) =>
  `${DOCUMENTS}/sessionJoins/${encodeURIComponent(sessionId)}`;

/** Writes the whole document `sessionJoins/{sessionId}` (replacing any earlier one). */
export async function seedSession(
  sessionId: string,
  fields: { [key: string]: FieldValue },
): Promise<void> {
  await call("PATCH", sessionUrl(sessionId), { fields: encodeFields(fields) }, OWNER);
}

/** Writes the owner-only password document of a session, as the create screens file it. */
export async function seedSecret(
  sessionId: string,
  fields: { [key: string]: FieldValue },
): Promise<void> {
  await call(
    "PATCH",
    `${sessionUrl(sessionId)}/secrets/password`,
    { fields: encodeFields(fields) },
    OWNER,
  );
}

/** The owner-only password document of a session, or undefined when there is none. */
export async function readSecret(
  sessionId: string,
): Promise<{ [key: string]: FieldValue } | undefined> {
  const response = await fetch(`${sessionUrl(sessionId)}/secrets/password`, { headers: OWNER });
  if (response.status === 404) return undefined;
  const text = await response.text();
  if (!response.ok) throw new Error(`GET secret ${sessionId} answered ${response.status}: ${text}`);
  return decodeFields((JSON.parse(text) as { fields?: Record<string, Typed> }).fields ?? {});
}

/** Updates only the named fields of a session document. */
export async function updateSession(
  sessionId: string,
  fields: { [key: string]: FieldValue },
): Promise<void> {
  const mask = Object.keys(fields)
    .map((k) => `updateMask.fieldPaths=${encodeURIComponent(k)}`)
    .join("&");
  await call("PATCH", `${sessionUrl(sessionId)}?${mask}`, { fields: encodeFields(fields) }, OWNER);
}

/** The session document's fields, or undefined when it does not exist. */
export async function readSession(
  sessionId: string,
): Promise<{ [key: string]: FieldValue } | undefined> {
  const response = await fetch(sessionUrl(sessionId), { headers: OWNER });
  if (response.status === 404) return undefined;
  const text = await response.text();
  if (!response.ok)
    throw new Error(`GET session ${sessionId} answered ${response.status}: ${text}`);
  return decodeFields((JSON.parse(text) as { fields?: Record<string, Typed> }).fields ?? {});
}

export async function listSessionIds(): Promise<string[]> {
  const r = await call<{ documents?: { name: string }[] }>(
    "GET",
    `${DOCUMENTS}/sessionJoins`,
    undefined,
    OWNER,
  );
  return (r.documents ?? []).map((d) => decodeURIComponent(d.name.split("/").at(-1) ?? ""));
}

// ---- waiting ----

/** Polls `probe` until it returns something other than undefined, or fails after `timeoutMs`. */
export async function eventually<T>(
  what: string,
  probe: () => Promise<T | undefined>,
  timeoutMs = 15000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (e) {
      lastError = e;
    }
    if (Date.now() > deadline)
      throw new Error(`Gave up waiting for ${what}${lastError ? `: ${String(lastError)}` : ""}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}
