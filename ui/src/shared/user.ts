// Who counts as signed in: an account whose e-mail address is verified. Anything else is nobody.
import type { User } from "firebase/auth";

/** The signed-in user record every screen receives as `user`. */
export type SignedInUser = User;

export function gateUser(account: User | null): SignedInUser | null {
  return account && account.emailVerified ? account : null;
}
