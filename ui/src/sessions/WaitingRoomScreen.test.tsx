import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useParams } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";

type Listener = {
  onData: (data: Record<string, unknown> | null) => void;
  onError: (e: unknown) => void;
};
const listeners = vi.hoisted(
  () =>
    [] as {
      id: string;
      onData: Listener["onData"];
      onError: Listener["onError"];
      stopped: boolean;
    }[],
);
vi.mock("./sessionDocumentStore", () => ({
  watchSession: vi.fn((id: string, onData: Listener["onData"], onError: Listener["onError"]) => {
    const entry = { id, onData, onError, stopped: false };
    listeners.push(entry);
    return () => {
      entry.stopped = true;
    };
  }),
  updateSession: vi.fn(async () => {}),
}));

import WaitingRoomScreen, { WaitingRoomView } from "./WaitingRoomScreen";
import { updateSession } from "./sessionDocumentStore";

const user = {
  uid: "owner-1",
  email: "o@example.com",
  emailVerified: true,
} as unknown as SignedInUser;
const ID = "AbCdEfGhIj12";

function MonitorStub() {
  return <p>monitor {useParams().sessionId}</p>;
}

function renderRoom() {
  render(
    <MemoryRouter initialEntries={[`/session-waiting/${ID}`]}>
      <Routes>
        <Route
          path="/session-waiting/:sessionId"
          element={<WaitingRoomScreen user={user} sessionId={ID} />}
        />
        <Route path="/monitor/:sessionId" element={<MonitorStub />} />
        <Route path="/dashboard" element={<p>dashboard</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

const snapshot = (data: Record<string, unknown> | null) =>
  act(() => listeners.at(-1)!.onData(data));
const text = (testId: string) => screen.getByTestId(testId).textContent;
const startButton = () =>
  screen.getByRole("button", {
    name: /Start Without Candidate|Start Monitoring Now|Starting\.\.\./,
  }) as HTMLButtonElement;
const page = () => document.body.textContent ?? "";
let dialogs: string[];

beforeEach(() => {
  listeners.length = 0;
  dialogs = [];
  vi.spyOn(window, "alert").mockImplementation((t) => {
    dialogs.push(String(t));
  });
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.mocked(updateSession).mockReset().mockResolvedValue(undefined);
});

describe("listening", () => {
  it("shows the not-found alert until the document arrives, then follows candidateJoined live", () => {
    renderRoom();
    expect(listeners[0].id).toBe(ID);
    expect(screen.getByRole("alert").textContent).toBe(
      "Session not found. Please check the session ID and try again.",
    );
    snapshot(null);
    expect(screen.getByRole("alert").textContent).toBe("Session not found.");

    snapshot({ name: "Backend", candidateJoined: false });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(text("waiting-subtitle")).toBe("Waiting for candidate to join");
    expect(page()).toContain("Waiting for Candidate");
    expect(page()).toContain("Share the session details below with your candidate to get started.");
    expect(text("session-status")).toBe("Waiting");
    expect(text("session-name")).toBe("Backend");
    expect(text("session-id")).toBe(ID);
    expect(startButton().textContent).toBe("Start Without Candidate");

    snapshot({ name: "Backend", candidateJoined: true });
    expect(text("waiting-subtitle")).toBe("Candidate connected! Ready to start.");
    expect(page()).toContain("Candidate Connected!");
    expect(page()).toContain("Your candidate has joined the session. Ready to begin monitoring.");
    expect(text("session-status")).toBe("Connected - Ready");
    expect(startButton().textContent).toBe("Start Monitoring Now");
  });

  it("shows the settings and the candidate instructions", () => {
    renderRoom();
    snapshot({ name: "Backend", candidateJoined: false });
    for (const line of [
      "Session Settings:",
      "Refresh Rate: 3s",
      "Instructions for Candidate:",
      "1. Go to the join session page",
      `2. Enter the Session ID: ${ID}`,
      "3. Enter the session password you provided",
      '4. Click "Join Session" to connect',
    ]) {
      expect(page()).toContain(line);
    }
  });

  it("a refused listener logs and shows the permission text; leaving stops the listener", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    renderRoom();
    const failure = new Error("PERMISSION_DENIED");
    act(() => listeners[0].onError(failure));
    expect(log).toHaveBeenCalledWith("Error fetching session:", failure);
    expect(screen.getByRole("alert").textContent).toBe("Missing or insufficient permissions.");
    cleanup();
    expect(listeners[0].stopped).toBe(true);
  });
});

describe("copying the ID", () => {
  it.each([
    ["the clipboard accepts", true],
    ["the clipboard refuses: selection fallback", false],
  ])("%s; the notice lasts 2 seconds", async (_case, accepts) => {
    vi.useFakeTimers();
    const writeText = vi.fn(() =>
      accepts ? Promise.resolve() : Promise.reject(new Error("denied")),
    );
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const copied: string[] = [];
    const execCommand = vi.fn((command: string) => {
      copied.push(
        `${command}:${(document.activeElement as HTMLTextAreaElement | null)?.value ?? ""}`,
      );
      return true;
    });
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    renderRoom();
    snapshot({ name: "Backend", candidateJoined: false });

    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Copy session ID" }));
    });
    expect(writeText).toHaveBeenCalledWith(ID);
    expect(copied).toEqual(accepts ? [] : [`copy:${ID}`]);
    expect(document.querySelectorAll("textarea").length).toBe(0);
    expect(page()).toContain("Copied to clipboard!");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1999);
    });
    expect(page()).toContain("Copied to clipboard!");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(page()).not.toContain("Copied to clipboard!");
  });
});

describe("starting", () => {
  it.each([
    ["without the candidate", false, "Waiting for candidate to join", "Waiting"],
    ["with the candidate", true, "Starting monitoring...", "Starting..."],
  ])(
    "%s: one update, a guarded second click, the monitor after 1.5 s",
    async (_case, joined, subtitle, badge) => {
      vi.useFakeTimers();
      vi.setSystemTime(new Date("2026-03-04T10:00:00Z"));
      renderRoom();
      snapshot({ name: "Backend", candidateJoined: joined });
      await act(async () => {
        fireEvent.click(startButton());
        fireEvent.click(startButton());
      });
      expect(updateSession).toHaveBeenCalledTimes(1);
      const now = new Date("2026-03-04T10:00:00Z");
      expect(updateSession).toHaveBeenCalledWith(ID, {
        status: "active",
        sessionStarted: true,
        monitoringStartedAt: now,
        isActive: true,
        lastUpdate: now,
      });
      expect(startButton().textContent).toBe("Starting...");
      expect(startButton().disabled).toBe(true);
      expect(text("waiting-subtitle")).toBe(subtitle);
      expect(text("session-status")).toBe(badge);

      await act(async () => {
        await vi.advanceTimersByTimeAsync(1499);
      });
      expect(screen.queryByText(/^monitor /)).toBeNull();
      fireEvent.click(startButton());
      expect(updateSession).toHaveBeenCalledTimes(1);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(1);
      });
      expect(screen.getByText(/^monitor /).textContent).toBe(`monitor ${ID}`);
    },
  );

  it("a failed start is logged and notified, and the buttons come back", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.mocked(updateSession).mockRejectedValueOnce(new Error("not-found"));
    renderRoom();
    snapshot({ name: "Backend", candidateJoined: true });
    await act(async () => {
      fireEvent.click(startButton());
    });
    expect(log).toHaveBeenCalledWith("Error starting monitoring:", expect.any(Error));
    expect(dialogs).toEqual(["Error: Error\nFailed to start monitoring. Please try again."]);
    expect(startButton().textContent).toBe("Start Monitoring Now");
    expect(startButton().disabled).toBe(false);
    await act(async () => {
      fireEvent.click(startButton());
    });
    expect(updateSession).toHaveBeenCalledTimes(2);
  });

  it("leaving during the delay cancels the move to the monitor", async () => {
    vi.useFakeTimers();
    renderRoom();
    snapshot({ name: "Backend", candidateJoined: true });
    await act(async () => {
      fireEvent.click(startButton());
    });
    fireEvent.click(screen.getByRole("button", { name: "Back to Dashboard" }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(page()).toBe("dashboard");
  });
});

describe("the same room with other options", () => {
  it("without an ID shows the not-found alert and never listens", () => {
    render(
      <MemoryRouter>
        <WaitingRoomView
          sessionId={undefined}
          options={{ destination: (id) => `/elsewhere/${id}` }}
        />
      </MemoryRouter>,
    );
    expect(screen.getByRole("alert").textContent).toBe(
      "Session not found. Please check the session ID and try again.",
    );
    expect(listeners).toEqual([]);
  });

  it("shows the extra status entry and starts towards its own destination", async () => {
    vi.useFakeTimers();
    render(
      <MemoryRouter initialEntries={[`/room/${ID}`]}>
        <Routes>
          <Route
            path="/room/:sessionId"
            element={
              <WaitingRoomView
                sessionId={ID}
                options={{
                  destination: (id) => `/elsewhere/${id}`,
                  statusExtra: (session) => <span>extra {String(session.videoUrl)}</span>,
                }}
              />
            }
          />
          <Route path="/elsewhere/:sessionId" element={<p>elsewhere</p>} />
        </Routes>
      </MemoryRouter>,
    );
    snapshot({ name: "Video", candidateJoined: false, videoUrl: "https://room/x" });
    expect(page()).toContain("extra https://room/x");
    await act(async () => {
      fireEvent.click(startButton());
    });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    expect(page()).toBe("elsewhere");
  });
});
