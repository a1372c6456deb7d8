/**
 * Lists of extra application names that count as suspicious. Entries are kept trimmed and
 * lower-cased, without empties or duplicates, so that matching can be plain substring tests.
 */

/** An entry as it is stored: the typed text trimmed and lower-cased. */
export function normaliseCustomApp(typed: string): string {
  return typed.trim().toLowerCase();
}

/** A clean copy of a list: entries normalised, empties and later duplicates dropped, order kept. */
export function normaliseCustomApps(list: readonly unknown[] | undefined | null): string[] {
  const result: string[] = [];
  for (const item of list ?? []) {
    if (typeof item !== "string") continue;
    const entry = normaliseCustomApp(item);
    if (entry !== "" && !result.includes(entry)) result.push(entry);
  }
  return result;
}

export type CustomAppAddition =
  | { added: true; entry: string; list: string[] }
  /** Nothing to add: the text was blank, or the entry is already listed (the field keeps its text). */
  | { added: false; reason: "empty" | "duplicate"; list: string[] };

/** Adds typed text to a screen's list, as the "Add" control does. */
export function addCustomApp(list: readonly string[], typed: string): CustomAppAddition {
  const entry = normaliseCustomApp(typed);
  if (entry === "") return { added: false, reason: "empty", list: [...list] };
  if (list.includes(entry)) return { added: false, reason: "duplicate", list: [...list] };
  return { added: true, entry, list: [...list, entry] };
}

/** A list without one entry. */
export function removeCustomApp(list: readonly string[], entry: string): string[] {
  return list.filter((item) => item !== entry);
}

/** The stored list followed by a new entry, as written back to the session (never twice). */
export function storedListWith(stored: readonly string[] | undefined, entry: string): string[] {
  const base = [...(stored ?? [])];
  return base.includes(entry) ? base : [...base, entry];
}

/** The stored list without an entry, as written back to the session. */
export function storedListWithout(stored: readonly string[] | undefined, entry: string): string[] {
  return removeCustomApp(stored ?? [], entry);
}

/**
 * Merges a session's stored list into a screen's list: entries already there keep their place,
 * new ones are appended in the stored order, nothing is removed.
 */
export function mergeCustomApps(
  screen: readonly string[],
  stored: readonly string[] | undefined,
): string[] {
  const result = [...screen];
  for (const entry of stored ?? []) {
    if (!result.includes(entry)) result.push(entry);
  }
  return result;
}
