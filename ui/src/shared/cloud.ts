// The page's one set of Firebase clients. Importing this module starts them (main.tsx does so
// before mounting); every screen uses these singletons and no other module initialises Firebase.
import { initializeApp } from "firebase/app";
import {
  browserLocalPersistence,
  connectAuthEmulator,
  indexedDBLocalPersistence,
  initializeAuth,
} from "firebase/auth";
import { connectFirestoreEmulator, getFirestore } from "firebase/firestore";
import { connectFunctionsEmulator, getFunctions } from "firebase/functions";
import { deployment } from "./config";

export const app = initializeApp(deployment.firebase);

export const db = getFirestore(app);

// Persistent storage, so an account that did not sign out is back at the next start. Local
// storage first: the IndexedDB store reads itself every 0.8 s to hear other tabs, and this page
// has none. An account kept in IndexedDB by an earlier version moves over at the next start. No
// popup/redirect resolver: the page signs in with e-mail and password only.
export const auth = initializeAuth(app, {
  persistence: [browserLocalPersistence, indexedDBLocalPersistence],
});

export const functions = getFunctions(app, "us-central1");

const emulators = deployment.emulators;
if (emulators) {
  // disableWarnings: the emulator banner is injected markup the page's policy would refuse.
  connectAuthEmulator(auth, emulators.authUrl, { disableWarnings: true });
  connectFirestoreEmulator(db, emulators.firestoreHost, emulators.firestorePort);
  connectFunctionsEmulator(functions, emulators.functionsHost, emulators.functionsPort);
}
