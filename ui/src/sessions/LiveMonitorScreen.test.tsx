import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";
import { flaggedAlertText, footerText, lifetimeBannerText } from "./liveMonitorTexts";

const listeners = vi.hoisted(
  () => [] as { onData: (data: Record<string, unknown> | null) => void; stopped: boolean }[],
);
vi.mock("./sessionDocumentStore", () => ({
  watchSession: vi.fn((_id: string, onData: (data: Record<string, unknown> | null) => void) => {
    const entry = { onData, stopped: false };
    listeners.push(entry);
    return () => {
      entry.stopped = true;
    };
  }),
  updateSession: vi.fn(async () => {}),
  serverTime: () => "SERVER_TIME",
}));
vi.mock("../shared/invoke", () => ({ invoke: vi.fn(async () => []) }));
vi.mock("./sessionHostCalls", () => ({ invokeAsUser: vi.fn(async () => null) }));

import { clockTime } from "../processes/verdict";
import LiveMonitorScreen from "./LiveMonitorScreen";
import { updateSession } from "./sessionDocumentStore";

const ID = "AbCdEfGhIj12";
const NOW = new Date("2026-12-15T12:00:00.000Z").getTime();
const owner = {
  uid: "owner-1",
  email: "owner@example.com",
  emailVerified: true,
} as unknown as SignedInUser;
const candidate = {
  uid: "cand-1",
  email: "cand@example.com",
  emailVerified: true,
} as unknown as SignedInUser;

const PROCESSES = [
  { pid: "100", name: "/opt/interview coder/ic" },
  { pid: "101", name: "/opt/interview coder/helper" },
  { pid: "200", name: "c:\\program files\\google\\chrome.exe" },
  { pid: "201", name: "c:\\program files\\google\\chrome.exe" },
  { pid: "300", name: "/usr/bin/bash" },
  { pid: "301", name: "" },
];

function session(extra: Record<string, unknown> = {}) {
  return {
    userId: "owner-1",
    status: "active",
    createdAt: new Date(NOW - 10 * 60_000),
    candidateJoined: true,
    candidateUserId: "cand-1",
    candidateProcesses: PROCESSES,
    customSuspiciousApps: [],
    ...extra,
  };
}

let dialogs: string[];

function renderMonitor(user: SignedInUser) {
  render(
    <MemoryRouter initialEntries={[`/monitor/${ID}`]}>
      <Routes>
        <Route
          path="/monitor/:sessionId"
          element={<LiveMonitorScreen user={user} sessionId={ID} />}
        />
        <Route path="/dashboard" element={<p>dashboard page</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

async function snapshot(data: Record<string, unknown> | null) {
  await act(async () => {
    listeners.at(-1)!.onData(data);
    await vi.advanceTimersByTimeAsync(0);
  });
}

const byTestId = (id: string) => screen.getByTestId(id).textContent;
const page = () => document.body.textContent ?? "";
const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const rows = (card: string) =>
  within(screen.getByTestId(card))
    .queryAllByTestId("process-row")
    .map((r) => r.textContent);

beforeEach(() => {
  vi.useFakeTimers({
    now: NOW,
    toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"],
  });
  listeners.length = 0;
  dialogs = [];
  vi.spyOn(window, "alert").mockImplementation((t) => void dialogs.push(String(t)));
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.mocked(updateSession).mockReset().mockResolvedValue(undefined);
});

describe("texts with numbers", () => {
  it.each([
    [301, null],
    [300, "Session will automatically end in 00:05:00. Save any important data now."],
    [61, "Session will automatically end in 00:01:01. Save any important data now."],
    [0, null],
  ])("lifetime banner at %i s", (remaining, text) => {
    expect(lifetimeBannerText(remaining)).toBe(text);
  });

  it.each([
    [0, null],
    [1, "1 suspicious process detected! Cheating tools or unauthorized applications found."],
    [2, "2 suspicious processes detected! Cheating tools or unauthorized applications found."],
  ])("flagged alert for %i", (count, text) => {
    expect(flaggedAlertText(count)).toBe(text);
  });

  it.each([
    ["", "Live session data • 3 of 7 processes shown"],
    ["ch", 'Live session data • 3 of 7 processes shown • Filtered by "ch"'],
  ])("footer with search %j", (search, text) => {
    expect(footerText(3, 7, search)).toBe(text);
  });
});

describe("the owner's screen", () => {
  it("loads, then shows header, figures, banners, flagged groups, applications, system processes and footer", async () => {
    renderMonitor(owner);
    expect(page()).toContain("Loading session data...");
    expect(page()).toContain("Live Monitoring Session");
    expect(byTestId("session-id")).toBe(ID);

    await snapshot(
      session({
        lastCandidateHeartbeat: new Date(NOW - 15_000),
        suspiciousProcessHistory: [{ pid: "100", name: PROCESSES[0].name, sessionId: ID }],
      }),
    );
    expect(page()).not.toContain("Loading session data...");
    expect(byTestId("remaining")).toBe("00:50:00");
    expect(byTestId("figure-total")).toBe("6");
    expect(byTestId("figure-apps")).toBe("1");
    expect(byTestId("figure-system")).toBe("2");
    // Once there is history the figure is its size, not the number of flagged processes.
    expect(byTestId("figure-suspicious")).toBe("1");
    expect(byTestId("history-banner")).toBe(
      "This session has been flagged as suspicious due to detected cheating tools. Total suspicious processes detected: 1",
    );
    // A beat 15 s old is all the screen knows: it checks before calling a disconnect.
    expect(screen.queryByTestId("disconnect-banner")).toBeNull();
    expect(screen.queryByTestId("lifetime-banner")).toBeNull();
    expect(byTestId("flagged-alert")).toBe(
      "2 suspicious processes detected! Cheating tools or unauthorized applications found.",
    );
    expect(rows("suspicious-card")).toEqual(["Interview CoderPID: 100•2 processesALERT"]);
    expect(rows("applications-card")).toEqual(["Google ChromePID: 200•2 processesAPP"]);
    expect(rows("system-card")).toEqual(["/usr/bin/bashPID: 300SAFE", "PID: 301SAFE"]);
    expect(page()).toContain("Applications (1)");
    expect(page()).toContain("System Processes (2)");
    expect(byTestId("footer")).toBe("Live session data • 6 of 6 processes shown");
    expect(screen.queryByTestId("stored-custom-apps")).toBeNull();

    // No beat for 13 s more: the interviewer's own timer calls it, with no snapshot arriving.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(13_000);
    });
    const since = clockTime(NOW - 15_000);
    expect(byTestId("disconnect-banner")).toBe(
      `Candidate disconnected - no heartbeat since ${since}. The list below is not current.`,
    );
    expect(byTestId("connection-chip")).toBe(`Disconnected since ${since}`);
    expect(byTestId("stale-list")).toBe("Not current: no process report has arrived.");
    // The detection went to the timeline (the store is a stub here, so the strip reads as stored).
    const timelineWrites = vi
      .mocked(updateSession)
      .mock.calls.flatMap(([, fields]) => Object.keys(fields))
      .filter((k) => k.startsWith("timeline.detection-interview-coder-"));
    expect(timelineWrites).toHaveLength(1);
    expect(byTestId("verdict-strip")).toBe("Clean so far");
  });

  it("a live candidate: the chip counts the seconds since the last report; the list is current", async () => {
    renderMonitor(owner);
    await snapshot(
      session({ lastCandidateHeartbeat: new Date(NOW), candidateLastSeen: new Date(NOW) }),
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3_000);
    });
    expect(byTestId("connection-chip")).toBe("Connected · updated 3 s ago");
    expect(screen.queryByTestId("stale-list")).toBeNull();
    expect(screen.queryByTestId("reports-stopped")).toBeNull();
  });

  it("searching narrows the lists and the footer, never the total", async () => {
    renderMonitor(owner);
    await snapshot(session());
    fireEvent.change(screen.getByPlaceholderText("Search processes by name or PID..."), {
      target: { value: "30" },
    });
    expect(byTestId("figure-total")).toBe("6");
    expect(byTestId("figure-suspicious")).toBe("0");
    expect(screen.queryByTestId("suspicious-card")).toBeNull();
    expect(rows("system-card")).toEqual(["/usr/bin/bashPID: 300SAFE", "PID: 301SAFE"]);
    expect(page()).toContain("No applications found matching your search.");
    expect(byTestId("footer")).toBe(
      'Live session data • 2 of 6 processes shown • Filtered by "30"',
    );
  });

  it("an empty list: zero figures and both empty lines; the last five minutes warn", async () => {
    renderMonitor(owner);
    await snapshot(session({ candidateJoined: false, createdAt: new Date(NOW - 3300_000) }));
    for (const id of ["figure-total", "figure-apps", "figure-system", "figure-suspicious"])
      expect(byTestId(id)).toBe("0");
    expect(page()).toContain("No applications found matching your search.");
    expect(page()).toContain("No system processes found matching your search.");
    expect(byTestId("lifetime-banner")).toBe(
      "Session will automatically end in 00:05:00. Save any important data now.",
    );
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(byTestId("remaining")).toBe("00:04:59");
  });

  it("the custom panel adds (button or Enter), shows and removes entries, and flags at once", async () => {
    renderMonitor(owner);
    await snapshot(session({ customSuspiciousApps: ["zoom"] }));
    expect(within(screen.getByTestId("stored-custom-apps")).getByText("zoom")).toBeTruthy();
    fireEvent.click(button("Custom Apps"));
    expect(page()).toContain("Manage Custom Suspicious Apps");
    expect(page()).toContain(
      "Apps added here will be flagged as suspicious when detected in the process list.",
    );
    expect(button("Add").disabled).toBe(true);

    const field = screen.getByPlaceholderText("Enter app name to flag as suspicious");
    fireEvent.change(field, { target: { value: "  BASH " } });
    expect(button("Add").disabled).toBe(false);
    fireEvent.keyDown(field, { key: "Enter" });
    expect((field as HTMLInputElement).value).toBe("");
    expect(vi.mocked(updateSession)).toHaveBeenCalledWith(
      ID,
      expect.objectContaining({
        customSuspiciousApps: ["zoom", "bash"],
        lastUpdate: new Date(NOW),
      }),
    );
    expect(page()).toContain("Current Custom Apps:");
    // Flagged before the write comes back; the group is named from the stored list only.
    expect(byTestId("figure-suspicious")).toBe("3");
    expect(rows("suspicious-card")).toEqual(["Interview CoderPID: 100•2 processesALERT"]);

    fireEvent.change(field, { target: { value: "Chrome" } });
    fireEvent.click(button("Add"));
    expect(vi.mocked(updateSession)).toHaveBeenLastCalledWith(
      ID,
      expect.objectContaining({
        customSuspiciousApps: ["zoom", "chrome"],
        lastUpdate: new Date(NOW),
      }),
    );

    fireEvent.click(button("Remove bash"));
    expect(vi.mocked(updateSession)).toHaveBeenLastCalledWith(
      ID,
      expect.objectContaining({
        customSuspiciousApps: ["zoom"],
        lastUpdate: new Date(NOW),
      }),
    );
    expect(byTestId("figure-suspicious")).toBe("4");
    fireEvent.click(button("Close"));
    expect(screen.queryByTestId("custom-panel")).toBeNull();
  });

  it("expiring: the button turns to Expiring..., then the notice and the dashboard", async () => {
    renderMonitor(owner);
    await snapshot(session());
    let finish!: () => void;
    vi.mocked(updateSession).mockImplementationOnce(
      () => new Promise<void>((resolve) => (finish = resolve)),
    );
    // A question first; declining changes nothing.
    fireEvent.click(button("Expire Session"));
    expect(screen.getByTestId("confirm-dialog").textContent).toContain("cannot be started again");
    fireEvent.click(screen.getByTestId("confirm-cancel"));
    expect(screen.queryByTestId("confirm-dialog")).toBeNull();
    expect(vi.mocked(updateSession)).not.toHaveBeenCalledWith(
      ID,
      expect.objectContaining({ status: "expired" }),
    );
    fireEvent.click(button("Expire Session"));
    fireEvent.click(screen.getByTestId("confirm-accept"));
    expect(button("Expiring...").disabled).toBe(true);
    expect(vi.mocked(updateSession)).toHaveBeenCalledWith(
      ID,
      expect.objectContaining({
        status: "expired",
        endedBy: "owner-1",
        finalProcessCount: 6,
        wasSuspicious: true,
      }),
    );
    await act(async () => finish());
    expect(dialogs).toEqual([
      "Session Expired\nThe monitoring session has expired and will auto-delete in 24 hours.",
    ]);
    expect(page()).toContain("dashboard page");
  });
});

describe("the candidate's screen and the error page", () => {
  it("the candidate sees the custom badges but no panel control and no disconnect banner", async () => {
    renderMonitor(candidate);
    await snapshot(session({ customSuspiciousApps: ["bash"], candidateDisconnected: true }));
    expect(within(screen.getByTestId("stored-custom-apps")).getByText("bash")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Custom Apps" })).toBeNull();
    expect(screen.queryByTestId("disconnect-banner")).toBeNull();
    expect(rows("suspicious-card")).toEqual([
      "Interview CoderPID: 100•2 processesALERT",
      "BashPID: 300ALERT",
    ]);
    expect(button("Expire Session").disabled).toBe(false);
  });

  it.each([
    [null, "Session not found."],
    [
      session({ status: "expired" }),
      "This session has expired and can be deleted from the dashboard.",
    ],
    [session({ userId: "x", candidateUserId: "y" }), "You're not authorized to join this session."],
  ])("error page: %#", async (doc, text) => {
    renderMonitor(owner);
    await snapshot(doc);
    expect(byTestId("session-error-text")).toBe(text);
    expect(page()).toContain("Session Error");
    expect(page()).not.toContain("Live Monitoring Session");
    fireEvent.click(button("Back to Dashboard"));
    expect(page()).toContain("dashboard page");
    expect(listeners[0].stopped).toBe(true);
  });
});
