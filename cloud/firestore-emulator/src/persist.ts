// Keeps the store in a JSON file so the local set-up keeps its sessions across restarts. Each
// save writes a temporary file and renames it over the old one, so a crash never leaves half a file.
import { mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { rename, writeFile } from "node:fs/promises";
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
  if (state.version !== 1 || !Array.isArray(state.documents)) throw new Error(`${file}: not a saved Firestore state`);
  return { lastTick: Number(state.lastTick) || 0, documents: state.documents };
}

export class Saver {
  private saving = false;
  private dirty = false;
  private idle: Array<() => void> = [];

  constructor(
    private readonly store: Store,
    private readonly file: string,
  ) {
    mkdirSync(dirname(file), { recursive: true });
  }

  private snapshot(): string {
    const state: SavedState = { version: 1, lastTick: this.store.clock.lastTick, documents: this.store.all() };
    return JSON.stringify(state);
  }

  /** Asks for a save; saves requested while one runs are folded into one more. */
  request(): void {
    this.dirty = true;
    if (!this.saving) void this.run();
  }

  private async run(): Promise<void> {
    this.saving = true;
    try {
      while (this.dirty) {
        this.dirty = false;
        const tmp = `${this.file}.tmp`;
        await writeFile(tmp, this.snapshot());
        await rename(tmp, this.file);
      }
    } catch (e) {
      console.error(`firestore-emulator: could not save ${this.file}: ${(e as Error).message}`);
    } finally {
      this.saving = false;
      for (const done of this.idle.splice(0)) done();
    }
  }

  /** Resolves once nothing is waiting to be written. */
  flushed(): Promise<void> {
    if (!this.saving && !this.dirty) return Promise.resolve();
    return new Promise((resolve) => this.idle.push(resolve));
  }

  /** Writes at once, for the moment the process stops. */
  saveNow(): void {
    const tmp = `${this.file}.final.tmp`;
    writeFileSync(tmp, this.snapshot());
    renameSync(tmp, this.file);
    this.dirty = false;
  }
}
