import { describe, expect, it } from "vitest";
import { readDeploymentConfig } from "./config";

describe("deployment configuration", () => {
  it.each([
    [
      { VITE_USE_EMULATORS: "true" },
      {
        authUrl: "http://127.0.0.1:9099",
        firestoreHost: "127.0.0.1",
        firestorePort: 8080,
        functionsHost: "127.0.0.1",
        functionsPort: 5001,
      },
    ],
    [
      {
        VITE_USE_EMULATORS: "TRUE",
        VITE_AUTH_EMULATOR_URL: "http://10.0.0.2:19099",
        VITE_FIRESTORE_EMULATOR_PORT: "18080",
        VITE_FUNCTIONS_EMULATOR_PORT: "x",
      },
      {
        authUrl: "http://10.0.0.2:19099",
        firestoreHost: "127.0.0.1",
        firestorePort: 18080,
        functionsHost: "127.0.0.1",
        functionsPort: 5001,
      },
    ],
    [{ VITE_USE_EMULATORS: "false" }, null],
    [{}, null],
  ])("emulators from %o", (env, expected) => {
    expect(readDeploymentConfig(env).emulators).toEqual(expected);
  });

  it("takes the seven web-config values and the service addresses as given", () => {
    const config = readDeploymentConfig({
      VITE_FIREBASE_API_KEY: " key ",
      VITE_FIREBASE_AUTH_DOMAIN: "q.firebaseapp.com",
      VITE_FIREBASE_PROJECT_ID: "quorel",
      VITE_FIREBASE_STORAGE_BUCKET: "quorel.appspot.com",
      VITE_FIREBASE_MESSAGING_SENDER_ID: "123",
      VITE_FIREBASE_APP_ID: "1:123:web:abc",
      VITE_FIREBASE_MEASUREMENT_ID: "G-1",
      VITE_FUNCTIONS_BASE_URL: "https://fn.example/base//",
      VITE_VIDEO_ROOM_PREFIX: "https://q.daily.co/",
      VITE_PRODUCT_SITE_URL: "https://site.example/dashboard",
    });
    expect(config.firebase).toEqual({
      apiKey: "key",
      authDomain: "q.firebaseapp.com",
      projectId: "quorel",
      storageBucket: "quorel.appspot.com",
      messagingSenderId: "123",
      appId: "1:123:web:abc",
      measurementId: "G-1",
    });
    expect(config.functionsBaseUrl).toBe("https://fn.example/base");
    expect(config.videoRoomPrefix).toBe("https://q.daily.co/");
    expect(config.productSiteUrl).toBe("https://site.example/dashboard");
  });
});
