// The live monitor of an interview session, the same screen for both parties: the candidate's
// processes split into flagged, applications and system processes, the session's banners and
// figures, and (for the interviewer) the custom suspicious applications.
import { useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { Loader2, Monitor, X } from "lucide-react";
import { Background } from "../shared/Background";
import { Badge, Button, Card, CardContent, CardHeader, CardTitle } from "../shared/controls";
import type { SessionScreenProps } from "../shared/screenProps";
import { LIVE_MONITOR_OPTIONS } from "./liveSession";
import { liveMonitorView } from "./liveMonitorTexts";
import {
  Banner,
  CustomAppEntry,
  Figure,
  SearchBox,
  SessionActions,
  SessionErrorPage,
  SessionProcessCards,
  StoredCustomApps,
  type ProcessListLook,
} from "../processes/processViews";
import { useLiveSession } from "./useLiveSession";

const LIST_LOOK: ProcessListLook = {
  titleClassName: "flex items-center gap-2 text-lg",
  contentClassName: "max-h-96 space-y-2 overflow-y-auto",
  emptyClassName: "py-6 text-center text-sm text-purple-200/70",
  applicationBadge: "default",
  systemBadge: "secondary",
};

export default function LiveMonitorScreen({ user, sessionId }: SessionScreenProps) {
  const navigate = useNavigate();
  const live = useLiveSession(sessionId, user, LIVE_MONITOR_OPTIONS);
  const { state } = live;
  const [search, setSearch] = useState("");
  const [panelOpen, setPanelOpen] = useState(false);
  const [entry, setEntry] = useState("");
  const back = () => navigate("/dashboard");

  if (state.error !== "") return <SessionErrorPage error={state.error} onBack={back} />;

  const view = liveMonitorView(state, search, LIVE_MONITOR_OPTIONS.variant);
  const { classification } = view;
  const isOwner = state.roles.isOwner;
  const stored = state.session?.customSuspiciousApps ?? [];

  const add = () => {
    if (live.addCustomApp(entry)) setEntry("");
  };
  const onEntryKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      add();
    }
  };

  return (
    <Background>
      <div className="mx-auto max-w-7xl space-y-4 px-4 py-6" data-screen="LiveMonitorScreen">
        <header className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex items-center gap-3">
            <Monitor className="h-8 w-8 text-purple-300" />
            <div>
              <h1 className="text-2xl font-bold">Live Monitoring Session</h1>
              <p className="text-sm text-purple-200/80">
                Session ID:{" "}
                <code
                  className="rounded bg-black/30 px-2 py-0.5 font-mono"
                  data-testid="session-id"
                >
                  {sessionId}
                </code>
              </p>
            </div>
          </div>
          <SessionActions
            remaining={state.remaining}
            expiring={state.expiring}
            onExpire={live.expire}
            expireLabel="Expire Session"
            showCustomApps={isOwner}
            onToggleCustomApps={() => setPanelOpen((open) => !open)}
            onBack={back}
          />
        </header>

        {view.lifetimeBanner && (
          <Banner testId="lifetime-banner" text={view.lifetimeBanner} tone="warning" />
        )}
        {view.historyBanner && (
          <Banner testId="history-banner" text={view.historyBanner} tone="danger" />
        )}
        {view.disconnectBanner && (
          <Banner testId="disconnect-banner" text={view.disconnectBanner} tone="warning" />
        )}

        {state.loading ? (
          <div className="flex flex-col items-center gap-3 py-20" data-testid="loading">
            <Loader2 className="h-10 w-10 animate-spin text-purple-300" />
            <p className="text-purple-200">Loading session data...</p>
          </div>
        ) : (
          <>
            <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
              <Figure label="Total Processes" value={classification.total} testId="figure-total" />
              <Figure
                label="Running Apps"
                value={classification.applicationGroups.length}
                testId="figure-apps"
              />
              <Figure
                label="System Processes"
                value={classification.systemProcesses.length}
                testId="figure-system"
              />
              <Figure
                label="Suspicious Detections"
                value={view.suspiciousDetections}
                testId="figure-suspicious"
              />
            </div>

            <SearchBox
              value={search}
              onChange={setSearch}
              placeholder="Search processes by name or PID..."
            />

            {isOwner && panelOpen && (
              <Card data-testid="custom-panel">
                <CardHeader className="flex-row items-center justify-between space-y-0">
                  <CardTitle className="text-lg">Manage Custom Suspicious Apps</CardTitle>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label="Close"
                    onClick={() => setPanelOpen(false)}
                  >
                    <X className="h-4 w-4" />
                  </Button>
                </CardHeader>
                <CardContent className="space-y-3">
                  <CustomAppEntry
                    value={entry}
                    onChange={setEntry}
                    onAdd={add}
                    onKeyDown={onEntryKey}
                    placeholder="Enter app name to flag as suspicious"
                  />
                  {state.customApps.length > 0 && (
                    <div>
                      <p className="mb-2 text-sm font-medium">Current Custom Apps:</p>
                      <div className="flex flex-wrap gap-2" data-testid="screen-custom-apps">
                        {state.customApps.map((app) => (
                          <Badge key={app} variant="secondary" className="gap-1">
                            {app}
                            <button
                              type="button"
                              aria-label={`Remove ${app}`}
                              className="ml-1 hover:text-red-300"
                              onClick={() => live.removeCustomApp(app)}
                            >
                              ×
                            </button>
                          </Badge>
                        ))}
                      </div>
                    </div>
                  )}
                  <p className="text-xs text-purple-200/70">
                    Apps added here will be flagged as suspicious when detected in the process list.
                  </p>
                </CardContent>
              </Card>
            )}

            {view.flaggedAlert && (
              <Banner testId="flagged-alert" text={view.flaggedAlert} tone="danger" />
            )}

            {stored.length > 0 && <StoredCustomApps apps={stored} />}

            <SessionProcessCards
              classification={classification}
              iconClassName="h-5 w-5"
              flaggedTitleClassName="flex items-center gap-2 text-lg text-red-300"
              flaggedContentClassName="space-y-2"
              systemLabel="System Processes"
              applicationsEmpty="No applications found matching your search."
              systemEmpty="No system processes found matching your search."
              look={LIST_LOOK}
              listsClassName="grid gap-4 md:grid-cols-2"
            />

            <p className="text-center text-sm text-purple-200/70" data-testid="footer">
              {view.footer}
            </p>
          </>
        )}
      </div>
    </Background>
  );
}
