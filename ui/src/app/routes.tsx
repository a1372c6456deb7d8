// The route table and the guard. Matching is react-router's: segment by segment, letter case
// ignored, trailing slashes allowed, `:sessionId` one segment, URL-decoded. There is no catch-all:
// a path outside the table renders nothing.
//
// What screens receive (see screens.tsx):
//   - every guarded screen: `user` (SignedInUser, never null there);
//   - screens on a `:sessionId` path: also `sessionId` (decoded text); the video waiting room is
//     also reached without one and then gets `sessionId` undefined;
//   - navigation: screens call `useNavigate()` from "react-router" and navigate by path (each
//     move adds a history entry; only the guard below replaces one);
//   - the home screen ("/" and "/dashboard") gets `user` or null and switches between the account
//     screens and `DashboardScreen` itself (HomeScreen.tsx).
import { Fragment, type ReactNode } from "react";
import { Navigate, Route, Routes, useParams } from "react-router";
import type { SignedInUser } from "../shared/user";

export type ScreenKey =
  | "home"
  | "createSession"
  | "joinSession"
  | "waitingRoom"
  | "videoWaitingRoom"
  | "liveMonitor"
  | "videoJoin"
  | "localMonitor"
  | "aiSession"
  | "createVideoSession"
  | "videoSessionMonitor";

export interface RouteEntry {
  path: string;
  screen: ScreenKey;
  guarded: boolean;
}

export const ROUTES: readonly RouteEntry[] = [
  { path: "/", screen: "home", guarded: false },
  { path: "/dashboard", screen: "home", guarded: false },
  { path: "/create-session", screen: "createSession", guarded: true },
  { path: "/join-session", screen: "joinSession", guarded: true },
  { path: "/session-waiting/:sessionId", screen: "waitingRoom", guarded: true },
  { path: "/video-session-waiting/:sessionId", screen: "videoWaitingRoom", guarded: true },
  { path: "/monitor/:sessionId", screen: "liveMonitor", guarded: true },
  { path: "/video-join", screen: "videoJoin", guarded: true },
  { path: "/monitor", screen: "localMonitor", guarded: true },
  { path: "/ai-session", screen: "aiSession", guarded: true },
  { path: "/create-video-session", screen: "createVideoSession", guarded: true },
  { path: "/video-session-waiting", screen: "videoWaitingRoom", guarded: true },
  { path: "/video-session-monitor/:sessionId", screen: "videoSessionMonitor", guarded: true },
];

export interface HomeArgs {
  user: SignedInUser | null;
}

export interface GuardedArgs {
  user: SignedInUser;
  sessionId: string | undefined;
}

export type ScreenRenderers = { home: (args: HomeArgs) => ReactNode } & {
  [K in Exclude<ScreenKey, "home">]: (args: GuardedArgs) => ReactNode;
};

interface RouteElementProps {
  entry: RouteEntry;
  user: SignedInUser | null;
  screens: ScreenRenderers;
}

function RouteElement({ entry, user, screens }: RouteElementProps) {
  const { sessionId } = useParams();
  if (entry.screen === "home") return <>{screens.home({ user })}</>;
  // Replace, so that going back does not land on the guarded path again.
  if (!user) return <Navigate to="/" replace />;
  // Keyed by session, so a move to another session starts the screen afresh.
  return <Fragment key={sessionId ?? ""}>{screens[entry.screen]({ user, sessionId })}</Fragment>;
}

export function RouteSwitch({
  user,
  screens,
}: {
  user: SignedInUser | null;
  screens: ScreenRenderers;
}) {
  return (
    <Routes>
      {ROUTES.map((entry) => (
        <Route
          key={entry.path}
          path={entry.path}
          element={<RouteElement entry={entry} user={user} screens={screens} />}
        />
      ))}
    </Routes>
  );
}
