import { getApps, initializeApp } from "firebase-admin/app";
import { getFirestore, type Firestore } from "firebase-admin/firestore";

let db: Firestore | undefined;

/**
 * The project's Firestore with administrator rights (the access rules do not apply). REST, not gRPC:
 * the local Firestore stand-in speaks only the former, and a function makes few calls per request.
 */
export function adminFirestore(): Firestore {
  if (db) return db;
  if (getApps().length === 0) initializeApp();
  db = getFirestore();
  if (process.env.FIRESTORE_EMULATOR_HOST) {
    // The REST transport asks for Google credentials even on an emulator, where there are none;
    // an emulator knows the administrator by this bearer instead.
    db.settings({
      preferRest: true,
      auth: { getRequestHeaders: async () => ({ Authorization: "Bearer owner" }) },
    });
  } else {
    db.settings({ preferRest: true });
  }
  return db;
}
