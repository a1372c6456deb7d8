// The computed texts of the local screens.
import type { ProcessInfo } from "../processes/processInfo";

export const FETCH_ERROR_TEXT =
  "Failed to fetch system processes. Make sure the application has proper permissions.";
export const AI_SCAN_FAILED_TEXT = "Server overloaded. Please wait a few seconds and try again.";
export const OUTDATED_SUFFIX = " Data may be outdated.";

export function flaggedAlertText(count: number): string {
  const noun = count > 1 ? " suspicious processes" : " suspicious process";
  return `🚨 ${count}${noun} detected! Cluely or related applications found on your system.`;
}

export function footerText(shown: number, total: number, search: string): string {
  const filter = search !== "" ? ` • Filtered by "${search}"` : "";
  return `🔄 Live system data • ${shown} of ${total} processes shown${filter} • Auto-refreshing every 3 seconds`;
}

/** The tail of the recommendation notice (after the bold label). */
export function recommendationTail(recommendations: readonly string[]): string {
  return `: ${recommendations.join(", ")}`;
}

/** The AI scan's request: every process of the unfiltered list, pid as text, in list order. */
export function aiScanRequest(processes: readonly ProcessInfo[]): { pid: string; name: string }[] {
  return processes.map((p) => ({ pid: String(p.pid), name: p.name }));
}
