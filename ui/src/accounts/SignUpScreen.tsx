import { useEffect, useRef, useState, type FormEvent } from "react";
import {
  createUserWithEmailAndPassword,
  sendEmailVerification,
  signOut,
  updateProfile,
} from "firebase/auth";
import { auth } from "../shared/cloud";
import { deployment } from "../shared/config";
import {
  Alert,
  AlertDescription,
  BusyButton,
  Button,
  Field,
  Input,
  PasswordInput,
} from "../shared/controls";
import { AccountCard } from "./AccountCard";
import { ConfettiBurst } from "./ConfettiBurst";
import { signUpErrorText } from "./authErrors";
import { WelcomeMessage } from "./welcomeMessage";

export const CONFETTI_MS = 5000;

export interface SignUpScreenProps {
  onBack: () => void;
  onSwitchToSignIn: () => void;
}

export default function SignUpScreen({ onBack, onSwitchToSignIn }: SignUpScreenProps) {
  const [fullName, setFullName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [passwordShown, setPasswordShown] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [celebrating, setCelebrating] = useState(false);
  const [error, setError] = useState("");
  const [welcomed, setWelcomed] = useState(false);
  const confettiTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(confettiTimer.current), []);

  const handleSubmit = async (e: FormEvent) => {
    e.preventDefault();
    setError("");
    setWelcomed(false);
    // The match is checked before the length, so a mistyped short password reads as a mismatch.
    if (password !== confirmation) {
      setError("Passwords do not match");
      return;
    }
    if (password.length < 6) {
      setError("Password must be at least 6 characters long");
      return;
    }
    setSubmitting(true);
    try {
      console.log("Creating user account...");
      const { user } = await createUserWithEmailAndPassword(auth, email, password);
      console.log("User account created successfully");
      console.log("Updating user profile...");
      await updateProfile(user, { displayName: fullName });
      console.log("User profile updated successfully");
      console.log("Sending email verification...");
      await sendEmailVerification(user);
      console.log("Email verification sent successfully");
      console.log("Signing out user...");
      await signOut(auth);
      console.log("User signed out successfully");

      setCelebrating(true);
      setWelcomed(true);
      setFullName("");
      setEmail("");
      setPassword("");
      setConfirmation("");
      clearTimeout(confettiTimer.current);
      confettiTimer.current = setTimeout(() => setCelebrating(false), CONFETTI_MS);
    } catch (err) {
      console.error("Sign up error:", err);
      setError(signUpErrorText(err));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <AccountCard title="Sign Up" onBack={onBack}>
      {celebrating && <ConfettiBurst />}
      {error && (
        <Alert variant="destructive" className="mb-4" data-testid="signup-error">
          <AlertDescription>{error}</AlertDescription>
        </Alert>
      )}
      {welcomed && (
        <Alert
          className="mb-4 border-green-500/50 bg-green-500/10 text-green-100"
          data-testid="signup-success"
        >
          <AlertDescription>
            <WelcomeMessage siteUrl={deployment.productSiteUrl} />
          </AlertDescription>
        </Alert>
      )}
      {!welcomed && (
        <form onSubmit={handleSubmit} className="space-y-4">
          <Field id="signup-name" label="Full Name">
            <Input
              id="signup-name"
              type="text"
              autoComplete="name"
              placeholder="Enter your full name"
              value={fullName}
              onChange={(e) => setFullName(e.target.value)}
              required
              disabled={submitting}
            />
          </Field>
          <Field id="signup-email" label="Email">
            <Input
              id="signup-email"
              type="email"
              autoComplete="email"
              placeholder="Enter your email"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
              required
              disabled={submitting}
            />
          </Field>
          <Field id="signup-password" label="Password">
            <PasswordInput
              id="signup-password"
              value={password}
              onChange={setPassword}
              placeholder="Create a password (min 6 characters)"
              disabled={submitting}
              shown={passwordShown}
              autoComplete="new-password"
              onToggle={() => setPasswordShown((shown) => !shown)}
              required
            />
          </Field>
          <Field id="signup-confirm" label="Confirm Password">
            <Input
              id="signup-confirm"
              type="password"
              autoComplete="new-password"
              placeholder="Confirm your password"
              value={confirmation}
              onChange={(e) => setConfirmation(e.target.value)}
              required
              disabled={submitting}
            />
          </Field>
          <BusyButton
            type="submit"
            className="w-full"
            busy={submitting}
            busyLabel="Creating Account..."
          >
            Create Account
          </BusyButton>
        </form>
      )}
      <div className="mt-4 text-center">
        {welcomed ? (
          <Button className="w-full bg-green-600 hover:bg-green-500" onClick={onSwitchToSignIn}>
            Sign In Now
          </Button>
        ) : (
          <Button variant="link" onClick={onSwitchToSignIn} disabled={submitting}>
            Already have an account? Sign in
          </Button>
        )}
      </div>
    </AccountCard>
  );
}
