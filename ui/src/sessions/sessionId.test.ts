// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  generateDefaultPassword,
  generateSessionId,
  randomSessionText,
  SESSION_ID_ALPHABET,
  type RandomBytes,
} from "./sessionId";

/** A byte source that walks through 0..255 over and over: every byte value equally often. */
function cyclingBytes(): RandomBytes {
  let next = 0;
  return (buffer) => {
    for (let i = 0; i < buffer.length; i++) buffer[i] = next++ % 256;
    return buffer;
  };
}

function symbolCounts(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const ch of text) counts.set(ch, (counts.get(ch) ?? 0) + 1);
  return counts;
}

describe("session ID generator", () => {
  afterEach(() => vi.restoreAllMocks());

  it("draws 12 characters of the 62-symbol alphabet, from the crypto source only", () => {
    expect(SESSION_ID_ALPHABET).toHaveLength(62);
    expect(new Set(SESSION_ID_ALPHABET).size).toBe(62);
    const mathRandom = vi.spyOn(Math, "random").mockImplementation(() => {
      throw new Error("Math.random must not be used");
    });
    const crypto = vi.spyOn(globalThis.crypto, "getRandomValues");
    const ids = Array.from({ length: 200 }, () => generateSessionId());
    for (const id of [...ids, generateDefaultPassword()]) expect(id).toMatch(/^[A-Za-z0-9]{12}$/);
    expect(new Set(ids).size).toBe(ids.length);
    expect(crypto).toHaveBeenCalled();
    expect(mathRandom).not.toHaveBeenCalled();
  });

  it("maps a uniform byte stream to exactly uniform symbols (no modulo bias)", () => {
    // 62 × 4 = 248 accepted bytes per 256-byte cycle: each symbol must come out exactly 4 times per cycle;
    // a plain modulo would give the first eight symbols 5.
    const text = randomSessionText(248 * 10, cyclingBytes());
    const counts = symbolCounts(text);
    expect(counts.size).toBe(62);
    for (const symbol of SESSION_ID_ALPHABET) expect(counts.get(symbol)).toBe(40);
  });

  it("skips rejected bytes and keeps drawing until the ID is complete", () => {
    let call = 0;
    const mostlyRejected: RandomBytes = (buffer) => {
      call++;
      buffer.fill(255);
      if (call === 3) buffer[buffer.length - 1] = 0; // one usable byte per third call: "A"
      if (call === 3) call = 0;
      return buffer;
    };
    expect(generateSessionId(mostlyRejected)).toBe("AAAAAAAAAAAA");
  });

  it("is uniform over many real draws (chi-square against 62 equal cells)", () => {
    const draws = 20_000;
    const text = Array.from({ length: draws }, () => generateSessionId()).join("");
    const counts = symbolCounts(text);
    const expected = text.length / 62;
    let chi = 0;
    for (const symbol of SESSION_ID_ALPHABET)
      chi += ((counts.get(symbol) ?? 0) - expected) ** 2 / expected;
    // 61 degrees of freedom: a fair source exceeds 130 with probability below 1e-6, while a
    // modulo-biased one (first eight symbols 25% more likely) lands near 1,600.
    expect(chi).toBeLessThan(130);
  });
});
