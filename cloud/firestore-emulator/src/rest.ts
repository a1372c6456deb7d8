// The REST v1 document interface (what the desktop host and tests use) and the emulator's reset
// endpoint. Failures answer in Google's JSON error shape.
import { randomBytes } from "node:crypto";
import { documentJson } from "./encode.js";
import { RpcError } from "./errors.js";
import { parseDocumentName, splitRoot } from "./names.js";
import { parseQuery, runQuery } from "./query.js";
import type { Store } from "./store.js";
import { formatMicros } from "./time.js";
import {
  InvalidArgument,
  type Value,
  doubleOf,
  getField,
  normalizeFields,
  parseFieldPath,
} from "./values.js";
import { type Write, parseWrite } from "./writes.js";
import type { Gate } from "./rules/gate.js";

export interface RestReply {
  status: number;
  body: unknown;
}

const RESET = /^\/emulator\/v1\/(projects\/[^/]+\/databases\/[^/]+\/documents)$/;

function ok(body: unknown): RestReply {
  return { status: 200, body };
}

function parseJson(body: string): Record<string, unknown> {
  if (body.trim() === "") return {};
  try {
    const v = JSON.parse(body);
    if (typeof v !== "object" || v === null || Array.isArray(v)) throw new Error();
    return v as Record<string, unknown>;
  } catch {
    throw new RpcError("INVALID_ARGUMENT", "Invalid JSON payload received.");
  }
}

function precondition(q: URLSearchParams): Write["precondition"] {
  const exists = q.get("currentDocument.exists");
  if (exists !== null) return { exists: exists === "true" };
  const updateTime = q.get("currentDocument.updateTime");
  if (updateTime !== null) return { updateTime };
  return undefined;
}

function asDouble(v: Value): number {
  if ("integerValue" in v) return Number(v.integerValue);
  const d = (v as { doubleValue: number | string }).doubleValue;
  return typeof d === "number" ? d : Number(d);
}

/**
 * The service's sum: an integer while every value is one and the total fits in 64 bits, else a
 * double with IEEE 754 arithmetic (NaN in, NaN out; Infinity plus -Infinity is NaN).
 */
function sumOf(nums: Value[]): Value {
  if (nums.every((v) => "integerValue" in v)) {
    const total = nums.reduce(
      (t, v) => t + BigInt((v as { integerValue: string }).integerValue),
      0n,
    );
    if (total <= 9223372036854775807n && total >= -9223372036854775808n)
      return { integerValue: total.toString() };
  }
  return doubleOf(nums.reduce((t, v) => t + asDouble(v), 0));
}

/** The service's average: always a double, null over no numbers. */
function averageOf(nums: Value[]): Value {
  if (nums.length === 0) return { nullValue: "NULL_VALUE" };
  return doubleOf(nums.reduce((t, v) => t + asDouble(v), 0) / nums.length);
}

export class RestApi {
  constructor(private readonly store: Store) {}

  /** Answers a request, or returns null when the path is not a REST path. */
  /** `gate` applies the access rules; none for the administrator or when no rules are loaded. */
  handle(method: string, url: URL, body: string, gate?: Gate): RestReply | null {
    const reset = RESET.exec(url.pathname);
    if (reset && method === "DELETE") {
      if (gate) {
        const err = new RpcError(
          "PERMISSION_DENIED",
          "Only the administrator may reset the database.",
        );
        return { status: err.httpStatus, body: err.toRestBody() };
      }
      this.store.clear(decodeURIComponent(reset[1]));
      return ok({});
    }
    if (!url.pathname.startsWith("/v1/")) return null;
    try {
      return this.route(method, url, body, gate);
    } catch (e) {
      const err =
        e instanceof RpcError
          ? e
          : new RpcError("INVALID_ARGUMENT", e instanceof InvalidArgument ? e.message : String(e));
      return { status: err.httpStatus, body: err.toRestBody() };
    }
  }

  private route(method: string, url: URL, body: string, gate?: Gate): RestReply {
    const path = url.pathname.slice(4).split("/").map(decodeURIComponent).join("/");
    const colon = /:(\w+)$/.exec(path);
    if (colon && method === "POST")
      return this.rpc(path.slice(0, -colon[0].length), colon[1], parseJson(body), gate);
    const split = splitRoot(path);
    if (!split) throw new RpcError("NOT_FOUND", `Unknown path: ${url.pathname}`);
    if (split.rest.length % 2 === 1 && method === "GET")
      return this.list(path, url.searchParams, gate);
    const name = parseDocumentName(path).root + "/" + split.rest.join("/");
    switch (method) {
      case "GET": {
        const doc = this.store.get(name);
        gate?.get(name, doc);
        if (!doc) throw new RpcError("NOT_FOUND", `Document "${name}" not found.`);
        return ok(documentJson(doc));
      }
      case "PATCH": {
        const payload = parseJson(body);
        const maskParams = url.searchParams.getAll("updateMask.fieldPaths");
        const fields = normalizeFields(payload.fields ?? {});
        const write: Write = {
          name,
          fields,
          // No mask: the body replaces the document, as the service does.
          mask: maskParams.length > 0 ? maskParams.map(parseFieldPath) : undefined,
          transforms: [],
          precondition: precondition(url.searchParams),
        };
        this.store.commit([write], gate && ((n, b, a, t) => gate.write(n, b, a, t)));
        return ok(documentJson(this.store.get(name)!));
      }
      case "DELETE":
        this.store.commit(
          [{ name, transforms: [], precondition: precondition(url.searchParams) }],
          gate && ((n, b, a, t) => gate.write(n, b, a, t)),
        );
        return ok({});
      default:
        throw new RpcError("UNIMPLEMENTED", `Method ${method} is not supported here`);
    }
  }

  private list(collection: string, q: URLSearchParams, gate?: Gate): RestReply {
    const prefix = collection + "/";
    const docs = [...this.store.scan(prefix)].filter(
      (d) => !d.name.slice(prefix.length).includes("/"),
    );
    docs.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    gate?.list(collection, docs);
    const size = Number(q.get("pageSize") ?? 0);
    return ok({ documents: (size > 0 ? docs.slice(0, size) : docs).map(documentJson) });
  }

  private rpc(
    resource: string,
    verb: string,
    payload: Record<string, unknown>,
    gate?: Gate,
  ): RestReply {
    const split = splitRoot(resource);
    if (!split) throw new RpcError("NOT_FOUND", `Unknown resource: ${resource}`);
    switch (verb) {
      case "commit": {
        const writes = Array.isArray(payload.writes) ? payload.writes.map(parseWrite) : [];
        const r = this.store.commit(writes, gate && ((n, b, a, t) => gate.write(n, b, a, t)));
        return ok({
          writeResults: r.writeResults.map((w) => ({
            updateTime: formatMicros(w.updateTime),
            transformResults: w.transformResults,
          })),
          commitTime: formatMicros(r.commitTime),
        });
      }
      case "beginTransaction":
        // Transactions run without isolation here: commits are atomic, reads are not locked.
        return ok({ transaction: randomBytes(12).toString("base64") });
      case "rollback":
        return ok({});
      case "batchGet": {
        const readTime = formatMicros(this.store.clock.tick());
        const names = Array.isArray(payload.documents) ? (payload.documents as unknown[]) : [];
        return ok(
          names.map((n) => {
            parseDocumentName(n);
            const doc = this.store.get(n as string);
            gate?.get(n as string, doc);
            return doc ? { found: documentJson(doc), readTime } : { missing: n, readTime };
          }),
        );
      }
      case "runQuery": {
        const query = parseQuery(resource, payload.structuredQuery);
        const readTime = formatMicros(this.store.clock.tick());
        const docs = runQuery(this.store, query);
        gate?.list(query.parent + "/" + query.collectionId, docs, query.equalities);
        if (docs.length === 0) return ok([{ readTime }]);
        return ok(docs.map((d) => ({ document: documentJson(d), readTime })));
      }
      case "runAggregationQuery": {
        const agg = (payload.structuredAggregationQuery ?? {}) as {
          structuredQuery?: unknown;
          aggregations?: unknown[];
        };
        const aggregated = parseQuery(resource, agg.structuredQuery);
        const docs = runQuery(this.store, aggregated);
        gate?.list(aggregated.parent + "/" + aggregated.collectionId, docs, aggregated.equalities);
        const readTime = formatMicros(this.store.clock.tick());
        const fields: Record<string, unknown> = {};
        for (const raw of agg.aggregations ?? []) {
          const a = raw as {
            alias?: string;
            count?: unknown;
            sum?: { field?: { fieldPath?: string } };
            avg?: { field?: { fieldPath?: string } };
          };
          const alias = a.alias ?? `field_${Object.keys(fields).length + 1}`;
          if (a.count !== undefined) {
            fields[alias] = { integerValue: String(docs.length) };
            continue;
          }
          const spec = a.sum ?? a.avg;
          if (!spec?.field?.fieldPath)
            throw new RpcError("INVALID_ARGUMENT", "Unsupported aggregation");
          const path = parseFieldPath(spec.field.fieldPath);
          const nums = docs
            .map((d) => getField(d.fields, path))
            .filter(
              (v): v is Value => v !== undefined && ("integerValue" in v || "doubleValue" in v),
            );
          fields[alias] = a.sum ? sumOf(nums) : averageOf(nums);
        }
        return ok([{ result: { aggregateFields: fields }, readTime }]);
      }
      default:
        throw new RpcError("UNIMPLEMENTED", `:${verb} is not supported here`);
    }
  }
}
