// The candidate's join screen for a video session: the interview join view with the video check,
// texts, host command and destination.
import { JoinSessionView, type JoinScreenOptions } from "../sessions/JoinSessionScreen";
import type { JoinVariant } from "../sessions/joinSessionFlow";
import type { GuardedScreenProps } from "../shared/screenProps";

export const videoJoinVariant: JoinVariant = {
  kind: "video",
  readingLine: "Reading video session at:",
  failureLogLine: "Join video session error:",
  hostCall: (sessionId, userId, session) => ({
    command: "join_video_session_and_start_monitoring",
    args: { sessionId, userId, videoUrl: session.videoUrl },
  }),
  destination: (sessionId) => `/video-session-monitor/${sessionId}`,
};

export const videoJoinOptions: JoinScreenOptions = {
  texts: {
    title: "Join Video Session",
    intro: "Enter the session ID and password to join a video interview session",
    idLabel: "Video Session ID",
    idPlaceholder: "Enter video session ID",
    button: "Join Video Session",
    buttonBusy: "Joining Video Session...",
    boxes: [
      {
        title: "How video sessions work:",
        lines: [
          "• Enter the video session ID provided by the interviewer",
          "• Provide the correct password to authenticate",
          "• You'll join the video call and monitoring session",
          "• Your processes will be monitored during the interview",
          "• Video call link will be provided after joining",
        ],
      },
      {
        title: "Video Session Features:",
        lines: [
          "• Live video interview with process monitoring",
          "• Real-time suspicious activity detection",
          "• Secure video call integration",
          "• Session recording and analytics",
        ],
      },
    ],
  },
  variant: videoJoinVariant,
};

export default function JoinVideoSessionScreen({ user }: GuardedScreenProps) {
  return <JoinSessionView user={user} options={videoJoinOptions} />;
}
