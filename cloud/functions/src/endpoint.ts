import { authenticate, type Caller, type TokenVerifier } from "./auth";
import { corsHeaders, preflightHeaders } from "./cors";
import { jsonError, readJsonObject, type Handler, type Reply } from "./http";

export interface EndpointOptions {
  verify: TokenVerifier;
  allowedOrigins: readonly string[];
}

/** The work of one function once the caller and the body are known good. */
export type Action = (caller: Caller, body: Record<string, unknown>) => Promise<Reply>;

/**
 * The checks every function shares, in this order: method (OPTIONS answers the CORS preflight,
 * anything but POST is 405), caller (401 unless a verified account's ID token), body (400 unless a
 * JSON object). The action validates its own members.
 */
export function postEndpoint(options: EndpointOptions, action: Action): Handler {
  return async (call) => {
    const method = (call.method ?? "").toUpperCase();
    if (method === "OPTIONS") {
      return { status: 204, headers: preflightHeaders(call.headers, options.allowedOrigins) };
    }
    const cors = corsHeaders(call.headers, options.allowedOrigins);
    const withCors = (reply: Reply): Reply => ({
      ...reply,
      headers: { ...cors, ...reply.headers },
    });
    if (method !== "POST") {
      return withCors({
        ...jsonError(405, "Method not allowed; use POST"),
        headers: { Allow: "POST, OPTIONS" },
      });
    }
    const auth = await authenticate(call.headers, options.verify);
    if (!auth.ok) {
      return withCors({
        ...jsonError(401, auth.message),
        headers: { "WWW-Authenticate": "Bearer" },
      });
    }
    const body = readJsonObject(call);
    if (!body) return withCors(jsonError(400, "The body must be a JSON object"));
    return withCors(await action(auth.caller, body));
  };
}

/** A member check failure, reported as 400 by the action. */
export function badRequest(message: string): Reply {
  return jsonError(400, message);
}
