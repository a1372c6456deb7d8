import { Timestamp, type Firestore } from "firebase-admin/firestore";

/**
 * Which account made each video room, so that a meeting token is minted only for a session whose
 * owner made its room (a session pointing at someone else's room gets no way in).
 */
export interface RoomRegistry {
  record(room: string, uid: string): Promise<void>;
  ownerOf(room: string): Promise<string | undefined>;
}

export function firestoreRooms(db: () => Firestore): RoomRegistry {
  const rooms = () => db().collection("videoRooms");
  return {
    async record(room, uid) {
      await rooms().doc(room).set({ userId: uid, createdAt: Timestamp.now() });
    },
    async ownerOf(room) {
      const owner = (await rooms().doc(room).get()).get("userId");
      return typeof owner === "string" ? owner : undefined;
    },
  };
}
