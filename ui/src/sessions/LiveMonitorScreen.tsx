// The live monitor of an interview session, the same screen for both parties: the candidate's
// processes split into flagged, applications and system processes, the session's banners and
// figures, and (for the interviewer) the custom suspicious applications.
import { useState, type KeyboardEvent, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { Activity, AlertTriangle, Clock, Loader2, Monitor, Search, Settings, Shield, X } from "lucide-react";
import { Background } from "../shell/Background";
import { Alert, AlertDescription, Badge, Button, Card, CardContent, CardHeader, CardTitle, Input } from "../shell/controls";
import type { SessionScreenProps } from "../shell/screenProps";
import type { ApplicationGroup, FlaggedGroup } from "./catalogue";
import { formatHms } from "./lifetime";
import { LIVE_MONITOR_OPTIONS } from "./liveSession";
import { liveMonitorView } from "./liveMonitorTexts";
import type { ProcessInfo } from "./processInfo";
import { useLiveSession } from "./useLiveSession";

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
                Session ID: <code className="rounded bg-black/30 px-2 py-0.5 font-mono" data-testid="session-id">{sessionId}</code>
              </p>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <span className="flex items-center gap-1 font-mono text-lg" data-testid="remaining">
              <Clock className="h-5 w-5 text-purple-300" />
              {formatHms(state.remaining)}
            </span>
            <Button variant="destructive" onClick={live.expire} disabled={state.expiring}>
              {state.expiring ? "Expiring..." : "Expire Session"}
            </Button>
            {isOwner && (
              <Button variant="outline" onClick={() => setPanelOpen((open) => !open)}>
                <Settings className="h-4 w-4" />
                Custom Apps
              </Button>
            )}
            <Button variant="outline" onClick={back}>
              Back to Dashboard
            </Button>
          </div>
        </header>

        {view.lifetimeBanner && <Banner testId="lifetime-banner" text={view.lifetimeBanner} tone="warning" />}
        {view.historyBanner && <Banner testId="history-banner" text={view.historyBanner} tone="danger" />}
        {view.disconnectBanner && <Banner testId="disconnect-banner" text={view.disconnectBanner} tone="warning" />}

        {state.loading ? (
          <div className="flex flex-col items-center gap-3 py-20" data-testid="loading">
            <Loader2 className="h-10 w-10 animate-spin text-purple-300" />
            <p className="text-purple-200">Loading session data...</p>
          </div>
        ) : (
          <>
            <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
              <Figure label="Total Processes" value={classification.total} testId="figure-total" />
              <Figure label="Running Apps" value={classification.applicationGroups.length} testId="figure-apps" />
              <Figure label="System Processes" value={classification.systemProcesses.length} testId="figure-system" />
              <Figure label="Suspicious Detections" value={view.suspiciousDetections} testId="figure-suspicious" />
            </div>

            <div className="relative">
              <Search className="absolute left-3 top-3 h-4 w-4 text-purple-300" />
              <Input
                className="pl-9"
                placeholder="Search processes by name or PID..."
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
            </div>

            {isOwner && panelOpen && (
              <Card data-testid="custom-panel">
                <CardHeader className="flex-row items-center justify-between space-y-0">
                  <CardTitle className="text-lg">Manage Custom Suspicious Apps</CardTitle>
                  <Button variant="ghost" size="icon" aria-label="Close" onClick={() => setPanelOpen(false)}>
                    <X className="h-4 w-4" />
                  </Button>
                </CardHeader>
                <CardContent className="space-y-3">
                  <div className="flex gap-2">
                    <Input
                      placeholder="Enter app name to flag as suspicious"
                      value={entry}
                      onChange={(e) => setEntry(e.target.value)}
                      onKeyDown={onEntryKey}
                    />
                    <Button onClick={add} disabled={entry.trim() === ""}>
                      Add
                    </Button>
                  </div>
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

            {view.flaggedAlert && <Banner testId="flagged-alert" text={view.flaggedAlert} tone="danger" />}

            {stored.length > 0 && (
              <div className="rounded-lg border border-purple-400/20 bg-white/5 p-3" data-testid="stored-custom-apps">
                <p className="mb-2 text-sm font-medium">Custom Suspicious Apps:</p>
                <div className="flex flex-wrap gap-2">
                  {stored.map((app) => (
                    <Badge key={app} variant="outline">
                      {app}
                    </Badge>
                  ))}
                </div>
              </div>
            )}

            {classification.flagged.length > 0 && (
              <Card className="border-red-500/50" data-testid="suspicious-card">
                <CardHeader>
                  <CardTitle className="flex items-center gap-2 text-lg text-red-300">
                    <Shield className="h-5 w-5" />
                    Suspicious Processes
                  </CardTitle>
                </CardHeader>
                <CardContent className="space-y-2">
                  {classification.flaggedGroups.map((group) => (
                    <GroupRow key={group.cleanName} group={group} badge="ALERT" tone="danger" />
                  ))}
                </CardContent>
              </Card>
            )}

            <div className="grid gap-4 md:grid-cols-2">
              <Card data-testid="applications-card">
                <CardHeader>
                  <CardTitle className="flex items-center gap-2 text-lg">
                    <Activity className="h-5 w-5" />
                    Applications ({classification.applicationGroups.length})
                  </CardTitle>
                </CardHeader>
                <CardContent className="max-h-96 space-y-2 overflow-y-auto">
                  {classification.applicationGroups.length === 0 ? (
                    <EmptyLine text="No applications found matching your search." />
                  ) : (
                    classification.applicationGroups.map((group: ApplicationGroup) => (
                      <GroupRow key={group.cleanName} group={group} badge="APP" tone="app" />
                    ))
                  )}
                </CardContent>
              </Card>
              <Card data-testid="system-card">
                <CardHeader>
                  <CardTitle className="flex items-center gap-2 text-lg">
                    <Shield className="h-5 w-5" />
                    System Processes ({classification.systemProcesses.length})
                  </CardTitle>
                </CardHeader>
                <CardContent className="max-h-96 space-y-2 overflow-y-auto">
                  {classification.systemProcesses.length === 0 ? (
                    <EmptyLine text="No system processes found matching your search." />
                  ) : (
                    classification.systemProcesses.map((process: ProcessInfo, index) => (
                      <ProcessRow key={`${process.pid}-${index}`} title={process.name} pid={process.pid} badge="SAFE" />
                    ))
                  )}
                </CardContent>
              </Card>
            </div>

            <p className="text-center text-sm text-purple-200/70" data-testid="footer">
              {view.footer}
            </p>
          </>
        )}
      </div>
    </Background>
  );
}

function Banner({ text, tone, testId }: { text: string; tone: "warning" | "danger"; testId: string }) {
  const colours = tone === "danger" ? "" : "border-amber-500/50 bg-amber-500/10 text-amber-100";
  return (
    <Alert variant={tone === "danger" ? "destructive" : "default"} className={colours} data-testid={testId}>
      <div className="flex items-start gap-2">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" />
        <AlertDescription>{text}</AlertDescription>
      </div>
    </Alert>
  );
}

function Figure({ label, value, testId }: { label: string; value: number; testId: string }) {
  return (
    <Card>
      <CardContent className="pt-6">
        <p className="text-sm text-purple-200/80">{label}</p>
        <p className="text-3xl font-bold" data-testid={testId}>
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

function GroupRow({ group, badge, tone }: { group: FlaggedGroup | ApplicationGroup; badge: string; tone: "danger" | "app" }) {
  return (
    <ProcessRow
      title={group.cleanName}
      pid={group.pid}
      badge={badge}
      tone={tone}
      extra={
        group.processCount > 1 ? (
          <>
            <span>•</span>
            <span>{group.processCount} processes</span>
          </>
        ) : null
      }
    />
  );
}

function ProcessRow({
  title,
  pid,
  badge,
  tone,
  extra,
}: {
  title: string;
  pid: string;
  badge: string;
  tone?: "danger" | "app";
  extra?: ReactNode;
}) {
  const variant = tone === "danger" ? "destructive" : tone === "app" ? "default" : "secondary";
  return (
    <div className="flex items-center justify-between gap-2 rounded-md bg-white/5 px-3 py-2" data-testid="process-row">
      <div className="min-w-0">
        <p className="truncate font-medium" data-testid="process-title">
          {title}
        </p>
        <p className="flex gap-2 text-xs text-purple-200/70">
          <span>PID: {pid}</span>
          {extra}
        </p>
      </div>
      <Badge variant={variant}>{badge}</Badge>
    </div>
  );
}

function EmptyLine({ text }: { text: string }) {
  return <p className="py-6 text-center text-sm text-purple-200/70">{text}</p>;
}

function SessionErrorPage({ error, onBack }: { error: string; onBack: () => void }) {
  return (
    <Background>
      <div className="flex min-h-screen items-center justify-center px-4">
        <Card className="w-full max-w-md" data-testid="session-error">
          <CardContent className="flex flex-col items-center gap-3 pt-6 text-center">
            <AlertTriangle className="h-12 w-12 text-red-400" />
            <h2 className="text-xl font-semibold">Session Error</h2>
            <p className="text-purple-200" data-testid="session-error-text">
              {error}
            </p>
            <Button onClick={onBack}>Back to Dashboard</Button>
          </CardContent>
        </Card>
      </div>
    </Background>
  );
}
