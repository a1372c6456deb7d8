// The interviewer's waiting room for a video session: the interview waiting room with a link to the
// call and the video monitor as destination. Without an ID it only says the session is unknown.
import { WaitingRoomView, type WaitingRoomOptions } from "../sessions/WaitingRoomScreen";
import type { SessionDocument } from "../processes/sessionDocument";
import type { GuardedScreenProps } from "../shared/screenProps";

/** A new window that cannot reach this page and learns nothing of where it was opened from. */
export function openVideoRoom(url: string): void {
  window.open(url, "_blank", "noopener,noreferrer");
}

function VideoCallEntry({ session }: { session: SessionDocument }) {
  const url = session.videoUrl;
  if (typeof url !== "string" || url === "") return null;
  return (
    <div className="mb-2" data-testid="video-call-entry">
      <p className="mb-1 text-sm text-purple-300">Video Call</p>
      <button
        type="button"
        className="text-sm font-medium text-blue-300 underline-offset-4 hover:underline"
        onClick={() => openVideoRoom(url)}
      >
        Join Video Call
      </button>
    </div>
  );
}

export const videoWaitingRoomOptions: WaitingRoomOptions = {
  destination: (sessionId) => `/video-session-monitor/${sessionId}`,
  statusExtra: (session) => <VideoCallEntry session={session} />,
};

/** Reached with a session ID ("/video-session-waiting/:sessionId") and without one. */
export interface VideoWaitingRoomScreenProps extends GuardedScreenProps {
  sessionId?: string;
}

export default function VideoWaitingRoomScreen({ sessionId }: VideoWaitingRoomScreenProps) {
  return <WaitingRoomView sessionId={sessionId || undefined} options={videoWaitingRoomOptions} />;
}
