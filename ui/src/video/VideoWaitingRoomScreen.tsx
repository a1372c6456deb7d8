// Placeholder: filled in by this screen's own work.
import type { GuardedScreenProps } from "../shell/screenProps";

/** Reached with a session ID ("/video-session-waiting/:sessionId") and without one. */
export interface VideoWaitingRoomScreenProps extends GuardedScreenProps {
  sessionId?: string;
}

export default function VideoWaitingRoomScreen(_props: VideoWaitingRoomScreenProps) {
  return <div data-screen="VideoWaitingRoomScreen" />;
}
