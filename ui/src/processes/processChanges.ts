/**
 * The host's continuous view of the process table: the current list, what started and ended since
 * a cursor, and the environment signals. A process that started and ended between two reports is
 * "short-lived": no report's list ever showed it, so it travels in a list of its own with how long
 * it ran.
 */
import { readEnvironment, type EnvironmentSignals } from "./environment";
import { toProcessList, type ProcessInfo } from "./processInfo";

/** A process that started and ended between two reports, and how long it was seen running. */
export interface ShortLivedProcess extends ProcessInfo {
  ranMs: number;
}

export interface ProcessChanges {
  processes: ProcessInfo[];
  started: ProcessInfo[];
  /** `ranMs` is null for a process that was running before the host first looked. */
  ended: (ProcessInfo & { ranMs: number | null })[];
  cursor: string;
  environment: EnvironmentSignals | null;
}

/** What `list_processes` answered: the change record, or the bare list of a host without it. */
export type HostProcessAnswer =
  { kind: "changes"; changes: ProcessChanges } | { kind: "list"; processes: ProcessInfo[] };

/** At most this many short-lived processes per report, flagged ones first. */
export const SHORT_LIVED_LIMIT = 40;
/** Longest `name` kept in a short-lived record (paths past it are cut). */
export const SHORT_LIVED_NAME_LIMIT = 1024;

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function ranMsOf(value: unknown): number | null {
  const ms = record(value)?.ranMs;
  return typeof ms === "number" && Number.isFinite(ms) && ms >= 0 ? Math.round(ms) : null;
}

export function readHostProcessAnswer(value: unknown): HostProcessAnswer {
  if (Array.isArray(value)) return { kind: "list", processes: toProcessList(value) };
  const fields = record(value) ?? {};
  const endedItems = (Array.isArray(fields.ended) ? fields.ended : []).filter(
    (item) => record(item) !== null,
  );
  const ended = toProcessList(endedItems).map((process, i) => ({
    ...process,
    ranMs: ranMsOf(endedItems[i]),
  }));
  return {
    kind: "changes",
    changes: {
      processes: toProcessList(fields.processes),
      started: toProcessList(fields.started),
      ended,
      cursor: typeof fields.cursor === "string" ? fields.cursor : "",
      environment: readEnvironment(fields.environment),
    },
  };
}

function key(process: ProcessInfo): string {
  return `${process.pid}\u0000${process.name}`;
}

/**
 * The processes both started and ended in a change record: seen by the host, never by a report
 * (the record runs from the last report's cursor). In the order they ended, each once.
 */
export function shortLivedOf(changes: ProcessChanges): ShortLivedProcess[] {
  const started = new Set(changes.started.map(key));
  const seen = new Set<string>();
  const out: ShortLivedProcess[] = [];
  for (const process of changes.ended) {
    const k = key(process);
    if (process.ranMs === null || !started.has(k) || seen.has(k)) continue;
    seen.add(k);
    out.push({ ...process, ranMs: process.ranMs });
  }
  return out;
}

/**
 * The short-lived list as written: flagged processes first so a burst of harmless ones cannot push
 * a tool out, then the rest, up to the limit; names cut to the limit.
 */
export function boundShortLived(
  list: readonly ShortLivedProcess[],
  isFlagged: (process: ProcessInfo) => boolean,
): ShortLivedProcess[] {
  const flagged = list.filter(isFlagged);
  const rest = list.filter((p) => !isFlagged(p));
  return [...flagged, ...rest].slice(0, SHORT_LIVED_LIMIT).map((p) => {
    const out: ShortLivedProcess = {
      pid: p.pid,
      name: p.name.slice(0, SHORT_LIVED_NAME_LIMIT),
      ranMs: p.ranMs,
    };
    if (p.originalName) out.originalName = p.originalName;
    if (p.product) out.product = p.product;
    return out;
  });
}

/** The short-lived list of a stored document; records without a usable `ranMs` are left out. */
export function toShortLivedList(value: unknown): ShortLivedProcess[] {
  if (!Array.isArray(value)) return [];
  const items = value.filter((item) => record(item) !== null);
  const processes = toProcessList(items);
  const out: ShortLivedProcess[] = [];
  processes.forEach((process, i) => {
    const ranMs = ranMsOf(items[i]);
    if (ranMs !== null) out.push({ ...process, ranMs });
  });
  return out;
}
