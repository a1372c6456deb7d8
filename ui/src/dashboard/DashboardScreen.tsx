// The signed-in user's home: greeting, the six actions, and the recent sessions with their state.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import {
  Activity,
  AlertTriangle,
  Brain,
  Clock,
  Loader2,
  Monitor,
  PlusCircle,
  Square,
  UserPlus,
  Video,
  VideoIcon,
} from "lucide-react";
import { Background } from "../shared/Background";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  cn,
  ConfirmDialog,
} from "../shared/controls";
import { isSessionSuspicious } from "../processes/catalogue";
import { DownloadReportButton } from "../processes/EvidenceViews";
import { buildExpiry } from "../processes/sessionDocument";
import { EndReason } from "../processes/timeline";
import type { HomeScreenName } from "../shared/screenProps";
import type { SignedInUser } from "../shared/user";
import { formatHms } from "../processes/lifetime";
import {
  greetingName,
  hasRunningSession,
  relativeCreatedTime,
  rowView,
  type SessionRow,
} from "./sessionRows";
import { cleanUpExpiredSessions, loadSessionList } from "./sessionListing";
import { firestoreSessionList, type SessionListStore } from "./sessionListStore";

export interface DashboardScreenProps {
  user: SignedInUser;
  /** Signs out; on success the home screen returns to the welcome screen. */
  onSignOut: () => void;
  setCurrentScreen: (screen: HomeScreenName) => void;
}

export interface DashboardScreenOwnProps extends DashboardScreenProps {
  /** The session collection; the real one unless a test hands another. */
  store?: SessionListStore;
}

export default function DashboardScreen({
  user,
  onSignOut,
  store = firestoreSessionList,
}: DashboardScreenOwnProps) {
  const navigate = useNavigate();
  const [sessions, setSessions] = useState<SessionRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [, redraw] = useState(0);
  const shown = useRef(true);

  // Row figures are worked out at drawing time; the pointer moving redraws the screen.
  useEffect(() => {
    const onMove = () => redraw((n) => n + 1);
    window.addEventListener("mousemove", onMove);
    return () => window.removeEventListener("mousemove", onMove);
  }, []);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const loadList = useCallback(async () => {
    const uid = user?.uid;
    if (!uid) {
      console.log("⛔ No user.uid found");
      if (shown.current) setLoading(false);
      return;
    }
    const outcome = await loadSessionList(uid, store);
    if (!shown.current) return;
    if (outcome.ok) {
      setSessions(outcome.rows);
    } else {
      window.alert("Failed to fetch sessions: " + outcome.message);
      setSessions([]);
    }
    setLoading(false);
  }, [user, store]);

  useEffect(() => {
    console.log("👤 user passed to DashboardScreen:", user);
    console.log("📌 UID passed:", user?.uid);
    void loadList();
    if (user?.uid) void cleanUpExpiredSessions(user.uid, store);
  }, [user, store, loadList]);

  const [confirming, setConfirming] = useState<SessionRow | null>(null);

  // Ends the session as a monitor's expiry does; its record stays listed for a day.
  const expire = async (row: SessionRow) => {
    const id = row.id;
    setBusyId(id);
    try {
      const processes = Array.isArray(row.candidateProcesses) ? row.candidateProcesses : [];
      await store.expireSession(id, {
        ...buildExpiry({
          userId: user?.uid,
          finalProcessCount: processes.length,
          wasSuspicious: isSessionSuspicious(row),
          now: new Date(),
        }),
        endReason: EndReason.ByUser,
      });
      void loadList();
    } catch (error) {
      console.error("Error expiring session:", error);
    } finally {
      if (shown.current) setBusyId(null);
    }
  };

  const now = Date.now();
  const busy = hasRunningSession(sessions, now);
  const go =
    (path: string, blocked = false) =>
    () => {
      if (!blocked) navigate(path);
    };

  return (
    <Background>
      <div data-screen="DashboardScreen" className="mx-auto max-w-7xl space-y-8 p-6">
        <header className="flex flex-wrap items-center justify-between gap-4">
          <div className="flex items-center gap-4">
            <img src="/logo.png" alt="Logo" className="h-14 w-14 rounded-lg" />
            <div>
              <h1 className="text-3xl font-bold">{"Welcome back, " + greetingName(user)}</h1>
              <p className="text-purple-200">Choose an action to get started</p>
              {user?.email ? <p className="text-sm text-purple-300">{user.email}</p> : null}
            </div>
          </div>
          <Button variant="outline" onClick={onSignOut}>
            Sign Out
          </Button>
        </header>

        <div className="grid grid-cols-1 gap-6 md:grid-cols-2 lg:grid-cols-3">
          <ActionCard
            icon={<Monitor className="h-7 w-7" />}
            title="Monitor Own System"
            description="Initiate real-time monitoring of your local system processes to detect and flag any potentially suspicious or unauthorized activities instantly."
            button="Start Monitoring"
            onClick={go("/monitor")}
          />
          <ActionCard
            icon={<UserPlus className="h-7 w-7" />}
            title="Join Session"
            description="Monitor a remote system by entering a valid session ID and password - ensuring secure access and preventing any form of unauthorized behavior."
            button={busy ? "Session Active" : "Join Session"}
            disabled={busy}
            onClick={go("/join-session", busy)}
          />
          <ActionCard
            icon={<PlusCircle className="h-7 w-7" />}
            title="Create Session"
            description={
              busy
                ? "End your current session before creating a new one"
                : "Create a new monitoring session with custom settings and real-time alerts, allowing candidate to share their active processes with the interviewer."
            }
            button={busy ? "Session Active" : "New Session"}
            disabled={busy}
            dimmed={busy}
            onClick={go("/create-session", busy)}
          />
          <ActionCard
            icon={<Video className="h-7 w-7" />}
            title="Create Video Session"
            description="Launch a new video interview session with built-in screen sharing, real-time monitoring"
            button="Create Video Session"
            disabled={busy}
            onClick={go("/create-video-session", busy)}
          />
          <ActionCard
            icon={<VideoIcon className="h-7 w-7" />}
            title="Join Video Session"
            description="Join an ongoing video interview session using the session ID and password shared by your interviewer for secure and streamlined access."
            button="Join Video Session"
            disabled={busy}
            onClick={go("/video-join", busy)}
          />
          <ActionCard
            icon={<Brain className="h-7 w-7" />}
            title="Run AI System Check"
            description="AI-powered system analysis that checks your setup and provides personalized recommendations to improve performance and security"
            button="Run AI Analysis"
            onClick={go("/ai-session")}
          />
        </div>

        <Card>
          <CardHeader>
            <CardTitle className="flex items-center gap-2">
              <Activity className="h-5 w-5" />
              Your Recent Sessions
            </CardTitle>
          </CardHeader>
          <CardContent>
            {loading ? (
              <div className="flex items-center gap-2 text-purple-200">
                <Loader2 className="h-4 w-4 animate-spin" />
                Loading your sessions...
              </div>
            ) : sessions.length === 0 ? (
              <div className="py-6 text-center">
                <p>No sessions found.</p>
                <p className="text-sm text-purple-300">
                  Create your first monitoring session to get started!
                </p>
              </div>
            ) : (
              <div className="space-y-3">
                {sessions.map((row) => (
                  <SessionRowView
                    key={row.id}
                    row={row}
                    now={now}
                    expiring={busyId === row.id}
                    onExpire={() => setConfirming(row)}
                    onView={() => navigate("/monitor/" + row.id)}
                  />
                ))}
              </div>
            )}
          </CardContent>
        </Card>
      </div>
      <ConfirmDialog
        open={confirming !== null}
        title="Expire this session?"
        confirmLabel="Expire"
        onConfirm={() => {
          const row = confirming;
          setConfirming(null);
          if (row) void expire(row);
        }}
        onCancel={() => setConfirming(null)}
      >
        "{confirming ? rowView(confirming, now).title : ""}" ends for both of you at once and cannot
        be started again; the candidate's computer stops sharing its processes. Its record stays
        here, read-only, for 24 hours.
      </ConfirmDialog>
    </Background>
  );
}

function ActionCard(props: {
  icon: ReactNode;
  title: string;
  description: string;
  button: string;
  onClick: () => void;
  disabled?: boolean;
  dimmed?: boolean;
}) {
  return (
    <Card data-testid="action-card" className={cn("flex flex-col", props.dimmed && "opacity-50")}>
      <CardHeader>
        <div className="mb-2 text-purple-300">{props.icon}</div>
        <CardTitle>{props.title}</CardTitle>
        <CardDescription>{props.description}</CardDescription>
      </CardHeader>
      <CardContent className="mt-auto">
        <Button
          className={cn("w-full", props.disabled && "opacity-50")}
          disabled={props.disabled}
          onClick={props.onClick}
        >
          {props.button}
        </Button>
      </CardContent>
    </Card>
  );
}

const BADGE_CLASS = {
  Ended: "bg-gray-500 text-white",
  Active: "bg-green-600 text-white",
  Expired: "bg-red-600 text-white",
} as const;
const WORD_CLASS = {
  Ended: "text-gray-400",
  Suspicious: "text-red-400",
  Clean: "text-green-400",
} as const;

function SessionRowView(props: {
  row: SessionRow;
  now: number;
  expiring: boolean;
  onExpire: () => void;
  onView: () => void;
}) {
  const { row } = props;
  const view = rowView(row, props.now);
  return (
    <div
      data-testid="session-row"
      data-session-id={row.id}
      className={cn(
        "flex flex-wrap items-center justify-between gap-3 rounded-lg border p-4",
        view.suspicious ? "border-red-500/50 bg-red-500/10" : "border-purple-400/20 bg-white/5",
      )}
    >
      <div className="min-w-0 space-y-1">
        <div className="flex items-center gap-2">
          <span className="font-semibold" data-testid="session-title">
            {view.title}
          </span>
          {view.suspicious ? (
            <AlertTriangle className="h-4 w-4 text-red-400" aria-label="warning" />
          ) : null}
          <Badge className={BADGE_CLASS[view.badge]} data-testid="session-badge">
            {view.badge}
          </Badge>
        </div>
        <p className="text-sm text-purple-200" data-testid="session-details">
          {"ID: "}
          <span className="font-mono">{row.id}</span>
          {" • " + relativeCreatedTime(row.createdAt) + " • " + view.processCount + " processes"}
          {view.detectionCount > 0 ? (
            <span className="text-red-400">
              {" • " + view.detectionCount + " suspicious detections"}
            </span>
          ) : null}
        </p>
        {view.running ? (
          <p
            className="flex items-center gap-1 text-sm text-purple-200"
            data-testid="session-remaining"
          >
            <Clock className="h-4 w-4" />
            {"Time remaining: " + formatHms(view.remaining)}
          </p>
        ) : null}
      </div>
      <div className="flex items-center gap-3">
        <span
          className={cn("flex items-center gap-1 text-sm font-medium", WORD_CLASS[view.statusWord])}
          data-testid="session-status"
        >
          {view.statusWord === "Suspicious" ? <AlertTriangle className="h-4 w-4" /> : null}
          {view.statusWord}
        </span>
        {view.running ? (
          <Button variant="outline" size="sm" disabled={props.expiring} onClick={props.onExpire}>
            <Square className="h-3 w-3" />
            {props.expiring ? "Expiring..." : "Expire"}
          </Button>
        ) : null}
        <DownloadReportButton session={row} sessionId={row.id} />
        <Button variant="outline" size="sm" onClick={props.onView}>
          View
        </Button>
      </div>
    </div>
  );
}
