/**
 * Session IDs and default session passwords: 12 characters drawn uniformly from 62 symbols.
 * Bytes come from the platform's cryptographic generator; bytes at or above the largest multiple
 * of 62 that fits in a byte are thrown away, so that the modulo maps every symbol equally often.
 */

export const SESSION_ID_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
export const SESSION_ID_LENGTH = 12;

/** Fills a byte array with random bytes (same contract as crypto.getRandomValues). */
export type RandomBytes = (buffer: Uint8Array) => Uint8Array;

const cryptoBytes: RandomBytes = (buffer) => globalThis.crypto.getRandomValues(buffer);

// 248 = 4 × 62: bytes 248..255 would favour the first eight symbols.
const ACCEPT_BELOW = Math.floor(256 / SESSION_ID_ALPHABET.length) * SESSION_ID_ALPHABET.length;

/** A random text of `length` symbols of the session-ID alphabet. */
export function randomSessionText(length: number, random: RandomBytes = cryptoBytes): string {
  let text = "";
  const buffer = new Uint8Array(Math.max(16, length * 2));
  while (text.length < length) {
    random(buffer);
    for (const byte of buffer) {
      if (byte >= ACCEPT_BELOW) continue;
      text += SESSION_ID_ALPHABET[byte % SESSION_ID_ALPHABET.length];
      if (text.length === length) break;
    }
  }
  return text;
}

/** A new session ID. */
export function generateSessionId(random: RandomBytes = cryptoBytes): string {
  return randomSessionText(SESSION_ID_LENGTH, random);
}

/** A new default session password (same generator, an independent draw). */
export function generateDefaultPassword(random: RandomBytes = cryptoBytes): string {
  return randomSessionText(SESSION_ID_LENGTH, random);
}
