import { useState, type FormEvent } from "react";
import { sendPasswordResetEmail, signInWithEmailAndPassword, signOut } from "firebase/auth";
import { auth } from "../shared/cloud";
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
import { resetErrorText, signInErrorText } from "./authErrors";

export interface SignInScreenProps {
  onBack: () => void;
  onSwitchToSignUp: () => void;
}

export default function SignInScreen({ onBack, onSwitchToSignUp }: SignInScreenProps) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [passwordShown, setPasswordShown] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [sendingReset, setSendingReset] = useState(false);
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");

  const handleSubmit = async (e: FormEvent) => {
    e.preventDefault();
    setSubmitting(true);
    setError("");
    setSuccess("");
    try {
      const credential = await signInWithEmailAndPassword(auth, email, password);
      if (!credential.user.emailVerified) {
        setError("Please verify your email before accessing the app.");
        await signOut(auth);
        setSubmitting(false);
      }
      // A verified account stays "Signing In..." until the dashboard replaces this screen.
    } catch (err) {
      console.error("Sign in error:", err);
      setError(signInErrorText(err));
      setSubmitting(false);
    }
  };

  const handleForgotPassword = async () => {
    if (!email) {
      setError("Please enter your email address first.");
      return;
    }
    setSendingReset(true);
    setError("");
    setSuccess("");
    try {
      await sendPasswordResetEmail(auth, email);
      setSuccess("Password reset email sent! Check your inbox.");
    } catch (err) {
      console.error("Password reset error:", err);
      setError(resetErrorText(err));
    } finally {
      setSendingReset(false);
    }
  };

  return (
    <AccountCard title="Sign In" onBack={onBack}>
      {error && (
        <Alert variant="destructive" className="mb-4" data-testid="signin-error">
          <AlertDescription>{error}</AlertDescription>
        </Alert>
      )}
      {success && (
        <Alert
          className="mb-4 border-green-500/50 bg-green-500/10 text-green-200"
          data-testid="signin-success"
        >
          <AlertDescription>{success}</AlertDescription>
        </Alert>
      )}
      <form onSubmit={handleSubmit} className="space-y-4">
        <Field id="signin-email" label="Email">
          <Input
            id="signin-email"
            type="email"
            autoComplete="email"
            placeholder="Enter your email"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
            required
            disabled={submitting}
          />
        </Field>
        <Field id="signin-password" label="Password">
          <PasswordInput
            id="signin-password"
            value={password}
            onChange={setPassword}
            placeholder="Enter your password"
            disabled={submitting}
            shown={passwordShown}
            onToggle={() => setPasswordShown((shown) => !shown)}
            required
            autoComplete="current-password"
          />
        </Field>
        <div className="flex justify-end">
          <Button
            variant="link"
            size="sm"
            className="h-auto px-0"
            onClick={handleForgotPassword}
            disabled={sendingReset || submitting}
          >
            {sendingReset ? "Sending..." : "Forgot password?"}
          </Button>
        </div>
        <BusyButton type="submit" className="w-full" busy={submitting} busyLabel="Signing In...">
          Sign In
        </BusyButton>
      </form>
      <div className="mt-4 text-center">
        <Button variant="link" onClick={onSwitchToSignUp} disabled={submitting}>
          Don't have an account? Sign up
        </Button>
      </div>
    </AccountCard>
  );
}
