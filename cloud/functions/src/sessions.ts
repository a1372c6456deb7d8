import { Timestamp, type Firestore } from "firebase-admin/firestore";

/** What the functions read of a session document. */
export interface Session {
  id: string;
  userId: string;
  name: string;
  status: string;
  expectedCandidateEmail: string;
  candidateUserId: string;
  admittedUserId: string;
  sessionType: string;
  videoUrl: string;
  roomId: string;
}

/** The session documents, as the functions (with administrator rights) see and mark them. */
export interface SessionStore {
  session(id: string): Promise<Session | undefined>;
  /** The session's password hash, only when it was filed by the session's owner. */
  passwordHash(session: Session): Promise<string | undefined>;
  /** Records the account the password admitted; the access rules then let it claim the session. */
  admit(sessionId: string, uid: string): Promise<void>;
}

// Session IDs are 12 letters and digits; anything else cannot name a session (nor a path).
const SESSION_ID = /^[A-Za-z0-9]{1,64}$/;

export function isSessionId(id: unknown): id is string {
  return typeof id === "string" && SESSION_ID.test(id);
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

export function firestoreSessions(db: () => Firestore): SessionStore {
  const sessions = () => db().collection("sessionJoins");
  return {
    async session(id) {
      if (!isSessionId(id)) return undefined;
      const snap = await sessions().doc(id).get();
      if (!snap.exists) return undefined;
      const d = snap.data() ?? {};
      return {
        id,
        userId: text(d.userId),
        name: text(d.name),
        status: text(d.status),
        expectedCandidateEmail: text(d.expectedCandidateEmail),
        candidateUserId: text(d.candidateUserId),
        admittedUserId: text(d.admittedUserId),
        sessionType: text(d.sessionType),
        videoUrl: text(d.videoUrl),
        roomId: text(d.roomId),
      };
    },
    async passwordHash(session) {
      const snap = await sessions().doc(session.id).collection("secrets").doc("password").get();
      const d = snap.data();
      // A secret filed by anyone but the owner (a guessed ID claimed early) is no secret of this session.
      if (!d || d.userId !== session.userId || typeof d.password !== "string") return undefined;
      return d.password;
    },
    async admit(sessionId, uid) {
      await sessions().doc(sessionId).update({
        admittedUserId: uid,
        // The function's clock, not a server timestamp: the REST transport encodes that transform in a
        // form the local stand-in does not read.
        admittedAt: Timestamp.now(),
      });
    },
  };
}
