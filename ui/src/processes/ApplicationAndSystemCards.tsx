import type { ReactNode } from "react";
import type { BadgeVariant } from "../shared/controls";
import { GroupRow, type ShownGroup } from "./GroupRow";
import { ProcessCard } from "./ProcessCard";
import { ProcessRow } from "./ProcessRow";
import type { ProcessInfo } from "./processInfo";
import { rowVariantOf, type ProcessViewVariant } from "./processViewVariant";

/** Badges of application and system rows, and the rows' test ids where a screen names them. */
const ROWS: Record<
  ProcessViewVariant,
  { application: BadgeVariant; system: BadgeVariant; applicationRow?: string; systemRow?: string }
> = {
  live: { application: "default", system: "secondary" },
  video: { application: "default", system: "secondary" },
  local: {
    application: "secondary",
    system: "outline",
    applicationRow: "application-row",
    systemRow: "system-row",
  },
};

/** The applications card and the system processes card, side by side in the caller's layout. */
export function ApplicationAndSystemCards(props: {
  variant: ProcessViewVariant;
  applicationGroups: readonly ShownGroup[];
  systemProcesses: readonly ProcessInfo[];
  applicationsTitle: ReactNode;
  systemTitle: ReactNode;
  applicationsEmpty: string;
  systemEmpty: string;
}) {
  const { variant } = props;
  const rows = ROWS[variant];
  const rowVariant = rowVariantOf(variant);
  return (
    <>
      <ProcessCard
        variant={variant}
        kind="list"
        testId="applications-card"
        title={props.applicationsTitle}
        items={props.applicationGroups}
        emptyText={props.applicationsEmpty}
        renderItem={(group) => (
          <GroupRow
            key={group.cleanName}
            testId={rows.applicationRow}
            variant={rowVariant}
            group={group}
            badge="APP"
            badgeVariant={rows.application}
          />
        )}
      />
      <ProcessCard
        variant={variant}
        kind="list"
        testId="system-card"
        title={props.systemTitle}
        items={props.systemProcesses}
        emptyText={props.systemEmpty}
        renderItem={(process, index) => (
          <ProcessRow
            key={`${process.pid}-${index}`}
            testId={rows.systemRow}
            variant={rowVariant}
            title={process.name}
            pid={process.pid}
            badge="SAFE"
            badgeVariant={rows.system}
          />
        )}
      />
    </>
  );
}
