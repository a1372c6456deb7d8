// The documents in memory, and commits: every write of a commit is checked first, then all are
// applied at one commit time, then every subscriber hears of the changed documents.
import { RpcError } from "./errors.js";
import { checkDocument } from "./limits.js";
import { Clock, formatMicros, parseTimestamp } from "./time.js";
import { type Fields, type Value, sameFields } from "./values.js";
import { type Write, applyWrite } from "./writes.js";

export interface StoredDocument {
  name: string;
  fields: Fields;
  /** Microseconds since the epoch. */
  createTime: number;
  updateTime: number;
}

export interface Change {
  name: string;
  before: StoredDocument | null;
  after: StoredDocument | null;
}

export interface WriteResult {
  updateTime: number;
  transformResults: Value[];
}

export interface CommitResult {
  commitTime: number;
  writeResults: WriteResult[];
  changes: Change[];
}

/** Vets one write, seen as the fields before and after it; throws to refuse the commit. */
/** Judges one write; `commitTime` (micros) is the request time the access rules see. */
export type WriteCheck = (
  name: string,
  before: Fields | null,
  after: Fields | null,
  commitTime: number,
) => void;

export type CommitListener = (commitTime: number, changes: Change[]) => void;

/**
 * Where commits are saved. `record` hears every commit, in order, before any listener does;
 * `whenSaved` runs its callback once every commit recorded so far is saved, callbacks in the order
 * they were given. Answers and listener messages go out through it, so nothing is told of a write
 * that a crash could still lose.
 */
export interface Durability {
  record(commitTime: number, changes: Change[], clearedPrefix?: string): void;
  whenSaved(run: () => void): void;
}

/** Documents in memory only: everything counts as saved at once. */
const IN_MEMORY: Durability = {
  record() {},
  whenSaved(run) {
    run();
  },
};

function microsOf(text: string): number {
  const t = parseTimestamp(text);
  return t ? t.seconds * 1e6 + Math.floor(t.nanos / 1000) : NaN;
}

export class Store {
  private docs = new Map<string, StoredDocument>();
  private listeners = new Set<CommitListener>();
  readonly clock: Clock;
  durability: Durability = IN_MEMORY;

  constructor(clock = new Clock()) {
    this.clock = clock;
  }

  get(name: string): StoredDocument | undefined {
    return this.docs.get(name);
  }

  /** Every document whose name starts with the prefix (a collection path ends with "/"). */
  *scan(prefix: string): Iterable<StoredDocument> {
    for (const [name, doc] of this.docs) if (name.startsWith(prefix)) yield doc;
  }

  all(): StoredDocument[] {
    return [...this.docs.values()];
  }

  /** Runs `run` once every commit made so far is saved (at once without a data file). */
  whenSaved(run: () => void): void {
    this.durability.whenSaved(run);
  }

  subscribe(listener: CommitListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  commit(writes: Write[], check?: WriteCheck): CommitResult {
    const commitTime = this.clock.tick();
    const serverTime = formatMicros(commitTime);
    // Apply to a scratch view first so a failed precondition leaves the store untouched.
    const pending = new Map<string, StoredDocument | null>();
    const current = (name: string) =>
      pending.has(name) ? pending.get(name)! : (this.docs.get(name) ?? null);
    const writeResults: WriteResult[] = [];
    const deletedHere = new Set<string>();
    for (const w of writes) {
      const before = current(w.name);
      const p = w.precondition;
      if (p?.exists === true && deletedHere.has(w.name)) {
        throw new RpcError(
          "INVALID_ARGUMENT",
          `Cannot update a document deleted earlier in the same commit: ${w.name}`,
        );
      }
      if (p?.exists === true && !before) {
        throw new RpcError("NOT_FOUND", `No document to update: ${w.name}`);
      }
      if (p?.exists === false && before) {
        throw new RpcError("ALREADY_EXISTS", `Document already exists: ${w.name}`);
      }
      if (
        p?.updateTime !== undefined &&
        (!before || before.updateTime !== microsOf(p.updateTime))
      ) {
        throw new RpcError(
          "FAILED_PRECONDITION",
          `The document ${w.name} was changed since ${p.updateTime}`,
        );
      }
      if (w.verify) {
        // A read checked at commit time: it changes nothing and answers to no write rule.
        writeResults.push({ updateTime: before?.updateTime ?? commitTime, transformResults: [] });
        continue;
      }
      if (w.fields === undefined) deletedHere.add(w.name);
      const { after, transformResults } = applyWrite(w, before?.fields ?? null, serverTime);
      if (after) checkDocument(w.name, after);
      check?.(w.name, before?.fields ?? null, after, commitTime);
      if (after === null) {
        pending.set(w.name, null);
        writeResults.push({ updateTime: commitTime, transformResults });
      } else if (before && sameFields(before.fields, after)) {
        // An unchanged document keeps its update time, as the service does.
        pending.set(w.name, before);
        writeResults.push({ updateTime: before.updateTime, transformResults });
      } else {
        pending.set(w.name, {
          name: w.name,
          fields: after,
          createTime: before?.createTime ?? commitTime,
          updateTime: commitTime,
        });
        writeResults.push({ updateTime: commitTime, transformResults });
      }
    }
    const changes: Change[] = [];
    for (const [name, after] of pending) {
      const before = this.docs.get(name) ?? null;
      if (before === after) continue;
      if (after) this.docs.set(name, after);
      else this.docs.delete(name);
      if (before || after) changes.push({ name, before, after });
    }
    if (changes.length > 0) {
      this.durability.record(commitTime, changes);
      for (const l of this.listeners) l(commitTime, changes);
    }
    return { commitTime, writeResults, changes };
  }

  /** Drops every document under the prefix (a database root); listeners see them deleted. */
  clear(prefix: string): void {
    const doomed = [...this.scan(prefix + "/")];
    if (doomed.length === 0) return;
    const commitTime = this.clock.tick();
    for (const d of doomed) this.docs.delete(d.name);
    const changes = doomed.map((d) => ({ name: d.name, before: d, after: null }));
    this.durability.record(commitTime, changes, prefix);
    for (const l of this.listeners) l(commitTime, changes);
  }

  /** Replaces the contents with saved documents (used once, at start). */
  load(docs: StoredDocument[]): void {
    this.docs = new Map(docs.map((d) => [d.name, d]));
  }
}
