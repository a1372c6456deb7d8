// Placeholder: filled in by this screen's own work.
import type { SessionScreenProps } from "../shell/screenProps";

export default function WaitingRoomScreen(_props: SessionScreenProps) {
  return <div data-screen="WaitingRoomScreen" />;
}
