import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";

vi.mock("./sessionListStore", () => ({ firestoreSessionList: {} }));
import DashboardScreen from "./DashboardScreen";
import type { SessionListStore } from "./sessionListStore";
import type { SessionRow } from "./sessionRows";

const user = {
  uid: "u-1",
  email: "ada@example.com",
  displayName: "",
  emailVerified: true,
} as unknown as SignedInUser;
let dialogs: string[];

beforeEach(() => {
  dialogs = [];
  vi.spyOn(window, "alert").mockImplementation((text?: unknown) => void dialogs.push(String(text)));
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function store(
  list: () => Promise<SessionRow[]>,
  expire: (id: string) => Promise<void> = async () => {},
): SessionListStore {
  return {
    listUserSessions: vi.fn(list),
    listExpiredSessions: vi.fn(async () => []),
    deleteSession: vi.fn(async () => {}),
    expireSession: vi.fn(expire),
  };
}

async function show(s: SessionListStore, who: SignedInUser = user) {
  render(
    <MemoryRouter initialEntries={["/dashboard"]}>
      <Routes>
        <Route
          path="/dashboard"
          element={
            <DashboardScreen
              user={who}
              onSignOut={() => {}}
              setCurrentScreen={() => {}}
              store={s}
            />
          }
        />
        <Route path="/monitor/:id" element={<p>live monitor page</p>} />
      </Routes>
    </MemoryRouter>,
  );
  await act(async () => {});
}

describe("DashboardScreen", () => {
  it("a failed list load shows the dialog with the message and the empty list", async () => {
    await show(store(async () => Promise.reject(new Error("quota exceeded"))));
    expect(dialogs).toEqual(["Failed to fetch sessions: quota exceeded"]);
    expect(screen.getByText("No sessions found.")).toBeTruthy();
    expect(screen.getByText("Welcome back, ada")).toBeTruthy();
  });

  it("a user without uid gets an empty list and no queries", async () => {
    const s = store(async () => []);
    await show(s, { email: "x@example.com" } as unknown as SignedInUser);
    expect(console.log).toHaveBeenCalledWith("⛔ No user.uid found");
    expect(s.listUserSessions).not.toHaveBeenCalled();
    expect(s.listExpiredSessions).not.toHaveBeenCalled();
    expect(screen.getByText("No sessions found.")).toBeTruthy();
  });

  it("Expire asks first, ends the session keeping its record, disables only its row; View opens the monitor", async () => {
    let listed: SessionRow[] = [
      { id: "AAA", status: "waiting", createdAt: new Date(Date.now() - 60_000), name: "First" },
      { id: "BBB", status: "active", createdAt: new Date(Date.now() - 60_000), name: "Second" },
    ];
    let finish: () => void = () => {};
    const s = store(
      async () => listed,
      () => new Promise<void>((resolve) => (finish = resolve)),
    );
    await show(s);
    const expireButtons = () =>
      screen
        .getAllByRole("button")
        .filter((b) => /Expir/.test(b.textContent ?? "")) as HTMLButtonElement[];
    fireEvent.click(expireButtons()[0]);
    expect(screen.getByTestId("confirm-dialog").textContent).toContain('"First" ends for both');
    fireEvent.click(screen.getByTestId("confirm-cancel"));
    expect(s.expireSession).not.toHaveBeenCalled();
    fireEvent.click(expireButtons()[0]);
    fireEvent.click(screen.getByTestId("confirm-accept"));
    expect(expireButtons().map((b) => [b.textContent, b.disabled])).toEqual([
      ["Expiring...", true],
      ["Expire", false],
    ]);
    expect(s.expireSession).toHaveBeenCalledWith(
      "AAA",
      expect.objectContaining({ status: "expired", endedBy: "u-1", endReason: "byUser" }),
    );
    listed = [{ ...listed[0], status: "expired", expiredAt: new Date() }, listed[1]];
    await act(async () => finish());
    await act(async () => {});
    expect(s.deleteSession).not.toHaveBeenCalled();
    // Kept, read-only: no Expire any more, but View and the report.
    const first = screen.getAllByTestId("session-row")[0];
    expect(first.textContent).toContain("First");
    expect(first.textContent).not.toContain("Expire ");
    expect(first.textContent).toContain("Download report");
    fireEvent.click(screen.getAllByText("View")[0]);
    expect(screen.getByText("live monitor page")).toBeTruthy();
  });
});
