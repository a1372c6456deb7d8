// The live monitor of an interview session, the same screen for both parties: the candidate's
// processes split into flagged, applications and system processes, the session's banners and
// figures, and (for the interviewer) the custom suspicious applications.
import { useState } from "react";
import { useNavigate } from "react-router";
import { Background } from "../shared/Background";
import { LoadingBlock } from "../shared/controls";
import type { SessionScreenProps } from "../shared/screenProps";
import { Banner } from "../processes/Banner";
import { CustomAppsPanel } from "../processes/CustomAppsPanel";
import { ProcessFigures } from "../processes/ProcessFigures";
import { MonitorHeader } from "../processes/MonitorHeader";
import { SearchBox } from "../processes/SearchBox";
import { SessionProcessCards } from "../processes/SessionProcessCards";
import { StoredCustomApps } from "../processes/StoredCustomApps";
import { LIVE_MONITOR_OPTIONS } from "./liveSession";
import { liveMonitorView } from "./liveMonitorTexts";
import { useLiveSession } from "./useLiveSession";
import { useSessionClassification } from "./useSessionClassification";
import { MonitorErrorPage, useConfirmedExpire } from "./MonitorEvidence";
import {
  ConnectionChip,
  DownloadReportButton,
  TimelineCard,
  VerdictStrip,
} from "../processes/EvidenceViews";
import { EnvironmentCard } from "../processes/EnvironmentCard";

export default function LiveMonitorScreen({ user, sessionId }: SessionScreenProps) {
  const navigate = useNavigate();
  const live = useLiveSession(sessionId, user, LIVE_MONITOR_OPTIONS);
  const { state } = live;
  const [search, setSearch] = useState("");
  const [panelOpen, setPanelOpen] = useState(false);
  const back = () => navigate("/dashboard");

  const confirmExpire = useConfirmedExpire(live.expire, "Expire Session");
  const classified = useSessionClassification(state, search, LIVE_MONITOR_OPTIONS.variant);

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

  const view = liveMonitorView(state, search, LIVE_MONITOR_OPTIONS.variant, classified);
  const { classification } = view;
  const isOwner = state.roles.isOwner;
  const stored = state.session?.customSuspiciousApps ?? [];

  return (
    <Background>
      {/* The strip stays in view: only the part below it scrolls. */}
      <div className="flex h-screen flex-col">
        <VerdictStrip session={state.session} />
        <div className="min-h-0 flex-1 overflow-y-auto">
          <div className="mx-auto max-w-7xl space-y-4 px-4 py-6" data-screen="LiveMonitorScreen">
            <MonitorHeader
              variant="live"
              sessionId={sessionId}
              remaining={state.remaining}
              expiring={state.expiring}
              onExpire={confirmExpire.ask}
              onToggleCustomApps={isOwner ? () => setPanelOpen((open) => !open) : undefined}
              onBack={back}
            >
              {isOwner && <ConnectionChip connection={state.connection} now={Date.now()} />}
              <DownloadReportButton session={state.session} sessionId={sessionId} />
            </MonitorHeader>
            {confirmExpire.dialog}

            {view.lifetimeBanner && (
              <Banner testId="lifetime-banner" text={view.lifetimeBanner} tone="warning" />
            )}
            {view.historyBanner && (
              <Banner testId="history-banner" text={view.historyBanner} tone="danger" />
            )}
            {view.disconnectBanner && (
              <Banner testId="disconnect-banner" text={view.disconnectBanner} tone="danger" />
            )}
            {view.reportsStoppedBanner && (
              <Banner testId="reports-stopped" text={view.reportsStoppedBanner} tone="warning" />
            )}

            {state.loading ? (
              <LoadingBlock testId="loading" line="Loading session data..." />
            ) : (
              <>
                <ProcessFigures
                  variant="live"
                  figures={[
                    {
                      label: "Total Processes",
                      value: classification.total,
                      testId: "figure-total",
                    },
                    {
                      label: "Running Apps",
                      value: classification.applicationGroups.length,
                      testId: "figure-apps",
                    },
                    {
                      label: "System Processes",
                      value: classification.systemProcesses.length,
                      testId: "figure-system",
                    },
                    {
                      label: "Suspicious Detections",
                      value: view.suspiciousDetections,
                      testId: "figure-suspicious",
                    },
                  ]}
                />

                <SearchBox
                  variant="live"
                  value={search}
                  onChange={setSearch}
                  placeholder="Search processes by name or PID..."
                />

                {isOwner && panelOpen && (
                  <CustomAppsPanel
                    variant="live"
                    apps={state.customApps}
                    onAdd={live.addCustomApp}
                    onRemove={live.removeCustomApp}
                    onClose={() => setPanelOpen(false)}
                  />
                )}

                {view.flaggedAlert && (
                  <Banner testId="flagged-alert" text={view.flaggedAlert} tone="danger" />
                )}

                {stored.length > 0 && <StoredCustomApps apps={stored} />}

                {view.staleCaption && (
                  <p className="text-sm font-medium text-amber-200" data-testid="stale-list">
                    {view.staleCaption}
                  </p>
                )}
                <div className={view.staleCaption ? "opacity-50 grayscale" : undefined}>
                  <SessionProcessCards
                    variant="live"
                    classification={classification}
                    systemLabel="System Processes"
                    applicationsEmpty="No applications found matching your search."
                    systemEmpty="No system processes found matching your search."
                  />
                </div>

                <EnvironmentCard session={state.session} />

                <TimelineCard
                  session={state.session}
                  onDismiss={isOwner ? live.dismissDetection : undefined}
                />

                <p className="text-center text-sm text-purple-200/70" data-testid="footer">
                  {view.footer}
                </p>
              </>
            )}
          </div>
        </div>
      </div>
    </Background>
  );
}
