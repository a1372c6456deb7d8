// Placeholder: filled in by this screen's own work.
import type { GuardedScreenProps } from "../shell/screenProps";

export default function JoinSessionScreen(_props: GuardedScreenProps) {
  return <div data-screen="JoinSessionScreen" />;
}
