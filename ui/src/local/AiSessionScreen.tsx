// "/ai-session": the local monitor with an AI scan of the process list.
import type { GuardedScreenProps } from "../shared/screenProps";
import { LocalSystemScreen } from "./LocalSystemScreen";
import { AI_SESSION } from "./localScreenVariants";

export default function AiSessionScreen({ user }: GuardedScreenProps) {
  return <LocalSystemScreen user={user} variant={AI_SESSION} />;
}
