import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DashboardScreenProps } from "../dashboard/DashboardScreen";
import type { SignedInUser } from "../shared/user";

const signOut = vi.hoisted(() => vi.fn());
vi.mock("firebase/auth", () => ({ signOut }));
vi.mock("../shared/cloud", () => ({ auth: { name: "test-auth" } }));
// The dashboard stands in with just the operations the switch hands it.
vi.mock("../dashboard/DashboardScreen", () => ({
  default: ({ user, onSignOut }: DashboardScreenProps) => (
    <div>
      dashboard of {user.uid}
      <button onClick={onSignOut}>Sign Out</button>
    </div>
  ),
}));

import { HomeScreen } from "./HomeScreen";

const vera = { uid: "vera", emailVerified: true } as unknown as SignedInUser;
const WELCOME = "Next-gen AI built for real-time session visibility and integrity";
const shows = (text: string) => document.body.textContent?.includes(text) ?? false;

beforeEach(() => signOut.mockReset());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("home screen switch", () => {
  it("follows the user: welcome without one, dashboard with one, welcome again when gone", () => {
    const view = render(<HomeScreen user={null} />);
    expect(shows(WELCOME)).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Sign In" }));
    expect(screen.getByPlaceholderText("Enter your password")).toBeTruthy();
    view.rerender(<HomeScreen user={vera} />);
    expect(shows("dashboard of vera")).toBe(true);
    view.rerender(<HomeScreen user={null} />);
    expect(shows(WELCOME)).toBe(true);
  });

  it.each([
    [
      "Sign In",
      "Enter your password",
      "Don't have an account? Sign up",
      "Create a password (min 6 characters)",
    ],
    [
      "Sign Up",
      "Create a password (min 6 characters)",
      "Already have an account? Sign in",
      "Enter your password",
    ],
  ])(
    "welcome → %s, across by its link, and back by the arrow",
    (entry, field, link, otherField) => {
      render(<HomeScreen user={null} />);
      fireEvent.click(screen.getByRole("button", { name: entry }));
      expect(screen.getByPlaceholderText(field)).toBeTruthy();
      fireEvent.click(screen.getByRole("button", { name: link }));
      expect(screen.getByPlaceholderText(otherField)).toBeTruthy();
      fireEvent.click(screen.getByRole("button", { name: "Back" }));
      expect(shows(WELCOME)).toBe(true);
    },
  );

  it("sign-out success returns to the welcome screen; failure is logged and changes nothing", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    signOut.mockRejectedValueOnce(new Error("offline"));
    render(<HomeScreen user={vera} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Sign Out" })));
    expect(logged).toHaveBeenCalledWith(
      "Sign out error:",
      expect.objectContaining({ message: "offline" }),
    );
    expect(shows("dashboard of vera")).toBe(true);

    signOut.mockResolvedValueOnce(undefined);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Sign Out" })));
    expect(shows(WELCOME)).toBe(true);
  });
});
