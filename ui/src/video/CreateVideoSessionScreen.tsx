// Placeholder: filled in by this screen's own work.
import type { GuardedScreenProps } from "../shell/screenProps";

export default function CreateVideoSessionScreen(_props: GuardedScreenProps) {
  return <div data-screen="CreateVideoSessionScreen" />;
}
