// "/monitor": the machine's own processes, titled for the system the window runs on.
import type { GuardedScreenProps } from "../shared/screenProps";
import { LocalSystemScreen } from "./LocalSystemScreen";
import { localMonitorFor } from "./localScreenVariants";

export default function LocalMonitorScreen({ user }: GuardedScreenProps) {
  return <LocalSystemScreen user={user} variant={localMonitorFor(navigator.platform)} />;
}
