import type { ReactNode } from "react";
import { Clock, Settings } from "lucide-react";
import { Button } from "../shared/controls";
import { formatHms } from "./lifetime";

/** The right-hand side of a session screen's header: the time left, then any extra buttons, then expire, custom apps and back. */
export function SessionActions(props: {
  remaining: number;
  expiring: boolean;
  onExpire: () => void;
  expireLabel: string;
  /** The interviewer's toggle of the custom applications panel; absent for the candidate. */
  onToggleCustomApps?: () => void;
  onBack: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="flex items-center gap-1 font-mono text-lg" data-testid="remaining">
        <Clock className="h-5 w-5 text-purple-300" />
        {formatHms(props.remaining)}
      </span>
      {props.children}
      <Button variant="destructive" onClick={props.onExpire} disabled={props.expiring}>
        {props.expiring ? "Expiring..." : props.expireLabel}
      </Button>
      {props.onToggleCustomApps && (
        <Button variant="outline" onClick={props.onToggleCustomApps}>
          <Settings className="h-4 w-4" />
          Custom Apps
        </Button>
      )}
      <Button variant="outline" onClick={props.onBack}>
        Back to Dashboard
      </Button>
    </div>
  );
}
