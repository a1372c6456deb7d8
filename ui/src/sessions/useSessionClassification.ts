// The session's processes classified for a monitor, worked out again only when the processes,
// the custom lists or the search change: the monitors render every second for their countdown,
// and a list of hundreds of rows need not be classified and drawn again for it.
import { useMemo } from "react";
import { classify, type Classification, type DetectionVariant } from "../processes/catalogue";
import type { LiveSessionState } from "./liveSession";

type ClassifiedState = Pick<LiveSessionState, "processes" | "session" | "customApps">;

export function classifySession(
  state: ClassifiedState,
  search: string,
  variant: DetectionVariant,
): Classification {
  return classify(
    state.processes,
    { stored: state.session?.customSuspiciousApps ?? [], screen: state.customApps },
    search,
    variant,
  );
}

export function useSessionClassification(
  state: ClassifiedState,
  search: string,
  variant: DetectionVariant,
): Classification {
  const { processes, customApps } = state;
  const stored = state.session?.customSuspiciousApps;
  return useMemo(
    () =>
      classifySession(
        { processes, customApps, session: { customSuspiciousApps: stored } },
        search,
        variant,
      ),
    [processes, customApps, stored, search, variant],
  );
}
