import { AlertTriangle } from "lucide-react";
import { Alert, AlertDescription } from "../shared/controls";

/** A one-line notice over the process lists: a warning (amber) or a danger (red). */
export function Banner({
  text,
  tone,
  testId,
}: {
  text: string;
  tone: "warning" | "danger";
  testId: string;
}) {
  const colours = tone === "danger" ? "" : "border-amber-500/50 bg-amber-500/10 text-amber-100";
  return (
    <Alert
      variant={tone === "danger" ? "destructive" : "default"}
      className={colours}
      data-testid={testId}
    >
      <div className="flex items-start gap-2">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" />
        <AlertDescription>{text}</AlertDescription>
      </div>
    </Alert>
  );
}
