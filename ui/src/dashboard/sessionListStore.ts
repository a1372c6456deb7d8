// The dashboard's reads and deletes on the session collection: one-time queries, no listeners.
import {
  collection,
  doc,
  getDocs,
  limit,
  query,
  updateDoc,
  where,
  writeBatch,
} from "firebase/firestore";
import { db } from "../shared/cloud";
import { SESSIONS_COLLECTION, SessionStatus } from "../processes/sessionDocument";
import type { SessionRow } from "./sessionRows";

export interface SessionListStore {
  /** The user's sessions, at most 10, in the service's order (ascending document ID). */
  listUserSessions(uid: string): Promise<SessionRow[]>;
  /** All of the user's sessions whose status is "expired". */
  listExpiredSessions(uid: string): Promise<SessionRow[]>;
  /** Removes the session with its owner-only password document (Firestore keeps sub-documents). */
  deleteSession(id: string): Promise<void>;
  /** Ends a session the way a monitor's expiry does, keeping its record. */
  expireSession(id: string, fields: Record<string, unknown>): Promise<void>;
}

const sessions = () => collection(db, SESSIONS_COLLECTION);

async function rowsOf(q: ReturnType<typeof query>): Promise<SessionRow[]> {
  const snapshot = await getDocs(q);
  return snapshot.docs.map((d) => ({ ...(d.data() as object), id: d.id }));
}

export const firestoreSessionList: SessionListStore = {
  listUserSessions: (uid) => rowsOf(query(sessions(), where("userId", "==", uid), limit(10))),
  listExpiredSessions: (uid) =>
    rowsOf(
      query(sessions(), where("userId", "==", uid), where("status", "==", SessionStatus.Expired)),
    ),
  deleteSession: async (id) => {
    const session = doc(db, SESSIONS_COLLECTION, id);
    const batch = writeBatch(db);
    batch.delete(doc(session, "secrets", "password"));
    batch.delete(session);
    await batch.commit();
  },
  expireSession: (id, fields) => updateDoc(doc(db, SESSIONS_COLLECTION, id), fields),
};
