// A Daily room inside a region of a screen: the prebuilt call frame, created once the container is
// on the page and left and destroyed when the region goes or the room changes.
import { useEffect, useRef } from "react";
import Daily, { type DailyCall, type DailyFactoryOptions } from "@daily-co/daily-js";

/** Creates the call frame inside a container; tests pass their own. */
export type CallFrameFactory = (container: HTMLElement, settings: DailyFactoryOptions) => CallFrame;

/** The part of Daily's call object this component uses. */
export type CallFrame = Pick<DailyCall, "on" | "join" | "leave" | "destroy">;

export const CALL_FRAME_SETTINGS: DailyFactoryOptions = {
  showLeaveButton: true,
  iframeStyle: { width: "100%", height: "100%", border: "0", borderRadius: "12px" },
  activeSpeakerMode: false,
  layoutConfig: { grid: { minTilesPerPage: 4, maxTilesPerPage: 16 } },
};

export const dailyCallFrameFactory: CallFrameFactory = (container, settings) =>
  Daily.createFrame(container, settings);

/** A failed call operation is reported by Daily through "error" events; the promise adds nothing. */
function settle(result: unknown): void {
  if (result instanceof Promise) result.catch(() => undefined);
}

export interface VideoCallProps {
  roomUrl: string;
  /** The meeting token that lets this party into the private room. */
  token?: string;
  createCallFrame?: CallFrameFactory;
}

export function VideoCall({
  roomUrl,
  token,
  createCallFrame = dailyCallFrameFactory,
}: VideoCallProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const callRef = useRef<CallFrame | null>(null);
  const factoryRef = useRef(createCallFrame);
  factoryRef.current = createCallFrame;

  useEffect(() => {
    const container = containerRef.current;
    if (!container || !roomUrl) {
      console.warn("VideoCall: Ref not ready or missing roomUrl");
      return;
    }
    if (callRef.current) {
      console.warn("VideoCall: Daily call already initialized");
      return;
    }
    console.log("VideoCall: Joining Daily room:", roomUrl);
    const pending = requestAnimationFrame(() => {
      let call: CallFrame;
      try {
        call = factoryRef.current(container, CALL_FRAME_SETTINGS);
      } catch (failure) {
        // A frame Daily refuses to make (unsupported engine, bad URL) leaves the black region.
        console.error("Daily iframe error:", failure);
        return;
      }
      call.on("error", (event) => console.error("Daily iframe error:", event));
      callRef.current = call;
      // A room that cannot be reached is reported through "error" events; nothing to do here.
      settle(call.join(token ? { url: roomUrl, token } : { url: roomUrl }));
    });
    return () => {
      cancelAnimationFrame(pending);
      const call = callRef.current;
      if (!call) return;
      console.log("VideoCall: Leaving and destroying Daily call");
      callRef.current = null;
      settle(call.leave());
      settle(call.destroy());
    };
  }, [roomUrl, token]);

  return (
    <div
      ref={containerRef}
      data-testid="video-call"
      className="h-full w-full overflow-hidden rounded-[12px] bg-black"
    />
  );
}
