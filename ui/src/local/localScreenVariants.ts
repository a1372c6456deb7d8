// What sets the AI session screen apart from the local process monitor: texts, the AI scan and
// the detection rules. Everything else is one shared screen.
import type { DetectionVariant } from "../processes/catalogue";

export interface LocalScreenVariant {
  title: string;
  subtitle: string;
  loadingLine: string;
  detection: DetectionVariant;
  /** The "Run AI Scan" button and the recommendation notice. */
  aiScan: boolean;
}

export const LOCAL_MONITOR: LocalScreenVariant = {
  title: "Windows System Monitor",
  subtitle: "Real-time monitoring of your Windows system processes",
  loadingLine: "Scanning Windows processes through the Quorel desktop host...",
  detection: "local-monitor",
  aiScan: false,
};

/** The same screen on a machine that is not Windows says nothing about Windows. */
export const LOCAL_MONITOR_OTHER_SYSTEMS: LocalScreenVariant = {
  ...LOCAL_MONITOR,
  title: "System Monitor",
  subtitle: "Real-time monitoring of your system processes",
  loadingLine: "Scanning system processes through the Quorel desktop host...",
};

/** The local monitor's texts for the machine the page runs on. */
export function localMonitorFor(platform: string): LocalScreenVariant {
  return /^win/i.test(platform) ? LOCAL_MONITOR : LOCAL_MONITOR_OTHER_SYSTEMS;
}

export const AI_SESSION: LocalScreenVariant = {
  title: "AI System Monitor",
  subtitle: "Real-time monitoring of your local system processes",
  loadingLine: "Scanning system processes through the Quorel desktop host...",
  detection: "ai-session",
  aiScan: true,
};
