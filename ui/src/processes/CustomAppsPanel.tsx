import { useState, type KeyboardEvent } from "react";
import { X } from "lucide-react";
import { Badge, Button, Card, CardContent, CardHeader, CardTitle } from "../shared/controls";
import { CustomAppEntry } from "./CustomAppEntry";
import type { ProcessViewVariant } from "./processViewVariant";

const PLACEHOLDER = "Enter app name to flag as suspicious";
const HELP = "Apps added here will be flagged as suspicious when detected in the process list.";

const LOOKS: Record<
  ProcessViewVariant,
  { header: string; title?: string; placeholder: string; help: string; helpClass: string }
> = {
  live: {
    header: "flex-row items-center justify-between space-y-0",
    title: "text-lg",
    placeholder: PLACEHOLDER,
    help: HELP,
    helpClass: "text-xs text-purple-200/70",
  },
  video: {
    header: "flex-row items-center justify-between space-y-0",
    title: "text-lg",
    placeholder: `${PLACEHOLDER} (e.g., 'discord', 'slack')`,
    help: `${HELP} Use partial names for broader matching (e.g., "discord" will match "Discord.app").`,
    helpClass: "text-xs text-purple-200/70",
  },
  local: {
    header: "flex flex-row items-center justify-between",
    placeholder: PLACEHOLDER,
    help: HELP,
    helpClass: "text-xs text-purple-300",
  },
};

/**
 * The panel where an interviewer (or the local user) manages custom suspicious applications:
 * an entry line, the current names with a remove button each, and what adding does.
 */
export function CustomAppsPanel(props: {
  variant: ProcessViewVariant;
  apps: readonly string[];
  /** Adds a typed name; true when it was taken (the entry then empties). */
  onAdd: (typed: string) => boolean;
  onRemove: (app: string) => void;
  onClose: () => void;
}) {
  const { variant } = props;
  const look = LOOKS[variant];
  const [entry, setEntry] = useState("");
  const add = () => {
    if (props.onAdd(entry)) setEntry("");
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    add();
  };
  return (
    <Card data-testid="custom-panel">
      <CardHeader className={look.header}>
        <CardTitle className={look.title}>Manage Custom Suspicious Apps</CardTitle>
        <Button variant="ghost" size="icon" aria-label="Close" onClick={props.onClose}>
          <X className="h-4 w-4" />
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        <CustomAppEntry
          value={entry}
          onChange={setEntry}
          onAdd={add}
          onKeyDown={onKey}
          placeholder={look.placeholder}
        />
        {props.apps.length > 0 && (
          <div>
            <p className="mb-2 text-sm font-medium">Current Custom Apps:</p>
            <CustomAppChips variant={variant} apps={props.apps} onRemove={props.onRemove} />
          </div>
        )}
        {variant === "video" && (
          <div className="rounded-lg border border-purple-400/20 bg-white/5 p-3">
            <p className="mb-2 text-sm font-medium">Default Suspicious Apps:</p>
            <div className="flex flex-wrap gap-2">
              <Badge variant="destructive">Cluely</Badge>
              <Badge variant="destructive">Interview Coder</Badge>
            </div>
          </div>
        )}
        <p className={look.helpClass}>{look.help}</p>
      </CardContent>
    </Card>
  );
}

/** The current names: badges in a row, or a grid of tiles in the video monitor's wide panel. */
function CustomAppChips(props: {
  variant: ProcessViewVariant;
  apps: readonly string[];
  onRemove: (app: string) => void;
}) {
  const { variant, apps, onRemove } = props;
  if (variant === "video") {
    return (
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
              onClick={() => onRemove(app)}
            >
              <X className="h-3 w-3" />
            </button>
          </div>
        ))}
      </div>
    );
  }
  const local = variant === "local";
  return (
    <div className="flex flex-wrap gap-2" data-testid={local ? undefined : "screen-custom-apps"}>
      {apps.map((app) => (
        <Badge
          key={app}
          variant={local ? "destructive" : "secondary"}
          className={local ? undefined : "gap-1"}
          data-testid={local ? "custom-name" : undefined}
        >
          {app}
          <button
            type="button"
            aria-label={`Remove ${app}`}
            className={local ? "ml-2" : "ml-1 hover:text-red-300"}
            onClick={() => onRemove(app)}
          >
            ×
          </button>
        </Badge>
      ))}
    </div>
  );
}
