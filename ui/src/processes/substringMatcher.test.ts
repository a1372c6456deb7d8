// @vitest-environment node
import { describe, expect, it } from "vitest";
import { SubstringMatcher } from "./substringMatcher";

/** Occurrences of `pattern` in `text`, overlapping ones included, as includes/indexOf see them. */
function occurrences(text: string, pattern: string): number {
  let count = 0;
  for (let at = text.indexOf(pattern); at !== -1; at = text.indexOf(pattern, at + 1)) count++;
  return count;
}

function found(matcher: SubstringMatcher, text: string): Map<number, number> {
  const counts = new Map<number, number>();
  matcher.forEachOccurrence(text, (p) => counts.set(p, (counts.get(p) ?? 0) + 1));
  return counts;
}

function expected(patterns: readonly string[], text: string): Map<number, number> {
  const counts = new Map<number, number>();
  patterns.forEach((pattern, index) => {
    const times = pattern === "" ? 0 : occurrences(text, pattern);
    if (times > 0) counts.set(index, times);
  });
  return counts;
}

describe("SubstringMatcher", () => {
  it.each([
    ["nested and overlapping patterns", ["he", "she", "his", "hers"], "ushershishe"],
    ["a pattern inside another and repeated", ["aa", "a", "aaa"], "aaaa"],
    ["duplicate patterns each reported", ["app", "app", "app1"], "c:\\app10\\app1.exe"],
    ["empty patterns never match", ["", "x"], "xx"],
    ["no pattern present", ["zoom"], "c:\\windows\\system32\\svchost.exe"],
    ["surrogate pairs and accents", ["é", "😀a", "a"], "😀aé😀"],
    ["no patterns at all", [], "anything"],
  ])("%s", (_label, patterns, text) => {
    expect(found(new SubstringMatcher(patterns), text)).toEqual(expected(patterns, text));
  });

  it("agrees with includes on random patterns and texts", () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const alphabet = ["a", "b", "c", "\\", "😀", "ab"];
    const word = (max: number) =>
      Array.from(
        { length: Math.floor(random() * max) },
        () => alphabet[Math.floor(random() * alphabet.length)],
      ).join("");
    for (let round = 0; round < 400; round++) {
      const patterns = Array.from({ length: 1 + Math.floor(random() * 8) }, () => word(5));
      const matcher = new SubstringMatcher(patterns);
      for (let t = 0; t < 5; t++) {
        const text = word(20);
        expect(found(matcher, text), `${JSON.stringify(patterns)} in ${text}`).toEqual(
          expected(patterns, text),
        );
      }
    }
  });
});
