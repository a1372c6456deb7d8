// Resource names: projects/{p}/databases/{d}/documents/{collection}/{id}/...
import { RpcError } from "./errors.js";

const ROOT = /^projects\/([^/]+)\/databases\/([^/]+)\/documents$/;

/** The documents root of a database, e.g. "projects/demo-quorel/databases/(default)/documents". */
export function documentsRoot(project: string, database = "(default)"): string {
  return `projects/${project}/databases/${database}/documents`;
}

export interface DocumentName {
  root: string;
  /** Path segments below the root: collection, id, collection, id, ... */
  segments: string[];
}

export function splitRoot(path: string): { root: string; rest: string[] } | null {
  const parts = path.split("/");
  if (parts.length < 5) return null;
  const root = parts.slice(0, 5).join("/");
  if (!ROOT.test(root)) return null;
  return { root, rest: parts.slice(5) };
}

/**
 * Whether a collection or document ID is allowed: not "." or "..", and not of the reserved form
 * __...__, except that document IDs may be numeric IDs written as __id<digits>__.
 */
export function validId(id: string, isDocument: boolean): boolean {
  if (id.length === 0 || id === "." || id === "..") return false;
  if (!/^__.*__$/s.test(id)) return true;
  return isDocument && /^__id\d+__$/.test(id);
}

export function parseDocumentName(name: unknown): DocumentName {
  if (typeof name !== "string") throw new RpcError("INVALID_ARGUMENT", "Missing document name");
  const split = splitRoot(name);
  if (
    !split ||
    split.rest.length < 2 ||
    split.rest.length % 2 !== 0 ||
    split.rest.some((s) => s.length === 0)
  ) {
    throw new RpcError("INVALID_ARGUMENT", `Invalid document name: ${name}`);
  }
  if (split.rest.some((s, i) => !validId(s, i % 2 === 1))) {
    throw new RpcError("INVALID_ARGUMENT", `Invalid document name: ${name}`);
  }
  return { root: split.root, segments: split.rest };
}

/** The collection path a document lives in (root plus every segment but the ID). */
export function parentOf(name: string): string {
  return name.slice(0, name.lastIndexOf("/"));
}

export function idOf(name: string): string {
  return name.slice(name.lastIndexOf("/") + 1);
}
