// The local screens' view of the machine: list_processes now and every 3 seconds, plus manual
// refreshes. Fetches are not serialised; each answer replaces the list when it arrives.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../shared/invoke";
import type { ProcessInfo } from "../processes/processInfo";
import { toProcessList } from "../processes/processInfo";
import { FETCH_ERROR_TEXT } from "./localMonitorTexts";

export const POLL_INTERVAL_MS = 3000;

export interface ProcessPolling {
  processes: ProcessInfo[];
  errorText: string;
  loading: boolean;
  refreshing: boolean;
  refresh: () => void;
}

export function useProcessPolling(signedIn: boolean): ProcessPolling {
  const [processes, setProcesses] = useState<ProcessInfo[]>([]);
  const [errorText, setErrorText] = useState("");
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  // Answers that arrive after the screen is gone change nothing.
  const mounted = useRef(true);

  const fetchProcesses = useCallback(async () => {
    setErrorText("");
    console.log("🔍 Fetching local system processes...");
    try {
      const answer = await invoke<unknown>("list_processes");
      const list = toProcessList(answer);
      console.log(`✅ Retrieved ${list.length} processes from system`);
      if (mounted.current) setProcesses(list);
    } catch (error) {
      console.error("🔥 Error fetching local processes:", error);
      if (mounted.current) setErrorText(FETCH_ERROR_TEXT);
    } finally {
      if (mounted.current) {
        setLoading(false);
        setRefreshing(false);
      }
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    if (!signedIn) return;
    console.log("🚀 LocalMonitor mounted, starting process monitoring...");
    void fetchProcesses();
    const timer = window.setInterval(() => {
      console.log("⏰ Auto-refresh triggered");
      void fetchProcesses();
    }, POLL_INTERVAL_MS);
    return () => {
      console.log("🛑 LocalMonitor unmounted, stopping auto-refresh");
      window.clearInterval(timer);
      mounted.current = false;
    };
  }, [signedIn, fetchProcesses]);

  const refresh = useCallback(() => {
    console.log("🔄 Manual refresh triggered");
    setRefreshing(true);
    void fetchProcesses();
  }, [fetchProcesses]);

  return { processes, errorText, loading, refreshing, refresh };
}
