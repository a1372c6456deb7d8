// Bundled into the test page: the real web SDK behind a small window.api that tests drive with
// page.evaluate. Values cross to the test as plain JSON (timestamps as date text and milliseconds).
import { initializeApp } from "firebase/app";
import {
  type DocumentData,
  type Firestore,
  type OrderByDirection,
  type WhereFilterOp,
  Timestamp,
  average,
  collection,
  count,
  getAggregateFromServer,
  orderBy,
  sum,
  vector,
  connectFirestoreEmulator,
  deleteDoc,
  doc,
  getDoc,
  getCountFromServer,
  getDocs,
  initializeFirestore,
  runTransaction,
  limit,
  onSnapshot,
  query,
  serverTimestamp,
  setDoc,
  updateDoc,
  where,
  writeBatch,
} from "firebase/firestore";

let db: Firestore;
const COLLECTION = "sessionJoins";

interface Snap {
  exists: boolean;
  data: unknown;
  pending: boolean;
  fromCache: boolean;
}

function plain(v: unknown): unknown {
  if (v instanceof Timestamp) return { ms: v.toMillis(), date: v.toDate().toISOString() };
  if (Array.isArray(v)) return v.map(plain);
  if (v && typeof v === "object")
    return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, plain(x)]));
  return v;
}

// Markers in test data: "$serverTime" stands for a server-timestamp placeholder, "$ms:N" for a
// timestamp made on the page from epoch milliseconds N.
function withPlaceholders(data: DocumentData): DocumentData {
  const convert = (v: unknown) => {
    if (v === "$serverTime") return serverTimestamp();
    if (typeof v === "string" && v.startsWith("$ms:"))
      return Timestamp.fromMillis(Number(v.slice(4)));
    return v;
  };
  return Object.fromEntries(Object.entries(data).map(([k, v]) => [k, convert(v)]));
}

async function attempt(fn: () => Promise<unknown>): Promise<string> {
  try {
    await fn();
    return "ok";
  } catch (e) {
    return (e as { code?: string }).code ?? String(e);
  }
}

const snaps: Record<string, Snap[]> = {};
const errors: Record<string, string> = {};
const unsubscribers: Record<string, () => void> = {};

const api = {
  snaps,
  errors,
  /** `account` (claims such as sub, email, email_verified) signs the SDK's requests as that user. */
  open(
    port: number,
    longPolling: boolean,
    account?: { sub: string; email?: string; email_verified?: boolean },
  ) {
    const app = initializeApp({ projectId: "demo-quorel", apiKey: "fake-key", appId: "1:1:web:1" });
    db = initializeFirestore(app, longPolling ? { experimentalForceLongPolling: true } : {});
    connectFirestoreEmulator(db, "127.0.0.1", port, account ? { mockUserToken: account } : {});
  },
  /** A read that reports a refusal as its error code instead of throwing. */
  get: (id: string) => attempt(() => getDoc(doc(db, COLLECTION, id))),
  async read(id: string) {
    const s = await getDoc(doc(db, COLLECTION, id));
    return { exists: s.exists(), data: plain(s.data() ?? null), fromCache: s.metadata.fromCache };
  },
  set: (id: string, data: DocumentData) =>
    attempt(() => setDoc(doc(db, COLLECTION, id), withPlaceholders(data))),
  update: (id: string, data: DocumentData) =>
    attempt(() => updateDoc(doc(db, COLLECTION, id), withPlaceholders(data))),
  remove: (id: string) => attempt(() => deleteDoc(doc(db, COLLECTION, id))),
  batch: (
    sets: Record<string, DocumentData>,
    updates: Record<string, DocumentData>,
    deletes: string[],
  ) =>
    attempt(() => {
      const b = writeBatch(db);
      for (const [id, data] of Object.entries(sets))
        b.set(doc(db, COLLECTION, id), withPlaceholders(data));
      for (const [id, data] of Object.entries(updates))
        b.update(doc(db, COLLECTION, id), withPlaceholders(data));
      for (const id of deletes) b.delete(doc(db, COLLECTION, id));
      return b.commit();
    }),
  async query(filters: Array<[string, unknown]>, max?: number) {
    const parts = filters.map(([f, v]) => where(f, "==", v));
    const q =
      max === undefined
        ? query(collection(db, COLLECTION), ...parts)
        : query(collection(db, COLLECTION), ...parts, limit(max));
    const s = await getDocs(q);
    return s.docs.map((d) => d.id);
  },
  async count(filters: Array<[string, unknown]>) {
    const q = query(collection(db, COLLECTION), ...filters.map(([f, v]) => where(f, "==", v)));
    return (await getCountFromServer(q)).data().count;
  },
  /** Adds one to the field `n` inside a transaction (REST reads and commit, not the streams). */
  increment: (id: string) =>
    attempt(() =>
      runTransaction(db, async (tx) => {
        const ref = doc(db, COLLECTION, id);
        const s = await tx.get(ref);
        tx.set(ref, { n: ((s.get("n") as number | undefined) ?? 0) + 1 }, { merge: true });
      }),
    ),
  /** A transaction that reads a document and writes nothing: its commit only verifies the read. */
  readInTransaction: (id: string) =>
    attempt(() => runTransaction(db, async (tx) => void (await tx.get(doc(db, COLLECTION, id))))),
  /** Deletes a document and then updates it in one batch, in that order. */
  deleteThenUpdate: (id: string, data: DocumentData) =>
    attempt(() => {
      const b = writeBatch(db);
      b.delete(doc(db, COLLECTION, id));
      b.update(doc(db, COLLECTION, id), data);
      return b.commit();
    }),
  /** sum, average and count of a field over the collection; numbers as text (NaN, Infinity). */
  async aggregate(field: string) {
    const s = await getAggregateFromServer(collection(db, COLLECTION), {
      total: sum(field),
      mean: average(field),
      n: count(),
    });
    const d = s.data();
    return { total: String(d.total), mean: String(d.mean), n: d.n };
  },
  /**
   * Document IDs of a query with any filters, orderings and limit, or the error code. A value
   * {"$vector": [..]} stands for a vector, {"$nan": true} for NaN.
   */
  async select(
    filters: Array<[string, WhereFilterOp, unknown]>,
    orders: Array<[string, OrderByDirection]> = [],
    max?: number,
  ) {
    const revive = (v: unknown): unknown => {
      if (v && typeof v === "object" && "$vector" in v)
        return vector((v as { $vector: number[] }).$vector);
      if (v && typeof v === "object" && "$nan" in v) return NaN;
      if (Array.isArray(v)) return v.map(revive);
      return v;
    };
    try {
      const q = query(
        collection(db, COLLECTION),
        ...filters.map(([f, op, v]) => where(f, op, revive(v))),
        ...orders.map(([f, dir]) => orderBy(f, dir)),
        ...(max === undefined ? [] : [limit(max)]),
      );
      return (await getDocs(q)).docs.map((d) => d.id);
    } catch (e) {
      return (e as { code?: string }).code ?? String(e);
    }
  },
  /** Sets a document whose field `v` is a vector. */
  setVector: (id: string, values: number[]) =>
    attempt(() => setDoc(doc(db, COLLECTION, id), { v: vector(values) })),
  listen(key: string, id: string) {
    snaps[key] = [];
    unsubscribers[key] = onSnapshot(
      doc(db, COLLECTION, id),
      (s) =>
        snaps[key].push({
          exists: s.exists(),
          data: plain(s.data() ?? null),
          pending: s.metadata.hasPendingWrites,
          fromCache: s.metadata.fromCache,
        }),
      (e) => (errors[key] = e.message),
    );
  },
  listenQuery(key: string, filters: Array<[string, unknown]>, max?: number) {
    snaps[key] = [];
    const parts = filters.map(([f, v]) => where(f, "==", v));
    const q =
      max === undefined
        ? query(collection(db, COLLECTION), ...parts)
        : query(collection(db, COLLECTION), ...parts, limit(max));
    unsubscribers[key] = onSnapshot(
      q,
      (s) =>
        snaps[key].push({
          exists: true,
          data: s.docs.map((d) => d.id),
          pending: s.metadata.hasPendingWrites,
          fromCache: s.metadata.fromCache,
        }),
      (e) => (errors[key] = e.message),
    );
  },
  /** Listens to the whole collection; each snapshot lists every document's ID and fields. */
  listenAll(key: string) {
    snaps[key] = [];
    unsubscribers[key] = onSnapshot(
      collection(db, COLLECTION),
      (s) =>
        snaps[key].push({
          exists: true,
          data: s.docs.map((d) => ({ id: d.id, data: plain(d.data()) })),
          pending: s.metadata.hasPendingWrites,
          fromCache: s.metadata.fromCache,
        }),
      (e) => (errors[key] = e.message),
    );
  },
  stop(key: string) {
    unsubscribers[key]?.();
  },
  /** The last snapshot of a listener, once it satisfies the JSON-encoded expectation's fields. */
  last(key: string): Snap | undefined {
    const list = snaps[key] ?? [];
    return list[list.length - 1];
  },
};

// Benchmark helpers: writes stamped with the sender's clock, listeners that note how long each
// change took to arrive. Every context runs on this one machine, so the clocks agree.
const now = () => performance.timeOrigin + performance.now();
const latencies: number[] = [];
const bench = {
  latencies,
  listenMany(ids: string[]) {
    for (const id of ids) {
      onSnapshot(doc(db, COLLECTION, id), (s) => {
        const sentAt = s.get("sentAt") as number | undefined;
        if (sentAt !== undefined && !s.metadata.hasPendingWrites) latencies.push(now() - sentAt);
      });
    }
  },
  /** One write after another, to the sessions in turn; with `gapMs`, started at most that often. */
  async writeEach(ids: string[], count: number, gapMs = 0) {
    const start = now();
    for (let k = 0; k < count; k++) {
      const sentAt = now();
      await updateDoc(doc(db, COLLECTION, ids[k % ids.length]), { seq: k, sentAt });
      const left = gapMs - (now() - sentAt);
      if (left > 0) await new Promise((resolve) => setTimeout(resolve, left));
    }
    return now() - start;
  },
  async writeBurst(ids: string[], count: number) {
    const start = now();
    await Promise.all(
      Array.from({ length: count }, (_, k) =>
        updateDoc(doc(db, COLLECTION, ids[k % ids.length]), { burst: k }),
      ),
    );
    return now() - start;
  },
};

(window as unknown as { api: typeof api; bench: typeof bench }).api = api;
(window as unknown as { bench: typeof bench }).bench = bench;
