// Stored documents and times in the JSON shapes clients read.
import type { StoredDocument } from "./store.js";
import { formatMicros } from "./time.js";
import type { Fields } from "./values.js";

export interface DocumentJson {
  name: string;
  fields: Fields;
  createTime: string;
  updateTime: string;
}

export function documentJson(doc: StoredDocument): DocumentJson {
  return {
    name: doc.name,
    fields: doc.fields,
    createTime: formatMicros(doc.createTime),
    updateTime: formatMicros(doc.updateTime),
  };
}

/** Resume and stream tokens: opaque to clients; ours carry the time they were made at. */
export function tokenFor(micros: number): string {
  return Buffer.from(String(micros)).toString("base64");
}
