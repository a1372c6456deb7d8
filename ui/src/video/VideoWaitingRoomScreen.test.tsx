import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";

const listeners = vi.hoisted(
  () => [] as { id: string; onData: (data: Record<string, unknown> | null) => void }[],
);
vi.mock("../sessions/sessionDocumentStore", () => ({
  watchSession: vi.fn((id: string, onData: (data: Record<string, unknown> | null) => void) => {
    listeners.push({ id, onData });
    return () => {};
  }),
  updateSession: vi.fn(async () => {}),
}));

import VideoWaitingRoomScreen from "./VideoWaitingRoomScreen";

const user = {
  uid: "owner-1",
  email: "o@example.com",
  emailVerified: true,
} as unknown as SignedInUser;

afterEach(() => {
  cleanup();
  listeners.length = 0;
  vi.restoreAllMocks();
});

function show(sessionId: string | undefined) {
  render(
    <MemoryRouter>
      <VideoWaitingRoomScreen user={user} sessionId={sessionId} />
    </MemoryRouter>,
  );
}

describe("video waiting room", () => {
  it("without an ID shows the not-found alert and makes no listener", () => {
    show(undefined);
    expect(
      screen.getByText("Session not found. Please check the session ID and try again."),
    ).toBeTruthy();
    expect(listeners).toEqual([]);
  });

  it.each([
    ["with a room", { name: "V", videoUrl: "http://127.0.0.1:8092/abc" }, true],
    ["without a room", { name: "V" }, false],
  ])(
    "%s: the video call entry opens the room in a new window without opener or referrer",
    (_case, doc, shown) => {
      const open = vi.spyOn(window, "open").mockImplementation(() => null);
      show("AbCdEfGhIj12");
      act(() => listeners[0].onData(doc));
      expect(screen.queryByText("Video Call") !== null).toBe(shown);
      if (!shown) return expect(screen.queryByText("Join Video Call")).toBeNull();
      fireEvent.click(screen.getByText("Join Video Call"));
      expect(open).toHaveBeenCalledWith(
        "http://127.0.0.1:8092/abc",
        "_blank",
        "noopener,noreferrer",
      );
    },
  );
});
