// Which component each route shows.
import type { ScreenRenderers } from "./routes";
import { HomeScreen } from "./HomeScreen";
import CreateSessionScreen from "../sessions/CreateSessionScreen";
import JoinSessionScreen from "../sessions/JoinSessionScreen";
import WaitingRoomScreen from "../sessions/WaitingRoomScreen";
import LiveMonitorScreen from "../sessions/LiveMonitorScreen";
import CreateVideoSessionScreen from "../video/CreateVideoSessionScreen";
import JoinVideoSessionScreen from "../video/JoinVideoSessionScreen";
import VideoWaitingRoomScreen from "../video/VideoWaitingRoomScreen";
import VideoSessionMonitorScreen from "../video/VideoSessionMonitorScreen";
import LocalMonitorScreen from "../local/LocalMonitorScreen";
import AiSessionScreen from "../local/AiSessionScreen";

// Paths with `:sessionId` always carry one segment, so `sessionId` is defined there.
export const SCREENS: ScreenRenderers = {
  home: ({ user }) => <HomeScreen user={user} />,
  createSession: ({ user }) => <CreateSessionScreen user={user} />,
  joinSession: ({ user }) => <JoinSessionScreen user={user} />,
  waitingRoom: ({ user, sessionId }) => (
    <WaitingRoomScreen user={user} sessionId={sessionId ?? ""} />
  ),
  videoWaitingRoom: ({ user, sessionId }) => (
    <VideoWaitingRoomScreen user={user} sessionId={sessionId} />
  ),
  liveMonitor: ({ user, sessionId }) => (
    <LiveMonitorScreen user={user} sessionId={sessionId ?? ""} />
  ),
  videoJoin: ({ user }) => <JoinVideoSessionScreen user={user} />,
  localMonitor: ({ user }) => <LocalMonitorScreen user={user} />,
  aiSession: ({ user }) => <AiSessionScreen user={user} />,
  createVideoSession: ({ user }) => <CreateVideoSessionScreen user={user} />,
  videoSessionMonitor: ({ user, sessionId }) => (
    <VideoSessionMonitorScreen user={user} sessionId={sessionId ?? ""} />
  ),
};
