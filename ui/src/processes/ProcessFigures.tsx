import { Figure } from "./Figure";
import type { ProcessViewVariant } from "./processViewVariant";

export interface FigureEntry {
  label: string;
  value: number;
  testId: string;
}

/** The row of figure cards over the process lists: four across, or two in the video monitor's column. */
export function ProcessFigures({
  variant,
  figures,
}: {
  variant: ProcessViewVariant;
  figures: readonly FigureEntry[];
}) {
  return (
    <div
      className={
        variant === "video" ? "grid grid-cols-2 gap-2" : "grid grid-cols-2 gap-4 md:grid-cols-4"
      }
    >
      {figures.map((figure) => (
        <Figure key={figure.testId} variant={variant} {...figure} />
      ))}
    </div>
  );
}
