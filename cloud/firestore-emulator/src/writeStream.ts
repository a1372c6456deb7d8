// The Write stream of one client: a handshake that hands out a stream token, then one commit per
// message, answered with its results or with the failure in-band.
import { tokenFor } from "./encode.js";
import { RpcError } from "./errors.js";
import type { Send } from "./listen.js";
import type { Store } from "./store.js";
import { formatMicros } from "./time.js";
import { parseWrite } from "./writes.js";
import type { Gate } from "./rules/gate.js";

let streams = 0;

export class WriteSession {
  private handshaken = false;
  private readonly streamId = `ws${++streams}`;

  constructor(
    private readonly store: Store,
    private readonly send: Send,
    private readonly gate?: Gate,
  ) {}

  handle(message: unknown): void {
    const m = (message ?? {}) as Record<string, unknown>;
    if (!this.handshaken) {
      this.handshaken = true;
      this.send({ streamId: this.streamId, streamToken: tokenFor(this.store.clock.lastTick) });
      return;
    }
    const raw = Array.isArray(m.writes) ? m.writes : [];
    try {
      const result = this.store.commit(
        raw.map(parseWrite),
        this.gate && ((n, b, a, t) => this.gate!.write(n, b, a, t)),
      );
      this.send({
        streamToken: tokenFor(result.commitTime),
        writeResults: result.writeResults.map((r) => ({
          updateTime: formatMicros(r.updateTime),
          transformResults: r.transformResults,
        })),
        commitTime: formatMicros(result.commitTime),
      });
    } catch (e) {
      const err =
        e instanceof RpcError ? e : new RpcError("INVALID_ARGUMENT", (e as Error).message);
      this.send(err.toJSON());
    }
  }

  close(): void {}
}
