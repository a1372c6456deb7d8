// A seam for end-to-end tests, present only in the local-cloud build: a test driving the window
// over DevTools sets `window.__QUOREL_TEST_FAULTS__ = { list_processes: "fail" | "hang" }` to show
// what the interviewer sees when a candidate's process listing is blocked or stalled. Release
// builds (no emulators configured) never consult it.
import { deployment } from "./config";

export type Fault = "fail" | "hang";

declare global {
  interface Window {
    __QUOREL_TEST_FAULTS__?: Record<string, Fault | undefined>;
  }
}

/** Resolves at once unless a test has set a fault for the command. */
export function injectedFault(
  command: string,
  local = deployment.emulators !== null,
): Promise<void> {
  if (!local || typeof window === "undefined") return Promise.resolve();
  const fault = window.__QUOREL_TEST_FAULTS__?.[command];
  if (fault === "fail") return Promise.reject(new Error(`${command} failed (test fault)`));
  if (fault === "hang") return new Promise(() => {});
  return Promise.resolve();
}
