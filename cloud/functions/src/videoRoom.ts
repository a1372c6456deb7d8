import { randomBytes } from "node:crypto";
import { badRequest, type Action } from "./endpoint";
import type { RoomService } from "./daily";
import { jsonError } from "./http";

const MAX_SESSION_NAME = 500;

/**
 * A room name the video service accepts (letters, digits, "-"), readable from the session name, with a
 * random tail so that sessions of the same name get rooms of their own.
 */
export function roomNameFor(
  sessionName: string,
  random: () => string = () => randomBytes(4).toString("hex"),
): string {
  const slug = sessionName
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 40)
    .replace(/-+$/, "");
  return `${slug || "quorel-room"}-${random()}`;
}

/** createVideoRoom: { room: { url } } with a URL under the configured prefix. */
export function createVideoRoomAction(
  rooms: RoomService,
  roomUrlPrefix: string,
  random?: () => string,
): Action {
  return async (_caller, body) => {
    const sessionName = body.sessionName;
    if (typeof sessionName !== "string") return badRequest("sessionName must be a text");
    if (sessionName.length > MAX_SESSION_NAME) return badRequest("sessionName is too long");
    const outcome = await rooms.createRoom(roomNameFor(sessionName, random));
    if (!outcome.ok) {
      console.warn(
        `createVideoRoom: video service ${outcome.kind}${outcome.status ? ` (status ${outcome.status})` : ""}`,
      );
      const detail = outcome.status ? ` (status ${outcome.status})` : "";
      return jsonError(502, `The video service could not create the room${detail}`);
    }
    if (roomUrlPrefix !== "" && !outcome.url.startsWith(roomUrlPrefix)) {
      // The page refuses such a URL anyway; say plainly where the fault lies.
      console.error(`createVideoRoom: room URL outside the configured prefix: ${outcome.url}`);
      return jsonError(
        502,
        "The video service answered with a room URL outside the configured domain",
      );
    }
    return { status: 200, body: { room: { url: outcome.url, name: outcome.name } } };
  };
}
