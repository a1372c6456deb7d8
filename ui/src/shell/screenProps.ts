// Props the shell hands to the screens it shows.
import type { SignedInUser } from "./user";

export type HomeScreenName = "welcome" | "signin" | "signup" | "dashboard";

/** Every guarded screen. */
export interface GuardedScreenProps {
  user: SignedInUser;
}

/** Screens on a path with `:sessionId` (decoded). */
export interface SessionScreenProps extends GuardedScreenProps {
  sessionId: string;
}

export interface WelcomeScreenProps {
  setCurrentScreen: (screen: HomeScreenName) => void;
}

export interface SignInScreenProps {
  onBack: () => void;
  onSwitchToSignUp: () => void;
}

export interface SignUpScreenProps {
  onBack: () => void;
  onSwitchToSignIn: () => void;
}

export interface DashboardScreenProps {
  user: SignedInUser;
  /** Signs out; on success the home screen returns to the welcome screen. */
  onSignOut: () => void;
  setCurrentScreen: (screen: HomeScreenName) => void;
}
