// The video session monitor, shared by both parties: the Daily call beside the candidate's
// processes. The session logic is the live monitor's with the video option set.
import { useState } from "react";
import { useNavigate } from "react-router";
import { Maximize2, Minimize2, Video, VideoOff } from "lucide-react";
import { Background } from "../shared/Background";
import { Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock } from "../shared/controls";
import type { SessionScreenProps } from "../shared/screenProps";
import { Banner } from "../processes/Banner";
import { CustomAppsPanel } from "../processes/CustomAppsPanel";
import { ProcessFigures } from "../processes/ProcessFigures";
import { MonitorHeader } from "../processes/MonitorHeader";
import { SearchBox } from "../processes/SearchBox";
import { SessionProcessCards } from "../processes/SessionProcessCards";
import { StoredCustomApps } from "../processes/StoredCustomApps";
import { VIDEO_MONITOR_OPTIONS } from "../sessions/liveSession";
import { useLiveSession } from "../sessions/useLiveSession";
import { disconnectBannerText } from "../sessions/liveMonitorTexts";
import { listIsStale, reportsStoppedWarning, staleListCaption } from "../processes/connectionTexts";
import { MonitorErrorPage, useConfirmedExpire } from "../sessions/MonitorEvidence";
import {
  ConnectionChip,
  DownloadReportButton,
  TimelineCard,
  VerdictStrip,
} from "../processes/EvidenceViews";

import { useMeetingToken } from "./meetingToken";
import { VideoCall, type CallFrameFactory } from "./VideoCall";
import { useSessionClassification } from "../sessions/useSessionClassification";
import { videoMonitorView } from "./videoMonitorView";
import { EnvironmentCard } from "../processes/EnvironmentCard";

export interface VideoSessionMonitorScreenProps extends SessionScreenProps {
  /** Tests replace Daily's call frame. */
  createCallFrame?: CallFrameFactory;
}

export default function VideoSessionMonitorScreen({
  user,
  sessionId,
  createCallFrame,
}: VideoSessionMonitorScreenProps) {
  const navigate = useNavigate();
  const live = useLiveSession(sessionId, user, VIDEO_MONITOR_OPTIONS);
  const { state } = live;
  const [expanded, setExpanded] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [search, setSearch] = useState("");
  const hasRoom = typeof state.session?.videoUrl === "string" && state.session.videoUrl !== "";
  const meetingToken = useMeetingToken(sessionId, hasRoom && !state.error);
  const back = () => navigate("/dashboard");

  const confirmEnd = useConfirmedExpire(live.expire, "End Session");
  const classified = useSessionClassification(state, search, "video-monitor");

  if (state.error !== "") {
    return (
      <MonitorErrorPage
        error={state.error}
        session={state.session}
        sessionId={sessionId}
        viewerUid={user?.uid}
        onBack={back}
      />
    );
  }
  if (!state.session) {
    return (
      <Background>
        <LoadingBlock size="screen" testId="loading-session" line="Loading session..." />
      </Background>
    );
  }

  const session = state.session;
  const view = videoMonitorView(state, search, classified);
  const { classification } = view;
  const isOwner = state.roles.isOwner;
  const stored = session.customSuspiciousApps ?? [];
  const videoUrl = typeof session.videoUrl === "string" ? session.videoUrl : "";
  const { connection } = state;
  const disconnectBanner =
    isOwner && connection.kind === "disconnected" ? disconnectBannerText(connection.since) : null;
  const reportsStopped = isOwner ? reportsStoppedWarning(connection) : null;
  const staleCaption = isOwner && listIsStale(connection) ? staleListCaption(connection) : null;

  return (
    <Background>
      {/* The strip stays in view: only the part below it scrolls. */}
      <div className="flex h-screen flex-col">
        <VerdictStrip session={session} />
        <div className="min-h-0 flex-1 overflow-y-auto">
          <div
            className="mx-auto max-w-7xl space-y-4 px-4 py-6"
            data-screen="VideoSessionMonitorScreen"
          >
            <MonitorHeader
              variant="video"
              sessionId={sessionId}
              sessionName={session.name}
              remaining={state.remaining}
              expiring={state.expiring}
              onExpire={confirmEnd.ask}
              onToggleCustomApps={isOwner ? () => setPanelOpen((open) => !open) : undefined}
              onBack={back}
            >
              <Button variant="outline" onClick={() => setExpanded((value) => !value)}>
                {expanded ? <Minimize2 className="h-4 w-4" /> : <Maximize2 className="h-4 w-4" />}
                {expanded ? "Minimize Video" : "Expand Video"}
              </Button>
              {isOwner && <ConnectionChip connection={connection} now={Date.now()} />}
              <DownloadReportButton session={session} sessionId={sessionId} />
            </MonitorHeader>
            {confirmEnd.dialog}
            {disconnectBanner && (
              <Banner testId="disconnect-banner" text={disconnectBanner} tone="danger" />
            )}
            {reportsStopped && (
              <Banner testId="reports-stopped" text={reportsStopped} tone="warning" />
            )}

            {isOwner && panelOpen && (
              <CustomAppsPanel
                variant="video"
                apps={state.customApps}
                onAdd={live.addCustomApp}
                onRemove={live.removeCustomApp}
                onClose={() => setPanelOpen(false)}
              />
            )}

            <div className="grid gap-4 lg:grid-cols-3">
              <Card
                className={expanded ? "lg:col-span-3" : "lg:col-span-2"}
                data-testid="video-area"
              >
                <CardHeader>
                  <CardTitle className="flex items-center gap-2 text-lg">
                    <Video className="h-5 w-5" />
                    Video Interview
                    <span className="ml-2 flex items-center gap-1 text-sm text-red-300">
                      <span className="h-2 w-2 animate-pulse rounded-full bg-red-500" />
                      Live
                    </span>
                  </CardTitle>
                </CardHeader>
                <CardContent>
                  <div className="relative aspect-video w-full">
                    <div className="absolute inset-0">
                      {videoUrl !== "" ? (
                        meetingToken.kind === "ready" ? (
                          <VideoCall
                            roomUrl={videoUrl}
                            token={meetingToken.token}
                            createCallFrame={createCallFrame}
                          />
                        ) : meetingToken.kind === "failed" ? (
                          <div
                            className="flex h-full flex-col items-center justify-center gap-2 rounded-[12px] bg-black/60 text-center"
                            data-testid="meeting-token-failed"
                          >
                            <VideoOff className="h-10 w-10 text-red-300" />
                            <p>Could not enter the video call</p>
                            <p className="text-sm text-purple-200/70">{meetingToken.message}</p>
                          </div>
                        ) : (
                          <LoadingBlock
                            line="Entering the video call..."
                            testId="meeting-token-waiting"
                          />
                        )
                      ) : (
                        <div className="flex h-full flex-col items-center justify-center gap-2 rounded-[12px] bg-black/60 text-center">
                          <VideoOff className="h-10 w-10 text-purple-300" />
                          <p>No video URL found in session</p>
                          <p className="text-sm text-purple-200/70">
                            Waiting for video connection...
                          </p>
                        </div>
                      )}
                    </div>
                  </div>
                </CardContent>
              </Card>

              {!expanded && (
                <aside className="space-y-4" data-testid="side-column">
                  {view.lifetimeWarning && (
                    <Banner testId="lifetime-warning" text={view.lifetimeWarning} tone="warning" />
                  )}
                  {view.historyAlert && (
                    <Banner testId="history-alert" text={view.historyAlert} tone="danger" />
                  )}
                  {state.loading ? (
                    <LoadingBlock size="column" testId="loading" line="Loading..." />
                  ) : (
                    <>
                      <ProcessFigures
                        variant="video"
                        figures={[
                          {
                            label: "Processes",
                            value: classification.total,
                            testId: "figure-processes",
                          },
                          {
                            label: "Suspicious",
                            value: view.suspiciousFigure,
                            testId: "figure-suspicious",
                          },
                        ]}
                      />
                      <SearchBox
                        variant="video"
                        value={search}
                        onChange={setSearch}
                        placeholder="Search processes..."
                      />
                      {stored.length > 0 && <StoredCustomApps apps={stored} />}
                      {staleCaption && (
                        <p className="text-sm font-medium text-amber-200" data-testid="stale-list">
                          {staleCaption}
                        </p>
                      )}
                      <div className={staleCaption ? "opacity-50 grayscale" : undefined}>
                        <SessionProcessCards
                          variant="video"
                          classification={classification}
                          systemLabel="System"
                          applicationsEmpty="No applications found"
                          systemEmpty="No system processes found"
                        />
                      </div>
                    </>
                  )}
                </aside>
              )}
            </div>

            <EnvironmentCard session={session} />

            <TimelineCard
              session={session}
              onDismiss={isOwner ? live.dismissDetection : undefined}
            />

            <p className="text-center text-sm text-purple-200/70" data-testid="footer">
              {view.footer}
            </p>
          </div>
        </div>
      </div>
    </Background>
  );
}
