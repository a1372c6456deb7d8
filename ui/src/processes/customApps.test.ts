// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  addCustomApp,
  mergeCustomApps,
  normaliseCustomApps,
  storedListWith,
  storedListWithout,
} from "./customApps";

describe("custom application lists", () => {
  it.each([
    ["  Discord ", [], { added: true, entry: "discord", list: ["discord"] }],
    ["DISCORD", ["discord"], { added: false, reason: "duplicate", list: ["discord"] }],
    ["   ", ["discord"], { added: false, reason: "empty", list: ["discord"] }],
  ] as const)("adding %j to %j", (typed, list, expected) => {
    expect(addCustomApp(list, typed)).toEqual(expected);
  });

  it("cleans a list: trimmed, lower-cased, no empties or duplicates, order kept", () => {
    expect(normaliseCustomApps([" Slack", "slack", "", "Zed", 5, "  "])).toEqual(["slack", "zed"]);
    expect(normaliseCustomApps(undefined)).toEqual([]);
  });

  it("writes the stored list back with or without an entry", () => {
    expect(storedListWith(["a"], "b")).toEqual(["a", "b"]);
    expect(storedListWith(["a", "b"], "b")).toEqual(["a", "b"]);
    expect(storedListWith(undefined, "b")).toEqual(["b"]);
    expect(storedListWithout(["a", "b"], "a")).toEqual(["b"]);
  });

  it("merges the stored list into a screen's list without removing anything", () => {
    expect(mergeCustomApps(["local", "b"], ["a", "b", "c"])).toEqual(["local", "b", "a", "c"]);
    expect(mergeCustomApps(["x"], undefined)).toEqual(["x"]);
  });
});
