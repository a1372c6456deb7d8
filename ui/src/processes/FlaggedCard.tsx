import type { ReactNode } from "react";
import { GroupRow, type ShownGroup } from "./GroupRow";
import { ProcessCard } from "./ProcessCard";
import { rowVariantOf, type ProcessViewVariant } from "./processViewVariant";

/** The card of flagged application groups, each row marked ALERT. */
export function FlaggedCard(props: {
  variant: ProcessViewVariant;
  testId: string;
  groups: readonly ShownGroup[];
  title: ReactNode;
  rowTestId?: string;
}) {
  return (
    <ProcessCard
      variant={props.variant}
      kind="flagged"
      testId={props.testId}
      title={props.title}
      items={props.groups}
      renderItem={(group) => (
        <GroupRow
          key={group.cleanName}
          testId={props.rowTestId}
          variant={rowVariantOf(props.variant)}
          group={group}
          badge="ALERT"
          badgeVariant="destructive"
        />
      )}
    />
  );
}
