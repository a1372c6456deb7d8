// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  buildEnvironmentEvent,
  displaysLine,
  environmentRows,
  hiddenWindowsLine,
  readEnvironment,
  remoteSessionLine,
  virtualMachineLine,
  WINDOW_LIMIT,
  type EnvironmentSignals,
} from "./environment";

const linux: EnvironmentSignals = {
  virtualMachine: { likely: false, evidence: ['CPUID: hypervisor present ("Microsoft Hv")'] },
  remoteSession: { active: false, evidence: [] },
  displays: { count: 2, mirrored: null },
  captureHiddenWindows: { checked: false, windows: [] },
};

describe("reading the signals", () => {
  it("reads the host's shape; unreadable parts are not checked rather than none", () => {
    expect(readEnvironment(linux)).toEqual(linux);
    expect(
      readEnvironment({
        virtualMachine: { likely: "yes", evidence: [1, "", "dmi"] },
        displays: { count: -1, mirrored: "no" },
        captureHiddenWindows: { checked: true, windows: [{ pid: 12, name: "c:\\a.exe" }, 5] },
      }),
    ).toEqual({
      virtualMachine: { likely: false, evidence: ["dmi"] },
      remoteSession: { active: false, evidence: [] },
      displays: { count: null, mirrored: null },
      captureHiddenWindows: {
        checked: true,
        windows: [{ pid: "12", name: "c:\\a.exe", title: "" }],
      },
    });
    expect(readEnvironment(undefined)).toBeNull();
    expect(readEnvironment({ other: 1 })).toBeNull();
    const many = Array.from({ length: 40 }, (_, i) => ({ pid: String(i), name: "x", title: "t" }));
    expect(
      readEnvironment({ captureHiddenWindows: { checked: true, windows: many } })
        ?.captureHiddenWindows.windows,
    ).toHaveLength(WINDOW_LIMIT);
  });

  it.each([
    [
      remoteSessionLine,
      { remoteSession: { active: true, evidence: ["XRDP_SESSION is set"] } },
      "Remote session active (XRDP_SESSION is set)",
    ],
    [displaysLine, { displays: { count: 1, mirrored: false } }, "1 display, not mirrored"],
    [
      displaysLine,
      { displays: { count: null, mirrored: null } },
      "Displays: not checked, mirroring not checked",
    ],
    [hiddenWindowsLine, {}, "Windows hidden from capture: not checked"],
    [
      hiddenWindowsLine,
      { captureHiddenWindows: { checked: true, windows: [] } },
      "No window hidden from capture",
    ],
    [
      hiddenWindowsLine,
      {
        captureHiddenWindows: {
          checked: true,
          windows: [{ pid: "9", name: "c:\\tools\\overlay.exe", title: "Helper" }],
        },
      },
      'Hidden from capture: "Helper" (c:\\tools\\overlay.exe, PID 9)',
    ],
    // A hypervisor alone (Hyper-V, WSL) is evidence, not a likely virtual machine.
    [virtualMachineLine, {}, "No sign of a virtual machine"],
    [
      virtualMachineLine,
      { virtualMachine: { likely: true, evidence: ['firmware: "QEMU"'] } },
      'Virtual machine likely (firmware: "QEMU")',
    ],
  ])("each reading has its own words (case %#)", (line, change, expected) => {
    expect(line({ ...linux, ...change } as EnvironmentSignals)).toBe(expected);
  });

  it("an event names only the changed signals, and none when nothing changed", () => {
    const now = new Date(1_000);
    expect(buildEnvironmentEvent(linux, structuredClone(linux), now)).toBeNull();
    const event = buildEnvironmentEvent(
      linux,
      { ...linux, displays: { count: 3, mirrored: true } },
      now,
    );
    expect(Object.values(event!)[0]).toMatchObject({
      kind: "environment",
      actor: "candidate",
      title: "Environment changed",
      detail: "3 displays, mirrored",
    });
  });
});

describe("the Environment card's rows", () => {
  const row = (s: EnvironmentSignals, signal: string) =>
    environmentRows(s).find((r) => r.signal === signal)!;

  it("says not checked where the platform cannot tell, and none where it looked", () => {
    expect(row(linux, "hiddenWindows")).toMatchObject({ value: "not checked", tone: "unknown" });
    const windows: EnvironmentSignals = {
      ...linux,
      displays: { count: 1, mirrored: false },
      captureHiddenWindows: {
        checked: true,
        windows: [{ pid: "9", name: "c:\\tools\\overlay.exe", title: "Helper" }],
      },
    };
    expect(row(windows, "hiddenWindows")).toMatchObject({
      value: "1 window",
      tone: "warning",
      evidence: ['"Helper" — c:\\tools\\overlay.exe (PID 9)'],
    });
    expect(
      row({ ...windows, captureHiddenWindows: { checked: true, windows: [] } }, "hiddenWindows")
        .value,
    ).toBe("None found");
    expect(row(windows, "displays")).toMatchObject({
      value: "1 display active, not mirrored",
      tone: "neutral",
    });
    expect(row(linux, "displays")).toMatchObject({
      value: "2 displays active, mirroring not checked",
      tone: "warning",
    });
  });

  it("a virtual machine is likely at most, always with a caution beside its evidence", () => {
    expect(row(linux, "virtualMachine")).toMatchObject({ value: "No sign", tone: "neutral" });
    expect(row(linux, "virtualMachine").note).toMatch(/not proof/);
    const vm = { ...linux, virtualMachine: { likely: true, evidence: ['firmware: "QEMU"'] } };
    expect(row(vm, "virtualMachine")).toMatchObject({ value: "Likely", tone: "warning" });
    expect(row(vm, "virtualMachine").note).toMatch(/not proof/);
  });
});
