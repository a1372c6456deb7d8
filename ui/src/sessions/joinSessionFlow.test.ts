// @vitest-environment node
import bcrypt from "bcryptjs";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AdmissionVerdict } from "./admissionRequest";
import { joinSession, type JoinEffects, type JoinVariant } from "./joinSessionFlow";

const NOW = new Date("2026-03-04T10:20:30Z");
const ME = { uid: "cand-1", email: "Jane.Doe@Example.com" };

const interview: JoinVariant = {
  kind: "interview",
  readingLine: "Reading session at:",
  failureLogLine: "Join session error:",
  hostCall: (sessionId, userId) => ({
    command: "join_session_and_start_monitoring",
    args: { sessionId, userId },
  }),
  destination: (id) => `/monitor/${id}`,
};

// A cheaper cost keeps the table quick; comparison reads the cost from the hash itself.
const HASH = bcrypt.hashSync("open sesame", 4);

function session(over: Record<string, unknown> = {}) {
  return {
    name: "Backend",
    password: HASH,
    status: "waiting",
    sessionStarted: false,
    expectedCandidateEmail: "jane.doe@example.com",
    candidateUserId: null,
    ...over,
  };
}

/** Stands for the admission function: its checks, in their order, on the stored session. */
async function server(
  stored: Record<string, unknown> | null,
  password: string,
  video: boolean,
): Promise<AdmissionVerdict> {
  const refuse = (refusal: Exclude<AdmissionVerdict, { admitted: true }>["refusal"]) =>
    ({ admitted: false, refusal }) as const;
  if (!stored) return refuse("notFound");
  if (video && stored.sessionType !== "video" && !stored.videoUrl) return refuse("notVideoSession");
  if (stored.status === "expired" || stored.status === "ended") return refuse("ended");
  if (!(await bcrypt.compare(password, String(stored.password)))) return refuse("wrongPassword");
  const expected = String(stored.expectedCandidateEmail ?? "");
  if (expected !== "" && expected !== ME.email.toLowerCase()) return refuse("notInvited");
  if (stored.candidateUserId && stored.candidateUserId !== ME.uid) return refuse("locked");
  return { admitted: true };
}

function harness(stored: Record<string, unknown> | null, over: Partial<JoinEffects> = {}) {
  const errors: string[] = [];
  const verifying: boolean[] = [];
  const effects: JoinEffects = {
    documentPath: (id) => `sessionJoins/${id}`,
    admit: vi.fn((_id: string, password: string, video: boolean) =>
      server(stored, password, video),
    ),
    // The session is readable only once admitted; the password hash is not part of it.
    readSession: vi.fn(async () => {
      if (stored === null) return null;
      const { password: _hash, ...readable } = stored;
      return readable;
    }),
    invokeHost: vi.fn(async () => "✅ Joined"),
    updateSession: vi.fn(async () => {}),
    navigate: vi.fn(),
    setVerifying: (v) => verifying.push(v),
    setError: (e) => errors.push(e),
    now: () => NOW,
    askConsent: vi.fn(async () => true),
    ...over,
  };
  return { effects, errors, verifying };
}

afterEach(() => vi.restoreAllMocks());

describe("refusals, in the order they are checked", () => {
  it.each<[string, string, string, Record<string, unknown> | null, string]>([
    ["empty ID", "", "open sesame", session(), "Session ID and password required"],
    ["ID of blanks", "   ", "open sesame", session(), "Session ID and password required"],
    ["empty password", "ABC", "", session(), "Session ID and password required"],
    ["unknown ID", "ABC", "open sesame", null, "Session not found"],
    [
      "expired",
      "ABC",
      "open sesame",
      session({ status: "expired" }),
      "This session has ended and is no longer available",
    ],
    [
      "ended",
      "ABC",
      "open sesame",
      session({ status: "ended" }),
      "This session has ended and is no longer available",
    ],
    [
      "expired beats a wrong password",
      "ABC",
      "nope",
      session({ status: "expired" }),
      "This session has ended and is no longer available",
    ],
    ["wrong password", "ABC", "open sesame!", session(), "Incorrect password"],
    ["password is not trimmed", "ABC", " open sesame", session(), "Incorrect password"],
    [
      "wrong password beats a wrong e-mail",
      "ABC",
      "nope",
      session({ expectedCandidateEmail: "x@y.z" }),
      "Incorrect password",
    ],
    [
      "another account's e-mail",
      "ABC",
      "open sesame",
      session({ expectedCandidateEmail: "x@y.z" }),
      "You're not authorized to join this session.",
    ],
    [
      "e-mail check before the lock",
      "ABC",
      "open sesame",
      session({ expectedCandidateEmail: "x@y.z", candidateUserId: "other" }),
      "You're not authorized to join this session.",
    ],
    [
      "locked to another candidate",
      "ABC",
      "open sesame",
      session({ candidateUserId: "other" }),
      "This session is already locked to another candidate.",
    ],
    [
      "open session locked to another",
      "ABC",
      "open sesame",
      session({ expectedCandidateEmail: "", candidateUserId: "other" }),
      "This session is already locked to another candidate.",
    ],
  ])("%s", async (_case, id, password, stored, error) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects, errors } = harness(stored);
    expect(await joinSession(id, password, ME, interview, effects)).toBe("refused");
    expect(errors.at(-1)).toBe(error);
    expect(effects.invokeHost).not.toHaveBeenCalled();
    expect(effects.updateSession).not.toHaveBeenCalled();
    expect(effects.navigate).not.toHaveBeenCalled();
  });

  it("an input refusal touches nothing and never sets verifying", async () => {
    const { effects, verifying } = harness(session());
    await joinSession("  ", "x", ME, interview, effects);
    expect(effects.admit).not.toHaveBeenCalled();
    expect(effects.readSession).not.toHaveBeenCalled();
    expect(verifying).toEqual([]);
  });

  it("a refused admission reads nothing: the session is not the account's to read", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects } = harness(session());
    await joinSession("ABC", "wrong", ME, interview, effects);
    expect(effects.admit).toHaveBeenCalledWith("ABC", "wrong", false);
    expect(effects.readSession).not.toHaveBeenCalled();
  });
});

describe("admitted joins", () => {
  it.each<[string, Record<string, unknown>]>([
    ["the expected candidate (stored lower-case, account with capitals)", session()],
    ["the same account again", session({ candidateUserId: "cand-1", candidateJoined: true })],
    ["an open session nobody has joined", session({ expectedCandidateEmail: "" })],
    ["an active session", session({ status: "active" })],
  ])("%s", async (_case, stored) => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects, errors, verifying } = harness(stored);
    expect(await joinSession("  AbCdEfGhIj12 ", "open sesame", ME, interview, effects)).toBe(
      "joined",
    );
    expect(log).toHaveBeenCalledWith("Reading session at:", "sessionJoins/AbCdEfGhIj12");
    expect(effects.admit).toHaveBeenCalledWith("AbCdEfGhIj12", "open sesame", false);
    expect(effects.readSession).toHaveBeenCalledWith("AbCdEfGhIj12");
    expect(effects.invokeHost).toHaveBeenCalledWith("join_session_and_start_monitoring", {
      sessionId: "AbCdEfGhIj12",
      userId: "cand-1",
    });
    expect(effects.updateSession).toHaveBeenCalledWith("AbCdEfGhIj12", {
      candidateJoined: true,
      candidateUserId: "cand-1",
      candidateJoinedAt: NOW,
      lastUpdate: NOW,
      status: stored.status,
      sessionStarted: false,
      name: "Backend",
    });
    expect(effects.navigate).toHaveBeenCalledWith("/monitor/AbCdEfGhIj12");
    expect(errors).toEqual([""]);
    expect(verifying).toEqual([true, false]);
  });

  it("rewrites absent status, start flag and name with their defaults", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects } = harness({ password: HASH });
    await joinSession("ABC", "open sesame", ME, interview, effects);
    expect(effects.updateSession).toHaveBeenCalledWith(
      "ABC",
      expect.objectContaining({
        status: "waiting",
        sessionStarted: false,
        name: "Untitled Session",
      }),
    );
  });

  it("a failing host command is a console warning and the join completes", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { effects, errors } = harness(session(), {
      invokeHost: vi.fn(async () => Promise.reject("The desktop host is not available")),
    });
    expect(await joinSession("ABC", "open sesame", ME, interview, effects)).toBe("joined");
    expect(warn).toHaveBeenCalledWith(
      expect.stringContaining("join_session_and_start_monitoring"),
      "The desktop host is not available",
    );
    expect(effects.updateSession).toHaveBeenCalled();
    expect(errors).toEqual([""]);
  });
});

describe("failures of the admission request, the read or the update", () => {
  it.each<[string, Partial<JoinEffects>, string]>([
    [
      "read with a message",
      {
        readSession: vi.fn(async () =>
          Promise.reject(new Error("Missing or insufficient permissions.")),
        ),
      },
      "Missing or insufficient permissions.",
    ],
    [
      "read without a message",
      { readSession: vi.fn(async () => Promise.reject(new Error(""))) },
      "Something went wrong. Please try again.",
    ],
    [
      "admission refused for too many wrong passwords",
      {
        admit: vi.fn(async () =>
          Promise.reject(
            new Error("Too many incorrect passwords for this session. Try again later."),
          ),
        ),
      },
      "Too many incorrect passwords for this session. Try again later.",
    ],
    [
      "admission unreachable without a message",
      { admit: vi.fn(async () => Promise.reject(new TypeError(""))) },
      "Something went wrong. Please try again.",
    ],
    [
      "update",
      { updateSession: vi.fn(async () => Promise.reject({ code: "not-found" })) },
      "Something went wrong. Please try again.",
    ],
  ])("%s", async (_case, over, shown) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { effects, errors, verifying } = harness(session(), over);
    expect(await joinSession("ABC", "open sesame", ME, interview, effects)).toBe("failed");
    expect(log).toHaveBeenCalledWith("Join session error:", expect.anything());
    expect(errors.at(-1)).toBe(shown);
    expect(effects.navigate).not.toHaveBeenCalled();
    expect(verifying).toEqual([true, false]);
  });
});

describe("the video kind through the same flow", () => {
  const video: JoinVariant = {
    kind: "video",
    readingLine: "Reading video session at:",
    failureLogLine: "Join video session error:",
    hostCall: (sessionId, userId, s) => ({
      command: "join_video_session_and_start_monitoring",
      args: { sessionId, userId, videoUrl: s.videoUrl },
    }),
    destination: (id) => `/video-session-monitor/${id}`,
  };

  it.each<[string, Record<string, unknown> | null, string]>([
    ["missing", null, "Video session not found"],
    [
      "an interview session",
      session(),
      "This is not a video session. Please use the regular join session page.",
    ],
    [
      "expired",
      session({ sessionType: "video", status: "expired" }),
      "This video session has ended and is no longer available",
    ],
    [
      "locked",
      session({ videoUrl: "https://r/x", candidateUserId: "other" }),
      "This video session is already locked to another candidate.",
    ],
  ])("%s is refused with the video text", async (_case, stored, error) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects, errors } = harness(stored);
    expect(await joinSession("ABC", "open sesame", ME, video, effects)).toBe("refused");
    expect(errors.at(-1)).toBe(error);
  });

  it("passes the room to the host and lands on the video monitor", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const { effects } = harness(
      session({ sessionType: "video", videoUrl: "https://r/room", name: undefined }),
    );
    expect(await joinSession("ABC", "open sesame", ME, video, effects)).toBe("joined");
    expect(log).toHaveBeenCalledWith("Reading video session at:", "sessionJoins/ABC");
    expect(effects.invokeHost).toHaveBeenCalledWith("join_video_session_and_start_monitoring", {
      sessionId: "ABC",
      userId: "cand-1",
      videoUrl: "https://r/room",
    });
    expect(effects.updateSession).toHaveBeenCalledWith(
      "ABC",
      expect.objectContaining({ name: "Untitled Video Session" }),
    );
    expect(effects.navigate).toHaveBeenCalledWith("/video-session-monitor/ABC");
  });
});

describe("the candidate's consent", () => {
  it("is asked once the checks pass; declining writes nothing and leaves the candidate on the screen", async () => {
    const asked: unknown[] = [];
    const { effects, errors, verifying } = harness(session(), {
      askConsent: vi.fn(async (s) => {
        asked.push(s);
        return false;
      }),
    });
    vi.spyOn(console, "log").mockImplementation(() => {});
    await expect(joinSession(" ABC ", "open sesame", ME, interview, effects)).resolves.toBe(
      "declined",
    );
    expect(asked).toEqual([expect.objectContaining({ name: "Backend" })]);
    expect(effects.invokeHost).not.toHaveBeenCalled();
    expect(effects.updateSession).not.toHaveBeenCalled();
    expect(effects.navigate).not.toHaveBeenCalled();
    expect(errors.filter((e) => e !== "")).toEqual([]);
    expect(verifying).toEqual([true, false]);
  });

  it("is not asked when a check refuses the join", async () => {
    const { effects } = harness(session(), {});
    await joinSession("ABC", "wrong", ME, interview, effects);
    expect(effects.askConsent).not.toHaveBeenCalled();
  });
});
