// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  createSession,
  type CreateSessionEffects,
  type CreateSessionForm,
  type CreateSessionVariant,
} from "./createSessionFlow";
import type { InvitePayload } from "./inviteEmail";
import { buildSessionCreate, defaultSessionName } from "../processes/sessionDocument";

const SERVER = { sentinel: "server-time" };
const NOW = new Date("2026-03-04T10:20:30Z");

const interview: CreateSessionVariant<undefined> = {
  kind: "interview",
  buildDocument: (input) => ({ ...buildSessionCreate(input, SERVER) }),
  failureLogLine: "Error creating session:",
  failureNotice: { title: "Error", description: "Failed to create session. Please try again." },
  destination: (id) => `/session-waiting/${id}`,
};

function harness(overrides: Partial<CreateSessionEffects> = {}) {
  const calls: string[] = [];
  const effects: CreateSessionEffects = {
    newSessionId: () => "AbCdEfGhIj12",
    hashPassword: vi.fn(async (pw: string) => `hash(${pw})`),
    writeSession: vi.fn(async () => {
      calls.push("write");
    }),
    sendInvite: vi.fn(async () => {
      calls.push("invite");
    }),
    notify: vi.fn(),
    navigate: vi.fn((path: string) => {
      calls.push(`navigate ${path}`);
    }),
    setCreating: vi.fn((creating: boolean) => {
      calls.push(`creating ${creating}`);
    }),
    now: () => NOW,
    ...overrides,
  };
  return { effects, calls };
}

const form = (over: Partial<CreateSessionForm> = {}): CreateSessionForm => ({
  name: "Frontend Interview",
  customApps: ["discord"],
  candidateEmail: "Jane.Doe@Example.COM",
  password: "s3cret!",
  ...over,
});

const account = { uid: "owner-1", displayName: "Ada Interviewer" };

afterEach(() => vi.restoreAllMocks());

describe("the password check", () => {
  it.each([
    ["", false],
    ["12345", false],
    ["     ", false],
    ["123456", true],
    ["      ", true],
    [" abc  ", true],
  ])("password %j accepted: %s", async (password, accepted) => {
    const { effects } = harness();
    const outcome = await createSession(form({ password }), account, interview, effects);
    if (accepted) {
      expect(outcome).toBe("created");
      expect(effects.hashPassword).toHaveBeenCalledWith(password);
      expect(effects.notify).not.toHaveBeenCalled();
    } else {
      expect(outcome).toBe("refused");
      expect(effects.notify).toHaveBeenCalledWith(
        "Invalid Password",
        "Password must be at least 6 characters long.",
        "destructive",
      );
      expect(effects.setCreating).not.toHaveBeenCalled();
      expect(effects.writeSession).not.toHaveBeenCalled();
    }
  });
});

describe("a successful creation", () => {
  it("locks the form, writes the document, sends the invitation, opens the waiting room, unlocks", async () => {
    const { effects, calls } = harness();
    await createSession(form(), account, interview, effects);
    expect(calls).toEqual([
      "creating true",
      "write",
      "invite",
      "navigate /session-waiting/AbCdEfGhIj12",
      "creating false",
    ]);
    // The hash goes beside the session, not into the document the candidate reads.
    expect(effects.writeSession).toHaveBeenCalledWith(
      "AbCdEfGhIj12",
      {
        name: "Frontend Interview",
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
      },
      "hash(s3cret!)",
    );
  });

  it.each<[string, Partial<CreateSessionForm>, string | null, InvitePayload]>([
    [
      "e-mail as typed, plain password, display name",
      {},
      "Ada Interviewer",
      {
        to: "Jane.Doe@Example.COM",
        session_id: "AbCdEfGhIj12",
        session_name: "Frontend Interview",
        inviter_name: "Ada Interviewer",
        session_password: "s3cret!",
      },
    ],
    [
      "no display name, empty name and e-mail",
      { name: "", candidateEmail: "" },
      "",
      {
        to: "",
        session_id: "AbCdEfGhIj12",
        session_name: defaultSessionName("interview", NOW),
        inviter_name: "Someone from Quorel",
        session_password: "s3cret!",
      },
    ],
    [
      "display name missing altogether",
      {},
      null,
      {
        to: "Jane.Doe@Example.COM",
        session_id: "AbCdEfGhIj12",
        session_name: "Frontend Interview",
        inviter_name: "Someone from Quorel",
        session_password: "s3cret!",
      },
    ],
  ])("invitation payload: %s", async (_case, over, displayName, payload) => {
    const { effects } = harness();
    await createSession(form(over), { uid: "owner-1", displayName }, interview, effects);
    expect(effects.sendInvite).toHaveBeenCalledWith(payload);
    const stored = vi.mocked(effects.writeSession).mock.calls[0][1];
    expect(stored.name).toBe(payload.session_name);
  });

  it("an empty session name becomes the dated default in the document", async () => {
    const { effects } = harness();
    await createSession(form({ name: "" }), account, interview, effects);
    expect(vi.mocked(effects.writeSession).mock.calls[0][1].name).toBe(
      `Session ${NOW.toLocaleDateString()}`,
    );
  });
});

describe("failures", () => {
  it("a failed invitation is only logged and the waiting room still opens", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { effects, calls } = harness({
      sendInvite: vi.fn(async () => Promise.reject("❌ Failed to send email: down")),
    });
    const outcome = await createSession(form(), account, interview, effects);
    expect(outcome).toBe("created");
    expect(log).toHaveBeenCalledWith("Email sending failed:", "❌ Failed to send email: down");
    expect(effects.notify).not.toHaveBeenCalled();
    expect(calls.slice(-2)).toEqual(["navigate /session-waiting/AbCdEfGhIj12", "creating false"]);
  });

  it.each([
    ["hashing", { hashPassword: vi.fn(async () => Promise.reject(new Error("hash broke"))) }],
    [
      "the document write",
      { writeSession: vi.fn(async () => Promise.reject(new Error("permission-denied"))) },
    ],
  ])("%s failing: logged, notified, nothing sent, stays, unlocked", async (_step, over) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { effects, calls } = harness(over);
    const outcome = await createSession(form(), account, interview, effects);
    expect(outcome).toBe("failed");
    expect(log).toHaveBeenCalledWith("Error creating session:", expect.any(Error));
    expect(effects.notify).toHaveBeenCalledWith(
      "Error",
      "Failed to create session. Please try again.",
      "destructive",
    );
    expect(effects.sendInvite).not.toHaveBeenCalled();
    expect(effects.navigate).not.toHaveBeenCalled();
    expect(calls.at(-1)).toBe("creating false");
  });
});

describe("variant hooks", () => {
  type Room = { url: string };
  const video = (prepare: () => Promise<Room | null>): CreateSessionVariant<Room> => ({
    ...interview,
    kind: "video",
    checkForm: (f) =>
      f.candidateEmail.includes("@") ? null : { title: "Invalid Email", description: "bad" },
    prepare,
    buildDocument: (input, room) => ({ ...buildSessionCreate(input, SERVER), videoUrl: room?.url }),
    inviteExtras: (room) => ({ video_url: room?.url }),
    onInviteFailure: (notify) => notify("Invite Not Sent", "x", "destructive"),
    destination: (id) => `/video-session-waiting/${id}`,
  });

  it("a form check refuses after the password check and before locking", async () => {
    const { effects } = harness();
    expect(
      await createSession(
        form({ candidateEmail: "nobody" }),
        account,
        video(async () => ({ url: "u" })),
        effects,
      ),
    ).toBe("refused");
    expect(effects.notify).toHaveBeenCalledWith("Invalid Email", "bad", "destructive");
    expect(effects.setCreating).not.toHaveBeenCalled();
  });

  it("the prepared value reaches the document and the invitation; its failure writes nothing", async () => {
    const ok = harness();
    await createSession(
      form(),
      account,
      video(async () => ({ url: "https://room/abc" })),
      ok.effects,
    );
    expect(vi.mocked(ok.effects.writeSession).mock.calls[0][1].videoUrl).toBe("https://room/abc");
    expect(vi.mocked(ok.effects.sendInvite).mock.calls[0][0].video_url).toBe("https://room/abc");

    const failed = harness();
    expect(
      await createSession(
        form(),
        account,
        video(async () => null),
        failed.effects,
      ),
    ).toBe("failed");
    expect(failed.effects.writeSession).not.toHaveBeenCalled();
    expect(failed.calls).toEqual(["creating true", "creating false"]);
  });

  it("the invitation-failure hook runs after the console line", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { effects } = harness({ sendInvite: vi.fn(async () => Promise.reject("down")) });
    expect(
      await createSession(
        form(),
        account,
        video(async () => ({ url: "u" })),
        effects,
      ),
    ).toBe("created");
    expect(effects.notify).toHaveBeenCalledWith("Invite Not Sent", "x", "destructive");
    expect(effects.navigate).toHaveBeenCalledWith("/video-session-waiting/AbCdEfGhIj12");
  });
});
