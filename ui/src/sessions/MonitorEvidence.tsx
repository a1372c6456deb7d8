// What both session monitors add to their lists: the expiry behind a confirmation, and, once the
// session has ended, a read-only page with who ended it, the verdict, the timeline and the report.
import { useState } from "react";
import { AlertTriangle } from "lucide-react";
import { Background } from "../shared/Background";
import { Button, Card, CardContent, ConfirmDialog } from "../shared/controls";
import { DownloadReportButton, TimelineCard, VerdictStrip } from "../processes/EvidenceViews";
import type { SessionDocument } from "../processes/sessionDocument";
import { endedLine } from "../processes/timelineText";

/** The expire control's question; answers only with a confirmed expiry. */
export function useConfirmedExpire(expire: () => void, label: string) {
  const [asking, setAsking] = useState(false);
  const dialog = (
    <ConfirmDialog
      open={asking}
      title={`${label}?`}
      confirmLabel={label}
      onConfirm={() => {
        setAsking(false);
        expire();
      }}
      onCancel={() => setAsking(false)}
    >
      The session ends for both of you at once and cannot be started again. The candidate's computer
      stops sharing its processes. The session's record stays on the interviewer's dashboard for 24
      hours.
    </ConfirmDialog>
  );
  return { ask: () => setAsking(true), dialog };
}

/** The page an ended session shows in place of the monitor: read-only evidence. */
export function EndedSessionPage({
  error,
  session,
  sessionId,
  viewerUid,
  onBack,
}: {
  error: string;
  session: SessionDocument;
  sessionId: string;
  viewerUid: string | null | undefined;
  onBack: () => void;
}) {
  const ended = endedLine(session, viewerUid);
  return (
    <Background>
      <VerdictStrip session={session} />
      <div className="mx-auto max-w-4xl space-y-4 px-4 py-6" data-screen="EndedSession">
        <Card data-testid="session-error">
          <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
            <AlertTriangle className="h-12 w-12 text-red-400" />
            <h2 className="text-xl font-semibold">Session Error</h2>
            <p className="text-purple-200" data-testid="session-error-text">
              {error}
            </p>
            {ended && (
              <p className="font-medium" data-testid="ended-by">
                {ended}
              </p>
            )}
            <div className="flex flex-wrap justify-center gap-2">
              <DownloadReportButton session={session} sessionId={sessionId} size="default" />
              <Button onClick={onBack}>Back to Dashboard</Button>
            </div>
          </CardContent>
        </Card>
        <TimelineCard session={session} />
      </div>
    </Background>
  );
}
