// The live session's effects in the running application: the page's Firestore client, the desktop
// host (process reports carry the signed-in account's ID token) and the monitors' notifier.
import { alertNotifier } from "../shared/alertNotifier";
import { invoke } from "../shared/invoke";
import { injectedFault } from "../shared/testFaults";
import type { LiveSessionEffects } from "./liveSession";
import { toProcessList, type ProcessInfo } from "../processes/processInfo";
import { readHostProcessAnswer } from "../processes/processChanges";
import { serverTime, updateSession, watchSession } from "./sessionDocumentStore";
import { invokeAsUser } from "./sessionHostCalls";

export function appLiveSessionEffects(navigate: (path: string) => void): LiveSessionEffects {
  return {
    watch: (sessionId, onData) =>
      watchSession(sessionId, onData, (failure) => {
        // Nothing to show: a refused listener leaves the screen loading with its controls usable.
        console.error("Error listening to session:", failure);
      }),
    update: (sessionId, fields) => updateSession(sessionId, fields),
    serverTime: () => serverTime(),
    listProcesses: async () => {
      await injectedFault("list_processes");
      return toProcessList(await invoke<unknown>("list_processes"));
    },
    listProcessChanges: async (cursor, wait) => {
      await injectedFault("list_processes");
      const args = {
        changes: true,
        ...(cursor === null ? {} : { cursor }),
        ...(wait === undefined ? {} : { waitMs: wait.ms }),
        ...(wait?.newerThan == null ? {} : { newerThan: wait.newerThan }),
      };
      return readHostProcessAnswer(await invoke<unknown>("list_processes", args));
    },
    reportProcesses: async (sessionId: string, processes: ProcessInfo[]) => {
      await invokeAsUser("update_candidate_processes", { sessionId, processes });
    },
    notify: alertNotifier,
    navigate,
    now: () => new Date(),
  };
}
