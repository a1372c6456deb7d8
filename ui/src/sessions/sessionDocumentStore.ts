// The session screens' access to `sessionJoins/{sessionId}` through the page's one Firestore client.
import {
  doc,
  getDoc,
  onSnapshot,
  serverTimestamp,
  setDoc,
  updateDoc,
  writeBatch,
  type FieldValue,
} from "firebase/firestore";
import { db } from "../shared/cloud";
import { SESSIONS_COLLECTION } from "../processes/sessionDocument";

export type SessionFields = Record<string, unknown>;

export function sessionDocumentPath(sessionId: string): string {
  return `${SESSIONS_COLLECTION}/${sessionId}`;
}

// Typed IDs and route segments reach here as they are; one with a "/" would name a document
// somewhere below the collection instead, so it names no session at all.
function namesSession(sessionId: string): boolean {
  return sessionId !== "" && !sessionId.includes("/");
}

function sessionRef(sessionId: string) {
  if (!namesSession(sessionId)) throw new Error("Session not found");
  return doc(db, SESSIONS_COLLECTION, sessionId);
}

/** The store's own clock, resolved when the write is applied. */
export function serverTime(): FieldValue {
  return serverTimestamp();
}

/** Sets the whole document: every field not named is gone afterwards. */
export async function setWholeSession(sessionId: string, fields: SessionFields): Promise<void> {
  await setDoc(sessionRef(sessionId), fields);
}

/**
 * Creates a session together with its password hash, which goes to the owner-only document
 * `secrets/password` below it (the candidate reads the session, never the hash). One batch, so
 * neither exists without the other.
 */
export async function createSessionWithPassword(
  sessionId: string,
  fields: SessionFields,
  passwordHash: string,
): Promise<void> {
  const batch = writeBatch(db);
  batch.set(sessionRef(sessionId), fields);
  batch.set(doc(sessionRef(sessionId), "secrets", "password"), {
    userId: fields.userId,
    password: passwordHash,
  });
  await batch.commit();
}

export async function readSession(sessionId: string): Promise<SessionFields | null> {
  if (!namesSession(sessionId)) return null;
  const snapshot = await getDoc(sessionRef(sessionId));
  return snapshot.exists() ? (snapshot.data() as SessionFields) : null;
}

/** Writes only the named fields; fails when the document does not exist. */
export async function updateSession(sessionId: string, fields: SessionFields): Promise<void> {
  await updateDoc(sessionRef(sessionId), fields);
}

/** Follows the document live; `null` means it does not exist. Returns the function that stops it. */
export function watchSession(
  sessionId: string,
  onData: (data: SessionFields | null) => void,
  onError: (error: unknown) => void,
): () => void {
  if (!namesSession(sessionId)) {
    let listening = true;
    queueMicrotask(() => listening && onData(null));
    return () => {
      listening = false;
    };
  }
  return onSnapshot(
    sessionRef(sessionId),
    (snapshot) => onData(snapshot.exists() ? (snapshot.data() as SessionFields) : null),
    onError,
  );
}
