// The page-wide notification list. Each notification removes the then-oldest entry 3 seconds
// after it was shown, whichever entry that is, so the list drains at the rate it filled.
import { useEffect, useState } from "react";
import { noticeLine, showNoticeDialog, type Notice, type NoticeVariant } from "./alertNotifier";

export type { Notice, NoticeVariant };

export interface ToastRecord {
  title: string;
  description: string;
  variant: NoticeVariant;
}

export type ToastSubscriber = (toasts: ToastRecord[]) => void;

export const TOAST_REMOVAL_MS = 3000;

let current: ToastRecord[] = [];
const subscribers = new Set<ToastSubscriber>();

function publish(next: ToastRecord[]): void {
  current = next;
  for (const subscriber of subscribers) subscriber([...current]);
}

export function toast({ title, description, variant = "default" }: Notice): void {
  const record: ToastRecord = { title, description, variant };
  console.log(noticeLine(record));
  publish([...current, record]);
  setTimeout(() => publish(current.slice(1)), TOAST_REMOVAL_MS);
  showNoticeDialog(record);
}

/** Empties the list; removals still pending go on taking the oldest entry when they fall due. */
export function dismiss(): void {
  publish([]);
}

/** Returns the function that ends the subscription. The subscriber hears only later changes. */
export function subscribe(subscriber: ToastSubscriber): () => void {
  subscribers.add(subscriber);
  return () => {
    subscribers.delete(subscriber);
  };
}

/** For screens: subscribed while mounted, `toasts` starts empty and follows every change. */
export function useToast(): {
  toasts: ToastRecord[];
  toast: typeof toast;
  dismiss: typeof dismiss;
} {
  const [toasts, setToasts] = useState<ToastRecord[]>([]);
  useEffect(() => subscribe(setToasts), []);
  return { toasts, toast, dismiss };
}
