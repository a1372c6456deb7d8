// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  classify,
  DETECTION_VARIANTS,
  filterProcesses,
  groupApplications,
  groupFlagged,
  hasFlaggedProcess,
  isApplication,
  isSessionSuspicious,
  isSuspicious,
  flaggedProcesses,
  monitorAppNames,
  monitorFriendlyName,
  wasSuspiciousAtExpiry,
  type CustomLists,
  type DetectionVariant,
} from "./catalogue";
import { processName, toProcessList, type ProcessInfo } from "./processInfo";

const proc = (name: string, pid = "100"): ProcessInfo => ({ pid, name });

/** How one process alone comes out of a screen's classification. */
function outcome(name: string, variant: DetectionVariant, custom: CustomLists): string {
  const result = classify([proc(name)], custom, "", variant);
  const placed = [result.flagged, result.applications, result.systemProcesses].filter(
    (l) => l.length > 0,
  );
  expect(placed).toHaveLength(1); // every process lands in exactly one list
  if (result.flagged.length)
    return result.flaggedGroups.length ? `flag:${result.flaggedGroups[0].cleanName}` : "flag";
  if (result.applications.length) return `app:${result.applicationGroups[0]?.cleanName ?? "-"}`;
  return "system";
}

type PerVariant = Record<DetectionVariant, string>;
const all = (value: string): PerVariant => ({
  "live-monitor": value,
  "video-monitor": value,
  "local-monitor": value,
  "ai-session": value,
  dashboard: value,
});

describe("classification of one process, per variant", () => {
  const none: CustomLists = {};
  const cases: [string, string, CustomLists, PerVariant][] = [
    [
      "bare chrome.exe",
      "chrome.exe",
      none,
      { ...all("system"), "local-monitor": "app:Google Chrome", "ai-session": "app:Google Chrome" },
    ],
    [
      "Chrome under Program Files",
      "c:\\program files\\google\\chrome\\application\\chrome.exe",
      none,
      { ...all("app:Google Chrome"), dashboard: "system" },
    ],
    [
      "upper-case .EXE under Program Files (named by the last path part)",
      "C:\\Program Files\\App\\APP.EXE",
      none,
      {
        ...all("app:APP"),
        "local-monitor": "app:App",
        "ai-session": "app:App",
        dashboard: "system",
      },
    ],
    [
      "Xcode bundle (monitor naming sees 'code')",
      "/Applications/Xcode.app/Contents/MacOS/Xcode",
      none,
      {
        ...all("system"),
        "live-monitor": "app:Visual Studio Code",
        "video-monitor": "app:Visual Studio Code",
      },
    ],
    [
      "Notepad outside the system folders",
      "c:\\users\\ann\\tools\\notepad.exe",
      none,
      {
        ...all("app:Notepad++"),
        "local-monitor": "app:Notepad",
        "ai-session": "app:Notepad",
        dashboard: "system",
      },
    ],
    ["Notepad in System32", "c:\\windows\\system32\\notepad.exe", none, all("system")],
    [
      "lower-cased bundle path (named from the last path part)",
      "/applications/slack.app/contents/macos/slack",
      none,
      { ...all("system"), "live-monitor": "app:slack", "video-monitor": "app:slack" },
    ],
    [
      "bundle in a sub-folder of /Applications",
      "/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal",
      none,
      { ...all("system"), "live-monitor": "app:Unknown", "video-monitor": "app:Unknown" },
    ],
    [
      "under c:\\windows\\ but not system32 (six vs eight patterns)",
      "c:\\windows\\users\\tool.exe",
      none,
      { ...all("system"), "live-monitor": "app:tool" },
    ],
    ["empty name", "", { stored: ["e"], screen: ["x"] }, all("system")],
    // The host reports lower-cased paths: "cluely" flags by name in every variant.
    [
      "host-reported Cluely",
      "c:\\users\\ann\\appdata\\local\\cluely\\cluely.exe",
      none,
      { ...all("flag:Cluely"), dashboard: "flag" },
    ],
    ["bare Cluely.exe", "Cluely.exe", none, { ...all("flag:Cluely"), dashboard: "flag" }],
    [
      "Cluely macOS bundle",
      "/Applications/Cluely.app/Contents/MacOS/Cluely",
      none,
      { ...all("flag:Cluely"), dashboard: "flag" },
    ],
    [
      "Interview Coder",
      "c:\\program files\\interview coder\\ic.exe",
      none,
      { ...all("flag:Interview Coder"), dashboard: "flag" },
    ],
    [
      "InterviewCoder.exe (no blank)",
      "InterviewCoder.exe",
      none,
      {
        ...all("system"),
        "local-monitor": "flag:Interview Coder",
        "ai-session": "app:Interviewcoder",
      },
    ],
    [
      "ChatGPT without custom entries",
      "c:\\users\\ann\\appdata\\local\\chatgpt\\chatgpt.exe",
      none,
      {
        ...all("app:chatgpt"),
        "local-monitor": "app:Chatgpt",
        "ai-session": "app:Chatgpt",
        dashboard: "flag",
      },
    ],
    [
      "ChatGPT with custom chat",
      "ChatGPT.exe",
      { stored: ["chat"] },
      { ...all("flag:Chat"), "live-monitor": "flag:ChatGPT", dashboard: "flag" },
    ],
    [
      "one-letter custom entry",
      "c:\\users\\ann\\appdata\\local\\slack\\slack.exe",
      { stored: ["e"] },
      { ...all("flag:E"), dashboard: "system" },
    ],
    [
      "custom entry added on the screen only",
      "c:\\users\\ann\\discord.exe",
      { stored: [], screen: ["discord"] },
      // monitors flag it but name groups from the stored list only; local screens use their own list
      {
        ...all("flag:Discord"),
        "live-monitor": "flag",
        "video-monitor": "flag",
        dashboard: "system",
      },
    ],
  ];

  for (const variant of DETECTION_VARIANTS) {
    it.each(cases)(`${variant}: %s`, (_label, name, custom, expected) => {
      expect(outcome(name, variant, custom)).toBe(expected[variant]);
    });
  }
});

describe("grouping", () => {
  it.each([
    ["live-monitor", "c:\\program files\\google\\chrome\\application\\chrome.exe", "Google Chrome"],
    [
      "video-monitor",
      "c:\\program files\\google\\chrome\\application\\chrome.exe",
      "Google Chrome",
    ],
    ["local-monitor", "chrome.exe", "Google Chrome"],
    ["ai-session", "chrome.exe", "Google Chrome"],
  ] as const)(
    "%s: five Chrome processes make one group of 5 with the first pid",
    (variant, name, title) => {
      const list = ["11", "12", "13", "14", "15"].map((pid) => proc(name, pid));
      const { applicationGroups } = classify(list, {}, "", variant);
      expect(applicationGroups).toHaveLength(1);
      expect(applicationGroups[0]).toMatchObject({ pid: "11", cleanName: title, processCount: 5 });
    },
  );

  it("keeps monitor naming's file names and display names", () => {
    const groups = groupApplications(
      [
        proc("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", "1"),
        proc("c:\\users\\ann\\appdata\\local\\discord\\app-1.0\\discord.exe", "2"),
        proc("c:\\users\\ann\\appdata\\local\\discord\\app-1.0\\Discord.exe", "3"),
        proc("/Applications/Zed.app/Contents/MacOS/zed", "4"),
        proc("/Applications/Foo.app.app/Contents/MacOS/foo", "5"),
      ],
      "live-monitor",
    );
    expect(groups).toEqual([
      {
        pid: "1",
        name: expect.any(String),
        cleanName: "Google Chrome",
        displayName: "Google Chrome",
        fullAppName: "Google Chrome.app",
        processCount: 1,
      },
      {
        pid: "2",
        name: expect.any(String),
        cleanName: "discord",
        displayName: "Discord",
        fullAppName: "discord.exe",
        processCount: 2,
      },
      {
        pid: "4",
        name: expect.any(String),
        cleanName: "Zed",
        displayName: "Zed",
        fullAppName: "Zed.app",
        processCount: 1,
      },
      {
        pid: "5",
        name: expect.any(String),
        cleanName: "Foo.app",
        displayName: "Foo.app",
        fullAppName: "Foo.app.app",
        processCount: 1,
      },
    ]);
  });

  it("groups local names case-insensitively with application name as fullAppName", () => {
    const groups = groupApplications(
      [
        proc("c:\\tools\\Zoom.EXE", "1"),
        proc("d:/apps/zoom.exe", "2"),
        proc("c:\\tools\\x.exe.bak", "3"),
        proc("teams.exe", "4"),
      ],
      "local-monitor",
    );
    expect(groups).toEqual([
      {
        pid: "1",
        name: "c:\\tools\\Zoom.EXE",
        cleanName: "Zoom",
        fullAppName: "Zoom",
        processCount: 2,
      },
      {
        pid: "4",
        name: "teams.exe",
        cleanName: "Microsoft Teams",
        fullAppName: "Microsoft Teams",
        processCount: 1,
      },
    ]);
  });

  it("names flagged groups by tool and counts names containing the tool name", () => {
    const flagged = [
      proc("c:/a/cluely.exe", "1"),
      proc("c:/b/cluely helper.exe", "2"),
      proc("c:/copilot.exe", "3"),
      proc("c:/github copilot/x.exe", "4"),
      proc("c:/unnamed.exe", "5"),
    ];
    expect(groupFlagged(flagged, ["copilot"], "live-monitor")).toEqual([
      { pid: "1", name: "c:/a/cluely.exe", cleanName: "Cluely", processCount: 2 },
      // first process wins; only names holding the two-word phrase are counted
      { pid: "3", name: "c:/copilot.exe", cleanName: "GitHub Copilot", processCount: 1 },
    ]);
    expect(
      groupFlagged(flagged, ["copilot"], "video-monitor").map((g) => [g.cleanName, g.processCount]),
    ).toEqual([
      ["Cluely", 2],
      ["Copilot", 2],
    ]);
    expect(groupFlagged(flagged, [], "dashboard")).toEqual([]);
  });

  it("takes the first matching custom entry in list order", () => {
    expect(
      groupFlagged([proc("c:/slackware.exe")], ["ware", "slack"], "local-monitor")[0].cleanName,
    ).toBe("Ware");
  });
});

describe("monitor application counts", () => {
  /**
   * Monitor naming read literally: one group per new key in list order, counting every name that
   * contains the group's base name, key or file name, compared name by name.
   */
  function referenceMonitorGroups(applications: readonly ProcessInfo[]) {
    const groups: { pid: string; cleanName: string; processCount: number }[] = [];
    const keys = new Set<string>();
    for (const process of applications) {
      const { baseName, fullAppName } = monitorAppNames(processName(process));
      if (baseName === "") continue;
      const friendly = monitorFriendlyName(baseName);
      const key = (friendly ?? baseName).toLowerCase();
      if (keys.has(key)) continue;
      keys.add(key);
      const patterns = [baseName.toLowerCase(), key, fullAppName.toLowerCase()].filter((p) => p);
      const processCount = applications.filter((other) =>
        patterns.some((pattern) => processName(other).toLowerCase().includes(pattern)),
      ).length;
      groups.push({ pid: process.pid, cleanName: friendly ?? baseName, processCount });
    }
    return groups;
  }

  const counts = (list: ProcessInfo[], variant: DetectionVariant) =>
    groupApplications(list, variant).map((g) => [g.cleanName, g.processCount]);

  it.each([
    [
      "a shorter application name counts the longer names that contain it",
      [
        "c:\\program files\\app1\\app1.exe",
        "c:\\program files\\app10\\app10.exe",
        "c:\\program files\\app10\\app10.exe",
      ],
      [
        ["app1", 3],
        ["app10", 2],
      ],
    ],
    [
      "a later application with the same friendly name joins the first group, which counts its own names only",
      [
        "/Applications/Xcode.app/Contents/MacOS/Xcode",
        "c:\\users\\ann\\appdata\\code\\code.exe",
        "c:\\program files\\zoom\\zoom.exe",
      ],
      [
        ["Visual Studio Code", 1],
        ["Zoom", 1],
      ],
    ],
    [
      "a name holding two of a group's patterns counts once",
      ["c:\\program files\\code\\code.exe", "c:\\program files\\code\\code.exe.exe"],
      [["Visual Studio Code", 2]],
    ],
    [
      "an empty name makes no group and is counted by none",
      ["", "c:\\program files\\a\\b.exe"],
      [["b", 1]],
    ],
  ])("%s", (_label, names, expected) => {
    const list = names.map((name, i) => proc(name, String(i + 1)));
    expect(counts(list, "live-monitor")).toEqual(expected);
    expect(counts(list, "video-monitor")).toEqual(expected);
  });

  it("agree with a name-by-name count on random lists", () => {
    let seed = 2024;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const pick = <T>(items: readonly T[]) => items[Math.floor(random() * items.length)];
    const parts = [
      "c:\\program files\\",
      "c:\\users\\ann\\appdata\\",
      "/Applications/",
      "\\",
      "/",
      "a",
      "app",
      "1",
      "code",
      "Chrome",
      "zoom",
      "teams",
      "notepad++",
      "é",
      ".app",
      ".exe",
      ".EXE",
    ];
    for (let round = 0; round < 300; round++) {
      const pool = Array.from({ length: 1 + Math.floor(random() * 15) }, () =>
        Array.from({ length: 1 + Math.floor(random() * 6) }, () => pick(parts)).join(""),
      );
      const list = Array.from({ length: Math.floor(random() * 40) }, (_, i) =>
        proc(pick(pool), String(i)),
      );
      const expected = referenceMonitorGroups(list);
      for (const variant of ["live-monitor", "video-monitor"] as const) {
        expect(
          groupApplications(list, variant).map(({ pid, cleanName, processCount }) => ({
            pid,
            cleanName,
            processCount,
          })),
          JSON.stringify(list.map((p) => p.name)),
        ).toEqual(expected);
      }
    }
  });
});

describe("a screen's classification", () => {
  const list = [
    proc("c:\\windows\\system32\\svchost.exe", "4"),
    proc("c:\\program files\\cluely\\cluely.exe", "120"),
    proc("c:\\program files\\google\\chrome\\application\\chrome.exe", "512"),
    proc("", "9"),
  ];

  it("never lists a flagged process elsewhere, whatever its path", () => {
    for (const variant of DETECTION_VARIANTS) {
      const result = classify(list, {}, "", variant);
      expect(result.flagged.map((p) => p.pid)).toEqual(["120"]);
      expect([...result.applications, ...result.systemProcesses].map((p) => p.pid)).not.toContain(
        "120",
      );
      expect(
        result.flagged.length + result.applications.length + result.systemProcesses.length,
      ).toBe(list.length);
    }
  });

  it.each([
    ["", ["4", "120", "512", "9"]],
    ["12", ["120", "512"]],
    ["CHROME", ["512"]],
    ["9", ["9"]],
  ])("search %j keeps pids %j; the total ignores it", (search, pids) => {
    const result = classify(list, {}, search, "live-monitor");
    expect(result.filtered.map((p) => p.pid)).toEqual(pids);
    expect(result.total).toBe(4);
  });

  it("matches pids as typed and names case-insensitively", () => {
    expect(filterProcesses([proc("C:/A/Foo.exe", "77")], "foo")).toHaveLength(1);
    expect(filterProcesses([proc("x.exe", "77")], "7")).toHaveLength(1);
  });

  it("consults the stored list followed by the screen's list on monitors", () => {
    expect(isSuspicious(proc("c:/slack.exe"), ["SLACK"], "live-monitor")).toBe(true);
    expect(isSuspicious(proc("c:/slack.exe"), ["slack"], "dashboard")).toBe(false);
    expect(
      hasFlaggedProcess(
        [proc("c:/slack.exe")],
        { stored: ["x"], screen: ["slack"] },
        "video-monitor",
      ),
    ).toBe(true);
    expect(hasFlaggedProcess([proc("c:/slack.exe")], { stored: ["slack"] }, "dashboard")).toBe(
      false,
    );
  });

  it("keeps bare names out of monitor applications", () => {
    expect(isApplication(proc("zoom.exe"), "live-monitor")).toBe(false);
    expect(isApplication(proc("zoom.exe"), "local-monitor")).toBe(true);
    expect(isApplication(proc("zoom.exe"), "dashboard")).toBe(false);
  });
});

describe("history and expiry inputs", () => {
  const list = [
    proc("c:/users/a/cluely.exe", "1"),
    proc("c:/ok.exe", "2"),
    proc("c:/slack.exe", "3"),
  ];

  it("takes flagged processes from the whole list, custom names included", () => {
    expect(flaggedProcesses(list, { screen: ["slack"] }, "live-monitor").map((p) => p.pid)).toEqual(
      ["1", "3"],
    );
  });

  it.each([
    ["a flagged process", {}, list, true],
    [
      "a history entry only",
      { suspiciousProcessHistory: [{ pid: "9", name: "x", detectedAt: 0, sessionId: "S" }] },
      [],
      true,
    ],
    ["neither", { suspiciousProcessHistory: [] }, [proc("c:/ok.exe")], false],
  ])("wasSuspicious with %s", (_label, doc, processes, expected) => {
    expect(wasSuspiciousAtExpiry(doc, processes, {}, "video-monitor")).toBe(expected);
  });
});

describe("session verdict (dashboard)", () => {
  it.each([
    ["a clean document", {}, false],
    ["hasSuspiciousActivity", { hasSuspiciousActivity: true }, true],
    [
      "a history entry",
      { suspiciousProcessHistory: [{ pid: "1", name: "x", detectedAt: 0, sessionId: "S" }] },
      true,
    ],
    ["an empty history", { suspiciousProcessHistory: [] }, false],
    ["a tool in processes", { processes: [proc("c:/leetcode/x.exe")] }, true],
    [
      "host-reported Cluely in processes",
      { processes: [proc("c:/users/a/cluely/cluely.exe")] },
      true,
    ],
    ["a process without a name", { processes: [{ pid: "1" } as ProcessInfo] }, false],
    [
      "a tool only in candidateProcesses",
      { processes: [], candidateProcesses: [proc("c:/chatgpt.exe")] },
      false,
    ],
  ])("%s: %s", (_label, doc, expected) => {
    expect(isSessionSuspicious(doc)).toBe(expected);
  });
});

describe("version identity (renamed executables)", () => {
  const renamed: ProcessInfo = {
    pid: "41",
    name: "c:\\users\\ann\\documents\\notes.exe",
    originalName: "cluely.exe",
    product: "Cluely",
  };

  it("flags a renamed tool under the tool's name in every variant", () => {
    for (const variant of DETECTION_VARIANTS) {
      expect(isSuspicious(renamed, [], variant)).toBe(true);
      const result = classify(
        [renamed, proc("c:\\program files\\zoom\\zoom.exe", "7")],
        {},
        "",
        variant,
      );
      expect(result.flagged).toEqual([renamed]);
      expect([...result.applications, ...result.systemProcesses].map((p) => p.pid)).toEqual(["7"]);
      if (variant !== "dashboard") {
        expect(result.flaggedGroups).toEqual([
          { pid: "41", name: renamed.name, cleanName: "Cluely", processCount: 1 },
        ]);
      }
    }
    expect(isSessionSuspicious({ processes: [renamed] })).toBe(true);
  });

  it("matches the product name and custom entries as it matches the path", () => {
    const byProduct: ProcessInfo = { pid: "8", name: "c:\\tmp\\a.exe", product: "Interview Coder" };
    expect(outcomeOf(byProduct, "live-monitor", {})).toBe("flag:Interview Coder");
    const custom: ProcessInfo = { pid: "9", name: "c:\\tmp\\b.exe", originalName: "helper.exe" };
    expect(isSuspicious(custom, ["HELPER"], "video-monitor")).toBe(true);
    expect(filterProcesses([custom], "helper")).toEqual([custom]);
  });

  it("never matches across the parts of a record", () => {
    const split: ProcessInfo = { pid: "5", name: "c:\\x\\interview", originalName: "coder.exe" };
    expect(isSuspicious(split, [], "live-monitor")).toBe(false);
  });

  it("keeps records without identity unchanged and reads identity from documents defensively", () => {
    expect(toProcessList([{ pid: "1", name: "/bin/sh" }])).toEqual([{ pid: "1", name: "/bin/sh" }]);
    expect(
      toProcessList([
        { pid: "2", name: "c:\\n.exe", originalName: "cluely.exe", product: "Cluely" },
        { pid: "3", name: "c:\\m.exe", originalName: 7, product: "" },
      ]),
    ).toEqual([
      { pid: "2", name: "c:\\n.exe", originalName: "cluely.exe", product: "Cluely" },
      { pid: "3", name: "c:\\m.exe" },
    ]);
  });
});

function outcomeOf(process: ProcessInfo, variant: DetectionVariant, custom: CustomLists): string {
  const result = classify([process], custom, "", variant);
  if (result.flaggedGroups.length) return `flag:${result.flaggedGroups[0].cleanName}`;
  return result.flagged.length ? "flag" : "other";
}
