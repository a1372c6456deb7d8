// The screen that watches the machine the application runs on. "/monitor" and "/ai-session" are
// this one component with different parameters (see localScreenVariants).
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import {
  AlertTriangle,
  ArrowLeft,
  Brain,
  Loader2,
  Monitor,
  RefreshCw,
  Settings,
} from "lucide-react";
import { Background } from "../shared/Background";
import {
  Alert,
  AlertDescription,
  Button,
  Card,
  CardContent,
  LoadingBlock,
} from "../shared/controls";
import type { SignedInUser } from "../shared/user";
import { classify } from "../processes/catalogue";
import { addCustomApp, removeCustomApp } from "../processes/customApps";
import { ApplicationAndSystemCards } from "../processes/ApplicationAndSystemCards";
import { CustomAppsPanel } from "../processes/CustomAppsPanel";
import { ProcessFigures } from "../processes/ProcessFigures";
import { FlaggedCard } from "../processes/FlaggedCard";
import { SearchBox } from "../processes/SearchBox";
import type { LocalScreenVariant } from "./localScreenVariants";
import {
  flaggedAlertText,
  footerText,
  OUTDATED_SUFFIX,
  recommendationTail,
} from "./localMonitorTexts";
import { useProcessPolling } from "./useProcessPolling";
import { useAiScan } from "./useAiScan";

export interface LocalSystemScreenProps {
  user: SignedInUser | null | undefined;
  variant: LocalScreenVariant;
}

export function LocalSystemScreen({ user, variant }: LocalSystemScreenProps) {
  const navigate = useNavigate();
  const { processes, errorText, loading, refreshing, refresh } = useProcessPolling(Boolean(user));
  const { scanning, recommendations, runScan } = useAiScan(user);
  const [search, setSearch] = useState("");
  const [customNames, setCustomNames] = useState<string[]>([]);
  const [customShown, setCustomShown] = useState(false);

  const view = useMemo(
    () => classify(processes, { screen: customNames }, search, variant.detection),
    [processes, customNames, search, variant.detection],
  );

  const addName = (typed: string) => {
    const result = addCustomApp(customNames, typed);
    if (result.added) setCustomNames(result.list);
    return result.added;
  };

  const actions = (withScan: boolean) => (
    <HeaderActions
      refreshing={refreshing}
      onRefresh={refresh}
      onToggleCustom={() => setCustomShown((shown) => !shown)}
      onScan={withScan && variant.aiScan ? () => runScan(processes) : undefined}
      onBack={() => navigate("/dashboard")}
    />
  );

  const customPanel = (
    <CustomAppsPanel
      variant="local"
      apps={customNames}
      onAdd={addName}
      onRemove={(name) => setCustomNames((list) => removeCustomApp(list, name))}
      onClose={() => setCustomShown(false)}
    />
  );

  const overlay = scanning ? (
    <div
      data-testid="ai-scan-overlay"
      className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-4 bg-black/70"
    >
      <div className="relative flex h-24 w-24 items-center justify-center">
        <span className="absolute inset-0 animate-ping rounded-full bg-purple-500/40" />
        <Loader2 className="h-10 w-10 animate-spin text-purple-200" />
      </div>
      <p className="text-lg text-purple-100">Analyzing processes with AI...</p>
    </div>
  ) : null;

  if (!loading && errorText !== "" && processes.length === 0) {
    return (
      <Background>
        <div
          data-screen="LocalSystemScreen"
          className="flex min-h-screen items-center justify-center p-6"
        >
          <Card className="w-full max-w-lg" data-testid="monitor-error-card">
            <CardContent className="space-y-4 p-6 text-center">
              <AlertTriangle className="mx-auto h-12 w-12 text-red-400" />
              <h2 className="text-xl font-semibold">System Monitor Error</h2>
              <p className="text-red-200">{errorText}</p>
              <div className="rounded-md bg-white/5 p-4 text-left text-sm">
                <p className="mb-2 font-medium">Troubleshooting:</p>
                <p>• Make sure the Quorel desktop host and its back end are running</p>
                <p>• Check if the app has system permissions</p>
                <p>• Verify the list_processes command is implemented</p>
              </div>
              {actions(false)}
            </CardContent>
          </Card>
        </div>
        {customShown ? <div className="mx-auto max-w-lg p-6">{customPanel}</div> : null}
        {overlay}
      </Background>
    );
  }

  return (
    <Background>
      <div data-screen="LocalSystemScreen" className="mx-auto max-w-7xl space-y-6 p-6">
        <header className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex items-center gap-3">
            <Monitor className="h-9 w-9 text-purple-300" />
            <div>
              <h1 className="text-2xl font-bold">{variant.title}</h1>
              <p className="text-sm text-purple-200">{variant.subtitle}</p>
            </div>
          </div>
          {actions(true)}
        </header>

        {loading ? (
          <LoadingBlock testId="monitor-loading" line={variant.loadingLine} />
        ) : (
          <>
            <ProcessFigures
              variant="local"
              figures={[
                { label: "Total Processes", value: view.total, testId: "figure-total" },
                {
                  label: "Running Apps",
                  value: view.applicationGroups.length,
                  testId: "figure-apps",
                },
                {
                  label: "System Processes",
                  value: view.systemProcesses.length,
                  testId: "figure-system",
                },
                {
                  label: "Suspicious Processes",
                  value: view.flagged.length,
                  testId: "figure-suspicious",
                },
              ]}
            />

            {variant.aiScan && recommendations.length > 0 ? (
              <Alert data-testid="ai-recommendation">
                <AlertDescription>
                  🧠 <strong>Quorel AI Recommendation </strong>
                  {recommendationTail(recommendations)}
                </AlertDescription>
              </Alert>
            ) : null}

            <SearchBox
              variant="local"
              value={search}
              onChange={setSearch}
              placeholder="Search processes by name or PID..."
            />

            {customShown ? customPanel : null}

            {errorText !== "" ? (
              <Alert variant="destructive" data-testid="monitor-warning">
                <AlertDescription>{errorText + OUTDATED_SUFFIX}</AlertDescription>
              </Alert>
            ) : null}

            {view.flagged.length > 0 ? (
              <>
                <Alert variant="destructive" data-testid="flagged-alert">
                  <AlertDescription>{flaggedAlertText(view.flagged.length)}</AlertDescription>
                </Alert>
                <FlaggedCard
                  variant="local"
                  testId="flagged-card"
                  groups={view.flaggedGroups}
                  title="🚨 Suspicious Processes Detected"
                  rowTestId="flagged-row"
                />
              </>
            ) : null}

            <div className="grid gap-6 md:grid-cols-2">
              <ApplicationAndSystemCards
                variant="local"
                applicationGroups={view.applicationGroups}
                systemProcesses={view.systemProcesses}
                applicationsTitle={`Applications (${view.applicationGroups.length})`}
                systemTitle={`System Processes (${view.systemProcesses.length})`}
                applicationsEmpty="No applications found matching your search."
                systemEmpty="No system processes found matching your search."
              />
            </div>

            <p className="text-center text-xs text-purple-300" data-testid="monitor-footer">
              {footerText(view.filtered.length, view.total, search)}
            </p>
          </>
        )}
      </div>
      {overlay}
    </Background>
  );
}

function HeaderActions(props: {
  refreshing: boolean;
  onRefresh: () => void;
  onToggleCustom: () => void;
  onScan?: () => void;
  onBack: () => void;
}) {
  return (
    <div className="flex flex-wrap items-center justify-center gap-2">
      <Button variant="outline" onClick={props.onRefresh} disabled={props.refreshing}>
        <RefreshCw className={props.refreshing ? "h-4 w-4 animate-spin" : "h-4 w-4"} />
        {props.refreshing ? "Refreshing..." : "Refresh"}
      </Button>
      <Button variant="outline" onClick={props.onToggleCustom}>
        <Settings className="h-4 w-4" />
        Custom Apps
      </Button>
      {props.onScan ? (
        <Button onClick={props.onScan}>
          <Brain className="h-4 w-4" />
          Run AI Scan
        </Button>
      ) : null}
      <Button variant="secondary" onClick={props.onBack}>
        <ArrowLeft className="h-4 w-4" />
        Back to Dashboard
      </Button>
    </div>
  );
}
