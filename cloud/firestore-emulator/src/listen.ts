// The Listen stream of one client: its targets (documents or queries), their first state, and the
// changes each commit brings to them, each batch closed by a global snapshot message.
import { documentJson, tokenFor } from "./encode.js";
import { RpcError } from "./errors.js";
import { parseDocumentName } from "./names.js";
import { type Query, inScope, matches, parseQuery, runQuery } from "./query.js";
import type { Change, Store, StoredDocument } from "./store.js";
import { formatMicros } from "./time.js";
import type { Gate } from "./rules/gate.js";

export type Send = (message: object) => void;

interface Target {
  id: number;
  documents?: Set<string>;
  query?: Query;
  /** What the client holds for this target: document name → update time. */
  result: Map<string, number>;
}

function parseTarget(raw: Record<string, unknown>): Pick<Target, "documents" | "query"> {
  const docs = raw.documents as { documents?: unknown } | undefined;
  if (docs) {
    const names = Array.isArray(docs.documents) ? docs.documents : [];
    for (const n of names) parseDocumentName(n);
    return { documents: new Set(names as string[]) };
  }
  const q = raw.query as { parent?: unknown; structuredQuery?: unknown } | undefined;
  if (q) return { query: parseQuery(q.parent, q.structuredQuery) };
  throw new RpcError("INVALID_ARGUMENT", "A target needs documents or a query");
}

export class ListenSession {
  private readonly targets = new Map<number, Target>();
  private readonly unsubscribe: () => void;

  constructor(
    private readonly store: Store,
    private readonly send: Send,
    private readonly gate?: Gate,
  ) {
    this.unsubscribe = store.subscribe((time, changes) => this.onCommit(time, changes));
  }

  handle(message: unknown): void {
    const m = (message ?? {}) as Record<string, unknown>;
    if (m.addTarget !== undefined) this.addTarget(m.addTarget as Record<string, unknown>);
    else if (m.removeTarget !== undefined) this.removeTarget(Number(m.removeTarget));
  }

  close(): void {
    this.unsubscribe();
    this.targets.clear();
  }

  private addTarget(raw: Record<string, unknown>): void {
    const id = Number(raw.targetId);
    let parsed: Pick<Target, "documents" | "query">;
    try {
      parsed = parseTarget(raw);
      this.vet(parsed);
    } catch (e) {
      const err = e instanceof RpcError ? e : new RpcError("INVALID_ARGUMENT", String(e));
      this.send({
        targetChange: {
          targetChangeType: "REMOVE",
          targetIds: [id],
          cause: { code: err.code, message: err.message },
        },
      });
      return;
    }
    const target: Target = { id, ...parsed, result: new Map() };
    this.targets.set(id, target);
    const readTime = this.store.clock.tick();
    this.send({ targetChange: { targetChangeType: "ADD", targetIds: [id] } });
    // Without a change log the answer to a resume is the whole current state after a reset.
    if (raw.resumeToken !== undefined || raw.readTime !== undefined) {
      this.send({ targetChange: { targetChangeType: "RESET", targetIds: [id] } });
    }
    for (const doc of this.currentDocs(target)) {
      target.result.set(doc.name, doc.updateTime);
      this.send({ documentChange: { document: documentJson(doc), targetIds: [id] } });
    }
    const stamp = { resumeToken: tokenFor(readTime), readTime: formatMicros(readTime) };
    this.send({ targetChange: { targetChangeType: "CURRENT", targetIds: [id], ...stamp } });
    this.send({ targetChange: stamp });
  }

  /**
   * Refuses a target the caller may not read, judged on what it holds when it is added. (Who may
   * read a session, its owner and its candidate, is settled by the time anyone listens to it, so
   * later changes get no second look.)
   */
  private vet(target: Pick<Target, "documents" | "query">): void {
    if (!this.gate) return;
    if (target.query) {
      this.gate.list(
        target.query.parent + "/" + target.query.collectionId,
        runQuery(this.store, target.query),
        target.query.equalities,
      );
      return;
    }
    for (const name of target.documents ?? []) this.gate.get(name, this.store.get(name));
  }

  private removeTarget(id: number): void {
    this.targets.delete(id);
    this.send({ targetChange: { targetChangeType: "REMOVE", targetIds: [id] } });
  }

  private currentDocs(target: Target): StoredDocument[] {
    if (target.query) return runQuery(this.store, target.query);
    const out: StoredDocument[] = [];
    for (const name of target.documents ?? []) {
      const doc = this.store.get(name);
      if (doc) out.push(doc);
    }
    return out;
  }

  private onCommit(time: number, changes: Change[]): void {
    const readTime = formatMicros(time);
    let sent = false;
    for (const target of this.targets.values()) {
      const q = target.query;
      const touched = changes.filter((c) =>
        q ? inScope(q, c.name) : target.documents!.has(c.name),
      );
      if (touched.length === 0) continue;
      let next: Map<string, StoredDocument>;
      if (q && (q.limit !== undefined || q.offset > 0)) {
        // A window (limit/offset) can pull in or push out documents no write touched.
        next = new Map(runQuery(this.store, q).map((d) => [d.name, d]));
      } else {
        next = new Map();
        for (const name of target.result.keys()) next.set(name, this.store.get(name)!);
        for (const c of touched) {
          next.delete(c.name);
          if (c.after && (!q || matches(q, c.after))) next.set(c.name, c.after);
        }
      }
      for (const [name, doc] of next) {
        if (target.result.get(name) === doc.updateTime) continue;
        target.result.set(name, doc.updateTime);
        this.send({ documentChange: { document: documentJson(doc), targetIds: [target.id] } });
        sent = true;
      }
      for (const name of [...target.result.keys()]) {
        if (next.has(name)) continue;
        target.result.delete(name);
        const gone = this.store.get(name) === undefined;
        const key = gone ? "documentDelete" : "documentRemove";
        this.send({ [key]: { document: name, removedTargetIds: [target.id], readTime } });
        sent = true;
      }
    }
    if (sent) this.send({ targetChange: { resumeToken: tokenFor(time), readTime } });
  }
}
