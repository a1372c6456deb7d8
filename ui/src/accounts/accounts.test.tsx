import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const authApi = vi.hoisted(() => ({
  signInWithEmailAndPassword: vi.fn(),
  signOut: vi.fn(),
  sendPasswordResetEmail: vi.fn(),
  createUserWithEmailAndPassword: vi.fn(),
  updateProfile: vi.fn(),
  sendEmailVerification: vi.fn(),
}));
const confettiApi = vi.hoisted(() => ({ fire: vi.fn(), reset: vi.fn(), create: vi.fn() }));

vi.mock("firebase/auth", () => authApi);
vi.mock("../shared/cloud", () => ({ auth: { name: "test-auth" } }));
vi.mock("../shared/config", () => ({
  deployment: { productSiteUrl: "https://site.test/dashboard" },
}));
vi.mock("canvas-confetti", () => ({ default: { create: confettiApi.create } }));

import SignInScreen from "./SignInScreen";
import SignUpScreen from "./SignUpScreen";
import { resetErrorText, signInErrorText, signUpErrorText } from "./authErrors";

const failure = (code: string) => Object.assign(new Error(code), { code });

let logSpy: ReturnType<typeof vi.spyOn>;
let errorSpy: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  for (const fn of Object.values(authApi)) fn.mockReset();
  authApi.signOut.mockResolvedValue(undefined);
  confettiApi.create
    .mockReset()
    .mockReturnValue(Object.assign(confettiApi.fire, { reset: confettiApi.reset }));
  confettiApi.fire.mockReset();
  confettiApi.reset.mockReset();
  logSpy = vi.spyOn(console, "log").mockImplementation(() => {});
  errorSpy = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const submit = (label: string) =>
  fireEvent.submit(screen.getByRole("button", { name: label }).closest("form")!);
const alertText = (id: string) => screen.queryByTestId(id)?.textContent ?? null;

describe("error texts", () => {
  it.each([
    [signInErrorText, "auth/user-not-found", "No account found with this email address."],
    [signInErrorText, "auth/wrong-password", "Incorrect password. Please try again."],
    [signInErrorText, "auth/invalid-email", "Please enter a valid email address."],
    [signInErrorText, "auth/user-disabled", "This account has been disabled."],
    [
      signInErrorText,
      "auth/too-many-requests",
      "Too many failed attempts. Please try again later.",
    ],
    [
      signInErrorText,
      "auth/invalid-credential",
      "Invalid email or password. Please check your credentials.",
    ],
    [
      signInErrorText,
      "auth/network-request-failed",
      "Sign in failed. Please check your credentials and try again.",
    ],
    [
      signInErrorText,
      "constructor",
      "Sign in failed. Please check your credentials and try again.",
    ],
    [resetErrorText, "auth/user-not-found", "No account found with this email address."],
    [resetErrorText, "auth/invalid-email", "Please enter a valid email address."],
    [
      resetErrorText,
      "auth/too-many-requests",
      "Failed to send password reset email. Please try again.",
    ],
    [signUpErrorText, "auth/email-already-in-use", "An account with this email already exists."],
    [signUpErrorText, "auth/invalid-email", "Please enter a valid email address."],
    [signUpErrorText, "auth/operation-not-allowed", "Email/password accounts are not enabled."],
    [signUpErrorText, "auth/weak-password", "Password should be at least 6 characters long."],
    [signUpErrorText, "auth/internal-error", "Failed to create account. Please try again."],
  ])("%o maps %s", (map, code, text) => {
    expect(map(failure(code))).toBe(text);
  });

  it("an error without a code takes the fallback", () => {
    expect(signUpErrorText(new Error("boom"))).toBe("Failed to create account. Please try again.");
    expect(signInErrorText("text")).toBe(
      "Sign in failed. Please check your credentials and try again.",
    );
  });
});

describe("SignUpScreen", () => {
  function fill(password: string, confirmation: string) {
    render(<SignUpScreen onBack={() => {}} onSwitchToSignIn={() => {}} />);
    type("Enter your full name", "Ada Lovelace");
    type("Enter your email", "ada@example.com");
    type("Create a password (min 6 characters)", password);
    type("Confirm your password", confirmation);
  }

  it.each([
    ["abcd", "abce", "Passwords do not match"],
    ["abcd", "abcd", "Password must be at least 6 characters long"],
    ["abcdef", "abcdeg", "Passwords do not match"],
  ])("%s / %s is refused with %s before the service is asked", (password, confirmation, text) => {
    fill(password, confirmation);
    submit("Create Account");
    expect(alertText("signup-error")).toBe(text);
    expect(authApi.createUserWithEmailAndPassword).not.toHaveBeenCalled();
    expect((screen.getByPlaceholderText("Enter your email") as HTMLInputElement).value).toBe(
      "ada@example.com",
    );
  });

  it("creates, names, verifies and signs out, then welcomes with confetti for 5 seconds", async () => {
    const user = { uid: "new" };
    authApi.createUserWithEmailAndPassword.mockResolvedValue({ user });
    authApi.updateProfile.mockResolvedValue(undefined);
    authApi.sendEmailVerification.mockResolvedValue(undefined);
    vi.useFakeTimers();
    fill("abcdef", "abcdef");
    await act(async () => submit("Create Account"));

    expect(authApi.createUserWithEmailAndPassword).toHaveBeenCalledWith(
      { name: "test-auth" },
      "ada@example.com",
      "abcdef",
    );
    expect(authApi.updateProfile).toHaveBeenCalledWith(user, { displayName: "Ada Lovelace" });
    expect(authApi.sendEmailVerification).toHaveBeenCalledWith(user);
    expect(authApi.signOut).toHaveBeenCalledTimes(1);
    expect(logSpy.mock.calls.map((c: unknown[]) => c[0])).toEqual([
      "Creating user account...",
      "User account created successfully",
      "Updating user profile...",
      "User profile updated successfully",
      "Sending email verification...",
      "Email verification sent successfully",
      "Signing out user...",
      "User signed out successfully",
    ]);

    const message = alertText("signup-success")!;
    expect(message).toContain("🎉 Welcome to the Quorel family! 🎉");
    expect(message).toContain("We're truly excited to have you with us :)");
    expect(message).toContain("is waiting for you at https://site.test/dashboard.");
    expect(message).toContain(
      "Your certificate isn’t just a badge - it’s proof that you value innovation, trust, and smart technology.",
    );
    expect(message).toContain("Thanks for joining us. The future looks better with you in it.");
    expect(screen.getByText("Welcome to the Quorel family!").tagName).toBe("STRONG");
    expect(screen.queryByPlaceholderText("Enter your email")).toBeNull();
    expect(screen.getByRole("button", { name: "Sign In Now" })).toBeTruthy();

    expect(confettiApi.fire).toHaveBeenCalledWith(
      expect.objectContaining({
        particleCount: 200,
        gravity: 0.3,
        colors: ["#7c3aed", "#a855f7", "#c084fc", "#e879f9", "#fbbf24", "#f59e0b"],
      }),
    );
    expect(document.querySelector("canvas")).not.toBeNull();
    act(() => vi.advanceTimersByTime(4999));
    expect(confettiApi.reset).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(confettiApi.reset).toHaveBeenCalled();
    expect(document.querySelector("canvas")).toBeNull();
    expect(alertText("signup-success")).toBe(message);
  });

  it.each([
    ["create", "auth/email-already-in-use", "An account with this email already exists.", 0],
    ["profile", "auth/internal-error", "Failed to create account. Please try again.", 0],
    ["verification", "auth/too-many-requests", "Failed to create account. Please try again.", 0],
    ["sign-out", "auth/network-request-failed", "Failed to create account. Please try again.", 1],
  ])(
    "a failure at %s shows the mapped text, runs no later step and keeps the form",
    async (step, code, text, signOuts) => {
      const user = { uid: "new" };
      authApi.createUserWithEmailAndPassword.mockImplementation(async () => {
        if (step === "create") throw failure(code);
        return { user };
      });
      authApi.updateProfile.mockImplementation(async () => {
        if (step === "profile") throw failure(code);
      });
      authApi.sendEmailVerification.mockImplementation(async () => {
        if (step === "verification") throw failure(code);
      });
      if (step === "sign-out") authApi.signOut.mockRejectedValue(failure(code));
      fill("abcdef", "abcdef");
      await act(async () => submit("Create Account"));

      expect(alertText("signup-error")).toBe(text);
      expect(errorSpy).toHaveBeenCalledWith("Sign up error:", expect.objectContaining({ code }));
      expect(authApi.signOut).toHaveBeenCalledTimes(signOuts);
      expect(confettiApi.create).not.toHaveBeenCalled();
      expect((screen.getByPlaceholderText("Enter your full name") as HTMLInputElement).value).toBe(
        "Ada Lovelace",
      );
      expect(screen.getByRole("button", { name: "Create Account" })).toHaveProperty(
        "disabled",
        false,
      );
    },
  );
});

describe("SignInScreen", () => {
  function fill(email: string, password: string) {
    render(<SignInScreen onBack={() => {}} onSwitchToSignUp={() => {}} />);
    type("Enter your email", email);
    type("Enter your password", password);
  }

  it("an unverified account is told to verify and signed out again", async () => {
    authApi.signInWithEmailAndPassword.mockResolvedValue({ user: { emailVerified: false } });
    fill("ada@example.com", "abcdef");
    await act(async () => submit("Sign In"));
    expect(alertText("signin-error")).toBe("Please verify your email before accessing the app.");
    expect(authApi.signOut).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Sign In" })).toHaveProperty("disabled", false);
  });

  it("a verified account keeps reading Signing In... until the dashboard replaces the screen", async () => {
    authApi.signInWithEmailAndPassword.mockResolvedValue({ user: { emailVerified: true } });
    fill("ada@example.com", "abcdef");
    await act(async () => submit("Sign In"));
    expect(screen.getByRole("button", { name: "Signing In..." })).toHaveProperty("disabled", true);
    expect(authApi.signOut).not.toHaveBeenCalled();
    expect(alertText("signin-error")).toBeNull();
  });

  it.each([
    ["auth/invalid-credential", "Invalid email or password. Please check your credentials."],
    ["auth/wrong-password", "Incorrect password. Please try again."],
    ["auth/too-many-requests", "Too many failed attempts. Please try again later."],
  ])("a failed sign-in with %s shows %s and logs it", async (code, text) => {
    authApi.signInWithEmailAndPassword.mockRejectedValue(failure(code));
    fill("ada@example.com", "wrong!");
    await act(async () => submit("Sign In"));
    expect(alertText("signin-error")).toBe(text);
    expect(errorSpy).toHaveBeenCalledWith("Sign in error:", expect.objectContaining({ code }));
    expect((screen.getByPlaceholderText("Enter your password") as HTMLInputElement).value).toBe(
      "wrong!",
    );
  });

  it("Forgot password? with an empty e-mail asks nothing of the service", () => {
    fill("", "");
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(alertText("signin-error")).toBe("Please enter your email address first.");
    expect(authApi.sendPasswordResetEmail).not.toHaveBeenCalled();
  });

  it.each([
    ["succeeds", null, null, "Password reset email sent! Check your inbox."],
    ["fails", "auth/user-not-found", "No account found with this email address.", null],
    [
      "fails otherwise",
      "auth/quota-exceeded",
      "Failed to send password reset email. Please try again.",
      null,
    ],
  ])("a reset that %s", async (_name, code, errorText, successText) => {
    let settle!: () => void;
    authApi.sendPasswordResetEmail.mockImplementation(
      () =>
        new Promise<void>(
          (resolve, reject) => (settle = () => (code ? reject(failure(code)) : resolve())),
        ),
    );
    fill("ada@example.com", "");
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(screen.getByRole("button", { name: "Sending..." })).toHaveProperty("disabled", true);
    expect(authApi.sendPasswordResetEmail).toHaveBeenCalledWith(
      { name: "test-auth" },
      "ada@example.com",
    );
    await act(async () => settle());
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Forgot password?" })).toHaveProperty(
        "disabled",
        false,
      ),
    );
    expect(alertText("signin-error")).toBe(errorText);
    expect(alertText("signin-success")).toBe(successText);
    if (code)
      expect(errorSpy).toHaveBeenCalledWith(
        "Password reset error:",
        expect.objectContaining({ code }),
      );
  });

  it("the eye button toggles the password between hidden and plain text", () => {
    fill("", "secret");
    const field = screen.getByPlaceholderText("Enter your password") as HTMLInputElement;
    expect(field.type).toBe("password");
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    expect(field.type).toBe("text");
    fireEvent.click(screen.getByRole("button", { name: "Hide password" }));
    expect(field.type).toBe("password");
  });
});
