// The interviewer's waiting room: follows the session live, shares its ID and starts monitoring.
// The video waiting room is the same view with its own destination and a video-call entry.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { Check, CheckCircle, Clock, Copy, Play } from "lucide-react";
import { Background } from "../shared/Background";
import {
  Alert,
  AlertDescription,
  Badge,
  BusyButton,
  Button,
  Card,
  CardContent,
  PageHeader,
} from "../shared/controls";
import type { GuardedScreenProps } from "../shared/screenProps";
import { useToast } from "../shared/toast";
import { copyTextToClipboard } from "./clipboardCopy";
import {
  asSessionDocument,
  buildStart,
  REPORT_PERIOD_SECONDS,
  type SessionDocument,
} from "../processes/sessionDocument";
import { updateSession, watchSession } from "./sessionDocumentStore";

export const START_DELAY_MS = 1500;
export const COPIED_NOTICE_MS = 2000;

export const SESSION_NOT_FOUND = "Session not found.";
export const SESSION_NOT_READABLE = "Missing or insufficient permissions.";
export const SESSION_UNKNOWN_ALERT =
  "Session not found. Please check the session ID and try again.";

export interface WaitingRoomOptions {
  /** Where a successful start leads. */
  destination(sessionId: string): string;
  /** Shown inside the "Status" entry above the badge. */
  statusExtra?(session: SessionDocument): ReactNode;
}

export interface WaitingRoomTexts {
  subtitle: string;
  heading: string;
  line: string;
  badge: string;
  startButton: string;
}

/** The texts of the screen for whether the candidate has joined and whether a start is under way. */
export function waitingRoomTexts(candidateJoined: boolean, starting: boolean): WaitingRoomTexts {
  if (!candidateJoined) {
    return {
      subtitle: "Waiting for candidate to join",
      heading: "Waiting for Candidate",
      line: "Share the session details below with your candidate to get started.",
      badge: "Waiting",
      startButton: "Start Without Candidate",
    };
  }
  return {
    subtitle: starting ? "Starting monitoring..." : "Candidate connected! Ready to start.",
    heading: "Candidate Connected!",
    line: starting
      ? "Starting monitoring session..."
      : "Your candidate has joined the session. Ready to begin monitoring.",
    badge: starting ? "Starting..." : "Connected - Ready",
    startButton: "Start Monitoring Now",
  };
}

export const interviewWaitingRoomOptions: WaitingRoomOptions = {
  destination: (sessionId) => `/monitor/${sessionId}`,
};

export function WaitingRoomView({
  sessionId,
  options,
}: {
  sessionId: string | undefined;
  options: WaitingRoomOptions;
}) {
  const navigate = useNavigate();
  const { toast } = useToast();
  const [session, setSession] = useState<SessionDocument | null>(null);
  const [error, setError] = useState("");
  const [copied, setCopied] = useState(false);
  const [starting, setStarting] = useState(false);
  // Clicks arrive faster than state updates; the ref makes the second one a no-op at once.
  const startingRef = useRef(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const later = (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      run();
    }, ms);
    timers.current.add(timer);
    return timer;
  };

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  useEffect(() => {
    if (!sessionId) return;
    return watchSession(
      sessionId,
      (data) => {
        if (data) {
          setSession(asSessionDocument(data));
          setError("");
        } else {
          setError(SESSION_NOT_FOUND);
        }
      },
      (failure) => {
        console.error("Error fetching session:", failure);
        setError(SESSION_NOT_READABLE);
      },
    );
  }, [sessionId]);

  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const copyId = async () => {
    if (!sessionId) return;
    await copyTextToClipboard(sessionId);
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = later(COPIED_NOTICE_MS, () => setCopied(false));
  };

  const start = async () => {
    if (startingRef.current || !sessionId) return;
    startingRef.current = true;
    setStarting(true);
    try {
      await updateSession(sessionId, { ...buildStart(new Date()) });
    } catch (failure) {
      console.error("Error starting monitoring:", failure);
      toast({
        title: "Error",
        description: "Failed to start monitoring. Please try again.",
        variant: "destructive",
      });
      startingRef.current = false;
      setStarting(false);
      return;
    }
    // Stays "starting" until the monitor opens.
    later(START_DELAY_MS, () => navigate(options.destination(sessionId)));
  };

  if (!sessionId || error !== "" || !session) {
    return (
      <Background>
        <div className="flex min-h-screen items-center justify-center px-4">
          <Alert variant="destructive" className="max-w-md">
            <AlertDescription>{error || SESSION_UNKNOWN_ALERT}</AlertDescription>
          </Alert>
        </div>
      </Background>
    );
  }

  const joined = session.candidateJoined === true;
  const texts = waitingRoomTexts(joined, starting);

  return (
    <Background>
      <div className="mx-auto max-w-3xl px-4 py-10">
        <PageHeader
          title="Session Ready"
          subtitle={texts.subtitle}
          subtitleTestId="waiting-subtitle"
          backLabel="Back to dashboard"
          onBack={() => navigate("/dashboard")}
        />

        <Card>
          <CardContent className="space-y-6 pt-6">
            <div className="flex flex-col items-center text-center">
              {joined ? (
                <CheckCircle className="mb-3 h-14 w-14 text-green-400" />
              ) : (
                <Clock className="mb-3 h-14 w-14 animate-pulse text-purple-300" />
              )}
              <h2 className="text-2xl font-semibold">{texts.heading}</h2>
              <p className="mt-1 text-purple-200/80">{texts.line}</p>
            </div>

            <div className="space-y-4 rounded-lg border border-purple-400/20 bg-white/5 p-4">
              <div>
                <p className="mb-1 text-sm text-purple-300">Session ID</p>
                <div className="flex items-center gap-2">
                  <code
                    className="flex-1 rounded-md bg-black/30 px-4 py-3 text-center font-mono text-2xl tracking-wider"
                    data-testid="session-id"
                  >
                    {sessionId}
                  </code>
                  <Button
                    variant="outline"
                    size="icon"
                    aria-label="Copy session ID"
                    onClick={() => void copyId()}
                  >
                    {copied ? (
                      <Check className="h-4 w-4 text-green-400" />
                    ) : (
                      <Copy className="h-4 w-4" />
                    )}
                  </Button>
                </div>
                {copied && <p className="mt-1 text-xs text-green-400">Copied to clipboard!</p>}
              </div>
              <div>
                <p className="mb-1 text-sm text-purple-300">Session Name</p>
                <p className="font-medium" data-testid="session-name">
                  {session.name}
                </p>
              </div>
              <div>
                <p className="mb-1 text-sm text-purple-300">Status</p>
                {options.statusExtra?.(session)}
                <Badge variant={joined ? "default" : "secondary"} data-testid="session-status">
                  {texts.badge}
                </Badge>
              </div>
            </div>

            <div className="rounded-lg border border-purple-400/20 bg-white/5 p-4 text-sm">
              <h4 className="mb-1 font-semibold">Session Settings:</h4>
              <p>
                Refresh Rate: <span>{REPORT_PERIOD_SECONDS}s</span>
              </p>
            </div>

            <div className="flex gap-3">
              <BusyButton
                className="flex-1"
                size="lg"
                onClick={() => void start()}
                busy={starting}
                busyLabel="Starting..."
              >
                <Play className="h-4 w-4" />
                {texts.startButton}
              </BusyButton>
              <Button
                className="flex-1"
                size="lg"
                variant="outline"
                onClick={() => navigate("/dashboard")}
              >
                Back to Dashboard
              </Button>
            </div>

            <div className="rounded-lg border border-purple-400/20 bg-white/5 p-4 text-sm">
              <h4 className="mb-2 font-semibold">Instructions for Candidate:</h4>
              <ol className="space-y-1 text-purple-200/90">
                <li>1. Go to the join session page</li>
                <li>
                  2. Enter the Session ID: <span className="font-mono">{sessionId}</span>
                </li>
                <li>3. Enter the session password you provided</li>
                <li>4. Click "Join Session" to connect</li>
              </ol>
            </div>
          </CardContent>
        </Card>
      </div>
    </Background>
  );
}

export default function WaitingRoomScreen({
  sessionId,
}: GuardedScreenProps & { sessionId: string }) {
  return <WaitingRoomView sessionId={sessionId} options={interviewWaitingRoomOptions} />;
}
