// "/monitor": the machine's own processes.
import type { GuardedScreenProps } from "../shared/screenProps";
import { LocalSystemScreen } from "./LocalSystemScreen";
import { LOCAL_MONITOR } from "./localScreenVariants";

export default function LocalMonitorScreen({ user }: GuardedScreenProps) {
  return <LocalSystemScreen user={user} variant={LOCAL_MONITOR} />;
}
