/**
 * The suspicious-application catalogue: which processes count as cheating or assistance tools
 * (flagged), under which tool name they are shown, and how the rest divide into applications and
 * system processes. Pure classification: it reads nothing but its arguments and writes nothing.
 *
 * Five screens each use their own variant of the rules. Every operation takes the variant as a
 * parameter; `classify` runs them in the screens' order and is what the screens call.
 * Matching is plain substring containment everywhere — no word boundaries, no exact names.
 */
import type { ProcessInfo } from "./processInfo";
import { processIdentityText, processName } from "./processInfo";
import { hasHistory, type SessionDocument } from "./sessionDocument";
import { SubstringMatcher } from "./substringMatcher";

export type DetectionVariant =
  /** Interview live monitor. */
  | "live-monitor"
  /** Video session monitor. */
  | "video-monitor"
  /** Local process monitor ("/monitor"). */
  | "local-monitor"
  /** AI session screen ("/ai-session"). */
  | "ai-session"
  /** The dashboard's per-session verdict (flagging only). */
  | "dashboard";

export const DETECTION_VARIANTS: readonly DetectionVariant[] = [
  "live-monitor",
  "video-monitor",
  "local-monitor",
  "ai-session",
  "dashboard",
];

/** One row per tool name: the first flagged process of that name and how many there are. */
export interface FlaggedGroup {
  pid: string;
  name: string;
  cleanName: string;
  processCount: number;
}

/** One row per application: its first process, its names and how many processes it has. */
export interface ApplicationGroup {
  pid: string;
  name: string;
  /** Title shown on the screens. */
  cleanName: string;
  /** Executable or bundle file name (monitor naming; empty when not known) or the application name (local naming). */
  fullAppName: string;
  processCount: number;
  /** Monitor naming only. */
  displayName?: string;
}

// Tool names in the order the grouping tries them.
const CLUELY = { fragment: "cluely", tool: "Cluely" };
const INTERVIEW_CODER = { fragment: "interview coder", tool: "Interview Coder" };
const INTERVIEWCODER_FRAGMENT = "interviewcoder";
// Known to the dashboard's flagging and, as names only, to the live monitor's grouping.
const ASSISTANT_TOOLS = [
  { fragment: "chatgpt", tool: "ChatGPT" },
  { fragment: "claude", tool: "Claude" },
  { fragment: "copilot", tool: "GitHub Copilot" },
  { fragment: "stackoverflow", tool: "Stack Overflow" },
  { fragment: "leetcode", tool: "LeetCode" },
] as const;

// The desktop host reports lower-cased paths, so "cluely" is matched on the lower-cased name in
// every variant; a test on the capitalised macOS bundle path could never hold for host reports.
const BUILT_IN_FRAGMENTS: Record<DetectionVariant, readonly string[]> = {
  "live-monitor": [CLUELY.fragment, INTERVIEW_CODER.fragment],
  "video-monitor": [CLUELY.fragment, INTERVIEW_CODER.fragment],
  "local-monitor": [CLUELY.fragment, INTERVIEW_CODER.fragment, INTERVIEWCODER_FRAGMENT],
  "ai-session": [CLUELY.fragment, INTERVIEW_CODER.fragment],
  dashboard: [CLUELY.fragment, INTERVIEW_CODER.fragment, ...ASSISTANT_TOOLS.map((t) => t.fragment)],
};

/** Friendly application names, tried in this order. */
export const FRIENDLY_APP_NAMES: readonly (readonly [key: string, shown: string])[] = [
  ["code", "Visual Studio Code"],
  ["chrome", "Google Chrome"],
  ["zoom", "Zoom"],
  ["teams", "Microsoft Teams"],
  ["notepad++", "Notepad++"],
];

const SIX_SYSTEM_LOCATIONS = [
  "c:\\windows\\system32",
  "c:/windows/system32",
  "system32\\",
  "system32/",
  "windows\\syswow64",
  "windows\\winsxs",
] as const;
const EIGHT_SYSTEM_LOCATIONS = [...SIX_SYSTEM_LOCATIONS, "c:\\windows\\", "c:/windows/"] as const;
const APPLICATION_LOCATIONS = ["program files", "users", "appdata"] as const;

function usesMonitorApplications(variant: DetectionVariant): boolean {
  return variant === "live-monitor" || variant === "video-monitor";
}

function usesLocalApplications(variant: DetectionVariant): boolean {
  return variant === "local-monitor" || variant === "ai-session";
}

function upperFirst(text: string): string {
  const first = text.codePointAt(0);
  if (first === undefined) return text;
  const head = String.fromCodePoint(first);
  return head.toUpperCase() + text.slice(head.length);
}

function cleanEntries(list: readonly string[] | undefined): string[] {
  // Empty entries would match every name; lists are stored without them, but a document is
  // outside this module's control.
  return (list ?? [])
    .filter((entry): entry is string => typeof entry === "string" && entry !== "")
    .map((e) => e.toLowerCase());
}

// ---------------------------------------------------------------------------------------------
// Search filter

/**
 * Processes whose lower-cased name contains the lower-cased search text, or whose pid contains the
 * search text as typed. An empty search passes everything.
 */
export function filterProcesses(processes: readonly ProcessInfo[], search: string): ProcessInfo[] {
  if (search === "") return [...processes];
  const needle = search.toLowerCase();
  return processes.filter(
    (p) => processIdentityText(p).includes(needle) || String(p.pid ?? "").includes(search),
  );
}

// ---------------------------------------------------------------------------------------------
// Suspicious test

function flaggedByName(lower: string, variant: DetectionVariant): boolean {
  return BUILT_IN_FRAGMENTS[variant].some((fragment) => lower.includes(fragment));
}

function flaggedByEntries(lower: string, entries: readonly string[]): boolean {
  return entries.some((entry) => lower.includes(entry));
}

/**
 * Whether a process is flagged: a built-in tool name of the variant, or an entry of the consulted
 * custom list, is contained in its lower-cased name. The dashboard rule consults no custom list.
 */
export function isSuspicious(
  process: ProcessInfo,
  customList: readonly string[],
  variant: DetectionVariant,
): boolean {
  return flaggedWithEntries(process, cleanEntries(customList), variant);
}

/** The suspicious test with an already cleaned list (lower-cased, no empties). */
function flaggedWithEntries(
  process: ProcessInfo,
  entries: readonly string[],
  variant: DetectionVariant,
): boolean {
  // A renamed tool still carries its original file name and product (Windows hosts).
  const lower = processIdentityText(process);
  if (flaggedByName(lower, variant)) return true;
  return variant !== "dashboard" && flaggedByEntries(lower, entries);
}

// ---------------------------------------------------------------------------------------------
// Flagged grouping

function toolName(
  lower: string,
  namingList: readonly string[],
  variant: DetectionVariant,
): string | null {
  if (lower.includes(CLUELY.fragment)) return CLUELY.tool;
  if (lower.includes(INTERVIEW_CODER.fragment)) return INTERVIEW_CODER.tool;
  if (variant === "local-monitor" && lower.includes(INTERVIEWCODER_FRAGMENT))
    return INTERVIEW_CODER.tool;
  if (variant === "live-monitor") {
    const known = ASSISTANT_TOOLS.find((t) => lower.includes(t.fragment));
    if (known) return known.tool;
  }
  const entry = namingList.find((e) => lower.includes(e));
  return entry === undefined ? null : upperFirst(entry);
}

/**
 * One row per tool name, in order of first appearance. A flagged process that no rule names gets
 * no row (it still counts as flagged). `processCount` counts the flagged processes whose
 * lower-cased name contains the tool name lower-cased. The dashboard rule has no grouping.
 */
export function groupFlagged(
  flagged: readonly ProcessInfo[],
  namingList: readonly string[],
  variant: DetectionVariant,
): FlaggedGroup[] {
  if (variant === "dashboard") return [];
  const entries = cleanEntries(namingList);
  const lowers = flagged.map((p) => processIdentityText(p));
  const names = distinctLowerNames(flagged, processIdentityText);
  const groups: FlaggedGroup[] = [];
  const named = new Set<string>();
  flagged.forEach((process, index) => {
    const tool = toolName(lowers[index], entries, variant);
    if (tool === null || named.has(tool)) return;
    named.add(tool);
    const toolLower = tool.toLowerCase();
    groups.push({
      pid: process.pid,
      name: processName(process),
      cleanName: tool,
      processCount: countContaining(names, (lower) => lower.includes(toolLower)),
    });
  });
  return groups;
}

// ---------------------------------------------------------------------------------------------
// Application test

function isMacBundle(lower: string): boolean {
  return lower.includes("/applications/") && lower.includes(".app");
}

/**
 * Whether an (unflagged) process is an application.
 * Monitors: a macOS bundle, or an ".exe" (any case) under an application location and outside the
 * system locations (live: six patterns, video: eight) — bare names are never applications there.
 * Local screens: any ".exe" outside the eight system locations. The dashboard has no applications.
 */
export function isApplication(process: ProcessInfo, variant: DetectionVariant): boolean {
  const lower = processName(process).toLowerCase();
  if (usesMonitorApplications(variant)) {
    if (isMacBundle(lower)) return true;
    const system = variant === "live-monitor" ? SIX_SYSTEM_LOCATIONS : EIGHT_SYSTEM_LOCATIONS;
    return (
      lower.endsWith(".exe") &&
      APPLICATION_LOCATIONS.some((place) => lower.includes(place)) &&
      !system.some((place) => lower.includes(place))
    );
  }
  if (usesLocalApplications(variant)) {
    return lower.endsWith(".exe") && !EIGHT_SYSTEM_LOCATIONS.some((place) => lower.includes(place));
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Application naming and grouping

const APPLICATIONS_FOLDER = "/Applications/";
const BUNDLE_SUFFIX = ".app";

/** The longest text without "/" right after "/Applications/" and right before ".app", if any. */
function bundleBaseName(name: string): string | null {
  let best: string | null = null;
  for (
    let at = name.indexOf(APPLICATIONS_FOLDER);
    at !== -1;
    at = name.indexOf(APPLICATIONS_FOLDER, at + 1)
  ) {
    const start = at + APPLICATIONS_FOLDER.length;
    const slash = name.indexOf("/", start);
    const segment = name.slice(start, slash === -1 ? undefined : slash);
    const suffix = segment.lastIndexOf(BUNDLE_SUFFIX);
    if (suffix === -1) continue;
    const candidate = segment.slice(0, suffix);
    if (best === null || candidate.length > best.length) best = candidate;
  }
  return best;
}

/** Base name and file name of an application under monitor naming. */
export function monitorAppNames(name: string): { baseName: string; fullAppName: string } {
  if (name.includes(APPLICATIONS_FOLDER) && name.includes(BUNDLE_SUFFIX)) {
    const base = bundleBaseName(name);
    if (base === null) return { baseName: "Unknown", fullAppName: "Unknown.app" };
    return { baseName: base, fullAppName: base + BUNDLE_SUFFIX };
  }
  if (name.includes("\\") && name.endsWith(".exe")) {
    const fullAppName = name.slice(name.lastIndexOf("\\") + 1);
    return { baseName: fullAppName.replace(".exe", ""), fullAppName };
  }
  const last = Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\"));
  return { baseName: name.slice(last + 1).replace(/\.(exe|app)/i, ""), fullAppName: "" };
}

function normaliseForMatching(text: string): string {
  return text.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
}

const NORMALISED_FRIENDLY = FRIENDLY_APP_NAMES.map(
  ([key, shown]) => [normaliseForMatching(key), shown] as const,
);

/** Monitor naming's friendly name: the first map entry whose normalised key is in the normalised base name. */
export function monitorFriendlyName(baseName: string): string | null {
  const normalised = normaliseForMatching(baseName);
  const hit = NORMALISED_FRIENDLY.find(([key]) => normalised.includes(key));
  return hit ? hit[1] : null;
}

/**
 * Lower-cased names with how often each occurs: counting by substring then scans each distinct
 * name once (processes of one application mostly share one path).
 */
function distinctLowerNames(
  processes: readonly ProcessInfo[],
  lowerText: (process: ProcessInfo) => string = (p) => processName(p).toLowerCase(),
): [lower: string, times: number][] {
  const counts = new Map<string, number>();
  for (const process of processes) {
    const lower = lowerText(process);
    counts.set(lower, (counts.get(lower) ?? 0) + 1);
  }
  return [...counts];
}

function countContaining(
  names: readonly [string, number][],
  matches: (lower: string) => boolean,
): number {
  let total = 0;
  for (const [lower, times] of names) if (matches(lower)) total += times;
  return total;
}

function groupByMonitorNaming(applications: readonly ProcessInfo[]): ApplicationGroup[] {
  const groups: ApplicationGroup[] = [];
  // Each group counts the names containing its base name, its key or its file name.
  const patterns: string[] = [];
  const patternGroup: number[] = [];
  const keys = new Set<string>();
  // A name met before gives the same key again, which is then taken or skipped: no need to rename it.
  const namesMet = new Set<string>();
  for (const process of applications) {
    const name = processName(process);
    if (namesMet.has(name)) continue;
    namesMet.add(name);
    const { baseName, fullAppName } = monitorAppNames(name);
    if (baseName === "") continue;
    const friendly = monitorFriendlyName(baseName);
    const key = (friendly ?? baseName).toLowerCase();
    if (keys.has(key)) continue;
    const cleanName = friendly ?? baseName;
    keys.add(cleanName.toLowerCase());
    for (const pattern of [baseName.toLowerCase(), key, fullAppName.toLowerCase()]) {
      patterns.push(pattern);
      patternGroup.push(groups.length);
    }
    groups.push({
      pid: process.pid,
      name,
      cleanName,
      fullAppName,
      processCount: 0,
      displayName: friendly ?? upperFirst(baseName),
    });
  }
  const matcher = new SubstringMatcher(patterns);
  // The name last counted for each group: a name adds to a group once, however many of its
  // patterns it contains.
  const countedFor = new Array<number>(groups.length).fill(-1);
  distinctLowerNames(applications).forEach(([lower, times], nameIndex) => {
    matcher.forEachOccurrence(lower, (pattern) => {
      const group = patternGroup[pattern];
      if (countedFor[group] === nameIndex) return;
      countedFor[group] = nameIndex;
      groups[group].processCount += times;
    });
  });
  return groups;
}

const LOCAL_FRIENDLY = new Map(FRIENDLY_APP_NAMES);

/** Local naming's application name, or null when the file is not an ".exe". */
export function localAppName(name: string): string | null {
  const lower = name.replace(/\\/g, "/").toLowerCase();
  const file = lower.slice(lower.lastIndexOf("/") + 1);
  if (!file.endsWith(".exe")) return null;
  const stem = file.replace(".exe", "");
  return LOCAL_FRIENDLY.get(stem) ?? stem;
}

function groupByLocalNaming(applications: readonly ProcessInfo[]): ApplicationGroup[] {
  const named = new Map<string, string | null>();
  const appNames = applications.map((p) => {
    const name = processName(p);
    if (!named.has(name)) named.set(name, localAppName(name));
    return named.get(name) ?? null;
  });
  // Counts compare application names case-insensitively.
  const counts = new Map<string, number>();
  for (const appName of appNames) {
    if (appName !== null)
      counts.set(appName.toLowerCase(), (counts.get(appName.toLowerCase()) ?? 0) + 1);
  }
  const groups: ApplicationGroup[] = [];
  const seen = new Set<string>();
  applications.forEach((process, index) => {
    const appName = appNames[index];
    if (appName === null) return;
    const cleanName = upperFirst(appName);
    if (seen.has(cleanName)) return;
    seen.add(cleanName);
    groups.push({
      pid: process.pid,
      name: processName(process),
      cleanName,
      fullAppName: appName,
      processCount: counts.get(appName.toLowerCase()) ?? 0,
    });
  });
  return groups;
}

/** One row per application, first process wins; monitor naming on the monitors, local naming on the local screens. */
export function groupApplications(
  applications: readonly ProcessInfo[],
  variant: DetectionVariant,
): ApplicationGroup[] {
  if (usesMonitorApplications(variant)) return groupByMonitorNaming(applications);
  if (usesLocalApplications(variant)) return groupByLocalNaming(applications);
  return [];
}

// ---------------------------------------------------------------------------------------------
// Session verdict (dashboard)

/**
 * The dashboard's verdict on a session: suspicious activity recorded, a history entry, or a name
 * in the document's `processes` (never `candidateProcesses`) flagged by the dashboard rule.
 */
export function isSessionSuspicious(session: SessionDocument): boolean {
  if (session.hasSuspiciousActivity === true) return true;
  if (hasHistory(session)) return true;
  const processes: unknown[] = Array.isArray(session.processes) ? session.processes : [];
  return processes.some((p) => flaggedByName(processIdentityText(p), "dashboard"));
}

// ---------------------------------------------------------------------------------------------
// One classification for a screen

/**
 * The custom names a screen has. Monitors pass the session's stored `customSuspiciousApps` as
 * `stored` and the names added on the screen as `screen`; the local screens pass their own list as
 * `screen`. Detection consults both (stored first); monitors name flagged groups from the stored
 * list only. The dashboard consults neither.
 */
export interface CustomLists {
  stored?: readonly string[];
  screen?: readonly string[];
}

/** The custom list the suspicious test consults for a variant. */
export function detectionList(custom: CustomLists, variant: DetectionVariant): string[] {
  if (variant === "dashboard") return [];
  return [...(custom.stored ?? []), ...(custom.screen ?? [])];
}

/** The custom list flagged grouping names from for a variant. */
export function namingList(custom: CustomLists, variant: DetectionVariant): string[] {
  if (usesMonitorApplications(variant)) return [...(custom.stored ?? [])];
  return detectionList(custom, variant);
}

export interface Classification {
  /** Size of the unfiltered list (totals ignore the search). */
  total: number;
  /** The processes that pass the search. */
  filtered: ProcessInfo[];
  /** Flagged processes of the filtered list, in list order. */
  flagged: ProcessInfo[];
  flaggedGroups: FlaggedGroup[];
  /** Unflagged processes of the filtered list that pass the application test. */
  applications: ProcessInfo[];
  applicationGroups: ApplicationGroup[];
  /** The filtered processes that are neither flagged nor applications, one by one. */
  systemProcesses: ProcessInfo[];
}

/**
 * Classifies a process list for a screen: search filter, suspicious test, flagged grouping,
 * application test over the unflagged rest, application grouping; what is left is the system
 * processes. A flagged process is never listed among applications or system processes.
 */
export function classify(
  processes: readonly ProcessInfo[],
  custom: CustomLists,
  search: string,
  variant: DetectionVariant,
): Classification {
  const filtered = filterProcesses(processes, search);
  const detection = cleanEntries(detectionList(custom, variant));
  const flagged: ProcessInfo[] = [];
  const applications: ProcessInfo[] = [];
  const systemProcesses: ProcessInfo[] = [];
  for (const process of filtered) {
    if (flaggedWithEntries(process, detection, variant)) flagged.push(process);
    else if (isApplication(process, variant)) applications.push(process);
    else systemProcesses.push(process);
  }
  return {
    total: processes.length,
    filtered,
    flagged,
    flaggedGroups: groupFlagged(flagged, namingList(custom, variant), variant),
    applications,
    applicationGroups: groupApplications(applications, variant),
    systemProcesses,
  };
}

/** The flagged processes of a whole (unfiltered) list, in list order — what the history records. */
export function flaggedProcesses(
  processes: readonly ProcessInfo[],
  custom: CustomLists,
  variant: DetectionVariant,
): ProcessInfo[] {
  const detection = cleanEntries(detectionList(custom, variant));
  return processes.filter((p) => flaggedWithEntries(p, detection, variant));
}

/** Whether any process of a list (unfiltered) is flagged. */
export function hasFlaggedProcess(
  processes: readonly ProcessInfo[],
  custom: CustomLists,
  variant: DetectionVariant,
): boolean {
  const detection = cleanEntries(detectionList(custom, variant));
  return processes.some((p) => flaggedWithEntries(p, detection, variant));
}

/**
 * The expiry's `wasSuspicious`: the session has a history entry, or the expiring screen's current
 * (unfiltered) list holds a process flagged by the screen's variant.
 */
export function wasSuspiciousAtExpiry(
  session: SessionDocument,
  processes: readonly ProcessInfo[],
  custom: CustomLists,
  variant: DetectionVariant,
): boolean {
  return hasHistory(session) || hasFlaggedProcess(processes, custom, variant);
}
