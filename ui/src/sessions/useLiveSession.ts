// The live session as React state: one LiveSession per screen, session and account; it starts
// when the screen shows and stops (listener and every timer) when the screen goes.
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import type { SessionAccount } from "./roles";
import {
  INITIAL_LIVE_SESSION_STATE,
  LiveSession,
  type LiveSessionEffects,
  type LiveSessionOptions,
  type LiveSessionState,
} from "./liveSession";
import { appLiveSessionEffects } from "./liveSessionEffects";

export interface LiveSessionHandle {
  state: LiveSessionState;
  expire(): void;
  addCustomApp(typed: string): boolean;
  removeCustomApp(entry: string): void;
  /** Rejects when the write fails, so the form can say so. */
  dismissDetection(id: string, note: string): Promise<void>;
}

export function useLiveSession(
  sessionId: string,
  account: SessionAccount | null,
  options: LiveSessionOptions,
  makeEffects: (navigate: (path: string) => void) => LiveSessionEffects = appLiveSessionEffects,
): LiveSessionHandle {
  const navigate = useNavigate();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;
  // Options and effects are fixed per screen: only the session and the account decide a restart.
  const optionsRef = useRef(options);
  const makeEffectsRef = useRef(makeEffects);
  const uid = account?.uid ?? null;
  const email = account?.email ?? null;

  const [session, setSession] = useState<LiveSession | null>(null);
  const [state, setState] = useState<LiveSessionState | null>(null);

  useEffect(() => {
    const live = new LiveSession(
      sessionId,
      uid === null && email === null ? null : { uid, email },
      optionsRef.current,
      makeEffectsRef.current((path) => navigateRef.current(path)),
    );
    setSession(live);
    setState(live.getState());
    live.subscribe(setState);
    live.start();
    return () => live.stop();
  }, [sessionId, uid, email]);

  // The same functions from render to render, so the screen's memoised parts that take them
  // are not drawn again each second for the countdown.
  const actions = useMemo(
    () => ({
      expire: () => void session?.expire(),
      addCustomApp: (typed: string) => session?.addCustomApp(typed) ?? false,
      removeCustomApp: (entry: string) => session?.removeCustomApp(entry),
      dismissDetection: (id: string, note: string) =>
        session ? session.dismissDetection(id, note) : Promise.reject(new Error("No session")),
    }),
    [session],
  );
  return { state: state ?? INITIAL_LIVE_SESSION_STATE, ...actions };
}
