// Texts shown for the authentication service's error codes, per form.

const SIGN_IN: Record<string, string> = {
  "auth/user-not-found": "No account found with this email address.",
  "auth/wrong-password": "Incorrect password. Please try again.",
  "auth/invalid-email": "Please enter a valid email address.",
  "auth/user-disabled": "This account has been disabled.",
  "auth/too-many-requests": "Too many failed attempts. Please try again later.",
  "auth/invalid-credential": "Invalid email or password. Please check your credentials.",
};

const RESET: Record<string, string> = {
  "auth/user-not-found": "No account found with this email address.",
  "auth/invalid-email": "Please enter a valid email address.",
};

const SIGN_UP: Record<string, string> = {
  "auth/email-already-in-use": "An account with this email already exists.",
  "auth/invalid-email": "Please enter a valid email address.",
  "auth/operation-not-allowed": "Email/password accounts are not enabled.",
  "auth/weak-password": "Password should be at least 6 characters long.",
};

export function errorCode(error: unknown): string {
  if (typeof error === "object" && error !== null && "code" in error) {
    const code = (error as { code: unknown }).code;
    if (typeof code === "string") return code;
  }
  return "";
}

// Own-property lookups only: a code such as "constructor" must not reach Object.prototype.
function pick(table: Record<string, string>, error: unknown, fallback: string): string {
  const code = errorCode(error);
  return Object.prototype.hasOwnProperty.call(table, code) ? table[code] : fallback;
}

export function signInErrorText(error: unknown): string {
  return pick(SIGN_IN, error, "Sign in failed. Please check your credentials and try again.");
}

export function resetErrorText(error: unknown): string {
  return pick(RESET, error, "Failed to send password reset email. Please try again.");
}

export function signUpErrorText(error: unknown): string {
  return pick(SIGN_UP, error, "Failed to create account. Please try again.");
}
