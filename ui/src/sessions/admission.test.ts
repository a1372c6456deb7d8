// @vitest-environment node
import { describe, expect, it } from "vitest";
import { checkJoinInput } from "./admission";

describe("join input", () => {
  it.each([
    ["  ABC123  ", "secret", { ok: true, sessionId: "ABC123", password: "secret" }],
    ["ABC", " pw ", { ok: true, sessionId: "ABC", password: " pw " }],
    ["   ", "secret", false],
    ["ABC", "", false],
  ] as const)("input %j / %j", (id, password, expected) => {
    const result = checkJoinInput(id, password, "interview");
    if (expected === false) {
      expect(result).toEqual({
        ok: false,
        admission: {
          admitted: false,
          refusal: "missingInput",
          message: "Session ID and password required",
        },
      });
    } else {
      expect(result).toEqual(expected);
    }
  });
});
