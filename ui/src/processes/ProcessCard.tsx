import type { ReactNode } from "react";
import { Card, CardContent, CardHeader, CardTitle } from "../shared/controls";
import type { ProcessViewVariant } from "./processViewVariant";

/** A card of flagged groups (red) or an ordinary list (applications, system processes). */
export type ProcessCardKind = "flagged" | "list";

interface CardLook {
  title?: string;
  content: string;
  empty?: string;
}

const LOOKS: Record<ProcessViewVariant, Record<ProcessCardKind, CardLook>> = {
  live: {
    flagged: { title: "flex items-center gap-2 text-lg text-red-300", content: "space-y-2" },
    list: {
      title: "flex items-center gap-2 text-lg",
      content: "max-h-96 space-y-2 overflow-y-auto",
      empty: "py-6 text-center text-sm text-purple-200/70",
    },
  },
  // The side column beside the call is short: every list scrolls.
  video: {
    flagged: {
      title: "flex items-center gap-2 text-base text-red-300",
      content: "max-h-48 space-y-2 overflow-y-auto",
    },
    list: {
      title: "flex items-center gap-2 text-base",
      content: "max-h-64 space-y-2 overflow-y-auto",
      empty: "py-4 text-center text-sm text-purple-200/70",
    },
  },
  local: {
    flagged: { title: "text-red-300", content: "space-y-2" },
    list: { content: "max-h-96 space-y-2 overflow-y-auto", empty: "text-sm text-purple-300" },
  },
};

export interface ProcessCardProps<T> {
  variant: ProcessViewVariant;
  kind: ProcessCardKind;
  testId: string;
  title: ReactNode;
  items: readonly T[];
  renderItem: (item: T, index: number) => ReactNode;
  /** Shown instead of the rows when there are none; without it an empty card stays empty. */
  emptyText?: string;
}

/** A card holding a list of process rows. */
export function ProcessCard<T>(props: ProcessCardProps<T>) {
  const look = LOOKS[props.variant][props.kind];
  return (
    <Card
      className={props.kind === "flagged" ? "border-red-500/50" : undefined}
      data-testid={props.testId}
    >
      <CardHeader>
        <CardTitle className={look.title}>{props.title}</CardTitle>
      </CardHeader>
      <CardContent className={look.content}>
        {props.items.length === 0 && props.emptyText !== undefined ? (
          <p className={look.empty}>{props.emptyText}</p>
        ) : (
          props.items.map(props.renderItem)
        )}
      </CardContent>
    </Card>
  );
}
