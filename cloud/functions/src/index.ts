import { initializeApp, getApps } from "firebase-admin/app";
import { getAuth } from "firebase-admin/auth";
import { onRequest } from "firebase-functions/v2/https";
import { admitCandidateAction } from "./admission";
import { analyzeAction } from "./analyze";
import type { TokenVerifier } from "./auth";
import * as config from "./config";
import { parseOriginList } from "./cors";
import { dailyRooms } from "./daily";
import { sendEmailAction, type InviterName } from "./email";
import { postEndpoint, type Action } from "./endpoint";
import { adminFirestore } from "./firestore";
import { geminiModel } from "./gemini";
import { serve, type Handler } from "./http";
import { smtpMailer } from "./mailer";
import { firestoreRateLimit, perAccount } from "./rateLimit";
import { firestoreRooms } from "./rooms";
import { firestoreSessions } from "./sessions";
import { createVideoRoomAction } from "./videoRoom";

function adminAuth() {
  if (getApps().length === 0) initializeApp();
  return getAuth();
}

// With FIREBASE_AUTH_EMULATOR_HOST set, firebase-admin accepts the Auth emulator's tokens.
const verifyIdToken: TokenVerifier = (token) => adminAuth().verifyIdToken(token);

const inviterName: InviterName = async (uid) => (await adminAuth().getUser(uid)).displayName;

/** Parameter values are read at run time, once per instance, on the first request. */
function lazily(make: () => Handler): Handler {
  let handler: Handler | undefined;
  return (call) => (handler ??= make())(call);
}

function endpoint(action: Action): Handler {
  return postEndpoint(
    { verify: verifyIdToken, allowedOrigins: parseOriginList(config.allowedOrigins.value()) },
    action,
  );
}

const HOUR = 3600_000;
const QUARTER_HOUR = 900_000;
const hourly = (name: string, limit: number) =>
  firestoreRateLimit(adminFirestore, name, { limit, windowMs: HOUR });
const sessions = firestoreSessions(adminFirestore);

const common = { region: "us-central1", invoker: "public" } as const;

export const analyzeProcesses = onRequest(
  { ...common, secrets: [config.geminiApiKey], timeoutSeconds: 120 },
  serve(
    lazily(() =>
      endpoint(
        perAccount(
          hourly("analyzeProcesses", config.analyzeCallsPerHour.value()),
          analyzeAction(
            geminiModel({
              baseUrl: config.geminiApiBase.value(),
              model: config.geminiModelName.value(),
              apiKey: config.geminiApiKey.value(),
            }),
          ),
        ),
      ),
    ),
  ),
);

export const sendEmail = onRequest(
  { ...common, secrets: [config.smtpPassword] },
  serve(
    lazily(() =>
      endpoint(
        perAccount(
          hourly("sendEmail", config.emailSendsPerHour.value()),
          sendEmailAction(
            smtpMailer({
              host: config.smtpHost.value(),
              port: config.smtpPort.value(),
              secure: config.smtpSecure.value(),
              user: config.smtpUser.value(),
              password: config.smtpPassword.value(),
              from: config.mailFrom.value(),
            }),
            sessions,
            inviterName,
          ),
          true,
        ),
      ),
    ),
  ),
);

export const createVideoRoom = onRequest(
  { ...common, secrets: [config.dailyApiKey] },
  serve(
    lazily(() =>
      endpoint(
        perAccount(
          hourly("createVideoRoom", config.videoRoomCallsPerHour.value()),
          createVideoRoomAction({
            rooms: dailyRooms({
              baseUrl: config.dailyApiBase.value(),
              apiKey: config.dailyApiKey.value(),
              roomLifetimeSeconds: config.dailyRoomLifetime.value(),
            }),
            registry: firestoreRooms(adminFirestore),
            sessions,
            roomUrlPrefix: config.dailyRoomUrlPrefix.value(),
          }),
        ),
      ),
    ),
  ),
);

export const admitCandidate = onRequest(
  common,
  serve(
    lazily(() =>
      endpoint(
        admitCandidateAction(sessions, {
          perSession: firestoreRateLimit(adminFirestore, "wrongPasswordBySession", {
            limit: config.wrongPasswordsPerSession.value(),
            windowMs: QUARTER_HOUR,
          }),
          perAccount: firestoreRateLimit(adminFirestore, "wrongPasswordByAccount", {
            limit: config.wrongPasswordsPerAccount.value(),
            windowMs: QUARTER_HOUR,
          }),
        }),
      ),
    ),
  ),
);
