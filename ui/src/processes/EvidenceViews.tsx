// The evidence pieces every monitor and the dashboard share: the candidate's connection chip, the
// verdict strip, the timeline with its dismissals, and the report download.
import { memo, useState } from "react";
import { AlertTriangle, CheckCircle2, Download, Wifi, WifiOff } from "lucide-react";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Input,
  cn,
} from "../shared/controls";
import type { SessionDocument } from "./sessionDocument";
import type { Connection } from "./connectionWatch";
import { connectionChip, type ChipTone } from "./connectionTexts";
import { downloadReport } from "./downloadReport";
import type { Notice } from "../shared/alertNotifier";
import { EventKind, timelineOf, type Detection } from "./timeline";
import { describeEvent } from "./timelineText";
import { clockTime, formatDuration, summaryByTool, verdictLine, verdictOf } from "./verdict";

const CHIP_TONES: Record<ChipTone, string> = {
  neutral: "border-purple-400/40 bg-white/5 text-purple-100",
  good: "border-green-500/50 bg-green-500/15 text-green-200",
  warning: "border-amber-500/60 bg-amber-500/15 text-amber-100",
  bad: "border-red-500/60 bg-red-500/20 text-red-100",
};

export function ConnectionChip({ connection, now }: { connection: Connection; now: number }) {
  const { text, tone } = connectionChip(connection, now);
  const Icon = connection.kind === "disconnected" ? WifiOff : Wifi;
  return (
    <span
      className={cn(
        // A steady width: the seconds tick without reflowing the header around them.
        "inline-flex min-w-[15rem] items-center justify-center gap-1.5 rounded-full border px-3 py-1 text-xs font-medium tabular-nums",
        CHIP_TONES[tone],
      )}
      data-testid="connection-chip"
      data-state={connection.kind}
    >
      <Icon className="h-3.5 w-3.5" />
      {text}
    </span>
  );
}

/**
 * One line pinned to the top of a monitor: clean so far, or the latest detection standing; beside
 * it the count by tool.
 */
export const VerdictStrip = memo(function VerdictStrip({
  session,
}: {
  session: SessionDocument | null;
}) {
  const detections = session
    ? timelineOf(session).flatMap((e) =>
        e.kind === EventKind.Detection && e.detection ? [e.detection] : [],
      )
    : [];
  const verdict = verdictOf(detections);
  const clean = verdict.kind === "clean";
  const summary = summaryByTool(detections).filter((s) => s.detections > 0);
  return (
    <div
      className={cn(
        "relative z-30 flex shrink-0 flex-wrap items-center gap-x-4 gap-y-1 border-b px-4 py-2 text-sm shadow-lg",
        clean
          ? "border-green-500/40 bg-green-950/80 text-green-100"
          : "border-red-500/60 bg-red-950/90 text-red-100",
      )}
      data-testid="verdict-strip"
      data-verdict={verdict.kind}
    >
      <span className="flex items-center gap-2 font-semibold">
        {clean ? <CheckCircle2 className="h-4 w-4" /> : <AlertTriangle className="h-4 w-4" />}
        {verdictLine(verdict)}
      </span>
      {summary.map((s) => (
        <span key={s.tool} className="text-xs" data-testid="tool-summary">
          {s.tool}: {s.detections} {s.detections === 1 ? "detection" : "detections"} · {s.processes}{" "}
          {s.processes === 1 ? "process" : "processes"} · {formatDuration(s.durationMs)}
          {s.running ? " · running" : ""}
        </span>
      ))}
    </div>
  );
});

function DismissForm({
  detection,
  onDismiss,
}: {
  detection: Detection;
  onDismiss: (id: string, note: string) => Promise<void>;
}) {
  const [open, setOpen] = useState(false);
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  if (!open) {
    return (
      <Button size="sm" variant="outline" onClick={() => setOpen(true)} data-testid="dismiss-open">
        Dismiss…
      </Button>
    );
  }
  const submit = async () => {
    setBusy(true);
    setFailed(false);
    try {
      await onDismiss(detection.id, note);
      setOpen(false);
    } catch (failure) {
      console.error("Error dismissing detection:", failure);
      setFailed(true);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="mt-2 flex flex-wrap items-center gap-2" data-testid="dismiss-form">
      <Input
        value={note}
        onChange={(e) => setNote(e.target.value)}
        placeholder="Why is this a false positive? (kept with the event)"
        className="h-9 min-w-64 flex-1"
        data-testid="dismiss-note"
      />
      <Button
        size="sm"
        disabled={busy || note.trim() === ""}
        onClick={() => void submit()}
        data-testid="dismiss-confirm"
      >
        Dismiss detection
      </Button>
      <Button size="sm" variant="ghost" disabled={busy} onClick={() => setOpen(false)}>
        Cancel
      </Button>
      {failed && (
        <span className="text-xs text-red-300">Could not save the dismissal. Try again.</span>
      )}
    </div>
  );
}

/** Every event of the session, newest first; the interviewer may dismiss a standing detection. */
export const TimelineCard = memo(function TimelineCard({
  session,
  onDismiss,
  className,
}: {
  session: SessionDocument | null;
  onDismiss?: (id: string, note: string) => Promise<void>;
  className?: string;
}) {
  const events = session ? timelineOf(session).reverse() : [];
  return (
    <Card className={className} data-testid="timeline">
      <CardHeader className="pb-2">
        <CardTitle className="text-lg">Timeline ({events.length})</CardTitle>
      </CardHeader>
      <CardContent className="max-h-96 space-y-2 overflow-y-auto">
        {events.length === 0 && (
          <p className="py-4 text-center text-sm text-purple-200/70">Nothing has happened yet.</p>
        )}
        {events.map((event) => {
          const { title, detail } = describeEvent(event);
          const detection = event.kind === EventKind.Detection ? event.detection : undefined;
          const flagged = detection !== undefined && !detection.dismissed;
          return (
            <div
              key={event.id}
              className={cn(
                "rounded-md border p-2 text-sm",
                flagged ? "border-red-500/40 bg-red-500/10" : "border-purple-400/20 bg-white/5",
                detection?.dismissed && "opacity-70",
              )}
              data-testid="timeline-event"
              data-kind={event.kind}
              data-dismissed={detection?.dismissed ? "true" : undefined}
            >
              <div className="flex flex-wrap items-baseline gap-2">
                <span className="font-mono text-xs text-purple-200/80">{clockTime(event.at)}</span>
                <span className={cn("font-medium", detection?.dismissed && "line-through")}>
                  {title}
                </span>
                {detection?.dismissed && (
                  <Badge variant="secondary" data-testid="dismissed-badge">
                    Dismissed
                  </Badge>
                )}
              </div>
              {detail && <p className="mt-1 break-all text-xs text-purple-200/80">{detail}</p>}
              {detection && !detection.dismissed && onDismiss && (
                <DismissForm detection={detection} onDismiss={onDismiss} />
              )}
            </div>
          );
        })}
      </CardContent>
    </Card>
  );
});

/** What became of the last report download: none yet, saving, or the window's notice. */
export type DownloadStatus = Notice | "saving" | null;

export const DownloadReportButton = memo(function DownloadReportButton({
  session,
  sessionId,
  size = "sm",
  onStatus,
}: {
  session: SessionDocument | null;
  sessionId: string;
  size?: "sm" | "default";
  onStatus?: (status: DownloadStatus) => void;
}) {
  return (
    <Button
      size={size}
      variant="outline"
      disabled={session === null}
      onClick={() => {
        if (!session) return;
        onStatus?.("saving");
        void downloadReport(session, sessionId).then((notice) => onStatus?.(notice));
      }}
      data-testid="download-report"
    >
      <Download className="h-4 w-4" />
      Download report
    </Button>
  );
});

/** Keeps the outcome of the last download on screen once its dialog is closed. */
export function DownloadStatusLine({ status }: { status: DownloadStatus }) {
  if (status === null) return null;
  const failed = status !== "saving" && status.variant === "destructive";
  return (
    <p
      className={cn("max-w-full break-words text-sm", failed ? "text-red-300" : "text-purple-200")}
      role="status"
      data-testid="download-status"
    >
      {status === "saving" ? "Saving the report…" : status.description}
    </p>
  );
}
