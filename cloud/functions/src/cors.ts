import type { IncomingHttpHeaders } from "node:http";

/** CORS headers for a request: the page calls createVideoRoom straight from its own origin. */
export function corsHeaders(
  headers: IncomingHttpHeaders,
  allowedOrigins: readonly string[],
): Record<string, string> {
  const origin = headers.origin;
  const out: Record<string, string> = { Vary: "Origin" };
  if (typeof origin === "string" && allowedOrigins.includes(origin)) {
    out["Access-Control-Allow-Origin"] = origin;
  }
  return out;
}

export function preflightHeaders(
  headers: IncomingHttpHeaders,
  allowedOrigins: readonly string[],
): Record<string, string> {
  const out = corsHeaders(headers, allowedOrigins);
  if (out["Access-Control-Allow-Origin"]) {
    out["Access-Control-Allow-Methods"] = "POST, OPTIONS";
    out["Access-Control-Allow-Headers"] = "Authorization, Content-Type";
    out["Access-Control-Max-Age"] = "3600";
  }
  return out;
}

export function parseOriginList(text: string): string[] {
  return text
    .split(",")
    .map((o) => o.trim())
    .filter((o) => o !== "");
}
