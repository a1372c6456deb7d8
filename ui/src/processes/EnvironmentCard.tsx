// The candidate machine's environment on the monitors: each signal with what was found and the
// evidence behind it, "not checked" where the candidate's platform cannot tell.
import { memo } from "react";
import { MonitorSmartphone } from "lucide-react";
import { Card, CardContent, CardHeader, CardTitle, cn } from "../shared/controls";
import { environmentRows, readEnvironment, type SignalTone } from "./environment";
import { timestampMillis, type SessionDocument } from "./sessionDocument";
import { clockTime } from "./verdict";

const VALUE_TONES: Record<SignalTone, string> = {
  neutral: "text-green-200",
  warning: "text-amber-200",
  unknown: "text-purple-200/70 italic",
};

export const EnvironmentCard = memo(function EnvironmentCard({
  session,
  className,
}: {
  session: SessionDocument | null;
  className?: string;
}) {
  const signals = readEnvironment(session?.candidateEnvironment);
  const reported = timestampMillis(session?.candidateLastSeen);
  return (
    <Card className={className} data-testid="environment-card">
      <CardHeader className="pb-2">
        <CardTitle className="flex items-center gap-2 text-lg">
          <MonitorSmartphone className="h-5 w-5" />
          Environment
        </CardTitle>
        <p className="text-xs text-purple-200/70">
          {signals === null
            ? "Not reported yet: the candidate's computer has not sent these readings."
            : `As read on the candidate's computer${reported === null ? "" : `, last report ${clockTime(reported)}`}.`}
        </p>
      </CardHeader>
      {signals !== null && (
        <CardContent className="grid gap-2 sm:grid-cols-2">
          {environmentRows(signals).map((row) => (
            <div
              key={row.signal}
              className={cn(
                "min-w-0 rounded-md border p-2 text-sm",
                row.tone === "warning"
                  ? "border-amber-500/50 bg-amber-500/10"
                  : "border-purple-400/20 bg-white/5",
              )}
              data-testid="environment-signal"
              data-signal={row.signal}
              data-tone={row.tone}
            >
              <div className="flex flex-wrap items-baseline justify-between gap-x-2">
                <span className="font-medium">{row.label}</span>
                <span className={cn("font-semibold", VALUE_TONES[row.tone])}>{row.value}</span>
              </div>
              {row.evidence.length > 0 && (
                <ul className="mt-1 space-y-0.5 break-all text-xs text-purple-200/80">
                  {row.evidence.map((line) => (
                    <li key={line}>{line}</li>
                  ))}
                </ul>
              )}
              {row.note && <p className="mt-1 text-xs text-purple-200/60">{row.note}</p>}
            </div>
          ))}
        </CardContent>
      )}
    </Card>
  );
});
