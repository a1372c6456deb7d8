import { initializeApp, getApps } from "firebase-admin/app";
import { getAuth } from "firebase-admin/auth";
import { onRequest } from "firebase-functions/v2/https";
import { analyzeAction } from "./analyze";
import type { TokenVerifier } from "./auth";
import * as config from "./config";
import { parseOriginList } from "./cors";
import { dailyRooms } from "./daily";
import { sendEmailAction } from "./email";
import { postEndpoint } from "./endpoint";
import { geminiModel } from "./gemini";
import { serve, type Handler } from "./http";
import { smtpMailer } from "./mailer";
import { SendLimiter } from "./rateLimit";
import { createVideoRoomAction } from "./videoRoom";

// With FIREBASE_AUTH_EMULATOR_HOST set, firebase-admin accepts the Auth emulator's tokens.
const verifyIdToken: TokenVerifier = (token) => {
  if (getApps().length === 0) initializeApp();
  return getAuth().verifyIdToken(token);
};

/** Parameter values are read at run time, once per instance, on the first request. */
function lazily(make: () => Handler): Handler {
  let handler: Handler | undefined;
  return (call) => (handler ??= make())(call);
}

function endpointOptions() {
  return { verify: verifyIdToken, allowedOrigins: parseOriginList(config.allowedOrigins.value()) };
}

const common = { region: "us-central1", invoker: "public" } as const;

export const analyzeProcesses = onRequest(
  { ...common, secrets: [config.geminiApiKey], timeoutSeconds: 120 },
  serve(
    lazily(() =>
      postEndpoint(
        endpointOptions(),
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
);

export const sendEmail = onRequest(
  { ...common, secrets: [config.smtpPassword] },
  serve(
    lazily(() =>
      postEndpoint(
        endpointOptions(),
        sendEmailAction(
          smtpMailer({
            host: config.smtpHost.value(),
            port: config.smtpPort.value(),
            secure: config.smtpSecure.value(),
            user: config.smtpUser.value(),
            password: config.smtpPassword.value(),
            from: config.mailFrom.value(),
          }),
          new SendLimiter(config.emailSendsPerHour.value(), 3600_000),
        ),
      ),
    ),
  ),
);

export const createVideoRoom = onRequest(
  { ...common, secrets: [config.dailyApiKey] },
  serve(
    lazily(() =>
      postEndpoint(
        endpointOptions(),
        createVideoRoomAction(
          dailyRooms({
            baseUrl: config.dailyApiBase.value(),
            apiKey: config.dailyApiKey.value(),
            roomLifetimeSeconds: config.dailyRoomLifetime.value(),
          }),
          config.dailyRoomUrlPrefix.value(),
        ),
      ),
    ),
  ),
);
