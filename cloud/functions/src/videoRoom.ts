import { randomBytes } from "node:crypto";
import type { Caller } from "./auth";
import type { RoomService } from "./daily";
import { badRequest, type Action } from "./endpoint";
import { jsonError, type Reply } from "./http";
import type { RoomRegistry } from "./rooms";
import { isSessionId, type SessionStore } from "./sessions";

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

const ROOM_NAME = /^[A-Za-z0-9_-]{1,128}$/;
// A token lets its holder in for as long as a session can last, with a margin for a late start.
const TOKEN_LIFETIME_SECONDS = 2 * 3600;

export interface VideoRoomDeps {
  rooms: RoomService;
  registry: RoomRegistry;
  sessions: SessionStore;
  roomUrlPrefix: string;
  random?: () => string;
  now?: () => number;
}

function serviceFailure(what: string, outcome: { kind: string; status?: number }): Reply {
  console.warn(
    `createVideoRoom: video service ${outcome.kind}${outcome.status ? ` (status ${outcome.status})` : ""}`,
  );
  const detail = outcome.status ? ` (status ${outcome.status})` : "";
  return jsonError(502, `The video service could not ${what}${detail}`);
}

/**
 * createVideoRoom, two requests:
 * - { sessionName }: a new private room, recorded as the caller's: { room: { url, name } } with a
 *   URL under the configured prefix;
 * - { sessionId }: a meeting token for the caller's own party of that video session, the owner's
 *   or the admitted candidate's: { token, url }. Nobody else gets one.
 */
export function createVideoRoomAction(deps: VideoRoomDeps): Action {
  const now = deps.now ?? Date.now;
  return async (caller, body) => {
    if (body.sessionId !== undefined) return meetingToken(caller, body.sessionId);
    const sessionName = body.sessionName;
    if (typeof sessionName !== "string") return badRequest("sessionName must be a text");
    if (sessionName.length > MAX_SESSION_NAME) return badRequest("sessionName is too long");
    const outcome = await deps.rooms.createRoom(roomNameFor(sessionName, deps.random));
    if (!outcome.ok) return serviceFailure("create the room", outcome);
    if (deps.roomUrlPrefix !== "" && !outcome.url.startsWith(deps.roomUrlPrefix)) {
      // The page refuses such a URL anyway; say plainly where the fault lies.
      console.error(`createVideoRoom: room URL outside the configured prefix: ${outcome.url}`);
      return jsonError(
        502,
        "The video service answered with a room URL outside the configured domain",
      );
    }
    await deps.registry.record(outcome.name, caller.uid);
    return { status: 200, body: { room: { url: outcome.url, name: outcome.name } } };
  };

  async function meetingToken(caller: Caller, sessionId: unknown): Promise<Reply> {
    if (!isSessionId(sessionId)) return badRequest("sessionId must be a session ID");
    const session = await deps.sessions.session(sessionId);
    const isOwner = session !== undefined && session.userId === caller.uid;
    const isCandidate =
      session !== undefined &&
      (session.candidateUserId === caller.uid ||
        (session.candidateUserId === "" && session.admittedUserId === caller.uid));
    if (!session || !(isOwner || isCandidate))
      return jsonError(
        403,
        "Only the session's interviewer and candidate may enter its video room",
      );
    if (session.status === "expired" || session.status === "ended")
      return jsonError(410, "This video session has ended");
    const room = session.roomId;
    if (!ROOM_NAME.test(room) || (await deps.registry.ownerOf(room)) !== session.userId)
      return jsonError(409, "This session has no video room of its owner's");
    const outcome = await deps.rooms.createToken(room, {
      isOwner,
      userName: caller.email ?? (isOwner ? "Interviewer" : "Candidate"),
      expiresAt: Math.floor(now() / 1000) + TOKEN_LIFETIME_SECONDS,
    });
    if (!outcome.ok) return serviceFailure("admit you to the room", outcome);
    return { status: 200, body: { token: outcome.token, url: session.videoUrl } };
  }
}
