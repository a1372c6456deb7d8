// Deployment configuration, fixed when the page is built (Vite env). Reading it has no side
// effects, so screens and tests may import it without starting the cloud clients.

export interface FirebaseWebConfig {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  measurementId: string;
}

export interface EmulatorAddresses {
  authUrl: string;
  firestoreHost: string;
  firestorePort: number;
  functionsHost: string;
  functionsPort: number;
}

export interface DeploymentConfig {
  firebase: FirebaseWebConfig;
  /** Present only in the local mode, where the clients talk to the emulators. */
  emulators: EmulatorAddresses | null;
  /** Base address of the HTTPS cloud functions, without a trailing slash. */
  functionsBaseUrl: string;
  /** Every accepted video room URL begins with this text. */
  videoRoomPrefix: string;
  /** The product website's dashboard page, named in the welcome message. */
  productSiteUrl: string;
}

type Env = Partial<Record<keyof ImportMetaEnv, string | undefined>>;

function port(value: string | undefined, fallback: number): number {
  const n = Number(value);
  return Number.isInteger(n) && n > 0 ? n : fallback;
}

export function readDeploymentConfig(env: Env): DeploymentConfig {
  const text = (v: string | undefined) => (v ?? "").trim();
  const emulated = text(env.VITE_USE_EMULATORS).toLowerCase() === "true";
  return {
    firebase: {
      apiKey: text(env.VITE_FIREBASE_API_KEY),
      authDomain: text(env.VITE_FIREBASE_AUTH_DOMAIN),
      projectId: text(env.VITE_FIREBASE_PROJECT_ID),
      storageBucket: text(env.VITE_FIREBASE_STORAGE_BUCKET),
      messagingSenderId: text(env.VITE_FIREBASE_MESSAGING_SENDER_ID),
      appId: text(env.VITE_FIREBASE_APP_ID),
      measurementId: text(env.VITE_FIREBASE_MEASUREMENT_ID),
    },
    emulators: emulated
      ? {
          authUrl: text(env.VITE_AUTH_EMULATOR_URL) || "http://127.0.0.1:9099",
          firestoreHost: text(env.VITE_FIRESTORE_EMULATOR_HOST) || "127.0.0.1",
          firestorePort: port(env.VITE_FIRESTORE_EMULATOR_PORT, 8080),
          functionsHost: text(env.VITE_FUNCTIONS_EMULATOR_HOST) || "127.0.0.1",
          functionsPort: port(env.VITE_FUNCTIONS_EMULATOR_PORT, 5001),
        }
      : null,
    functionsBaseUrl: text(env.VITE_FUNCTIONS_BASE_URL).replace(/\/+$/, ""),
    videoRoomPrefix: text(env.VITE_VIDEO_ROOM_PREFIX),
    productSiteUrl: text(env.VITE_PRODUCT_SITE_URL),
  };
}

export const deployment: DeploymentConfig = readDeploymentConfig(import.meta.env);
