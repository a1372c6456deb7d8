import { Activity, Shield } from "lucide-react";
import { memo } from "react";
import { ApplicationAndSystemCards } from "./ApplicationAndSystemCards";
import { FlaggedCard } from "./FlaggedCard";
import type { ShownGroup } from "./GroupRow";
import type { ProcessInfo } from "./processInfo";

/** The two session monitors: the live one (wide, lists side by side) and the video one (a column). */
export type SessionViewVariant = "live" | "video";

const ICON: Record<SessionViewVariant, string> = { live: "h-5 w-5", video: "h-4 w-4" };

/**
 * A session screen's process cards: the suspicious card when anything is flagged, then the
 * applications and system cards. Drawn again only when its classification changes, not on every
 * tick of the monitor's countdown.
 */
export const SessionProcessCards = memo(function SessionProcessCards(props: {
  variant: SessionViewVariant;
  classification: {
    flagged: readonly ProcessInfo[];
    flaggedGroups: readonly ShownGroup[];
    applicationGroups: readonly ShownGroup[];
    systemProcesses: readonly ProcessInfo[];
  };
  systemLabel: string;
  applicationsEmpty: string;
  systemEmpty: string;
}) {
  const { classification, variant } = props;
  const icon = ICON[variant];
  const lists = (
    <ApplicationAndSystemCards
      variant={variant}
      applicationGroups={classification.applicationGroups}
      systemProcesses={classification.systemProcesses}
      applicationsTitle={
        <>
          <Activity className={icon} />
          Applications ({classification.applicationGroups.length})
        </>
      }
      systemTitle={
        <>
          <Shield className={icon} />
          {props.systemLabel} ({classification.systemProcesses.length})
        </>
      }
      applicationsEmpty={props.applicationsEmpty}
      systemEmpty={props.systemEmpty}
    />
  );
  return (
    <>
      {classification.flagged.length > 0 && (
        <FlaggedCard
          variant={variant}
          testId="suspicious-card"
          groups={classification.flaggedGroups}
          title={
            <>
              <Shield className={icon} />
              Suspicious Processes
            </>
          }
        />
      )}
      {variant === "live" ? <div className="grid gap-4 md:grid-cols-2">{lists}</div> : lists}
    </>
  );
});
