// What both session monitors add to their lists: the expiry behind a confirmation, and, once the
// session has ended, a read-only page with who ended it, the verdict, the timeline and the report.
import { useState } from "react";
import { Background } from "../shared/Background";
import { Button, ConfirmDialog } from "../shared/controls";
import {
  DownloadReportButton,
  DownloadStatusLine,
  TimelineCard,
  VerdictStrip,
  type DownloadStatus,
} from "../processes/EvidenceViews";
import { SessionErrorCard, SessionErrorPage } from "../processes/SessionErrorPage";
import { type SessionDocument, SessionStatus } from "../processes/sessionDocument";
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
  const [download, setDownload] = useState<DownloadStatus>(null);
  return (
    <Background>
      <VerdictStrip session={session} />
      <div className="mx-auto max-w-4xl space-y-4 px-4 py-6" data-screen="EndedSession">
        <SessionErrorCard error={error}>
          {ended && (
            <p className="font-medium" data-testid="ended-by">
              {ended}
            </p>
          )}
          <div className="flex flex-wrap justify-center gap-2">
            <DownloadReportButton
              session={session}
              sessionId={sessionId}
              size="default"
              onStatus={setDownload}
            />
            <Button onClick={onBack}>Back to Dashboard</Button>
          </div>
          <DownloadStatusLine status={download} />
        </SessionErrorCard>
        <TimelineCard session={session} />
      </div>
    </Background>
  );
}

/** A monitor whose session cannot be shown live: an ended session keeps its evidence on screen. */
export function MonitorErrorPage({
  error,
  session,
  sessionId,
  viewerUid,
  onBack,
}: {
  error: string;
  session: SessionDocument | null;
  sessionId: string;
  viewerUid: string | null | undefined;
  onBack: () => void;
}) {
  return session?.status === SessionStatus.Expired ? (
    <EndedSessionPage
      error={error}
      session={session}
      sessionId={sessionId}
      viewerUid={viewerUid}
      onBack={onBack}
    />
  ) : (
    <SessionErrorPage error={error} onBack={onBack} />
  );
}
