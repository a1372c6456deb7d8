// Hands the session's report files to the window's download handling, which saves them into the
// user's Downloads folder and reports each saved file back with a `quorel-download` event; once
// all files of a report are accounted for, the user is told where they went, and the caller hears
// the same notice (the ended session's page keeps it on screen after the dialog is closed).
import { alertNotifier, type Notice } from "../shared/alertNotifier";
import type { SessionDocument } from "./sessionDocument";
import { reportFiles, type ReportFile } from "./sessionReport";

interface SavedFile {
  fileName: string;
  directory: string;
  ok: boolean;
}

declare global {
  interface WindowEventMap {
    "quorel-download": CustomEvent<SavedFile>;
  }
}

/** The one notice for a report's files, from what the window reported. */
export function savedNotice(saved: readonly SavedFile[]): Notice {
  const failed = saved.filter((f) => !f.ok);
  if (failed.length > 0) {
    return {
      title: "Report not saved",
      description: `Could not save ${failed.map((f) => f.fileName).join(", ")}. Please try again.`,
      variant: "destructive",
    };
  }
  const folder = saved[0]?.directory ?? "";
  return {
    title: "Report saved",
    description: `Saved to ${folder}: ${saved.map((f) => f.fileName).join(", ")}`,
  };
}

let awaiting = 0;
let collected: SavedFile[] = [];
let settle: ((notice: Notice) => void) | null = null;
let listening = false;

function onSaved(event: CustomEvent<SavedFile>): void {
  if (awaiting === 0) return;
  collected.push(event.detail);
  if (collected.length < awaiting) return;
  const notice = savedNotice(collected);
  const done = settle;
  awaiting = 0;
  collected = [];
  settle = null;
  alertNotifier(notice);
  done?.(notice);
}

function saveFile(file: ReportFile): void {
  const url = URL.createObjectURL(
    new Blob([file.content], { type: `${file.mimeType};charset=utf-8` }),
  );
  const link = document.createElement("a");
  link.href = url;
  link.download = file.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Saves the report's files; resolves with the notice once the window has reported every file. */
export function downloadReport(session: SessionDocument, sessionId: string): Promise<Notice> {
  if (!listening) {
    window.addEventListener("quorel-download", onSaved);
    listening = true;
  }
  const files = reportFiles(session, { sessionId, now: Date.now() });
  awaiting = files.length;
  collected = [];
  const saved = new Promise<Notice>((resolve) => (settle = resolve));
  for (const file of files) saveFile(file);
  return saved;
}
