import { afterEach, describe, expect, it, vi } from "vitest";

const currentUser = vi.hoisted(() => ({
  value: null as null | { getIdToken: () => Promise<string> },
}));
vi.mock("../shared/cloud", () => ({
  auth: {
    get currentUser() {
      return currentUser.value;
    },
  },
}));

import { invokeAsUser } from "./sessionHostCalls";

afterEach(() => {
  delete window.__QUOREL_HOST__;
  currentUser.value = null;
  vi.restoreAllMocks();
});

function fakeHost() {
  const invoke = vi.fn(async () => "ok");
  window.__QUOREL_HOST__ = { invoke };
  return invoke;
}

describe("host calls from the session screens", () => {
  it.each<[string, (() => Promise<string>) | null, Record<string, unknown>]>([
    [
      "signed in: the ID token rides along",
      async () => "token-123",
      { sessionId: "S", userId: "U", idToken: "token-123" },
    ],
    ["no account: the arguments go as they are", null, { sessionId: "S", userId: "U" }],
    [
      "token unreadable: the arguments go as they are",
      async () => Promise.reject(new Error("offline")),
      { sessionId: "S", userId: "U" },
    ],
  ])("%s", async (_case, getIdToken, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    currentUser.value = getIdToken ? { getIdToken } : null;
    const invoke = fakeHost();
    await expect(
      invokeAsUser("join_session_and_start_monitoring", { sessionId: "S", userId: "U" }),
    ).resolves.toBe("ok");
    expect(invoke).toHaveBeenCalledWith("join_session_and_start_monitoring", expected, undefined);
  });

  it("rejects with the host's error text", async () => {
    window.__QUOREL_HOST__ = {
      invoke: vi.fn(async () => Promise.reject("❌ Failed to send email: 500")),
    };
    await expect(invokeAsUser("send_invite_email", { payload: {} })).rejects.toBe(
      "❌ Failed to send email: 500",
    );
  });
});
