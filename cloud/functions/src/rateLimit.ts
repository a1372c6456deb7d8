import type { Firestore } from "firebase-admin/firestore";
import type { Action } from "./endpoint";
import type { Reply } from "./http";

export type Verdict = { ok: true; stamp: number } | { ok: false; retryAfterSeconds: number };

/** A sliding-window limit: at most `limit` events per key within `windowMs`. */
export interface RateLimit {
  /** Counts one event for the key if the window has room; otherwise says when it will. */
  take(key: string): Promise<Verdict>;
  /** Takes back an event counted by take() (e.g. an attempt that turned out right). */
  giveBack(key: string, stamp: number): Promise<void>;
}

export interface LimitSettings {
  limit: number;
  windowMs: number;
}

function retryAfter(stamps: number[], settings: LimitSettings, now: number): number {
  const oldest = Math.min(...stamps);
  return Math.max(1, Math.ceil((oldest + settings.windowMs - now) / 1000));
}

const MAX_TRIES = 20;

/**
 * Kept in Firestore (collection `rateLimits`, closed to clients by the access rules), so that every
 * instance of a function counts against one window. Check-and-count is one write conditioned on the
 * document being as read (created only if missing, updated only if unchanged since the read), retried
 * on conflict, so parallel requests cannot all slip through on the same free slot. A limit of 0 means
 * no limit.
 */
export function firestoreRateLimit(
  db: () => Firestore,
  name: string,
  settings: LimitSettings,
  now: () => number = Date.now,
): RateLimit {
  const ref = (key: string) => db().collection("rateLimits").doc(`${name}:${key}`);
  const recent = (stamps: unknown, t: number): number[] =>
    Array.isArray(stamps)
      ? stamps.filter((s): s is number => typeof s === "number" && t - s < settings.windowMs)
      : [];

  /** Reads the window, lets `change` decide, and writes its answer only if nobody wrote meanwhile. */
  async function conditionally<T>(
    key: string,
    change: (stamps: number[], t: number) => { stamps?: number[]; result: T },
  ): Promise<T> {
    const doc = ref(key);
    for (let attempt = 1; ; attempt++) {
      const snap = await doc.get();
      const t = now();
      const { stamps, result } = change(recent(snap.get("stamps"), t), t);
      if (stamps === undefined) return result;
      try {
        if (snap.exists) await doc.update({ stamps }, { lastUpdateTime: snap.updateTime! });
        else await doc.create({ stamps });
        return result;
      } catch (err) {
        // Another writer came first when the document is no longer as read; then read again. (The
        // error's code alone does not tell: the REST transport reports a broken precondition as a
        // bad request.)
        const now = await doc.get();
        const moved = now.exists !== snap.exists || !now.updateTime?.isEqual(snap.updateTime!);
        if (!moved || attempt >= MAX_TRIES) throw err;
      }
    }
  }

  return {
    async take(key) {
      if (settings.limit <= 0) return { ok: true, stamp: now() };
      return conditionally<Verdict>(key, (stamps, t) => {
        if (stamps.length >= settings.limit)
          return { result: { ok: false, retryAfterSeconds: retryAfter(stamps, settings, t) } };
        // Distinct stamps, so that giveBack() removes exactly the one it was given.
        const stamp = stamps.includes(t) ? Math.max(...stamps) + 1 : t;
        return { stamps: [...stamps, stamp], result: { ok: true, stamp } };
      });
    },
    async giveBack(key, stamp) {
      if (settings.limit <= 0) return;
      await conditionally(key, (stamps) =>
        stamps.includes(stamp)
          ? { stamps: stamps.filter((s) => s !== stamp), result: undefined }
          : { result: undefined },
      );
    },
  };
}

/** The 429 reply for a refused request: JSON `{error}`, or plain text where the function answers so. */
export function tooMany(message: string, retryAfterSeconds: number, plainText = false): Reply {
  return {
    status: 429,
    headers: { "Retry-After": String(retryAfterSeconds) },
    body: plainText ? message : { error: message },
  };
}

/** Runs the action only while the caller's account is within its limit for this function. */
export function perAccount(limit: RateLimit, action: Action, plainText = false): Action {
  return async (caller, body) => {
    const verdict = await limit.take(caller.uid);
    if (!verdict.ok) {
      const minutes = Math.ceil(verdict.retryAfterSeconds / 60);
      return tooMany(
        `Too many requests from this account; try again in ${minutes} minute${minutes === 1 ? "" : "s"}`,
        verdict.retryAfterSeconds,
        plainText,
      );
    }
    return action(caller, body);
  };
}
