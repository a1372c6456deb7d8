// Keeps the store in a JSON file so the local set-up keeps its sessions across restarts. Each
// save writes a temporary file and renames it over the old one, so a crash never leaves half a file.
import { mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import type { Store, StoredDocument } from "./store.js";

interface SavedState {
  version: 1;
  lastTick: number;
  documents: StoredDocument[];
}

/** Reads a saved file; a missing file is an empty store, a damaged one an error. */
export function readSaved(file: string): { lastTick: number; documents: StoredDocument[] } {
  let text: string;
  try {
    text = readFileSync(file, "utf8");
  } catch (e) {
    if ((e as NodeJS.ErrnoException).code === "ENOENT") return { lastTick: 0, documents: [] };
    throw e;
  }
  const state = JSON.parse(text) as SavedState;
  if (state.version !== 1 || !Array.isArray(state.documents))
    throw new Error(`${file}: not a saved Firestore state`);
  return { lastTick: Number(state.lastTick) || 0, documents: state.documents };
}

export class Saver {
  private scheduled = false;

  constructor(
    private readonly store: Store,
    private readonly file: string,
  ) {
    mkdirSync(dirname(file), { recursive: true });
  }

  private snapshot(): string {
    const state: SavedState = {
      version: 1,
      lastTick: this.store.clock.lastTick,
      documents: this.store.all(),
    };
    return JSON.stringify(state);
  }

  /**
   * Asks for a save. Commits of one event-loop turn share one save, written before the loop
   * turns again: a client that has its answer can count on the file holding the write, even if
   * the process is killed next.
   */
  request(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    queueMicrotask(() => {
      this.scheduled = false;
      this.saveNow();
    });
  }

  /** Writes at once (also used when the process stops). */
  saveNow(): void {
    const tmp = `${this.file}.tmp`;
    try {
      writeFileSync(tmp, this.snapshot());
      renameSync(tmp, this.file);
    } catch (e) {
      console.error(`firestore-emulator: could not save ${this.file}: ${(e as Error).message}`);
    }
  }
}
