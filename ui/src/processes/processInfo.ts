/**
 * One running process as the desktop host reports it: `pid` is the process ID in decimal text,
 * `name` the lower-cased full executable path (empty when the host could not read it).
 * The same shape travels in host results and arguments, in session documents and in AI-scan requests.
 */
export interface ProcessInfo {
  pid: string;
  name: string;
}

/** The name of a process read from an untrusted source (a stored document); missing means empty. */
export function processName(process: unknown): string {
  if (process === null || typeof process !== "object") return "";
  const name = (process as { name?: unknown }).name;
  return typeof name === "string" ? name : "";
}

/** The pid of a process read from an untrusted source, as text; missing means empty. */
export function processPid(process: unknown): string {
  if (process === null || typeof process !== "object") return "";
  const pid = (process as { pid?: unknown }).pid;
  if (typeof pid === "string") return pid;
  return typeof pid === "number" && Number.isFinite(pid) ? String(pid) : "";
}

/** Turns whatever a document holds under a process-list field into a clean list (non-arrays give []). */
export function toProcessList(value: unknown): ProcessInfo[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item) => item !== null && typeof item === "object")
    .map((item) => ({ pid: processPid(item), name: processName(item) }));
}
