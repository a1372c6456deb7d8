// What the live monitor shows, derived from the session state: lists, figures and the texts that
// carry numbers. Kept apart from the markup so the rules read (and test) on their own.
import type { Classification, DetectionVariant } from "../processes/catalogue";
import { formatHms, showsLifetimeWarning } from "../processes/lifetime";
import { listIsStale, reportsStoppedWarning, staleListCaption } from "../processes/connectionTexts";
import { clockTime } from "../processes/verdict";
import type { LiveSessionState } from "./liveSession";
import { classifySession } from "./useSessionClassification";

export interface LiveMonitorView {
  classification: Classification;
  historyCount: number;
  /** History entries once there are any, before that the flagged processes matching the search. */
  suspiciousDetections: number;
  lifetimeBanner: string | null;
  historyBanner: string | null;
  disconnectBanner: string | null;
  /** The heartbeat goes on but the process reports have stopped. */
  reportsStoppedBanner: string | null;
  /** Set while the list shown is not the candidate's machine as it is now. */
  staleCaption: string | null;
  flaggedAlert: string | null;
  footer: string;
}

/** Judged on the interviewer's own timer after two and a half missed heartbeat periods. */
export function disconnectBannerText(since: number): string {
  return `Candidate disconnected - no heartbeat since ${clockTime(since)}. The list below is not current.`;
}

export function lifetimeBannerText(remaining: number): string | null {
  return showsLifetimeWarning(remaining)
    ? `Session will automatically end in ${formatHms(remaining)}. Save any important data now.`
    : null;
}

export function flaggedAlertText(count: number): string | null {
  if (count <= 0) return null;
  return `${count} suspicious process${count > 1 ? "es" : ""} detected! Cheating tools or unauthorized applications found.`;
}

export function footerText(shown: number, total: number, search: string): string {
  const base = `Live session data • ${shown} of ${total} processes shown`;
  return search === "" ? base : `${base} • Filtered by "${search}"`;
}

export function liveMonitorView(
  state: LiveSessionState,
  search: string,
  variant: DetectionVariant,
  classification: Classification = classifySession(state, search, variant),
): LiveMonitorView {
  const session = state.session ?? {};
  const historyCount = Array.isArray(session.suspiciousProcessHistory)
    ? session.suspiciousProcessHistory.length
    : 0;
  const { connection } = state;
  const owner = state.roles.isOwner;
  return {
    classification,
    historyCount,
    suspiciousDetections: historyCount > 0 ? historyCount : classification.flagged.length,
    lifetimeBanner: lifetimeBannerText(state.remaining),
    historyBanner:
      historyCount > 0
        ? `This session has been flagged as suspicious due to detected cheating tools. Total suspicious processes detected: ${historyCount}`
        : null,
    disconnectBanner:
      owner && connection.kind === "disconnected" ? disconnectBannerText(connection.since) : null,
    reportsStoppedBanner: owner ? reportsStoppedWarning(connection) : null,
    staleCaption: owner && listIsStale(connection) ? staleListCaption(connection) : null,
    flaggedAlert: flaggedAlertText(classification.flagged.length),
    footer: footerText(classification.filtered.length, classification.total, search),
  };
}
