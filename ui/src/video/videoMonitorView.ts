// What the video session monitor's side column shows, derived from the session state.
import type { Classification } from "../processes/catalogue";
import { formatHms, showsLifetimeWarning } from "../processes/lifetime";
import type { LiveSessionState } from "../sessions/liveSession";
import { classifySession } from "../sessions/useSessionClassification";

export interface VideoMonitorView {
  classification: Classification;
  lifetimeWarning: string | null;
  historyAlert: string | null;
  /** History entries when the session has the field, else the flagged processes matching the search. */
  suspiciousFigure: number;
  footer: string;
}

export function videoFooterText(shown: number, total: number, search: string): string {
  const base = `Live video interview session • ${shown} of ${total} processes monitored`;
  return search === "" ? base : `${base} • Filtered by "${search}"`;
}

export function videoMonitorView(
  state: LiveSessionState,
  search: string,
  classification: Classification = classifySession(state, search, "video-monitor"),
): VideoMonitorView {
  const session = state.session ?? {};
  const history = Array.isArray(session.suspiciousProcessHistory)
    ? session.suspiciousProcessHistory
    : null;
  return {
    classification,
    lifetimeWarning: showsLifetimeWarning(state.remaining)
      ? `Session ends in ${formatHms(state.remaining)}`
      : null,
    historyAlert:
      history && history.length > 0
        ? `Suspicious activity detected: ${history.length} flagged ${history.length === 1 ? "process" : "processes"}`
        : null,
    suspiciousFigure: history ? history.length : classification.flagged.length,
    footer: videoFooterText(classification.filtered.length, classification.total, search),
  };
}
