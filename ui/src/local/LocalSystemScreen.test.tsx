import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";
import { flaggedAlertText, footerText } from "./localMonitorTexts";

vi.mock("../shared/invoke", () => ({ invoke: vi.fn() }));
import { invoke } from "../shared/invoke";
import LocalMonitorScreen from "./LocalMonitorScreen";
import { localMonitorFor } from "./localScreenVariants";
import AiSessionScreen from "./AiSessionScreen";

const invokeMock = vi.mocked(invoke);
const user = {
  uid: "u-1",
  email: "me@example.com",
  emailVerified: true,
  getIdToken: vi.fn(async () => "ID-TOKEN"),
} as unknown as SignedInUser;

const PROCESSES = [
  { pid: "412", name: "c:\\users\\me\\appdata\\local\\cluely\\cluely.exe" },
  { pid: "512", name: "c:\\tools\\interviewcoder.exe" },
  ...[600, 601, 602, 603, 604].map((pid) => ({
    pid: String(pid),
    name: "c:\\program files\\google\\chrome\\application\\chrome.exe",
  })),
  { pid: "700", name: "c:\\windows\\system32\\svchost.exe" },
  { pid: "701", name: "" },
  { pid: "800", name: "c:\\apps\\discord.exe" },
  { pid: "900", name: "/usr/lib/tool12/helper" },
];

type Answer = { ok: true; value: unknown } | { ok: false; error: unknown };
let listAnswers: Answer[];
let scanAnswer: Answer;
let dialogs: string[];

function answer(a: Answer): Promise<unknown> {
  return a.ok ? Promise.resolve(a.value) : Promise.reject(a.error);
}

beforeEach(() => {
  vi.useFakeTimers();
  listAnswers = [];
  scanAnswer = { ok: true, value: [] };
  dialogs = [];
  vi.spyOn(window, "alert").mockImplementation((text?: unknown) => void dialogs.push(String(text)));
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  invokeMock.mockReset();
  invokeMock.mockImplementation((command: string) => {
    if (command === "list_processes")
      return answer(listAnswers.shift() ?? { ok: true, value: PROCESSES });
    if (command === "analyze_processes_with_ai") return answer(scanAnswer);
    return Promise.reject(new Error(`unexpected ${command}`));
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

async function show(kind: "monitor" | "ai") {
  const view = render(
    <MemoryRouter initialEntries={["/x"]}>
      <Routes>
        <Route
          path="/x"
          element={
            kind === "monitor" ? (
              <LocalMonitorScreen user={user} />
            ) : (
              <AiSessionScreen user={user} />
            )
          }
        />
        <Route path="/dashboard" element={<p>dashboard page</p>} />
      </Routes>
    </MemoryRouter>,
  );
  await settle();
  return view;
}

const figure = (id: string) => screen.getByTestId(id).textContent;
const titles = (id: string) =>
  screen.queryAllByTestId(id).map((row) => within(row).getByTestId("row-title").textContent);
const listCalls = () => invokeMock.mock.calls.filter(([c]) => c === "list_processes").length;

describe("local screens: classification shown", () => {
  it.each([
    {
      kind: "monitor" as const,
      // The page runs on Linux here; the Windows wording is only for Windows.
      title: "System Monitor",
      flagged: ["Cluely", "Interview Coder"],
      apps: ["Google Chrome", "Discord"],
      figures: ["11", "2", "3", "2"],
    },
    {
      kind: "ai" as const,
      title: "AI System Monitor",
      flagged: ["Cluely"],
      apps: ["Interviewcoder", "Google Chrome", "Discord"],
      figures: ["11", "3", "3", "1"],
    },
  ])(
    "$kind: figures, flagged card, applications and system processes",
    async ({ kind, title, flagged, apps, figures }) => {
      await show(kind);
      expect(screen.getByText(title)).toBeTruthy();
      expect(
        ["figure-total", "figure-apps", "figure-system", "figure-suspicious"].map(figure),
      ).toEqual(figures);
      expect(titles("flagged-row")).toEqual(flagged);
      expect(titles("application-row")).toEqual(apps);
      expect(titles("system-row")).toEqual([
        "c:\\windows\\system32\\svchost.exe",
        "",
        "/usr/lib/tool12/helper",
      ]);
      expect(screen.getByText("System Processes (3)")).toBeTruthy();
      expect(screen.getByTestId("flagged-alert").textContent).toBe(
        flaggedAlertText(flagged.length),
      );
      const chrome = screen
        .getAllByTestId("application-row")
        .find((row) => row.textContent?.startsWith("Google Chrome"));
      expect(chrome?.textContent).toContain("PID: 600 • 5 processes");
      expect(screen.queryByText("Run AI Scan") !== null).toBe(kind === "ai");
    },
  );

  it("search keeps pids and names containing the text and the footer names it", async () => {
    await show("monitor");
    expect(screen.getByTestId("monitor-footer").textContent).toBe(footerText(11, 11, ""));
    fireEvent.change(screen.getByPlaceholderText("Search processes by name or PID..."), {
      target: { value: "12" },
    });
    expect(titles("flagged-row")).toEqual(["Cluely", "Interview Coder"]);
    expect(titles("system-row")).toEqual(["/usr/lib/tool12/helper"]);
    expect(screen.getByText("No applications found matching your search.")).toBeTruthy();
    expect(screen.getByTestId("figure-total").textContent).toBe("11");
    expect(screen.getByTestId("monitor-footer").textContent).toBe(
      '🔄 Live system data • 3 of 11 processes shown • Filtered by "12" • Auto-refreshing every 3 seconds',
    );
  });

  it("a custom name flags at once, duplicates keep the input, × removes it", async () => {
    await show("monitor");
    fireEvent.click(screen.getByText("Custom Apps"));
    const input = screen.getByPlaceholderText(
      "Enter app name to flag as suspicious",
    ) as HTMLInputElement;
    const add = screen.getByText("Add") as HTMLButtonElement;
    fireEvent.change(input, { target: { value: "   " } });
    expect(add.disabled).toBe(true);
    fireEvent.change(input, { target: { value: "  Discord " } });
    fireEvent.click(add);
    expect(screen.getAllByTestId("custom-name").map((b) => b.firstChild?.textContent)).toEqual([
      "discord",
    ]);
    expect(input.value).toBe("");
    expect(titles("flagged-row")).toEqual(["Cluely", "Interview Coder", "Discord"]);
    expect(titles("application-row")).toEqual(["Google Chrome"]);
    fireEvent.change(input, { target: { value: "discord" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(screen.getAllByTestId("custom-name")).toHaveLength(1);
    expect(input.value).toBe("discord");
    fireEvent.click(screen.getByLabelText("Remove discord"));
    expect(screen.queryAllByTestId("custom-name")).toHaveLength(0);
    expect(titles("application-row")).toEqual(["Google Chrome", "Discord"]);
  });
});

describe("local screens: fetching", () => {
  it("the first failure shows the error card; after a success a failure keeps the lists with the warning", async () => {
    listAnswers = [
      { ok: false, error: "no host" },
      { ok: true, value: PROCESSES },
      { ok: false, error: "gone" },
    ];
    await show("monitor");
    const card = screen.getByTestId("monitor-error-card");
    expect(card.textContent).toContain("System Monitor Error");
    expect(card.textContent).toContain(
      "Failed to fetch system processes. Make sure the application has proper permissions.",
    );
    expect(card.textContent).toContain("• Verify the list_processes command is implemented");
    expect(console.error).toHaveBeenCalledWith("🔥 Error fetching local processes:", "no host");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(screen.queryByTestId("monitor-error-card")).toBeNull();
    expect(screen.queryByTestId("monitor-warning")).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(screen.getByTestId("monitor-warning").textContent).toBe(
      "Failed to fetch system processes. Make sure the application has proper permissions. Data may be outdated.",
    );
    expect(titles("flagged-row")).toEqual(["Cluely", "Interview Coder"]);
  });

  it("polls every 3 s without waiting, refreshes by hand, and stops when left", async () => {
    let release: (v: unknown) => void = () => {};
    const view = await show("monitor");
    expect(listCalls()).toBe(1);
    expect(console.log).toHaveBeenCalledWith(
      "🚀 LocalMonitor mounted, starting process monitoring...",
    );
    expect(console.log).toHaveBeenCalledWith("✅ Retrieved 11 processes from system");
    invokeMock.mockImplementation(() => new Promise((resolve) => (release = resolve)));
    fireEvent.click(screen.getByText("Refresh"));
    const button = screen.getByText("Refreshing...").closest("button") as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(6000);
    });
    // Two timer fetches started while the manual one is still outstanding.
    expect(invokeMock.mock.calls.length).toBe(4);
    await act(async () => {
      release([{ pid: "1", name: "x" }]);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByText("Refresh")).toBeTruthy();
    expect(screen.getByTestId("figure-total").textContent).toBe("1");
    view.unmount();
    expect(console.log).toHaveBeenCalledWith("🛑 LocalMonitor unmounted, stopping auto-refresh");
    const before = invokeMock.mock.calls.length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(9000);
    });
    expect(invokeMock.mock.calls.length).toBe(before);
  });

  it("Back to Dashboard leaves for /dashboard", async () => {
    await show("ai");
    fireEvent.click(screen.getByText("Back to Dashboard"));
    expect(screen.getByText("dashboard page")).toBeTruthy();
  });
});

describe("AI scan", () => {
  const run = async () => {
    await act(async () => {
      fireEvent.click(screen.getByText("Run AI Scan"));
      await vi.advanceTimersByTimeAsync(0);
    });
  };
  const notice = () => screen.queryByTestId("ai-recommendation")?.textContent ?? null;

  it("sends the unfiltered list with the ID token and shows the recommendations joined", async () => {
    await show("ai");
    fireEvent.change(screen.getByPlaceholderText("Search processes by name or PID..."), {
      target: { value: "chrome" },
    });
    scanAnswer = { ok: true, value: ["a", "b"] };
    await run();
    const call = invokeMock.mock.calls.find(([c]) => c === "analyze_processes_with_ai");
    expect(call?.[1]).toEqual({ processes: PROCESSES, idToken: "ID-TOKEN" });
    expect(notice()).toBe("🧠 Quorel AI Recommendation : a, b");
    scanAnswer = { ok: false, error: "❌ Malformed Gemini response" };
    await run();
    expect(dialogs).toEqual(["Server overloaded. Please wait a few seconds and try again."]);
    expect(console.error).toHaveBeenCalledWith("🔥 AI scan error:", "❌ Malformed Gemini response");
    expect(notice()).toBe("🧠 Quorel AI Recommendation : a, b");
    scanAnswer = { ok: true, value: [] };
    await run();
    expect(notice()).toBeNull();
  });

  it("shows the overlay while a scan runs and refuses a second one", async () => {
    await show("ai");
    let finish: (v: unknown) => void = () => {};
    invokeMock.mockImplementation((command: string) =>
      command === "analyze_processes_with_ai"
        ? new Promise((resolve) => (finish = resolve))
        : Promise.resolve(PROCESSES),
    );
    await run();
    expect(screen.getByText("Analyzing processes with AI...")).toBeTruthy();
    await run();
    expect(invokeMock.mock.calls.filter(([c]) => c === "analyze_processes_with_ai")).toHaveLength(
      1,
    );
    await act(async () => {
      finish(["keep it clean"]);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.queryByTestId("ai-scan-overlay")).toBeNull();
    expect(notice()).toBe("🧠 Quorel AI Recommendation : keep it clean");
  });

  it("does nothing while the process list is empty", async () => {
    listAnswers = [{ ok: true, value: [] }];
    await show("ai");
    await run();
    expect(invokeMock.mock.calls.filter(([c]) => c === "analyze_processes_with_ai")).toHaveLength(
      0,
    );
    expect(screen.queryByTestId("ai-scan-overlay")).toBeNull();
  });
});

describe("local screen texts", () => {
  it.each([
    [1, "🚨 1 suspicious process detected! Cluely or related applications found on your system."],
    [2, "🚨 2 suspicious processes detected! Cluely or related applications found on your system."],
  ])("flagged alert for %i", (count, text) => {
    expect(flaggedAlertText(count)).toBe(text);
  });
});

describe("the local monitor's wording by system", () => {
  it.each([
    ["Win32", "Windows System Monitor", "Real-time monitoring of your Windows system processes"],
    ["Linux x86_64", "System Monitor", "Real-time monitoring of your system processes"],
    ["MacIntel", "System Monitor", "Real-time monitoring of your system processes"],
  ])("%s", (platform, title, subtitle) => {
    expect(localMonitorFor(platform)).toMatchObject({ title, subtitle });
  });
});
