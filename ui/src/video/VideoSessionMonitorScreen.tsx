// The video session monitor, shared by both parties: the Daily call beside the candidate's
// processes. The session logic is the live monitor's with the video option set.
import { useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { Loader2, Maximize2, Minimize2, Video, VideoOff, X } from "lucide-react";
import { Background } from "../shared/Background";
import { Badge, Button, Card, CardContent, CardHeader, CardTitle } from "../shared/controls";
import type { SessionScreenProps } from "../shared/screenProps";
import { VIDEO_MONITOR_OPTIONS } from "../sessions/liveSession";
import {
  Banner,
  CustomAppEntry,
  Figure,
  SearchBox,
  SessionActions,
  SessionErrorPage,
  SessionProcessCards,
  StoredCustomApps,
  VIDEO_FIGURE,
  type ProcessListLook,
} from "../processes/processViews";
import { useLiveSession, type LiveSessionHandle } from "../sessions/useLiveSession";
import { VideoCall, type CallFrameFactory } from "./VideoCall";
import { videoMonitorView } from "./videoMonitorView";

const LIST_LOOK: ProcessListLook = {
  titleClassName: "flex items-center gap-2 text-base",
  contentClassName: "max-h-64 space-y-2 overflow-y-auto",
  emptyClassName: "py-4 text-center text-sm text-purple-200/70",
  applicationBadge: "default",
  systemBadge: "secondary",
};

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
  const back = () => navigate("/dashboard");

  if (state.error !== "") return <SessionErrorPage error={state.error} onBack={back} />;
  if (!state.session) {
    return (
      <Background>
        <div
          className="flex min-h-screen flex-col items-center justify-center gap-3"
          data-testid="loading-session"
        >
          <Loader2 className="h-10 w-10 animate-spin text-purple-300" />
          <p className="text-purple-200">Loading session...</p>
        </div>
      </Background>
    );
  }

  const session = state.session;
  const view = videoMonitorView(state, search);
  const { classification } = view;
  const isOwner = state.roles.isOwner;
  const stored = session.customSuspiciousApps ?? [];
  const videoUrl = typeof session.videoUrl === "string" ? session.videoUrl : "";

  return (
    <Background>
      <div
        className="mx-auto max-w-7xl space-y-4 px-4 py-6"
        data-screen="VideoSessionMonitorScreen"
      >
        <header className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex items-center gap-3">
            <Video className="h-8 w-8 text-purple-300" />
            <div>
              <h1 className="text-2xl font-bold">Video Interview Session</h1>
              <p className="text-sm text-purple-200/80">
                <span data-testid="session-name">{session.name}</span> • Session ID:{" "}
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
            expireLabel="End Session"
            showCustomApps={isOwner}
            onToggleCustomApps={() => setPanelOpen((open) => !open)}
            onBack={back}
          >
            <Button variant="outline" onClick={() => setExpanded((value) => !value)}>
              {expanded ? <Minimize2 className="h-4 w-4" /> : <Maximize2 className="h-4 w-4" />}
              {expanded ? "Minimize Video" : "Expand Video"}
            </Button>
          </SessionActions>
        </header>

        {isOwner && panelOpen && (
          <CustomAppsPanel live={live} onClose={() => setPanelOpen(false)} />
        )}

        <div className="grid gap-4 lg:grid-cols-3">
          <Card className={expanded ? "lg:col-span-3" : "lg:col-span-2"} data-testid="video-area">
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
                    <VideoCall roomUrl={videoUrl} createCallFrame={createCallFrame} />
                  ) : (
                    <div className="flex h-full flex-col items-center justify-center gap-2 rounded-[12px] bg-black/60 text-center">
                      <VideoOff className="h-10 w-10 text-purple-300" />
                      <p>No video URL found in session</p>
                      <p className="text-sm text-purple-200/70">Waiting for video connection...</p>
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
                <div className="flex flex-col items-center gap-3 py-10" data-testid="loading">
                  <Loader2 className="h-8 w-8 animate-spin text-purple-300" />
                  <p className="text-purple-200">Loading...</p>
                </div>
              ) : (
                <>
                  <div className="grid grid-cols-2 gap-2">
                    <Figure
                      label="Processes"
                      value={classification.total}
                      testId="figure-processes"
                      look={VIDEO_FIGURE}
                    />
                    <Figure
                      label="Suspicious"
                      value={view.suspiciousFigure}
                      testId="figure-suspicious"
                      look={VIDEO_FIGURE}
                    />
                  </div>
                  <SearchBox
                    value={search}
                    onChange={setSearch}
                    placeholder="Search processes..."
                  />
                  {stored.length > 0 && <StoredCustomApps apps={stored} />}
                  <SessionProcessCards
                    classification={classification}
                    iconClassName="h-4 w-4"
                    flaggedTitleClassName="flex items-center gap-2 text-base text-red-300"
                    flaggedContentClassName="max-h-48 space-y-2 overflow-y-auto"
                    systemLabel="System"
                    applicationsEmpty="No applications found"
                    systemEmpty="No system processes found"
                    look={LIST_LOOK}
                  />
                </>
              )}
            </aside>
          )}
        </div>

        <p className="text-center text-sm text-purple-200/70" data-testid="footer">
          {view.footer}
        </p>
      </div>
    </Background>
  );
}

function CustomAppsPanel({ live, onClose }: { live: LiveSessionHandle; onClose: () => void }) {
  const [entry, setEntry] = useState("");
  const add = () => {
    if (live.addCustomApp(entry)) setEntry("");
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    add();
  };
  const apps = live.state.customApps;
  return (
    <Card data-testid="custom-panel">
      <CardHeader className="flex-row items-center justify-between space-y-0">
        <CardTitle className="text-lg">Manage Custom Suspicious Apps</CardTitle>
        <Button variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
          <X className="h-4 w-4" />
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        <CustomAppEntry
          value={entry}
          onChange={setEntry}
          onAdd={add}
          onKeyDown={onKey}
          placeholder="Enter app name to flag as suspicious (e.g., 'discord', 'slack')"
        />
        {apps.length > 0 && (
          <div>
            <p className="mb-2 text-sm font-medium">Current Custom Apps:</p>
            <div className="grid grid-cols-2 gap-2 md:grid-cols-4" data-testid="screen-custom-apps">
              {apps.map((app) => (
                <div
                  key={app}
                  className="flex items-center justify-between rounded-md bg-white/5 px-3 py-1 text-sm"
                >
                  <span>{app}</span>
                  <button
                    type="button"
                    title={`Remove ${app}`}
                    aria-label={`Remove ${app}`}
                    className="ml-1 hover:text-red-300"
                    onClick={() => live.removeCustomApp(app)}
                  >
                    <X className="h-3 w-3" />
                  </button>
                </div>
              ))}
            </div>
          </div>
        )}
        <div className="rounded-lg border border-purple-400/20 bg-white/5 p-3">
          <p className="mb-2 text-sm font-medium">Default Suspicious Apps:</p>
          <div className="flex flex-wrap gap-2">
            <Badge variant="destructive">Cluely</Badge>
            <Badge variant="destructive">Interview Coder</Badge>
          </div>
        </div>
        <p className="text-xs text-purple-200/70">
          Apps added here will be flagged as suspicious when detected in the process list. Use
          partial names for broader matching (e.g., "discord" will match "Discord.app").
        </p>
      </CardContent>
    </Card>
  );
}
