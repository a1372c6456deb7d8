// Loading the dashboard's list (deleting what has run its hour or expired) and the separate
// clean-up of sessions expired for more than a day.
import { subDays } from "date-fns";
import { isDueForDeletion } from "../processes/lifetime";
import { timestampMillis } from "../processes/sessionDocument";
import type { SessionListStore } from "./sessionListStore";
import type { SessionRow } from "./sessionRows";

export type ListOutcome = { ok: true; rows: SessionRow[] } | { ok: false; message: string };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The list load: query, delete the due documents side by side, keep the rest in query order. */
export async function loadSessionList(
  uid: string,
  store: SessionListStore,
  now: () => Date = () => new Date(),
): Promise<ListOutcome> {
  try {
    console.log("✅ Fetching sessions for user:", uid);
    const found = await store.listUserSessions(uid);
    console.log("📦 Sessions found:", found.length);
    const at = now();
    const kept: SessionRow[] = [];
    const deletions: Promise<void>[] = [];
    for (const row of found) {
      if (isDueForDeletion(row, at)) {
        console.log("🧹 Deleting expired session: " + row.id);
        deletions.push(store.deleteSession(row.id));
      } else {
        kept.push(row);
      }
    }
    await Promise.all(deletions);
    console.log("📥 Remaining sessions:", kept);
    return { ok: true, rows: kept };
  } catch (error) {
    const message = messageOf(error);
    console.error("🔥 Error fetching user sessions:", message);
    return { ok: false, message };
  }
}

/** Deletes the user's expired sessions whose `expiredAt` lies before this time yesterday. */
export async function cleanUpExpiredSessions(
  uid: string,
  store: SessionListStore,
  now: () => Date = () => new Date(),
): Promise<number> {
  try {
    const cutoff = subDays(now(), 1).getTime();
    const expired = await store.listExpiredSessions(uid);
    const old = expired.filter((row) => {
      const at = timestampMillis(row.expiredAt);
      return at !== null && at < cutoff;
    });
    await Promise.all(old.map((row) => store.deleteSession(row.id)));
    if (old.length > 0) console.log("Auto-deleted " + old.length + " expired sessions");
    return old.length;
  } catch (error) {
    console.error("Error during auto-cleanup:", error);
    return 0;
  }
}
