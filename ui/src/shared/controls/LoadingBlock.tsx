import { Loader2 } from "lucide-react";

/** A spinner over one line saying what is loading, centred in the space it is given. */
export function LoadingBlock({
  line,
  testId,
  size = "section",
}: {
  line: string;
  testId: string;
  /** "screen" fills the window, "section" stands in for a screen's body, "column" for a side column. */
  size?: "screen" | "section" | "column";
}) {
  const box = {
    screen: "flex min-h-screen flex-col items-center justify-center gap-3",
    section: "flex flex-col items-center gap-3 py-20",
    column: "flex flex-col items-center gap-3 py-10",
  }[size];
  return (
    <div className={box} data-testid={testId}>
      <Loader2
        className={`${size === "column" ? "h-8 w-8" : "h-10 w-10"} animate-spin text-purple-300`}
      />
      <p className="text-purple-200">{line}</p>
    </div>
  );
}
