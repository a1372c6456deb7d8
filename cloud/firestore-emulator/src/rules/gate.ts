// Who is asking, and the rules' verdict on each read and write they make. Every transport builds
// one gate per request or stream from the caller's Authorization header.
import { RpcError } from "../errors.js";
import type { StoredDocument } from "../store.js";
import type { Fields } from "../values.js";
import { type RValue, Timestamp, fromFields, fromJson } from "./evaluate.js";
import type { Method } from "./parse.js";
import type { Policy } from "./policy.js";

export const DENIED = "Missing or insufficient permissions.";

/** The emulators' convention: this bearer is the project's administrator and bypasses the rules. */
const ADMIN_BEARER = "owner";

let reportDenial: ((line: string) => void) | undefined;

/** Where refusals are noted (the stand-in's log), so a refused flow can be traced to its rule. */
export function onDenial(report: (line: string) => void): void {
  reportDenial = report;
}

export type Caller = { admin: true } | { admin: false; auth: Map<string, RValue> | null };

/**
 * Reads the caller from an Authorization header. The Auth emulator issues unsigned tokens, and this
 * stand-in only ever listens on loopback for local runs and tests, so the signature is not checked:
 * the claims are read as they are. A header that is not a readable token counts as no account.
 */
export function callerFrom(header: string | undefined): Caller {
  const m = /^Bearer\s+(\S+)$/i.exec(header?.trim() ?? "");
  if (!m) return { admin: false, auth: null };
  if (m[1] === ADMIN_BEARER) return { admin: true };
  const parts = m[1].split(".");
  if (parts.length < 2) return { admin: false, auth: null };
  let claims: Record<string, unknown>;
  try {
    claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8"));
  } catch {
    return { admin: false, auth: null };
  }
  const uid = claims.user_id ?? claims.sub;
  if (typeof claims !== "object" || claims === null || typeof uid !== "string" || uid === "")
    return { admin: false, auth: null };
  return {
    admin: false,
    auth: new Map<string, RValue>([
      ["uid", uid],
      ["token", fromJson(claims)],
    ]),
  };
}

/** The document path below the database root: ["sessionJoins", "abc"]. */
function relativePath(name: string): string[] {
  const at = name.indexOf("/documents/");
  return at < 0 ? [] : name.slice(at + "/documents/".length).split("/");
}

function resourceOf(name: string, fields: Fields): Map<string, RValue> {
  const path = relativePath(name);
  return new Map<string, RValue>([
    ["data", fromFields(fields)],
    ["id", path[path.length - 1] ?? ""],
    ["__name__", name],
  ]);
}

export class Gate {
  constructor(
    private readonly policy: Policy,
    private readonly caller: Caller,
  ) {}

  /** No gate at all for the administrator; otherwise one that applies the rules. */
  static for(policy: Policy | undefined, header: string | undefined): Gate | undefined {
    if (!policy) return undefined;
    const caller = callerFrom(header);
    return caller.admin ? undefined : new Gate(policy, caller);
  }

  private request(
    method: Method,
    name: string,
    after?: Fields,
    timeMicros?: number,
  ): Map<string, RValue> {
    const auth = this.caller.admin ? null : this.caller.auth;
    const r = new Map<string, RValue>([
      ["auth", auth],
      ["time", new Timestamp(timeMicros ?? Date.now() * 1000)],
      ["method", method],
      ["path", name],
    ]);
    if (after !== undefined) r.set("resource", resourceOf(name, after));
    return r;
  }

  private decide(
    method: Method,
    name: string,
    before: Fields | null,
    after?: Fields,
    timeMicros?: number,
  ): void {
    const ok = this.policy.allows(relativePath(name), {
      method,
      request: this.request(method, name, after, timeMicros),
      resource: before ? resourceOf(name, before) : null,
    });
    if (!ok) {
      const who = this.caller.admin ? "admin" : (this.caller.auth?.get("uid") ?? "no account");
      reportDenial?.(`access rules refused ${method} ${relativePath(name).join("/")} for ${who}`);
      throw new RpcError("PERMISSION_DENIED", DENIED);
    }
  }

  /** A single-document read; the document may be missing. */
  get(name: string, doc: StoredDocument | undefined): void {
    this.decide("get", name, doc?.fields ?? null);
  }

  /**
   * A query or collection read. Each result is put to the list rule as `resource`; an empty result
   * is judged by what the query's equality constraints say of any result it could return (no
   * constraints: an empty document, so rules that look into it refuse), as the service judges a
   * query by its constraints rather than by what happens to be stored.
   */
  list(collectionName: string, docs: StoredDocument[], constraints: Fields = {}): void {
    if (docs.length === 0) this.decide("list", collectionName + "/-", constraints);
    for (const d of docs) this.decide("list", d.name, d.fields);
  }

  /**
   * One write of a commit, seen as the document before and after it (null: missing / deleted). The
   * commit time is `request.time`, so a server timestamp in the write equals it, as in the service.
   */
  write(name: string, before: Fields | null, after: Fields | null, commitTime: number): void {
    if (after === null) this.decide("delete", name, before, undefined, commitTime);
    else this.decide(before ? "update" : "create", name, before, after, commitTime);
  }
}
