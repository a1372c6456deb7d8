// Keeps the store on disk so the local set-up keeps its sessions across restarts and crashes.
//
// Two files: the snapshot FILE (every document, written to a temporary file and renamed over the
// old one) and the journal FILE.journal, to which each commit appends the documents it changed.
// Commits of one moment share one append and one fdatasync, and nothing that depends on them (the
// writer's answer, what listeners hear) leaves the process before that fdatasync returns: a write
// that was answered is on disk. When the journal has grown as large as the snapshot it is folded
// into a new snapshot, so a write costs what it writes, not the whole store.
//
// A start reads the snapshot, then replays the journal; a record cut short by a crash (bad checksum
// or no line end) ends the replay and is cut off the file. The snapshot has the shape the stand-in
// always saved, so a data file from before the journal is read as a snapshot with an empty journal.
import {
  closeSync,
  fdatasync,
  fdatasyncSync,
  fsyncSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readFileSync,
  renameSync,
  write,
  writeFileSync,
  writeSync,
} from "node:fs";
import { dirname } from "node:path";
import { crc32 } from "node:zlib";
import type { Change, Durability, Store, StoredDocument } from "./store.js";

interface SavedState {
  version: 1;
  lastTick: number;
  documents: StoredDocument[];
}

/** One journal line: the commit's time, the documents it wrote and the names it removed. */
interface JournalRecord {
  t: number;
  set?: StoredDocument[];
  del?: string[];
  /** A reset: every document under this prefix is gone. */
  clear?: string;
}

/** The journal of a snapshot file. */
export function journalOf(file: string): string {
  return `${file}.journal`;
}

/** The smallest journal that is folded into the snapshot, whatever the snapshot's size. */
const MIN_COMPACT_BYTES = 4 * 1024 * 1024;

function readSnapshot(file: string): {
  lastTick: number;
  documents: StoredDocument[];
  bytes: number;
} {
  let text: string;
  try {
    text = readFileSync(file, "utf8");
  } catch (e) {
    if ((e as NodeJS.ErrnoException).code === "ENOENT")
      return { lastTick: 0, documents: [], bytes: 0 };
    throw e;
  }
  const state = JSON.parse(text) as SavedState;
  if (state.version !== 1 || !Array.isArray(state.documents))
    throw new Error(`${file}: not a saved Firestore state`);
  return {
    lastTick: Number(state.lastTick) || 0,
    documents: state.documents,
    bytes: Buffer.byteLength(text),
  };
}

function encodeRecord(r: JournalRecord): Buffer {
  const body = Buffer.from(JSON.stringify(r), "utf8");
  const head = Buffer.from(crc32(body).toString(16).padStart(8, "0") + " ", "latin1");
  return Buffer.concat([head, body, Buffer.from("\n")]);
}

/**
 * Parses journal bytes into records up to the first damaged or unfinished one; `validBytes` is
 * where the good part ends.
 */
export function parseJournal(bytes: Buffer): { records: JournalRecord[]; validBytes: number } {
  const records: JournalRecord[] = [];
  let at = 0;
  while (at < bytes.length) {
    const end = bytes.indexOf(0x0a, at);
    if (end < 0 || end - at < 10 || bytes[at + 8] !== 0x20) break;
    const sum = parseInt(bytes.subarray(at, at + 8).toString("latin1"), 16);
    const body = bytes.subarray(at + 9, end);
    if (!Number.isFinite(sum) || crc32(body) !== sum) break;
    try {
      records.push(JSON.parse(body.toString("utf8")) as JournalRecord);
    } catch {
      break;
    }
    at = end + 1;
  }
  return { records, validBytes: at };
}

function replay(docs: Map<string, StoredDocument>, r: JournalRecord): void {
  if (r.clear !== undefined) {
    for (const name of [...docs.keys()]) if (name.startsWith(r.clear + "/")) docs.delete(name);
  }
  for (const name of r.del ?? []) docs.delete(name);
  for (const d of r.set ?? []) docs.set(d.name, d);
}

interface Waiter {
  /** The last commit sequence number this waiter needs on disk. */
  seq: number;
  run: () => void;
}

/** The store's documents saved under `file` (snapshot plus journal), and new commits appended. */
export class Journal implements Durability {
  private readonly journalFile: string;
  private fd: number;
  private journalBytes: number;
  private snapshotBytes: number;
  /** Records of commits applied in memory but not yet handed to the file. */
  private buffered: Buffer[] = [];
  private appliedSeq = 0;
  private savedSeq = 0;
  private flushing = false;
  private readonly waiters: Waiter[] = [];
  private store: Store | null = null;
  /** Called when the journal cannot be written: nothing more can be promised, so the owner stops. */
  onFailure: (e: Error) => void = (e) => {
    console.error(`firestore-emulator: cannot save: ${e.message}`);
    process.exit(1);
  };

  private constructor(
    private readonly file: string,
    readonly loaded: { lastTick: number; documents: StoredDocument[] },
    private readonly compactAtBytes: number,
  ) {
    this.journalFile = journalOf(file);
    this.snapshotBytes = 0;
    this.fd = openSync(this.journalFile, "a+");
    this.journalBytes = 0;
  }

  /**
   * Loads `file` and its journal. `compactAtBytes` overrides the journal size that triggers a new
   * snapshot (tests use a small one).
   */
  static open(file: string, options: { compactAtBytes?: number } = {}): Journal {
    mkdirSync(dirname(file), { recursive: true });
    const snap = readSnapshot(file);
    const docs = new Map(snap.documents.map((d) => [d.name, d]));
    let lastTick = snap.lastTick;
    let bytes: Buffer;
    try {
      bytes = readFileSync(journalOf(file));
    } catch (e) {
      if ((e as NodeJS.ErrnoException).code !== "ENOENT") throw e;
      bytes = Buffer.alloc(0);
    }
    const { records, validBytes } = parseJournal(bytes);
    for (const r of records) {
      replay(docs, r);
      lastTick = Math.max(lastTick, Number(r.t) || 0);
    }
    const journal = new Journal(
      file,
      { lastTick, documents: [...docs.values()] },
      options.compactAtBytes ?? 0,
    );
    if (validBytes < bytes.length) {
      // A torn last record: appending after it would bury the next records behind it.
      ftruncateSync(journal.fd, validBytes);
      fdatasyncSync(journal.fd);
      console.warn(
        `firestore-emulator: ignored ${bytes.length - validBytes} damaged bytes at the end of ${journal.journalFile}`,
      );
    }
    journal.journalBytes = validBytes;
    journal.snapshotBytes = snap.bytes;
    return journal;
  }

  /** Fills a new store with what was saved and saves its commits from now on. */
  attach(store: Store): void {
    store.load(this.loaded.documents);
    store.durability = this;
    this.store = store;
  }

  record(tick: number, changes: Change[], clearedPrefix?: string): void {
    const r: JournalRecord = { t: tick };
    if (clearedPrefix !== undefined) r.clear = clearedPrefix;
    else {
      const set = changes.filter((c) => c.after).map((c) => c.after!);
      const del = changes.filter((c) => !c.after).map((c) => c.name);
      if (set.length > 0) r.set = set;
      if (del.length > 0) r.del = del;
    }
    this.buffered.push(encodeRecord(r));
    this.appliedSeq++;
    // Commits of this turn of the event loop join the same append.
    if (!this.flushing) {
      this.flushing = true;
      setImmediate(() => this.flush());
    }
  }

  whenSaved(run: () => void): void {
    if (this.waiters.length === 0 && this.savedSeq >= this.appliedSeq) run();
    else this.waiters.push({ seq: this.appliedSeq, run });
  }

  private flush(): void {
    if (this.buffered.length === 0) {
      this.flushing = false;
      return;
    }
    if (
      this.journalBytes >= Math.max(this.compactAtBytes || MIN_COMPACT_BYTES, this.snapshotBytes)
    ) {
      this.compact();
      this.flushing = false;
      return;
    }
    const data = Buffer.concat(this.buffered);
    const seq = this.appliedSeq;
    this.buffered = [];
    write(this.fd, data, 0, data.length, null, (err) => {
      if (err) return this.onFailure(err);
      fdatasync(this.fd, (err2) => {
        if (err2) return this.onFailure(err2);
        this.journalBytes += data.length;
        this.saved(seq);
        this.flush();
      });
    });
  }

  private saved(seq: number): void {
    this.savedSeq = seq;
    while (this.waiters.length > 0 && this.waiters[0].seq <= seq) this.waiters.shift()!.run();
  }

  /**
   * Writes every document to a new snapshot and empties the journal. Runs only between appends,
   * synchronously, so no commit slips in between; the snapshot also covers the buffered records.
   */
  private compact(): void {
    if (!this.store) return;
    const state: SavedState = {
      version: 1,
      lastTick: this.store.clock.lastTick,
      documents: this.store.all(),
    };
    const text = JSON.stringify(state);
    const tmp = `${this.file}.tmp`;
    try {
      const fd = openSync(tmp, "w");
      try {
        writeSync(fd, text);
        fsyncSync(fd);
      } finally {
        closeSync(fd);
      }
      renameSync(tmp, this.file);
      const dir = openSync(dirname(this.file), "r");
      try {
        fsyncSync(dir);
      } finally {
        closeSync(dir);
      }
      // Only once the snapshot is on disk may the journal that it replaces go.
      ftruncateSync(this.fd, 0);
      fdatasyncSync(this.fd);
    } catch (e) {
      return this.onFailure(e as Error);
    }
    this.snapshotBytes = Buffer.byteLength(text);
    this.journalBytes = 0;
    this.buffered = [];
    this.saved(this.appliedSeq);
  }

  /** Resolves once every commit so far is on disk (the process is stopping). */
  settled(): Promise<void> {
    return new Promise((resolve) => this.whenSaved(resolve));
  }

  /**
   * Folds the journal into the snapshot now, so that after a clean stop FILE alone holds every
   * document. Call it once `settled` has resolved.
   */
  checkpoint(): void {
    this.compact();
  }
}

/** Writes a store's documents as a snapshot file without a journal (tests seed data this way). */
export function writeSnapshot(file: string, lastTick: number, documents: StoredDocument[]): void {
  mkdirSync(dirname(file), { recursive: true });
  const state: SavedState = { version: 1, lastTick, documents };
  writeFileSync(file, JSON.stringify(state));
}
