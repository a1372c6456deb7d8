// The service's limits on one document: its storage size (at most 1 MiB, counted the way the
// service counts it) and how deeply maps and arrays nest in it (at most 20 levels).
import { RpcError } from "./errors.js";
import type { Fields, Value } from "./values.js";

export const MAX_DOCUMENT_BYTES = 1_048_576;
export const MAX_DEPTH = 20;

/** A stored string: its UTF-8 bytes plus one. */
function stringSize(s: string): number {
  return Buffer.byteLength(s, "utf8") + 1;
}

/** Every collection and document ID below the documents root, plus 16. */
function nameSize(name: string): number {
  const at = name.indexOf("/documents/");
  const path = at < 0 ? name : name.slice(at + "/documents/".length);
  let size = 16;
  for (const segment of path.split("/")) size += stringSize(segment);
  return size;
}

function valueSize(v: Value): number {
  if ("nullValue" in v || "booleanValue" in v) return 1;
  if ("integerValue" in v || "doubleValue" in v || "timestampValue" in v) return 8;
  if ("stringValue" in v) return stringSize(v.stringValue);
  if ("bytesValue" in v) return Buffer.byteLength(v.bytesValue, "base64");
  if ("referenceValue" in v) return nameSize(v.referenceValue);
  if ("geoPointValue" in v) return 16;
  if ("arrayValue" in v) return v.arrayValue.values.reduce((n, x) => n + valueSize(x), 0);
  return fieldsSize(v.mapValue.fields);
}

function fieldsSize(fields: Fields): number {
  let size = 0;
  for (const [k, v] of Object.entries(fields)) size += stringSize(k) + valueSize(v);
  return size;
}

/** The storage size of a document: its name, its fields and 32 bytes. */
export function documentSize(name: string, fields: Fields): number {
  return nameSize(name) + fieldsSize(fields) + 32;
}

/** Levels of maps and arrays in a value: 0 for a plain value, 1 for a map of plain values. */
function depthOf(v: Value): number {
  let inner: Value[];
  if ("arrayValue" in v) inner = v.arrayValue.values;
  else if ("mapValue" in v) inner = Object.values(v.mapValue.fields);
  else return 0;
  let deepest = 0;
  for (const x of inner) deepest = Math.max(deepest, depthOf(x));
  return 1 + deepest;
}

/** Refuses a document the service would not store, with the service's code and wording. */
export function checkDocument(name: string, fields: Fields): void {
  for (const [k, v] of Object.entries(fields)) {
    if (depthOf(v) > MAX_DEPTH)
      throw new RpcError("INVALID_ARGUMENT", `Property ${k} contains an invalid nested entity.`);
  }
  const size = documentSize(name, fields);
  if (size > MAX_DOCUMENT_BYTES) {
    const n = (x: number) => x.toLocaleString("en-US");
    throw new RpcError(
      "INVALID_ARGUMENT",
      `Document '${name}' cannot be written because its size (${n(size)} bytes) exceeds the ` +
        `maximum allowed size of ${n(MAX_DOCUMENT_BYTES)} bytes.`,
    );
  }
}
