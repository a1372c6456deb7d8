// The app root's view of the authentication service: `loading` until the first report, then the
// signed-in user as the gate sees it.
import { useEffect, useState } from "react";
import { onAuthStateChanged, type Auth } from "firebase/auth";
import { gateUser, type SignedInUser } from "../shared/user";

export function useSignedInUser(auth: Auth): { user: SignedInUser | null; loading: boolean } {
  const [state, setState] = useState<{ user: SignedInUser | null; loading: boolean }>({
    user: null,
    loading: true,
  });
  useEffect(
    () =>
      onAuthStateChanged(auth, (account) => setState({ user: gateUser(account), loading: false })),
    [auth],
  );
  return state;
}
