import { Card, CardContent } from "../shared/controls";
import type { ProcessViewVariant } from "./processViewVariant";

const LOOKS: Record<ProcessViewVariant, { content: string; label: string; value: string }> = {
  live: { content: "pt-6", label: "text-sm text-purple-200/80", value: "text-3xl font-bold" },
  // The video monitor's figures sit two to a row in its side column.
  video: { content: "pt-4", label: "text-xs text-purple-200/80", value: "text-2xl font-bold" },
  local: { content: "p-4", label: "text-sm text-purple-200", value: "text-3xl font-bold" },
};

/** A card with one count and its label. */
export function Figure({
  label,
  value,
  testId,
  variant,
}: {
  label: string;
  value: number;
  testId: string;
  variant: ProcessViewVariant;
}) {
  const look = LOOKS[variant];
  return (
    <Card>
      <CardContent className={look.content}>
        <p className={look.label}>{label}</p>
        <p className={look.value} data-testid={testId}>
          {value}
        </p>
      </CardContent>
    </Card>
  );
}
