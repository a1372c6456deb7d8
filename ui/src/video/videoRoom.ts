// The page's own request for a Daily room, made through the cloud function `createVideoRoom`,
// and the rule that picks and accepts the room URL from its answer.

import { postToFunction, type FunctionCallEffects } from "../shared/functionCall";

export const INVALID_JSON_MESSAGE = "Daily API returned invalid JSON.";
export const INVALID_URL_PREFIX = "Invalid or missing video URL: ";

export interface VideoRoomRequest {
  /** The name as typed, for the first console line. */
  typedName: string;
  /** The name sent: as typed, or the default name. */
  sessionName: string;
}

export interface VideoRoomEffects extends FunctionCallEffects {
  /** Every accepted room URL begins with this text (exact comparison, case included). */
  roomPrefix: string;
}

function textAt(value: unknown, path: string[]): unknown {
  let here = value;
  for (const key of path) {
    if (here === null || typeof here !== "object") return undefined;
    here = (here as Record<string, unknown>)[key];
  }
  return here;
}

/** `room.url` when it is a text, else `data.room.url` when that is a text, else null. */
export function pickRoomUrl(answer: unknown): string | null {
  for (const path of [
    ["room", "url"],
    ["data", "room", "url"],
  ]) {
    const value = textAt(answer, path);
    if (typeof value === "string") return value;
  }
  return null;
}

export function acceptsRoomUrl(url: string | null, prefix: string): url is string {
  return url !== null && prefix !== "" && url.startsWith(prefix);
}

/** Asks for a room and returns its accepted URL; any failure is thrown with the message to show. */
export async function requestVideoRoom(
  request: VideoRoomRequest,
  effects: VideoRoomEffects,
): Promise<string> {
  console.log(`📡 Creating Daily video room for session: ${request.typedName}`);
  const response = await postToFunction(effects, "createVideoRoom", {
    sessionName: request.sessionName,
  });
  console.log(`📥 Raw response status: ${response.status}`);
  const body = await response.text();
  console.log("📝 Raw response body received");
  let answer: unknown;
  try {
    answer = JSON.parse(body);
  } catch (error) {
    console.log(`❌ JSON parse error: ${error instanceof Error ? error.message : String(error)}`);
    throw new Error(INVALID_JSON_MESSAGE, { cause: error });
  }
  console.log(`✅ Parsed JSON: ${JSON.stringify(answer, null, 2)}`);
  console.log(`🔍 result.room?.url: ${String(textAt(answer, ["room", "url"]))}`);
  console.log(`🔍 result.data?.room?.url: ${String(textAt(answer, ["data", "room", "url"]))}`);
  const url = pickRoomUrl(answer);
  console.log(`🎯 Final extracted videoUrl: ${String(url)}`);
  if (!acceptsRoomUrl(url, effects.roomPrefix))
    throw new Error(`${INVALID_URL_PREFIX}${String(url)}`);
  return url;
}

export function failureMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return "";
}
