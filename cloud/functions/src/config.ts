import { defineBoolean, defineInt, defineSecret, defineString } from "firebase-functions/params";

// Addresses and settings are parameters (per-project .env files); keys and passwords are secrets.
export const geminiApiBase = defineString("GEMINI_API_BASE", {
  default: "https://generativelanguage.googleapis.com/v1beta",
  description: "Base address of the Gemini REST interface",
});
export const geminiModelName = defineString("GEMINI_MODEL", {
  default: "gemini-2.5-flash",
  description: "Gemini model asked for process recommendations",
});
export const geminiApiKey = defineSecret("GEMINI_API_KEY");

export const dailyApiBase = defineString("DAILY_API_BASE", {
  default: "https://api.daily.co/v1",
  description: "Base address of the Daily REST interface",
});
export const dailyRoomUrlPrefix = defineString("DAILY_ROOM_URL_PREFIX", {
  description:
    "Secure-web address of the product's Daily domain followed by /, e.g. https://quorel.daily.co/",
});
export const dailyRoomLifetime = defineInt("DAILY_ROOM_LIFETIME_SECONDS", {
  default: 7200,
  description: "Seconds a video room stays open after it is made",
});
export const dailyApiKey = defineSecret("DAILY_API_KEY");

export const smtpHost = defineString("SMTP_HOST", { description: "Mail server host name" });
export const smtpPort = defineInt("SMTP_PORT", { default: 587 });
export const smtpSecure = defineBoolean("SMTP_SECURE", {
  default: false,
  description: "TLS from the start (port 465)",
});
export const smtpUser = defineString("SMTP_USER", {
  default: "",
  description: "Mail server account; empty: no login",
});
export const smtpPassword = defineSecret("SMTP_PASSWORD");
export const mailFrom = defineString("MAIL_FROM", { default: "Quorel <no-reply@quorel.example>" });
export const emailSendsPerHour = defineInt("EMAIL_SENDS_PER_HOUR", {
  default: 20,
  description: "Invitations one account may send per hour (0: no limit)",
});
export const analyzeCallsPerHour = defineInt("ANALYZE_CALLS_PER_HOUR", {
  default: 60,
  description: "AI scans one account may ask for per hour (0: no limit)",
});
export const videoRoomCallsPerHour = defineInt("VIDEO_ROOM_CALLS_PER_HOUR", {
  default: 60,
  description: "Video rooms and meeting tokens one account may ask for per hour (0: no limit)",
});
export const wrongPasswordsPerSession = defineInt("WRONG_PASSWORDS_PER_SESSION", {
  default: 5,
  description: "Wrong join passwords one session takes per 15 minutes before it refuses more",
});
export const wrongPasswordsPerAccount = defineInt("WRONG_PASSWORDS_PER_ACCOUNT", {
  default: 10,
  description: "Wrong join passwords one account may try per 15 minutes, over all sessions",
});

export const allowedOrigins = defineString("ALLOWED_ORIGINS", {
  default: "app://quorel",
  description: "Comma-separated page origins allowed to call the functions from a browser",
});
