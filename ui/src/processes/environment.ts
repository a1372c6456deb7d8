/**
 * The candidate machine's environment as its desktop host reads it: a virtual machine (a soft
 * signal with its evidence), a remote session, the displays, and windows hidden from screen
 * capture. Read from the host's answer on the candidate's side and from the stored document on the
 * interviewer's, both untrusted: unknown shapes become "not checked", never "none".
 */
import type { SessionDocument } from "./sessionDocument";
import { EventKind, latestOf, recordEvent, timelineOf } from "./timeline";

export interface HiddenWindow {
  pid: string;
  /** Full path of the owning process. */
  name: string;
  title: string;
}

export interface EnvironmentSignals {
  virtualMachine: { likely: boolean; evidence: string[] };
  remoteSession: { active: boolean; evidence: string[] };
  /** null where the platform could not tell. */
  displays: { count: number | null; mirrored: boolean | null };
  /** `checked` is false where the platform cannot look (every host but Windows). */
  captureHiddenWindows: { checked: boolean; windows: HiddenWindow[] };
}

// Bounds on what one document may carry (the access rules hold the same ones).
export const EVIDENCE_LIMIT = 8;
export const WINDOW_LIMIT = 16;
export const SIGNAL_TEXT_LIMIT = 300;

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function clip(value: unknown): string {
  return typeof value === "string" ? value.slice(0, SIGNAL_TEXT_LIMIT) : "";
}

function texts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item): item is string => typeof item === "string" && item !== "")
    .slice(0, EVIDENCE_LIMIT)
    .map(clip);
}

function pidText(value: unknown): string {
  if (typeof value === "string") return clip(value);
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}

function windowsOf(value: unknown): HiddenWindow[] {
  if (!Array.isArray(value)) return [];
  const windows: HiddenWindow[] = [];
  for (const item of value) {
    const fields = record(item);
    if (!fields) continue;
    windows.push({ pid: pidText(fields.pid), name: clip(fields.name), title: clip(fields.title) });
    if (windows.length === WINDOW_LIMIT) break;
  }
  return windows;
}

/** The signals in a host answer or a stored document; null when there are none to read. */
export function readEnvironment(value: unknown): EnvironmentSignals | null {
  const fields = record(value);
  if (!fields) return null;
  const vm = record(fields.virtualMachine);
  const remote = record(fields.remoteSession);
  const displays = record(fields.displays);
  const hidden = record(fields.captureHiddenWindows);
  if (!vm && !remote && !displays && !hidden) return null;
  const count = displays?.count;
  return {
    virtualMachine: { likely: vm?.likely === true, evidence: texts(vm?.evidence) },
    remoteSession: { active: remote?.active === true, evidence: texts(remote?.evidence) },
    displays: {
      count:
        typeof count === "number" && Number.isInteger(count) && count >= 0 && count < 1000
          ? count
          : null,
      mirrored: typeof displays?.mirrored === "boolean" ? displays.mirrored : null,
    },
    captureHiddenWindows: {
      checked: hidden?.checked === true,
      windows: hidden?.checked === true ? windowsOf(hidden.windows) : [],
    },
  };
}

/** Equal signals give equal keys; a change in any reading changes it. */
export function environmentKey(signals: EnvironmentSignals | null): string {
  return signals === null ? "" : JSON.stringify(signals);
}

/** One line per signal that differs between two readings (all of them against none). */
export function environmentChanges(
  before: EnvironmentSignals | null,
  after: EnvironmentSignals,
): string[] {
  const lines: string[] = [];
  const same = (pick: (s: EnvironmentSignals) => unknown) =>
    before !== null && JSON.stringify(pick(before)) === JSON.stringify(pick(after));
  if (!same((s) => s.remoteSession)) lines.push(remoteSessionLine(after));
  if (!same((s) => s.displays)) lines.push(displaysLine(after));
  if (!same((s) => s.captureHiddenWindows)) lines.push(hiddenWindowsLine(after));
  if (!same((s) => s.virtualMachine)) lines.push(virtualMachineLine(after));
  return lines;
}

function withEvidence(evidence: readonly string[]): string {
  return evidence.length > 0 ? ` (${evidence.join("; ")})` : "";
}

export function remoteSessionLine(s: EnvironmentSignals): string {
  return s.remoteSession.active
    ? `Remote session active${withEvidence(s.remoteSession.evidence)}`
    : "No remote session";
}

export function displaysLine(s: EnvironmentSignals): string {
  const { count, mirrored } = s.displays;
  const counted =
    count === null ? "Displays: not checked" : `${count} display${count === 1 ? "" : "s"}`;
  const mirror =
    mirrored === null ? "mirroring not checked" : mirrored ? "mirrored" : "not mirrored";
  return `${counted}, ${mirror}`;
}

export function hiddenWindowsLine(s: EnvironmentSignals): string {
  const { checked, windows } = s.captureHiddenWindows;
  if (!checked) return "Windows hidden from capture: not checked";
  if (windows.length === 0) return "No window hidden from capture";
  const named = windows.map((w) => `"${w.title}" (${w.name || "unknown process"}, PID ${w.pid})`);
  return `Hidden from capture: ${named.join(", ")}`;
}

export function virtualMachineLine(s: EnvironmentSignals): string {
  return s.virtualMachine.likely
    ? `Virtual machine likely${withEvidence(s.virtualMachine.evidence)}`
    : "No sign of a virtual machine";
}

/**
 * The timeline event for a reading that differs from the last one recorded (null when it does
 * not): its title, one line per changed signal, and the signals themselves as evidence.
 */
export function buildEnvironmentEvent(
  recorded: EnvironmentSignals | null,
  current: EnvironmentSignals,
  now: Date,
): Record<string, unknown> | null {
  if (recorded !== null && environmentKey(recorded) === environmentKey(current)) return null;
  const title = recorded === null ? "Environment reported" : "Environment changed";
  return recordEvent(EventKind.Environment, now, "candidate", {
    title,
    detail: environmentChanges(recorded, current).join(" · "),
    signals: current,
  });
}

/** The signals of the latest recorded environment event, or null when there is none. */
export function recordedEnvironment(session: SessionDocument): EnvironmentSignals | null {
  const latest = latestOf(timelineOf(session), [EventKind.Environment]);
  return latest ? readEnvironment(latest.fields.signals) : null;
}

export type SignalTone = "neutral" | "warning" | "unknown";

/** One row of the Environment card: what was looked at, what was found, and the evidence. */
export interface SignalRow {
  signal: "remoteSession" | "displays" | "hiddenWindows" | "virtualMachine";
  label: string;
  value: string;
  tone: SignalTone;
  evidence: string[];
  /** A caution on how to read the value. */
  note: string;
}

export function environmentRows(s: EnvironmentSignals): SignalRow[] {
  const { count, mirrored } = s.displays;
  const displays =
    count === null ? "not checked" : `${count} display${count === 1 ? "" : "s"} active`;
  const mirror =
    count === null
      ? ""
      : mirrored === null
        ? ", mirroring not checked"
        : mirrored
          ? ", mirrored"
          : ", not mirrored";
  const hidden = s.captureHiddenWindows;
  const vm = s.virtualMachine;
  return [
    {
      signal: "remoteSession",
      label: "Remote session",
      value: s.remoteSession.active ? "Active" : "None found",
      tone: s.remoteSession.active ? "warning" : "neutral",
      evidence: s.remoteSession.evidence,
      note: "",
    },
    {
      signal: "displays",
      label: "Displays",
      value: displays + mirror,
      tone: count === null ? "unknown" : count > 1 || mirrored === true ? "warning" : "neutral",
      evidence: [],
      note: count === null ? "The candidate's computer did not say how many are connected." : "",
    },
    {
      signal: "hiddenWindows",
      label: "Hidden from capture",
      value: !hidden.checked
        ? "not checked"
        : hidden.windows.length === 0
          ? "None found"
          : `${hidden.windows.length} window${hidden.windows.length === 1 ? "" : "s"}`,
      tone: !hidden.checked ? "unknown" : hidden.windows.length > 0 ? "warning" : "neutral",
      evidence: hidden.windows.map(
        (w) => `"${w.title}" — ${w.name || "unknown process"} (PID ${w.pid})`,
      ),
      note: hidden.checked ? "" : "Only a Windows computer can tell.",
    },
    {
      signal: "virtualMachine",
      label: "Virtual machine",
      value: vm.likely ? "Likely" : "No sign",
      tone: vm.likely ? "warning" : "neutral",
      evidence: vm.evidence,
      note:
        vm.likely || vm.evidence.length > 0
          ? "A hint, not proof: laptops with Hyper-V or WSL show some of the same signs."
          : "",
    },
  ];
}
