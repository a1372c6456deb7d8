// Notifications as the user sees them: one console line and a blocking dialog. The monitors use
// this form directly; `toast` adds the page-wide list on top of it.

export type NoticeVariant = "default" | "destructive";

export interface Notice {
  title: string;
  description: string;
  variant?: NoticeVariant;
}

export function noticeLine({ title, description }: Notice): string {
  return `Toast: ${title} - ${description}`;
}

export function noticeDialogText({ title, description, variant }: Notice): string {
  const body = `${title}\n${description}`;
  return variant === "destructive" ? `Error: ${body}` : body;
}

/** Blocks the page until the user closes the dialog; skipped where there is no browser window. */
export function showNoticeDialog(notice: Notice): void {
  if (typeof window === "undefined" || typeof window.alert !== "function") return;
  window.alert(noticeDialogText(notice));
}

/** The monitors' notifier: console line and dialog, nothing kept. */
export function alertNotifier(notice: Notice): void {
  console.log(noticeLine(notice));
  showNoticeDialog(notice);
}
