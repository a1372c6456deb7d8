// RFC 3339 instants as the service writes them, and the stand-in's clock.

export interface Instant {
  seconds: number;
  nanos: number;
}

const RFC3339 =
  /^(\d{4})-(\d\d)-(\d\d)[Tt](\d\d):(\d\d):(\d\d)(?:\.(\d{1,9}))?([Zz]|[+-]\d\d:\d\d)$/;

export function parseTimestamp(text: string): Instant | null {
  const m = RFC3339.exec(text);
  if (!m) return null;
  const [, y, mo, d, h, mi, s, frac, zone] = m;
  const ms = Date.UTC(+y, +mo - 1, +d, +h, +mi, +s);
  if (Number.isNaN(ms)) return null;
  let offset = 0;
  if (zone !== "Z" && zone !== "z") {
    const sign = zone[0] === "-" ? -1 : 1;
    offset = sign * (Number(zone.slice(1, 3)) * 3600 + Number(zone.slice(4, 6)) * 60);
  }
  const nanos = frac ? Number(frac.padEnd(9, "0")) : 0;
  return { seconds: ms / 1000 - offset, nanos };
}

/** UTC with "Z" and 0, 3, 6 or 9 fraction digits, the form the SDK's parser accepts. */
export function formatTimestamp(t: Instant): string {
  const base = new Date(t.seconds * 1000).toISOString().slice(0, 19);
  let frac = "";
  if (t.nanos !== 0) {
    const nine = String(t.nanos).padStart(9, "0");
    frac =
      "." +
      (nine.endsWith("000000") ? nine.slice(0, 3) : nine.endsWith("000") ? nine.slice(0, 6) : nine);
  }
  return `${base}${frac}Z`;
}

export function instantFromMicros(micros: number): Instant {
  const seconds = Math.floor(micros / 1e6);
  return { seconds, nanos: (micros - seconds * 1e6) * 1000 };
}

export function formatMicros(micros: number): string {
  return formatTimestamp(instantFromMicros(micros));
}

/**
 * Read and commit times. Strictly increasing, so every commit and every snapshot has a time of its
 * own; the SDK ignores snapshots whose time goes backwards, so the last value survives restarts.
 */
export class Clock {
  constructor(private last = 0) {}

  tick(): number {
    const now = Date.now() * 1000;
    this.last = Math.max(now, this.last + 1);
    return this.last;
  }

  get lastTick(): number {
    return this.last;
  }
}
