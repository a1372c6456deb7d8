// The interviewer's create screen. The form and its rules are shared with the video create screen,
// which passes its own texts, field order and creation variant.
import { useId, useState, type KeyboardEvent, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { Plus, Shield } from "lucide-react";
import { Background } from "../shared/Background";
import {
  Badge,
  BusyButton,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Input,
  Label,
  PageHeader,
  PasswordInput,
} from "../shared/controls";
import type { GuardedScreenProps } from "../shared/screenProps";
import { useToast } from "../shared/toast";
import { addCustomApp, removeCustomApp } from "../processes/customApps";
import { checkCandidateEmail, createSession, type CreateSessionVariant } from "./createSessionFlow";
import { buildSessionCreate, REPORT_PERIOD_SECONDS } from "../processes/sessionDocument";
import { serverTime, createSessionWithPassword } from "./sessionDocumentStore";
import { invokeAsUser } from "./sessionHostCalls";
import { generateDefaultPassword, generateSessionId } from "./sessionId";
import { hashSessionPassword } from "./sessionPassword";

export type CreateFormField = "name" | "customApps" | "email" | "password";

export interface CreateScreenTexts {
  heading: string;
  subheading: string;
  cardTitle: string;
  namePlaceholder: string;
  emailHint: string;
  button: string;
  buttonBusy: string;
  nextSteps: string[];
}

export interface CreateScreenOptions<Prepared> {
  texts: CreateScreenTexts;
  fieldOrder: CreateFormField[];
  /** The button also waits for a candidate e-mail. */
  emailRequired: boolean;
  variant: CreateSessionVariant<Prepared>;
}

export const interviewCreateVariant: CreateSessionVariant<undefined> = {
  kind: "interview",
  checkForm: checkCandidateEmail,
  buildDocument: (input) => ({ ...buildSessionCreate(input, serverTime()) }),
  failureLogLine: "Error creating session:",
  failureNotice: { title: "Error", description: "Failed to create session. Please try again." },
  destination: (sessionId) => `/session-waiting/${sessionId}`,
};

export const interviewCreateOptions: CreateScreenOptions<undefined> = {
  texts: {
    heading: "Create Monitoring Session",
    subheading: "Set up a new process monitoring session",
    cardTitle: "Session Configuration",
    namePlaceholder: "e.g., Frontend Developer Interview",
    emailHint: "Only this email will be able to join the session.",
    button: "Create Session",
    buttonBusy: "Creating Session...",
    nextSteps: [
      "• A unique session ID will be generated",
      "• Session will wait for candidate to join",
      "• Monitoring starts when candidate joins and you begin the session",
      `• Refresh rate: ${REPORT_PERIOD_SECONDS} seconds`,
    ],
  },
  fieldOrder: ["name", "customApps", "email", "password"],
  emailRequired: true,
  variant: interviewCreateVariant,
};

export function CreateSessionView<Prepared>({
  user,
  options,
}: GuardedScreenProps & { options: CreateScreenOptions<Prepared> }) {
  const navigate = useNavigate();
  const { toast } = useToast();
  const ids = useId();
  const [name, setName] = useState("");
  const [appEntry, setAppEntry] = useState("");
  const [customApps, setCustomApps] = useState<string[]>([]);
  const [candidateEmail, setCandidateEmail] = useState("");
  // A fresh default each time the screen opens; the interviewer may reveal it before sharing.
  const [password, setPassword] = useState(() => generateDefaultPassword());
  const [showPassword, setShowPassword] = useState(false);
  const [creating, setCreating] = useState(false);
  const { texts } = options;

  const addApp = () => {
    const result = addCustomApp(customApps, appEntry);
    if (!result.added) return;
    setCustomApps(result.list);
    setAppEntry("");
  };

  const onAppKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    addApp();
  };

  const create = () => {
    if (creating) return;
    void createSession(
      { name, customApps, candidateEmail, password },
      { uid: user.uid, displayName: user.displayName },
      options.variant,
      {
        newSessionId: () => generateSessionId(),
        hashPassword: hashSessionPassword,
        writeSession: createSessionWithPassword,
        sendInvite: (payload) => invokeAsUser("send_invite_email", { payload }),
        notify: (title, description, variant) => toast({ title, description, variant }),
        navigate: (path) => navigate(path),
        setCreating,
        now: () => new Date(),
      },
    );
  };

  const fields: Record<CreateFormField, ReactNode> = {
    name: (
      <div key="name" className="space-y-2">
        <Label htmlFor={`${ids}-name`}>Session Name (Optional)</Label>
        <Input
          id={`${ids}-name`}
          value={name}
          onChange={(e) => setName(e.target.value)}
          placeholder={texts.namePlaceholder}
          disabled={creating}
        />
        <p className="text-xs text-purple-300/80">
          If left empty, a default name will be generated
        </p>
      </div>
    ),
    customApps: (
      <div key="customApps" className="space-y-2">
        <Label htmlFor={`${ids}-apps`}>Custom Suspicious Apps (Optional)</Label>
        <div className="flex gap-2">
          <Input
            id={`${ids}-apps`}
            value={appEntry}
            onChange={(e) => setAppEntry(e.target.value)}
            onKeyDown={onAppKeyDown}
            placeholder="Add app name to flag as suspicious"
            disabled={creating}
          />
          <Button
            onClick={addApp}
            disabled={creating || appEntry.trim() === ""}
            variant="secondary"
          >
            <Plus className="h-4 w-4" />
            Add
          </Button>
        </div>
        {customApps.length > 0 && (
          <div className="flex flex-wrap gap-2" data-testid="custom-apps">
            {customApps.map((app) => (
              <Badge key={app} variant="secondary" className="gap-1">
                {app}
                <button
                  type="button"
                  aria-label={`Remove ${app}`}
                  onClick={() => setCustomApps((list) => removeCustomApp(list, app))}
                  disabled={creating}
                  className="ml-1 hover:text-red-300"
                >
                  ×
                </button>
              </Badge>
            ))}
          </div>
        )}
        <p className="text-xs text-purple-300/80">
          Add app names that should be flagged as suspicious during monitoring
        </p>
      </div>
    ),
    email: (
      <div key="email" className="space-y-2">
        <Label htmlFor={`${ids}-email`}>Candidate Email *</Label>
        <Input
          id={`${ids}-email`}
          type="email"
          value={candidateEmail}
          onChange={(e) => setCandidateEmail(e.target.value)}
          placeholder="candidate@example.com"
          disabled={creating}
        />
        <p className="text-xs text-purple-300/80">{texts.emailHint}</p>
      </div>
    ),
    password: (
      <div key="password" className="space-y-2">
        <Label htmlFor={`${ids}-password`}>Session Password *</Label>
        <PasswordInput
          id={`${ids}-password`}
          value={password}
          onChange={setPassword}
          placeholder="Enter a secure password"
          disabled={creating}
          shown={showPassword}
          onToggle={() => setShowPassword((shown) => !shown)}
        />
        <p className="text-xs text-purple-300/80">
          Minimum 6 characters. Share this with your candidate to join the session.
        </p>
      </div>
    ),
  };

  return (
    <Background>
      <div className="mx-auto max-w-2xl px-4 py-10">
        <PageHeader
          title={texts.heading}
          subtitle={texts.subheading}
          backLabel="Back to dashboard"
          onBack={() => navigate("/dashboard")}
        />
        <Card>
          <CardHeader>
            <CardTitle className="flex items-center gap-2 text-xl">
              <Shield className="h-5 w-5" />
              {texts.cardTitle}
            </CardTitle>
          </CardHeader>
          <CardContent className="space-y-6">
            {options.fieldOrder.map((field) => fields[field])}
            <BusyButton
              className="w-full"
              size="lg"
              onClick={create}
              busy={creating}
              busyLabel={texts.buttonBusy}
              disabled={options.emailRequired && candidateEmail === ""}
            >
              {texts.button}
            </BusyButton>
            <div className="rounded-lg border border-purple-400/20 bg-white/5 p-4">
              <h4 className="mb-2 font-semibold">What happens next?</h4>
              <ul className="space-y-1 text-sm text-purple-200/90">
                {texts.nextSteps.map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
            </div>
          </CardContent>
        </Card>
      </div>
    </Background>
  );
}

export default function CreateSessionScreen({ user }: GuardedScreenProps) {
  return <CreateSessionView user={user} options={interviewCreateOptions} />;
}
