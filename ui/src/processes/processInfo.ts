/**
 * One running process as the desktop host reports it: `pid` is the process ID in decimal text,
 * `name` the lower-cased full executable path (empty when the host could not read it).
 * The same shape travels in host results and arguments, in session documents and in AI-scan requests.
 */
export interface ProcessInfo {
  pid: string;
  name: string;
  /**
   * What the executable's version resource calls the file (OriginalFilename, lower-cased) and the
   * product it belongs to (ProductName). Renaming a file does not change them. Windows hosts only;
   * absent elsewhere and in records of older hosts.
   */
  originalName?: string;
  product?: string;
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

function optionalText(process: unknown, key: "originalName" | "product"): string | undefined {
  if (process === null || typeof process !== "object") return undefined;
  const value = (process as Record<string, unknown>)[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

/**
 * Everything a process is known by, lower-cased, for matching tool names: its path, and its
 * original file name and product where the host read them. The parts are joined by a line break,
 * which no name or catalogue entry contains, so a match never spans two parts.
 */
export function processIdentityText(process: unknown): string {
  const parts = [processName(process)];
  const original = optionalText(process, "originalName");
  const product = optionalText(process, "product");
  if (original !== undefined) parts.push(original);
  if (product !== undefined) parts.push(product);
  return parts.join("\n").toLowerCase();
}

/** Turns whatever a document holds under a process-list field into a clean list (non-arrays give []). */
export function toProcessList(value: unknown): ProcessInfo[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item) => item !== null && typeof item === "object")
    .map((item) => {
      const process: ProcessInfo = { pid: processPid(item), name: processName(item) };
      const original = optionalText(item, "originalName");
      const product = optionalText(item, "product");
      if (original !== undefined) process.originalName = original;
      if (product !== undefined) process.product = product;
      return process;
    });
}

/**
 * Whether two lists name the same processes in the same order, field by field. A report that
 * changed nothing arrives as a fresh list; keeping the one already shown spares the screen from
 * classifying and drawing it again.
 */
export function sameProcesses(a: readonly ProcessInfo[], b: readonly ProcessInfo[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  return a.every((p, i) => {
    const q = b[i];
    return (
      p.pid === q.pid &&
      p.name === q.name &&
      p.originalName === q.originalName &&
      p.product === q.product
    );
  });
}
