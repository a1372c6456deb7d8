// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  boundShortLived,
  readHostProcessAnswer,
  SHORT_LIVED_LIMIT,
  shortLivedOf,
  toShortLivedList,
} from "./processChanges";

const a = { pid: "1", name: "/usr/bin/a" };
const b = { pid: "2", name: "/usr/bin/b" };
const tool = { pid: "3", name: "/opt/cluely/cluely" };

describe("the host's answer", () => {
  it("a bare list is an older host's; a record carries the changes and the signals", () => {
    expect(readHostProcessAnswer([a, { pid: 5, name: "/x" }, "junk"])).toEqual({
      kind: "list",
      processes: [a, { pid: "5", name: "/x" }],
    });
    const answer = readHostProcessAnswer({
      processes: [a],
      started: [b, tool],
      ended: [null, { ...b, ranMs: 420.4 }, { ...tool, ranMs: null }],
      cursor: "17",
      environment: { displays: { count: 2, mirrored: false } },
    });
    expect(answer).toMatchObject({
      kind: "changes",
      changes: {
        processes: [a],
        ended: [
          { ...b, ranMs: 420 },
          { ...tool, ranMs: null },
        ],
        cursor: "17",
        environment: { displays: { count: 2, mirrored: false } },
      },
    });
  });

  it.each([
    ["started and ended since the cursor", [a], [{ ...a, ranMs: 300 }], [{ ...a, ranMs: 300 }]],
    ["ended, but started before the cursor (a report showed it)", [], [{ ...a, ranMs: 300 }], []],
    ["started and still running", [a], [], []],
    ["running before the host first looked", [a], [{ ...a, ranMs: null }], []],
    [
      "the same PID under another executable is another process",
      [b],
      [{ ...b, pid: "1", ranMs: 5 }],
      [],
    ],
    [
      "reported twice, kept once",
      [a],
      [
        { ...a, ranMs: 300 },
        { ...a, ranMs: 300 },
      ],
      [{ ...a, ranMs: 300 }],
    ],
  ])("short-lived: %s", (_what, started, ended, expected) => {
    expect(shortLivedOf({ processes: [], started, ended, cursor: "", environment: null })).toEqual(
      expected,
    );
  });
});

describe("the short-lived list as written and read back", () => {
  it("keeps flagged processes when a burst exceeds the limit, and cuts long paths", () => {
    const burst = Array.from({ length: SHORT_LIVED_LIMIT + 10 }, (_, i) => ({
      pid: String(100 + i),
      name: `/tmp/${"x".repeat(2000)}${i}`,
      ranMs: 10,
    }));
    const list = boundShortLived([...burst, { ...tool, ranMs: 50 }], (p) =>
      p.name.includes("cluely"),
    );
    expect(list).toHaveLength(SHORT_LIVED_LIMIT);
    expect(list[0]).toEqual({ ...tool, ranMs: 50 });
    expect(Math.max(...list.map((p) => p.name.length))).toBe(1024);
  });

  it("a stored list from an unknown writer keeps only records with a life", () => {
    expect(
      toShortLivedList([{ ...a, ranMs: 200 }, { ...b }, "x", { ...tool, ranMs: -1 }, null]),
    ).toEqual([{ ...a, ranMs: 200 }]);
    expect(toShortLivedList(undefined)).toEqual([]);
  });
});
