import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { CALL_FRAME_SETTINGS, VideoCall, type CallFrame, type CallFrameFactory } from "./VideoCall";

interface FakeFrame extends CallFrame {
  url: string | null;
  left: boolean;
  destroyed: boolean;
  handlers: Record<string, (event: unknown) => void>;
}

function fakeFactory() {
  const frames: FakeFrame[] = [];
  const calls: { container: HTMLElement; settings: unknown }[] = [];
  const factory: CallFrameFactory = (container, settings) => {
    calls.push({ container, settings });
    const frame = {
      url: null,
      left: false,
      destroyed: false,
      handlers: {},
      on(event: string, handler: (e: unknown) => void) {
        frame.handlers[event] = handler;
        return frame;
      },
      join(options?: { url?: string }) {
        frame.url = options?.url ?? null;
        return Promise.resolve(undefined);
      },
      leave() {
        frame.left = true;
        return Promise.resolve();
      },
      destroy() {
        frame.destroyed = true;
        return Promise.resolve();
      },
    } as unknown as FakeFrame;
    frames.push(frame);
    return frame;
  };
  return { factory, frames, calls };
}

// Display frames run only when the test says so.
let pendingFrames: Map<number, FrameRequestCallback>;
let nextFrame: number;
function runDisplayFrame() {
  const due = [...pendingFrames.values()];
  pendingFrames.clear();
  act(() => due.forEach((callback) => callback(0)));
}

let log: string[];
beforeEach(() => {
  pendingFrames = new Map();
  nextFrame = 1;
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    pendingFrames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => pendingFrames.delete(id));
  log = [];
  const record = (...parts: unknown[]) => log.push(parts.map(String).join(" "));
  vi.spyOn(console, "log").mockImplementation(record);
  vi.spyOn(console, "warn").mockImplementation(record);
  vi.spyOn(console, "error").mockImplementation(record);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("VideoCall", () => {
  it("creates one frame in its container with the call settings on the next display frame and joins the room", () => {
    const { factory, frames, calls } = fakeFactory();
    const { getByTestId } = render(
      <VideoCall roomUrl="https://rooms.example/abc" createCallFrame={factory} />,
    );
    expect(frames).toHaveLength(0);
    runDisplayFrame();
    expect(calls).toHaveLength(1);
    expect(calls[0].container).toBe(getByTestId("video-call"));
    expect(calls[0].settings).toEqual({
      showLeaveButton: true,
      iframeStyle: { width: "100%", height: "100%", border: "0", borderRadius: "12px" },
      activeSpeakerMode: false,
      layoutConfig: { grid: { minTilesPerPage: 4, maxTilesPerPage: 16 } },
    });
    expect(calls[0].settings).toBe(CALL_FRAME_SETTINGS);
    expect(frames[0].url).toBe("https://rooms.example/abc");
    expect(log).toEqual(["VideoCall: Joining Daily room: https://rooms.example/abc"]);
    frames[0].handlers.error("boom");
    expect(log.at(-1)).toBe("Daily iframe error: boom");
  });

  it("switching rooms leaves the old call, joins the new one and keeps exactly one live frame", () => {
    const { factory, frames } = fakeFactory();
    const view = render(
      <VideoCall roomUrl="https://rooms.example/one" createCallFrame={factory} />,
    );
    runDisplayFrame();
    log.length = 0;
    view.rerender(<VideoCall roomUrl="https://rooms.example/two" createCallFrame={factory} />);
    runDisplayFrame();
    expect(log).toEqual([
      "VideoCall: Leaving and destroying Daily call",
      "VideoCall: Joining Daily room: https://rooms.example/two",
    ]);
    expect(frames.map((f) => [f.url, f.left, f.destroyed])).toEqual([
      ["https://rooms.example/one", true, true],
      ["https://rooms.example/two", false, false],
    ]);
  });

  it("leaving the screen leaves and destroys the call once", () => {
    const { factory, frames } = fakeFactory();
    const view = render(
      <VideoCall roomUrl="https://rooms.example/abc" createCallFrame={factory} />,
    );
    runDisplayFrame();
    view.unmount();
    runDisplayFrame();
    expect(frames).toHaveLength(1);
    expect([frames[0].left, frames[0].destroyed]).toEqual([true, true]);
    expect(
      log.filter((line) => line === "VideoCall: Leaving and destroying Daily call"),
    ).toHaveLength(1);
  });

  it("leaving within the display frame it was shown in creates no frame", () => {
    const { factory, frames } = fakeFactory();
    const view = render(
      <VideoCall roomUrl="https://rooms.example/abc" createCallFrame={factory} />,
    );
    view.unmount();
    runDisplayFrame();
    expect(frames).toHaveLength(0);
    expect(log).toEqual(["VideoCall: Joining Daily room: https://rooms.example/abc"]);
  });

  it("an empty room URL warns and leaves the black container empty", () => {
    const { factory, frames } = fakeFactory();
    const { getByTestId } = render(<VideoCall roomUrl="" createCallFrame={factory} />);
    runDisplayFrame();
    expect(frames).toHaveLength(0);
    expect(log).toEqual(["VideoCall: Ref not ready or missing roomUrl"]);
    expect(getByTestId("video-call").className).toContain("bg-black");
    expect(getByTestId("video-call").childElementCount).toBe(0);
  });
});
