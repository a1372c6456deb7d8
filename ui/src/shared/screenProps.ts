// What the composition root hands to every screen it shows; each feature declares the rest of its
// screens' props next to the screens.
import type { SignedInUser } from "./user";

/** The screens the home route switches between itself (account screens and the dashboard). */
export type HomeScreenName = "welcome" | "signin" | "signup" | "dashboard";

/** Every guarded screen. */
export interface GuardedScreenProps {
  user: SignedInUser;
}

/** Screens on a path with `:sessionId` (decoded). */
export interface SessionScreenProps extends GuardedScreenProps {
  sessionId: string;
}
