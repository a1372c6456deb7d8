// The candidate's join screen. The video join screen is the same view with its own texts, host
// command and destination.
import { useId, useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { LogIn } from "lucide-react";
import { Background } from "../shared/Background";
import {
  Alert,
  AlertDescription,
  BackButton,
  BusyButton,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Input,
  Label,
  PasswordInput,
  ConfirmDialog,
} from "../shared/controls";
import type { GuardedScreenProps } from "../shared/screenProps";
import { consentNotice } from "./consentNotice";
import { joinSession, type JoinVariant } from "./joinSessionFlow";
import type { SessionDocument } from "../processes/sessionDocument";
import { readSession, sessionDocumentPath, updateSession } from "./sessionDocumentStore";
import { deployment } from "../shared/config";
import { requestAdmission } from "./admissionRequest";
import { currentIdToken, invokeAsUser } from "./sessionHostCalls";

export interface JoinScreenBox {
  title: string;
  lines: string[];
}

export interface JoinScreenTexts {
  title: string;
  intro: string;
  idLabel: string;
  idPlaceholder: string;
  button: string;
  buttonBusy: string;
  boxes: JoinScreenBox[];
}

export interface JoinScreenOptions {
  texts: JoinScreenTexts;
  variant: JoinVariant;
}

export const interviewJoinVariant: JoinVariant = {
  kind: "interview",
  readingLine: "Reading session at:",
  failureLogLine: "Join session error:",
  hostCall: (sessionId, userId) => ({
    command: "join_session_and_start_monitoring",
    args: { sessionId, userId },
  }),
  destination: (sessionId) => `/monitor/${sessionId}`,
};

export const interviewJoinOptions: JoinScreenOptions = {
  texts: {
    title: "Join Session",
    intro: "Enter the session ID and password to join a monitoring session",
    idLabel: "Session ID",
    idPlaceholder: "Enter session ID",
    button: "Join Session",
    buttonBusy: "Verifying...",
    boxes: [
      {
        title: "How it works:",
        lines: [
          "• Enter the session ID provided by the session creator",
          "• Provide the correct password to authenticate",
          "• You'll be told exactly what is shared, and asked to agree, before you join",
          "• Once joined, this computer shares its running programs with the interviewer until the session ends",
        ],
      },
    ],
  },
  variant: interviewJoinVariant,
};

export function JoinSessionView({
  user,
  options,
}: GuardedScreenProps & { options: JoinScreenOptions }) {
  const navigate = useNavigate();
  const ids = useId();
  const [sessionId, setSessionId] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [verifying, setVerifying] = useState(false);
  const [showPassword, setShowPassword] = useState(false);
  const [consentFor, setConsentFor] = useState<SessionDocument | null>(null);
  const answerConsent = useRef<((agreed: boolean) => void) | null>(null);
  const { texts } = options;

  const askConsent = (session: SessionDocument) =>
    new Promise<boolean>((resolve) => {
      answerConsent.current = resolve;
      setConsentFor(session);
    });
  const answer = (agreed: boolean) => {
    answerConsent.current?.(agreed);
    answerConsent.current = null;
    setConsentFor(null);
  };
  const notice = consentFor ? consentNotice(consentFor) : null;

  const join = () => {
    if (verifying) return;
    void joinSession(sessionId, password, { uid: user.uid, email: user.email }, options.variant, {
      documentPath: sessionDocumentPath,
      admit: (id, typed, video) =>
        requestAdmission(id, typed, video, {
          fetch: (input, init) => fetch(input, init),
          functionsBaseUrl: deployment.functionsBaseUrl,
          idToken: currentIdToken,
        }),
      readSession,
      invokeHost: (command, args) => invokeAsUser(command, args),
      updateSession,
      navigate: (path) => navigate(path),
      setVerifying,
      setError,
      now: () => new Date(),
      askConsent,
    });
  };

  // Enter joins even while the button waits for an empty field, so the missing field is named.
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    join();
  };

  return (
    <Background>
      <div className="flex min-h-screen flex-col items-center justify-center px-4 py-10">
        <Card className="w-full max-w-md">
          <CardHeader>
            <div className="flex items-center gap-3">
              <BackButton label="Back to dashboard" onClick={() => navigate("/dashboard")} />
              <CardTitle>{texts.title}</CardTitle>
            </div>
            <div className="flex flex-col items-center pt-4 text-center">
              <LogIn className="mb-3 h-12 w-12 text-purple-300" />
              <p className="text-sm text-purple-200/80">{texts.intro}</p>
            </div>
          </CardHeader>
          <CardContent className="space-y-4">
            {error !== "" && (
              <Alert variant="destructive">
                <AlertDescription>{error}</AlertDescription>
              </Alert>
            )}
            <div className="space-y-2">
              <Label htmlFor={`${ids}-id`}>{texts.idLabel}</Label>
              <Input
                id={`${ids}-id`}
                className="font-mono"
                value={sessionId}
                onChange={(e) => setSessionId(e.target.value)}
                onKeyDown={onKeyDown}
                placeholder={texts.idPlaceholder}
                disabled={verifying}
              />
            </div>
            <div className="space-y-2">
              <Label htmlFor={`${ids}-password`}>Password</Label>
              <PasswordInput
                id={`${ids}-password`}
                value={password}
                onChange={setPassword}
                onKeyDown={onKeyDown}
                placeholder="Enter session password"
                disabled={verifying}
                shown={showPassword}
                onToggle={() => setShowPassword((shown) => !shown)}
              />
            </div>
            <BusyButton
              className="w-full"
              onClick={join}
              busy={verifying}
              busyLabel={texts.buttonBusy}
              disabled={sessionId === "" || password === ""}
            >
              {texts.button}
            </BusyButton>
            {texts.boxes.map((box) => (
              <div
                key={box.title}
                className="rounded-lg border border-purple-400/20 bg-white/5 p-4"
              >
                <h4 className="mb-2 font-semibold">{box.title}</h4>
                <ul className="space-y-1 text-sm text-purple-200/90">
                  {box.lines.map((line) => (
                    <li key={line}>{line}</li>
                  ))}
                </ul>
              </div>
            ))}
          </CardContent>
        </Card>
        <ConfirmDialog
          open={notice !== null}
          title={notice?.title ?? ""}
          confirmLabel={notice?.agree ?? ""}
          cancelLabel={notice?.decline}
          confirmVariant="default"
          onConfirm={() => answer(true)}
          onCancel={() => answer(false)}
        >
          {notice && (
            <div className="space-y-2" data-testid="consent-notice">
              {notice.paragraphs.map((p) => (
                <p key={p}>{p}</p>
              ))}
              <ul className="space-y-1">
                {notice.shared.map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
              <p>{notice.notShared}</p>
            </div>
          )}
        </ConfirmDialog>
        <div className="mt-6 flex gap-2" aria-hidden="true">
          <span className="h-2 w-2 animate-pulse rounded-full bg-purple-400" />
          <span className="h-2 w-2 animate-pulse rounded-full bg-indigo-400 [animation-delay:200ms]" />
          <span className="h-2 w-2 animate-pulse rounded-full bg-purple-300 [animation-delay:400ms]" />
        </div>
      </div>
    </Background>
  );
}

export default function JoinSessionScreen({ user }: GuardedScreenProps) {
  return <JoinSessionView user={user} options={interviewJoinOptions} />;
}
