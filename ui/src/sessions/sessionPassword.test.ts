// @vitest-environment node
import bcrypt from "bcryptjs";
import { describe, expect, it } from "vitest";
import { hashSessionPassword, isAcceptableSessionPassword } from "./sessionPassword";

// The admission function compares with the same library's compare().
const sessionPasswordMatches = (typed: string, hash: string) => bcrypt.compare(typed, hash);

describe("session password hashing", () => {
  it("makes a standard 60-character $2b$ hash of cost 10 that only the same text matches", async () => {
    const hash = await hashSessionPassword("      ");
    expect(hash).toMatch(/^\$2b\$10\$[./A-Za-z0-9]{53}$/);
    expect(await sessionPasswordMatches("      ", hash)).toBe(true);
    expect(await sessionPasswordMatches("     ", hash)).toBe(false);
    expect(await sessionPasswordMatches("", hash)).toBe(false);
  });

  it("salts every hash afresh", async () => {
    expect(await hashSessionPassword("same-password")).not.toBe(
      await hashSessionPassword("same-password"),
    );
  });

  it.each([
    ["", false],
    ["abcde", false],
    ["abcdef", true],
    ["      ", true],
    ["ünï©ød", true],
  ])("%j is acceptable: %s", (password, ok) => {
    expect(isAcceptableSessionPassword(password)).toBe(ok);
  });
});
