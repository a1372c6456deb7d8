import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useParams } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";

vi.mock("./sessionDocumentStore", () => ({
  sessionDocumentPath: (id: string) => `sessionJoins/${id}`,
  readSession: vi.fn(),
  updateSession: vi.fn(async () => {}),
}));
vi.mock("./sessionHostCalls", () => ({
  invokeAsUser: vi.fn(async () => "✅ Joined"),
  currentIdToken: vi.fn(async () => "token"),
}));
vi.mock("./admissionRequest", () => ({ requestAdmission: vi.fn() }));

import { requestAdmission } from "./admissionRequest";
import JoinSessionScreen from "./JoinSessionScreen";
import { readSession, updateSession } from "./sessionDocumentStore";
import { invokeAsUser } from "./sessionHostCalls";

const user = {
  uid: "cand-1",
  email: "cand@example.com",
  emailVerified: true,
} as unknown as SignedInUser;

function MonitorStub() {
  return <p>monitor {useParams().sessionId}</p>;
}

function renderScreen() {
  return render(
    <MemoryRouter initialEntries={["/join-session"]}>
      <Routes>
        <Route path="/join-session" element={<JoinSessionScreen user={user} />} />
        <Route path="/monitor/:sessionId" element={<MonitorStub />} />
      </Routes>
    </MemoryRouter>,
  );
}

const idField = () => screen.getByPlaceholderText("Enter session ID") as HTMLInputElement;
const passwordField = () =>
  screen.getByPlaceholderText("Enter session password") as HTMLInputElement;
const joinButton = () =>
  screen.getByRole("button", { name: /Join Session|Verifying\.\.\./ }) as HTMLButtonElement;
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;

// Room for a busy machine; nothing here measures time.
const SLOW = { timeout: 20000 };
/** Sets a field's text in one change, as pasting would. */
const setValue = (input: HTMLElement, value: string) =>
  fireEvent.change(input, { target: { value } });

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.mocked(readSession).mockReset();
  vi.mocked(requestAdmission).mockReset();
  vi.mocked(updateSession).mockReset().mockResolvedValue(undefined);
  vi.mocked(invokeAsUser).mockReset().mockResolvedValue("✅ Joined");
});

describe("join screen", { timeout: 30000 }, () => {
  it("shows its texts", () => {
    renderScreen();
    for (const text of [
      "Join Session",
      "Enter the session ID and password to join a monitoring session",
      "Session ID",
      "Password",
      "How it works:",
      "• Enter the session ID provided by the session creator",
      "• Provide the correct password to authenticate",
      "• You'll be told exactly what is shared, and asked to agree, before you join",
      "• Once joined, this computer shares its running programs with the interviewer until the session ends",
    ]) {
      expect(screen.getAllByText(text).length).toBeGreaterThan(0);
    }
    expect(idField().className).toContain("font-mono");
    expect(passwordField().type).toBe("password");
  });

  it.each([
    ["both empty", "", ""],
    ["password empty", "ABC", ""],
    ["ID empty", "", "letmein"],
    ["ID of blanks", "   ", "letmein"],
  ])(
    "Enter with %s names the missing field though the button waits",
    async (_case, id, password) => {
      const ui = userEvent.setup();
      renderScreen();
      if (id) setValue(idField(), id);
      if (password) setValue(passwordField(), password);
      expect(joinButton().disabled).toBe(id === "" || password === "");
      await ui.type(password ? passwordField() : idField(), "{Enter}");
      expect(alertText()).toBe("Session ID and password required");
      expect(readSession).not.toHaveBeenCalled();
    },
  );

  it("locks everything while verifying, keeps the entries after a refusal and clears the error on retry", async () => {
    const ui = userEvent.setup();
    let answer!: (verdict: Awaited<ReturnType<typeof requestAdmission>>) => void;
    vi.mocked(requestAdmission).mockImplementationOnce(
      () => new Promise((resolve) => (answer = resolve)),
    );
    renderScreen();
    setValue(idField(), "NoSuchSession");
    setValue(passwordField(), "letmein");
    await ui.click(joinButton());
    expect(joinButton().textContent).toBe("Verifying...");
    expect([idField().disabled, passwordField().disabled, joinButton().disabled]).toEqual([
      true,
      true,
      true,
    ]);
    expect(
      (screen.getByRole("button", { name: "Show password" }) as HTMLButtonElement).disabled,
    ).toBe(true);
    answer({ admitted: false, refusal: "notFound" });
    await waitFor(() => expect(alertText()).toBe("Session not found"), SLOW);
    expect([idField().value, passwordField().value, idField().disabled]).toEqual([
      "NoSuchSession",
      "letmein",
      false,
    ]);

    vi.mocked(requestAdmission).mockResolvedValueOnce({
      admitted: false,
      refusal: "wrongPassword",
    });
    await ui.clear(passwordField());
    await ui.type(passwordField(), "wrong!{Enter}");
    await waitFor(() => expect(alertText()).toBe("Incorrect password"), SLOW);
    expect(requestAdmission).toHaveBeenLastCalledWith(
      "NoSuchSession",
      "wrong!",
      false,
      expect.anything(),
    );
    expect(readSession).not.toHaveBeenCalled();
  });

  it("joins with the trimmed ID and opens the live monitor", async () => {
    const ui = userEvent.setup();
    vi.mocked(requestAdmission).mockResolvedValue({ admitted: true });
    vi.mocked(readSession).mockResolvedValue({
      name: "S",
      status: "waiting",
      expectedCandidateEmail: "CAND@example.com",
      candidateUserId: null,
    });
    renderScreen();
    setValue(idField(), "  AbCdEfGhIj12  ");
    setValue(passwordField(), "letmein");
    await ui.click(joinButton());
    // Nothing is written before the candidate has read what is shared and agreed.
    const notice = await screen.findByTestId("consent-notice", {}, SLOW);
    expect(notice.textContent).toContain('While you are in "S"');
    expect(notice.textContent).toContain("names and full paths of the programs");
    expect(notice.textContent).toContain("not your screen, your keystrokes or your files");
    expect(invokeAsUser).not.toHaveBeenCalled();
    expect(updateSession).not.toHaveBeenCalled();
    await ui.click(screen.getByRole("button", { name: "I agree" }));
    expect((await screen.findByText(/^monitor /, {}, SLOW)).textContent).toBe(
      "monitor AbCdEfGhIj12",
    );
    expect(readSession).toHaveBeenCalledWith("AbCdEfGhIj12");
    expect(invokeAsUser).toHaveBeenCalledWith("join_session_and_start_monitoring", {
      sessionId: "AbCdEfGhIj12",
      userId: "cand-1",
    });
    expect(updateSession).toHaveBeenCalledWith(
      "AbCdEfGhIj12",
      expect.objectContaining({
        candidateJoined: true,
        candidateUserId: "cand-1",
        status: "waiting",
        name: "S",
      }),
    );
  });

  it("declining the notice writes nothing and leaves the candidate on the join screen", async () => {
    const ui = userEvent.setup();
    vi.mocked(requestAdmission).mockResolvedValue({ admitted: true });
    vi.mocked(readSession).mockResolvedValue({
      name: "S",
      status: "waiting",
      expectedCandidateEmail: "",
      candidateUserId: null,
    });
    renderScreen();
    setValue(idField(), "AbCdEfGhIj12");
    setValue(passwordField(), "letmein");
    await ui.click(joinButton());
    await ui.click(await screen.findByRole("button", { name: "Decline" }, SLOW));
    await waitFor(() => expect(screen.queryByTestId("consent-notice")).toBeNull());
    expect(invokeAsUser).not.toHaveBeenCalled();
    expect(updateSession).not.toHaveBeenCalled();
    expect(screen.queryByText(/^monitor /)).toBeNull();
    expect([idField().value, passwordField().value, joinButton().disabled]).toEqual([
      "AbCdEfGhIj12",
      "letmein",
      false,
    ]);
  });
});
