import type { ReactNode } from "react";
import { Monitor, Video } from "lucide-react";
import { SessionActions } from "./SessionActions";
import type { SessionViewVariant } from "./SessionProcessCards";

const LOOKS: Record<
  SessionViewVariant,
  { icon: typeof Monitor; title: string; expire: string; named: boolean }
> = {
  live: { icon: Monitor, title: "Live Monitoring Session", expire: "Expire Session", named: false },
  // The video monitor names its session before the ID.
  video: { icon: Video, title: "Video Interview Session", expire: "End Session", named: true },
};

/** The header of a session monitor: icon, title, the session's name and ID, and its actions. */
export function MonitorHeader(props: {
  variant: SessionViewVariant;
  sessionId: string;
  sessionName?: string;
  remaining: number;
  expiring: boolean;
  onExpire: () => void;
  /** The interviewer's toggle of the custom applications panel; absent for the candidate. */
  onToggleCustomApps?: () => void;
  onBack: () => void;
  /** Extra buttons between the time left and the expire button. */
  children?: ReactNode;
}) {
  const look = LOOKS[props.variant];
  const Icon = look.icon;
  return (
    <header className="flex flex-wrap items-center justify-between gap-4">
      <div className="flex items-center gap-3">
        <Icon className="h-8 w-8 text-purple-300" />
        <div>
          <h1 className="text-2xl font-bold">{look.title}</h1>
          <p className="text-sm text-purple-200/80">
            {look.named && (
              <>
                <span data-testid="session-name">{props.sessionName}</span> •{" "}
              </>
            )}
            Session ID:{" "}
            <code className="rounded bg-black/30 px-2 py-0.5 font-mono" data-testid="session-id">
              {props.sessionId}
            </code>
          </p>
        </div>
      </div>
      <SessionActions
        remaining={props.remaining}
        expiring={props.expiring}
        onExpire={props.onExpire}
        expireLabel={look.expire}
        onToggleCustomApps={props.onToggleCustomApps}
        onBack={props.onBack}
      >
        {props.children}
      </SessionActions>
    </header>
  );
}
