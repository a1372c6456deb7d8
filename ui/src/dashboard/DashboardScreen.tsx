// Placeholder: filled in by this screen's own work.
import type { DashboardScreenProps } from "../shell/screenProps";

export default function DashboardScreen(_props: DashboardScreenProps) {
  return <div data-screen="DashboardScreen" />;
}
