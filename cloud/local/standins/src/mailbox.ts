import { randomUUID } from "node:crypto";
import { mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

export interface StoredMessage {
  id: string;
  receivedAt: string;
  from: string;
  to: string[];
  subject: string;
  html: string;
  text: string;
}

/** Every message the SMTP sink accepted, newest last; kept in a file when one is given. */
export class Mailbox {
  private messages: StoredMessage[] = [];

  constructor(private readonly file?: string) {
    if (!file) return;
    try {
      const saved = JSON.parse(readFileSync(file, "utf8")) as unknown;
      if (Array.isArray(saved)) this.messages = saved as StoredMessage[];
    } catch {
      // No mailbox yet, or an unreadable one: start empty.
    }
  }

  add(message: Omit<StoredMessage, "id" | "receivedAt">): StoredMessage {
    const stored = { id: randomUUID(), receivedAt: new Date().toISOString(), ...message };
    this.messages.push(stored);
    this.save();
    return stored;
  }

  list(to?: string): StoredMessage[] {
    const wanted = to?.toLowerCase();
    return this.messages.filter((m) => !wanted || m.to.some((t) => t.toLowerCase() === wanted));
  }

  get(id: string): StoredMessage | undefined {
    return this.messages.find((m) => m.id === id);
  }

  remove(id?: string): number {
    const before = this.messages.length;
    this.messages = id === undefined ? [] : this.messages.filter((m) => m.id !== id);
    this.save();
    return before - this.messages.length;
  }

  private save(): void {
    if (!this.file) return;
    mkdirSync(dirname(this.file), { recursive: true });
    const temp = `${this.file}.tmp`;
    writeFileSync(temp, JSON.stringify(this.messages));
    renameSync(temp, this.file);
  }
}
