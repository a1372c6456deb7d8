/** An action link the Auth emulator would have e-mailed (verification, password reset, ...). */
export interface AuthLink {
  email: string;
  requestType: string;
  link: string;
}

const KIND: Record<string, string> = {
  VERIFY_EMAIL: "Verify e-mail address",
  PASSWORD_RESET: "Reset password",
  EMAIL_SIGNIN: "Sign in by e-mail",
  VERIFY_AND_CHANGE_EMAIL: "Verify new e-mail address",
};

export function describeRequest(requestType: string): string {
  return KIND[requestType] ?? requestType;
}

/** Reads the emulator's out-of-band codes; undefined when the emulator does not answer. */
export async function fetchAuthLinks(
  authEmulatorUrl: string,
  projectId: string,
): Promise<AuthLink[] | undefined> {
  const url = `${authEmulatorUrl.replace(/\/+$/, "")}/emulator/v1/projects/${encodeURIComponent(projectId)}/oobCodes`;
  try {
    const response = await fetch(url, { signal: AbortSignal.timeout(3000) });
    if (!response.ok) return undefined;
    const body = (await response.json()) as { oobCodes?: unknown };
    if (!Array.isArray(body.oobCodes)) return [];
    return body.oobCodes
      .map((c) => c as { email?: unknown; requestType?: unknown; oobLink?: unknown })
      .filter((c) => typeof c.oobLink === "string")
      .map((c) => ({
        email: String(c.email ?? ""),
        requestType: String(c.requestType ?? ""),
        link: String(c.oobLink),
      }));
  } catch {
    return undefined;
  }
}
