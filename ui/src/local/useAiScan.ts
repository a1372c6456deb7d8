// The AI session screen's scan: the whole list to analyze_processes_with_ai, with the signed-in
// user's ID token; one scan at a time, answers after the screen is gone are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../shared/invoke";
import type { ProcessInfo } from "../processes/processInfo";
import type { SignedInUser } from "../shared/user";
import { AI_SCAN_FAILED_TEXT, aiScanRequest } from "./localMonitorTexts";

export interface AiScan {
  scanning: boolean;
  recommendations: string[];
  runScan: (processes: readonly ProcessInfo[]) => void;
}

function asTexts(answer: unknown): string[] {
  if (!Array.isArray(answer)) throw new Error("The AI scan did not answer with a list of texts");
  return answer.map((item) => String(item));
}

export function useAiScan(user: SignedInUser | null | undefined): AiScan {
  const [scanning, setScanning] = useState(false);
  const [recommendations, setRecommendations] = useState<string[]>([]);
  // State updates are not seen by a second click in the same tick; the ref is.
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const runScan = useCallback(
    (processes: readonly ProcessInfo[]) => {
      if (processes.length === 0 || running.current || !user) return;
      running.current = true;
      setScanning(true);
      const request = aiScanRequest(processes);
      void (async () => {
        try {
          const idToken = await user.getIdToken();
          const answer = await invoke<unknown>("analyze_processes_with_ai", {
            processes: request,
            idToken,
          });
          const lines = asTexts(answer);
          if (mounted.current) setRecommendations(lines);
        } catch (error) {
          console.error("🔥 AI scan error:", error);
          if (mounted.current) window.alert(AI_SCAN_FAILED_TEXT);
        } finally {
          running.current = false;
          if (mounted.current) setScanning(false);
        }
      })();
    },
    [user],
  );

  return { scanning, recommendations, runScan };
}
