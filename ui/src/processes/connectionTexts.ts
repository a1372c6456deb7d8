/**
 * The words for the candidate's link: the chip on every monitor and the stopped-reports warning.
 */
import { secondsBetween, type Connection } from "./connectionWatch";
import { clockTime } from "./verdict";

export type ChipTone = "neutral" | "good" | "warning" | "bad";

export function connectionChip(
  connection: Connection,
  now: number,
): { text: string; tone: ChipTone } {
  switch (connection.kind) {
    case "waiting":
      return { text: "Waiting for the candidate to connect", tone: "neutral" };
    case "checking":
      return {
        text: `Checking connection · last heartbeat ${clockTime(connection.since)}`,
        tone: "neutral",
      };
    case "disconnected":
      return { text: `Disconnected since ${clockTime(connection.since)}`, tone: "bad" };
    case "connected": {
      const updated =
        connection.updatedAt === null
          ? "no process report yet"
          : `updated ${secondsBetween(connection.updatedAt, now)} s ago`;
      return {
        text: `Connected · ${updated}`,
        tone: connection.reportsStoppedSince === null ? "good" : "warning",
      };
    }
  }
}

/** Shown while the heartbeat is fresh but process reports have stopped. */
export function reportsStoppedWarning(connection: Connection): string | null {
  if (connection.kind !== "connected" || connection.reportsStoppedSince === null) return null;
  return (
    `No process report since ${clockTime(connection.reportsStoppedSince)}, although the ` +
    "candidate's screen is still connected: their process listing may be blocked or stalled. " +
    "The list below is not current."
  );
}

/** The process list no longer shows the candidate's machine as it is now. */
export function listIsStale(connection: Connection): boolean {
  return (
    connection.kind === "disconnected" ||
    connection.kind === "checking" ||
    (connection.kind === "connected" && connection.reportsStoppedSince !== null)
  );
}

/** The caption over a stale list. */
export function staleListCaption(connection: Connection): string {
  const at =
    connection.kind === "connected" || connection.kind === "disconnected"
      ? connection.updatedAt
      : null;
  return at === null
    ? "Not current: no process report has arrived."
    : `Not current: last process report at ${clockTime(at)}.`;
}
