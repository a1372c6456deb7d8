// Hands the session's report files to the window's download handling, which saves them into the
// user's Downloads folder and tells the user where they went.
import type { SessionDocument } from "./sessionDocument";
import { reportFiles, type ReportFile } from "./sessionReport";

function saveFile(file: ReportFile): void {
  const url = URL.createObjectURL(
    new Blob([file.content], { type: `${file.mimeType};charset=utf-8` }),
  );
  const link = document.createElement("a");
  link.href = url;
  link.download = file.name;
  link.rel = "noopener";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export function downloadReport(session: SessionDocument, sessionId: string): void {
  for (const file of reportFiles(session, { sessionId, now: Date.now() })) saveFile(file);
}
