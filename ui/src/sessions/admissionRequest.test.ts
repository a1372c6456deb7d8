// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { requestAdmission } from "./admissionRequest";

function effects(status: number, body: string) {
  const fetch = vi.fn(async () => new Response(body, { status }));
  return {
    fetch: fetch as unknown as typeof globalThis.fetch,
    calls: fetch,
    functionsBaseUrl: "http://fn",
    idToken: async () => "tok",
  };
}

describe("the admission request", () => {
  it("posts the ID and password with the caller's token, and the video flag only for video joins", async () => {
    const e = effects(200, '{"admitted":true}');
    expect(await requestAdmission("ABC", " pw ", false, e)).toEqual({ admitted: true });
    expect(await requestAdmission("ABC", "pw", true, e)).toEqual({ admitted: true });
    const [[url, init], [, videoInit]] = e.calls.mock.calls as unknown as [string, RequestInit][];
    expect(url).toBe("http://fn/admitCandidate");
    expect(init.headers).toMatchObject({ Authorization: "Bearer tok" });
    expect(JSON.parse(String(init.body))).toEqual({ sessionId: "ABC", password: " pw " });
    expect(JSON.parse(String(videoInit.body))).toEqual({
      sessionId: "ABC",
      password: "pw",
      video: true,
    });
  });

  it.each([
    [404, "not-found", "notFound"],
    [409, "not-video", "notVideoSession"],
    [410, "ended", "ended"],
    [403, "wrong-password", "wrongPassword"],
    [403, "not-expected", "notInvited"],
    [409, "locked", "locked"],
  ])("%i %s is the refusal %s", async (status, reason, refusal) => {
    const e = effects(status, JSON.stringify({ error: "x", reason }));
    expect(await requestAdmission("ABC", "pw", false, e)).toEqual({ admitted: false, refusal });
  });

  it.each([
    [
      429,
      '{"error":"Too many incorrect passwords for this session. Try again later."}',
      "Too many incorrect passwords for this session. Try again later.",
    ],
    [401, '{"error":"Invalid or expired ID token"}', "Invalid or expired ID token"],
    [502, "<html>Bad gateway</html>", ""],
  ])(
    "any other answer (%i) is a failure with the function's message",
    async (status, body, message) => {
      await expect(requestAdmission("ABC", "pw", false, effects(status, body))).rejects.toThrow(
        new Error(message),
      );
    },
  );
});
