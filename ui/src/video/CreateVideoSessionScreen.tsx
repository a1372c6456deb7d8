// The interviewer's create screen for a video session: the interview create form with a Daily room
// requested before the session document is written.
import { CreateSessionView, type CreateScreenOptions } from "../sessions/CreateSessionScreen";
import { checkCandidateEmail, type CreateSessionVariant } from "../sessions/createSessionFlow";
import { buildVideoSessionCreate, REPORT_PERIOD_SECONDS } from "../processes/sessionDocument";
import { serverTime } from "../sessions/sessionDocumentStore";
import { currentIdToken } from "../sessions/sessionHostCalls";
import { deployment } from "../shared/config";
import type { GuardedScreenProps } from "../shared/screenProps";
import { failureMessage, requestVideoRoom, type VideoRoomEffects } from "./videoRoom";

export const ROOM_FAILURE_FALLBACK = "Could not create the video call link.";

/** The video kind of creation: a room is requested between hashing and writing. */
export function videoCreateVariant(
  roomEffects: () => VideoRoomEffects,
): CreateSessionVariant<string> {
  return {
    kind: "video",
    checkForm: checkCandidateEmail,
    prepare: async ({ form, sessionName, notify }) => {
      try {
        return await requestVideoRoom(
          { typedName: form.name, sessionName: sessionName() },
          roomEffects(),
        );
      } catch (error) {
        const message = failureMessage(error);
        console.log(`❌ Could not create video room: ${message}`);
        notify("Video Room Error", message || ROOM_FAILURE_FALLBACK, "destructive");
        return null;
      }
    },
    buildDocument: (input, videoUrl) => ({
      ...buildVideoSessionCreate({ ...input, videoUrl: videoUrl ?? "" }, serverTime()),
    }),
    inviteExtras: (videoUrl) => (videoUrl ? { video_url: videoUrl } : {}),
    failureLogLine: "Error creating video session:",
    failureNotice: {
      title: "Error",
      description: "Failed to create video session. Please try again.",
    },
    onInviteFailure: (notifyUser) =>
      notifyUser("Invite Not Sent", "The video session was created but email invite failed."),
    destination: (sessionId) => `/video-session-waiting/${sessionId}`,
  };
}

export function appVideoRoomEffects(): VideoRoomEffects {
  return {
    fetch: (...args) => fetch(...args),
    functionsBaseUrl: deployment.functionsBaseUrl,
    roomPrefix: deployment.videoRoomPrefix,
    idToken: currentIdToken,
  };
}

export const videoCreateOptions: CreateScreenOptions<string> = {
  texts: {
    heading: "Create Video Interview Session",
    subheading: "Set up a new video interview with process monitoring",
    cardTitle: "Video Session Configuration",
    namePlaceholder: "e.g., Frontend Developer Video Interview",
    emailHint: "Only this email will be able to join the session and video call.",
    button: "Create Video Session",
    buttonBusy: "Creating Video Session...",
    nextSteps: [
      "• A unique video room and session ID will be generated",
      "• Candidate will receive email with video call link and session details",
      "• Session will wait for candidate to join",
      "• Video interview and process monitoring starts when you begin the session",
      `• Refresh rate: ${REPORT_PERIOD_SECONDS} seconds`,
    ],
  },
  fieldOrder: ["name", "email", "customApps", "password"],
  emailRequired: true,
  variant: videoCreateVariant(appVideoRoomEffects),
};

export default function CreateVideoSessionScreen({ user }: GuardedScreenProps) {
  return <CreateSessionView user={user} options={videoCreateOptions} />;
}
