import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import bcrypt from "bcryptjs";
import { MemoryRouter, Route, Routes, useParams } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedInUser } from "../shared/user";

const SERVER = vi.hoisted(() => ({ sentinel: "server-time" }));
vi.mock("./sessionDocumentStore", () => ({
  serverTime: () => SERVER,
  createSessionWithPassword: vi.fn(async () => {}),
}));
vi.mock("./sessionHostCalls", () => ({ invokeAsUser: vi.fn(async () => "✅ Email sent") }));

import CreateSessionScreen from "./CreateSessionScreen";
import { createSessionWithPassword } from "./sessionDocumentStore";
import { invokeAsUser } from "./sessionHostCalls";

const user = {
  uid: "owner-1",
  email: "ada@example.com",
  displayName: "Ada",
  emailVerified: true,
} as unknown as SignedInUser;

function WaitingRoomStub() {
  return <p>waiting room {useParams().sessionId}</p>;
}

function renderScreen(account: SignedInUser = user) {
  return render(
    <MemoryRouter initialEntries={["/create-session"]}>
      <Routes>
        <Route path="/create-session" element={<CreateSessionScreen user={account} />} />
        <Route path="/session-waiting/:sessionId" element={<WaitingRoomStub />} />
      </Routes>
    </MemoryRouter>,
  );
}

const field = (placeholder: string) => screen.getByPlaceholderText(placeholder) as HTMLInputElement;
const passwordField = () => field("Enter a secure password");
const appField = () => field("Add app name to flag as suspicious");
const emailField = () => field("candidate@example.com");
// bcrypt at cost 10 takes a while on a busy machine.
const SLOW = { timeout: 20000 };
const disabled = (element: HTMLElement) =>
  (element as HTMLInputElement | HTMLButtonElement).disabled;
let dialogs: string[];

/** Sets a field's text in one change, as pasting would. */
const setValue = (input: HTMLElement, value: string) =>
  fireEvent.change(input, { target: { value } });

beforeEach(() => {
  dialogs = [];
  vi.spyOn(window, "alert").mockImplementation((text) => {
    dialogs.push(String(text));
  });
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.mocked(createSessionWithPassword).mockReset().mockResolvedValue(undefined);
  vi.mocked(invokeAsUser).mockReset().mockResolvedValue("✅ Email sent");
});

describe("the form", { timeout: 30000 }, () => {
  it("starts with a fresh random 12-character password, masked until the eye control reveals it", async () => {
    const ui = userEvent.setup();
    renderScreen();
    const first = passwordField().value;
    expect(first).toMatch(/^[A-Za-z0-9]{12}$/);
    expect(passwordField().type).toBe("password");
    await ui.click(screen.getByRole("button", { name: "Show password" }));
    expect(passwordField().type).toBe("text");
    await ui.click(screen.getByRole("button", { name: "Hide password" }));
    expect(passwordField().type).toBe("password");
    cleanup();
    renderScreen();
    expect(passwordField().value).not.toBe(first);
  });

  it("keeps custom apps trimmed, lower-cased and unique; Enter adds; × removes", async () => {
    const ui = userEvent.setup();
    renderScreen();
    const add = screen.getByRole("button", { name: "Add" });
    expect(disabled(add)).toBe(true);
    setValue(appField(), "   ");
    expect(disabled(add)).toBe(true);
    setValue(appField(), "  Discord ");
    await ui.click(add);
    expect(screen.getByTestId("custom-apps").textContent).toBe("discord×");
    expect(appField().value).toBe("");

    await ui.type(appField(), "DISCORD{Enter}");
    expect(screen.getByTestId("custom-apps").textContent).toBe("discord×");
    expect(appField().value).toBe("DISCORD");

    await ui.clear(appField());
    await ui.type(appField(), "Slack{Enter}");
    expect(screen.getByTestId("custom-apps").textContent).toBe("discord×slack×");
    expect(appField().value).toBe("");
    expect(createSessionWithPassword).not.toHaveBeenCalled();

    await ui.click(screen.getByRole("button", { name: "Remove discord" }));
    expect(screen.getByTestId("custom-apps").textContent).toBe("slack×");
  });

  it("shows every label, hint and next step", () => {
    renderScreen();
    for (const text of [
      "Create Monitoring Session",
      "Set up a new process monitoring session",
      "Session Configuration",
      "Session Name (Optional)",
      "If left empty, a default name will be generated",
      "Custom Suspicious Apps (Optional)",
      "Add app names that should be flagged as suspicious during monitoring",
      "Candidate Email *",
      "Only this email will be able to join the session.",
      "Session Password *",
      "Minimum 6 characters. Share this with your candidate to join the session.",
      "What happens next?",
      "• A unique session ID will be generated",
      "• Session will wait for candidate to join",
      "• Monitoring starts when candidate joins and you begin the session",
      "• Refresh rate: 3 seconds",
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(field("e.g., Frontend Developer Interview")).toBeTruthy();
  });
});

describe("creating", { timeout: 30000 }, () => {
  it("locks the form, stores the creation fields, sends the invitation and opens the waiting room", async () => {
    const ui = userEvent.setup();
    let release!: () => void;
    vi.mocked(createSessionWithPassword).mockImplementation(
      () => new Promise<void>((resolve) => (release = resolve)),
    );
    renderScreen();
    setValue(field("e.g., Frontend Developer Interview"), "Backend Interview");
    await ui.type(appField(), "Discord{Enter}");
    setValue(field("candidate@example.com"), "Jane.Doe@EXAMPLE.com");
    setValue(passwordField(), "123456");
    await ui.click(screen.getByRole("button", { name: "Create Session" }));

    const busy = await screen.findByRole("button", { name: "Creating Session..." });
    expect(disabled(busy)).toBe(true);
    for (const input of screen.getAllByRole("textbox")) expect(disabled(input)).toBe(true);
    expect(disabled(passwordField())).toBe(true);
    expect(disabled(screen.getByRole("button", { name: "Show password" }))).toBe(true);

    await waitFor(() => expect(createSessionWithPassword).toHaveBeenCalled(), SLOW);
    release();
    const landed = await screen.findByText(/^waiting room /);
    const [sessionId, document, hash] = vi.mocked(createSessionWithPassword).mock.calls[0];
    expect(landed.textContent).toBe(`waiting room ${sessionId}`);
    expect(sessionId).toMatch(/^[A-Za-z0-9]{12}$/);
    expect(hash).toMatch(/^\$2b\$10\$/);
    expect(document).toEqual({
      name: "Backend Interview",
      processes: [],
      createdAt: SERVER,
      updatedAt: SERVER,
      userId: "owner-1",
      isActive: false,
      status: "waiting",
      customSuspiciousApps: ["discord"],
      refreshRate: 1,
      candidateJoined: false,
      sessionStarted: false,
      expectedCandidateEmail: "jane.doe@example.com",
      candidateUserId: null,
    });
    expect(bcrypt.compareSync("123456", String(hash))).toBe(true);
    expect(invokeAsUser).toHaveBeenCalledWith("send_invite_email", {
      payload: {
        to: "Jane.Doe@EXAMPLE.com",
        session_id: sessionId,
        session_name: "Backend Interview",
        inviter_name: "Ada",
        session_password: "123456",
      },
    });
  });

  it.each([
    ["blank", "", true],
    ["without an at sign", "jane.example.com", false],
  ])(
    "refuses a candidate e-mail that is %s, as the video form does, and writes nothing",
    async (_case, email, buttonWaits) => {
      const ui = userEvent.setup();
      renderScreen();
      setValue(emailField(), email);
      const create = screen.getByRole("button", { name: "Create Session" });
      expect(disabled(create)).toBe(buttonWaits);
      if (!buttonWaits) {
        await ui.click(create);
        expect(dialogs).toEqual([
          "Error: Invalid Email\nPlease enter a valid candidate email address.",
        ]);
      }
      expect(createSessionWithPassword).not.toHaveBeenCalled();
    },
  );

  it("refuses a five-character password with the notification and writes nothing", async () => {
    const ui = userEvent.setup();
    renderScreen();
    setValue(emailField(), "jane@example.com");
    setValue(passwordField(), "12345");
    await ui.click(screen.getByRole("button", { name: "Create Session" }));
    expect(dialogs).toEqual([
      "Error: Invalid Password\nPassword must be at least 6 characters long.",
    ]);
    expect(console.log).toHaveBeenCalledWith(
      "Toast: Invalid Password - Password must be at least 6 characters long.",
    );
    expect(createSessionWithPassword).not.toHaveBeenCalled();
  });

  it("a failed write is reported and the entries stay", async () => {
    const ui = userEvent.setup();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.mocked(createSessionWithPassword).mockRejectedValue(new Error("PERMISSION_DENIED"));
    renderScreen();
    setValue(field("candidate@example.com"), "jane@example.com");
    const password = passwordField().value;
    await ui.click(screen.getByRole("button", { name: "Create Session" }));
    await waitFor(
      () => expect(dialogs).toEqual(["Error: Error\nFailed to create session. Please try again."]),
      SLOW,
    );
    expect(log).toHaveBeenCalledWith("Error creating session:", expect.any(Error));
    expect(invokeAsUser).not.toHaveBeenCalled();
    expect(field("candidate@example.com").value).toBe("jane@example.com");
    expect(passwordField().value).toBe(password);
    expect(disabled(passwordField())).toBe(false);
  });
});
