import { Badge, type BadgeVariant } from "../shared/controls";
import type { RowVariant } from "./processViewVariant";

const LOOKS: Record<RowVariant, { row: string; titleTestId: string; details: string }> = {
  session: {
    row: "flex items-center justify-between gap-2 rounded-md bg-white/5 px-3 py-2",
    titleTestId: "process-title",
    details: "flex gap-2 text-xs text-purple-200/70",
  },
  local: {
    row: "flex items-center justify-between rounded-md bg-white/5 px-3 py-2",
    titleTestId: "row-title",
    details: "text-xs text-purple-300",
  },
};

export interface ProcessRowProps {
  title: string;
  pid: string;
  /** How many processes the row stands for; more than one is shown after the PID. */
  count?: number;
  badge: string;
  badgeVariant: BadgeVariant;
  testId?: string;
  variant: RowVariant;
}

/** One process (or one application's group of processes): name, PID line and a badge. */
export function ProcessRow({
  title,
  pid,
  count = 1,
  badge,
  badgeVariant,
  testId = "process-row",
  variant,
}: ProcessRowProps) {
  const look = LOOKS[variant];
  return (
    <div className={look.row} data-testid={testId}>
      <div className="min-w-0">
        <p className="truncate font-medium" data-testid={look.titleTestId}>
          {title}
        </p>
        <p className={look.details}>
          {variant === "local" ? (
            // The local screen's PID line is one text, so its tests read it whole.
            <>
              {"PID: " + pid}
              {count > 1 ? ` • ${count} processes` : ""}
            </>
          ) : (
            <>
              <span>PID: {pid}</span>
              {count > 1 ? (
                <>
                  <span>•</span>
                  <span>{count} processes</span>
                </>
              ) : null}
            </>
          )}
        </p>
      </div>
      <Badge variant={badgeVariant}>{badge}</Badge>
    </div>
  );
}
