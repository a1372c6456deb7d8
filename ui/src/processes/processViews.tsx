// Small view pieces shared by the screens that show a list of processes: the live monitor, the
// video session monitor and the local system screen. Where the screens look different, the
// difference is a prop; the defaults are the live monitor's look.
import type { KeyboardEvent, ReactNode } from "react";
import { Activity, AlertTriangle, Clock, Search, Settings, Shield } from "lucide-react";
import { Background } from "../shared/Background";
import {
  Alert,
  AlertDescription,
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Input,
  type BadgeVariant,
} from "../shared/controls";
import { formatHms } from "./lifetime";
import type { ProcessInfo } from "./processInfo";

export function Banner({
  text,
  tone,
  testId,
}: {
  text: string;
  tone: "warning" | "danger";
  testId: string;
}) {
  const colours = tone === "danger" ? "" : "border-amber-500/50 bg-amber-500/10 text-amber-100";
  return (
    <Alert
      variant={tone === "danger" ? "destructive" : "default"}
      className={colours}
      data-testid={testId}
    >
      <div className="flex items-start gap-2">
        <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" />
        <AlertDescription>{text}</AlertDescription>
      </div>
    </Alert>
  );
}

/** The classes of a figure card's content, label and value. */
export interface FigureLook {
  content: string;
  label: string;
  value: string;
}

export const LIVE_FIGURE: FigureLook = {
  content: "pt-6",
  label: "text-sm text-purple-200/80",
  value: "text-3xl font-bold",
};
export const VIDEO_FIGURE: FigureLook = {
  content: "pt-4",
  label: "text-xs text-purple-200/80",
  value: "text-2xl font-bold",
};
export const LOCAL_FIGURE: FigureLook = {
  content: "p-4",
  label: "text-sm text-purple-200",
  value: "text-3xl font-bold",
};

export function Figure({
  label,
  value,
  testId,
  look = LIVE_FIGURE,
}: {
  label: string;
  value: number;
  testId: string;
  look?: FigureLook;
}) {
  return (
    <Card>
      <CardContent className={look.content}>
        <p className={look.label}>{label}</p>
        <p className={look.value} data-testid={testId}>
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

/** How a process row is drawn: its classes, its title's test id, and whether the PID line is spans or plain text. */
export interface RowLook {
  row: string;
  titleTestId: string;
  details: string;
  plainDetails: boolean;
}

export const SESSION_ROW: RowLook = {
  row: "flex items-center justify-between gap-2 rounded-md bg-white/5 px-3 py-2",
  titleTestId: "process-title",
  details: "flex gap-2 text-xs text-purple-200/70",
  plainDetails: false,
};

export const LOCAL_ROW: RowLook = {
  row: "flex items-center justify-between rounded-md bg-white/5 px-3 py-2",
  titleTestId: "row-title",
  details: "text-xs text-purple-300",
  plainDetails: true,
};

export interface ProcessRowProps {
  title: string;
  pid: string;
  /** How many processes the row stands for; more than one is shown after the PID. */
  count?: number;
  badge: string;
  badgeVariant: BadgeVariant;
  testId?: string;
  look?: RowLook;
}

export function ProcessRow({
  title,
  pid,
  count = 1,
  badge,
  badgeVariant,
  testId = "process-row",
  look = SESSION_ROW,
}: ProcessRowProps) {
  return (
    <div className={look.row} data-testid={testId}>
      <div className="min-w-0">
        <p className="truncate font-medium" data-testid={look.titleTestId}>
          {title}
        </p>
        <p className={look.details}>
          {look.plainDetails ? (
            <>
              {"PID: " + pid}
              {count > 1 ? ` • ${count} processes` : ""}
            </>
          ) : (
            <>
              <span>PID: {pid}</span>
              {count > 1 ? (
                <>
                  <span>•</span>
                  <span>{count} processes</span>
                </>
              ) : null}
            </>
          )}
        </p>
      </div>
      <Badge variant={badgeVariant}>{badge}</Badge>
    </div>
  );
}

/** A row for a group of processes of one application. */
export function GroupRow({
  group,
  ...rest
}: { group: { cleanName: string; pid: string; processCount: number } } & Omit<
  ProcessRowProps,
  "title" | "pid" | "count"
>) {
  return (
    <ProcessRow title={group.cleanName} pid={group.pid} count={group.processCount} {...rest} />
  );
}

export interface ProcessCardProps<T> {
  testId: string;
  className?: string;
  title: ReactNode;
  titleClassName?: string;
  contentClassName: string;
  items: readonly T[];
  renderItem: (item: T, index: number) => ReactNode;
  /** Shown instead of the rows when there are none; without it an empty card stays empty. */
  emptyText?: string;
  emptyClassName?: string;
}

/** A card holding a list of process rows. */
export function ProcessCard<T>(props: ProcessCardProps<T>) {
  return (
    <Card className={props.className} data-testid={props.testId}>
      <CardHeader>
        <CardTitle className={props.titleClassName}>{props.title}</CardTitle>
      </CardHeader>
      <CardContent className={props.contentClassName}>
        {props.items.length === 0 && props.emptyText !== undefined ? (
          <p className={props.emptyClassName}>{props.emptyText}</p>
        ) : (
          props.items.map(props.renderItem)
        )}
      </CardContent>
    </Card>
  );
}

type Group = { cleanName: string; pid: string; processCount: number };

/** How a screen draws its cards of process rows. */
export interface ProcessListLook {
  titleClassName?: string;
  contentClassName: string;
  emptyClassName: string;
  row?: RowLook;
  applicationBadge: BadgeVariant;
  systemBadge: BadgeVariant;
  applicationRowTestId?: string;
  systemRowTestId?: string;
}

/** The card of flagged application groups, each row marked ALERT. */
export function FlaggedCard(props: {
  testId: string;
  groups: readonly Group[];
  title: ReactNode;
  titleClassName: string;
  contentClassName: string;
  rowTestId?: string;
  row?: RowLook;
}) {
  return (
    <ProcessCard
      testId={props.testId}
      className="border-red-500/50"
      titleClassName={props.titleClassName}
      title={props.title}
      contentClassName={props.contentClassName}
      items={props.groups}
      renderItem={(group) => (
        <GroupRow
          key={group.cleanName}
          testId={props.rowTestId}
          look={props.row}
          group={group}
          badge="ALERT"
          badgeVariant="destructive"
        />
      )}
    />
  );
}

/** The applications card and the system processes card, side by side in the caller's layout. */
export function ApplicationAndSystemCards(props: {
  applicationGroups: readonly Group[];
  systemProcesses: readonly ProcessInfo[];
  applicationsTitle: ReactNode;
  systemTitle: ReactNode;
  applicationsEmpty: string;
  systemEmpty: string;
  look: ProcessListLook;
}) {
  const { look } = props;
  const card = {
    titleClassName: look.titleClassName,
    contentClassName: look.contentClassName,
    emptyClassName: look.emptyClassName,
  };
  return (
    <>
      <ProcessCard
        {...card}
        testId="applications-card"
        title={props.applicationsTitle}
        items={props.applicationGroups}
        emptyText={props.applicationsEmpty}
        renderItem={(group) => (
          <GroupRow
            key={group.cleanName}
            testId={look.applicationRowTestId}
            look={look.row}
            group={group}
            badge="APP"
            badgeVariant={look.applicationBadge}
          />
        )}
      />
      <ProcessCard
        {...card}
        testId="system-card"
        title={props.systemTitle}
        items={props.systemProcesses}
        emptyText={props.systemEmpty}
        renderItem={(process, index) => (
          <ProcessRow
            key={`${process.pid}-${index}`}
            testId={look.systemRowTestId}
            look={look.row}
            title={process.name}
            pid={process.pid}
            badge="SAFE"
            badgeVariant={look.systemBadge}
          />
        )}
      />
    </>
  );
}

/** A session screen's process cards: the suspicious card when anything is flagged, then the applications and system cards. */
export function SessionProcessCards(props: {
  classification: {
    flagged: readonly ProcessInfo[];
    flaggedGroups: readonly Group[];
    applicationGroups: readonly Group[];
    systemProcesses: readonly ProcessInfo[];
  };
  iconClassName: string;
  flaggedTitleClassName: string;
  flaggedContentClassName: string;
  systemLabel: string;
  applicationsEmpty: string;
  systemEmpty: string;
  look: ProcessListLook;
  /** When given, the applications and system cards sit in a div of this class. */
  listsClassName?: string;
}) {
  const { classification, iconClassName } = props;
  const lists = (
    <ApplicationAndSystemCards
      applicationGroups={classification.applicationGroups}
      systemProcesses={classification.systemProcesses}
      applicationsTitle={
        <>
          <Activity className={iconClassName} />
          Applications ({classification.applicationGroups.length})
        </>
      }
      systemTitle={
        <>
          <Shield className={iconClassName} />
          {props.systemLabel} ({classification.systemProcesses.length})
        </>
      }
      applicationsEmpty={props.applicationsEmpty}
      systemEmpty={props.systemEmpty}
      look={props.look}
    />
  );
  return (
    <>
      {classification.flagged.length > 0 && (
        <FlaggedCard
          testId="suspicious-card"
          groups={classification.flaggedGroups}
          titleClassName={props.flaggedTitleClassName}
          title={
            <>
              <Shield className={iconClassName} />
              Suspicious Processes
            </>
          }
          contentClassName={props.flaggedContentClassName}
        />
      )}
      {props.listsClassName === undefined ? (
        lists
      ) : (
        <div className={props.listsClassName}>{lists}</div>
      )}
    </>
  );
}

export function SearchBox(props: {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  iconClassName?: string;
}) {
  return (
    <div className="relative">
      <Search className={props.iconClassName ?? "absolute left-3 top-3 h-4 w-4 text-purple-300"} />
      <Input
        className="pl-9"
        placeholder={props.placeholder}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </div>
  );
}

/** The input and button that add a custom suspicious application. */
export function CustomAppEntry(props: {
  value: string;
  onChange: (text: string) => void;
  onAdd: () => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
  placeholder: string;
}) {
  return (
    <div className="flex gap-2">
      <Input
        placeholder={props.placeholder}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
        onKeyDown={props.onKeyDown}
      />
      <Button onClick={props.onAdd} disabled={props.value.trim() === ""}>
        Add
      </Button>
    </div>
  );
}

/** The right-hand side of a session screen's header: the time left, then any extra buttons, then expire, custom apps and back. */
export function SessionActions(props: {
  remaining: number;
  expiring: boolean;
  onExpire: () => void;
  expireLabel: string;
  showCustomApps: boolean;
  onToggleCustomApps: () => void;
  onBack: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="flex items-center gap-1 font-mono text-lg" data-testid="remaining">
        <Clock className="h-5 w-5 text-purple-300" />
        {formatHms(props.remaining)}
      </span>
      {props.children}
      <Button variant="destructive" onClick={props.onExpire} disabled={props.expiring}>
        {props.expiring ? "Expiring..." : props.expireLabel}
      </Button>
      {props.showCustomApps && (
        <Button variant="outline" onClick={props.onToggleCustomApps}>
          <Settings className="h-4 w-4" />
          Custom Apps
        </Button>
      )}
      <Button variant="outline" onClick={props.onBack}>
        Back to Dashboard
      </Button>
    </div>
  );
}

export function StoredCustomApps({ apps }: { apps: readonly string[] }) {
  return (
    <div
      className="rounded-lg border border-purple-400/20 bg-white/5 p-3"
      data-testid="stored-custom-apps"
    >
      <p className="mb-2 text-sm font-medium">Custom Suspicious Apps:</p>
      <div className="flex flex-wrap gap-2">
        {apps.map((app) => (
          <Badge key={app} variant="outline">
            {app}
          </Badge>
        ))}
      </div>
    </div>
  );
}

export function SessionErrorPage({ error, onBack }: { error: string; onBack: () => void }) {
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
