// The project's access rules enforced by the stand-in, case by case: each screen's writes from the
// real web SDK, and the desktop host's masked REST writes, by every kind of account. A refused
// write must also leave the stored document as it was.
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import {
  type Running,
  call,
  launchBrowser,
  openPage,
  rest,
  startEmulator,
  startPageServer,
} from "./harness.js";

const rulesFile = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "firestore.rules");
const ADMIN = { Authorization: "Bearer owner" };

// Claims as the Auth emulator puts them in its (unsigned) ID tokens.
const ACCOUNTS = {
  owner: { sub: "u-owner", user_id: "u-owner", email: "owner@example.com", email_verified: true },
  candidate: { sub: "u-cand", user_id: "u-cand", email: "cand@example.com", email_verified: true },
  expected: { sub: "u-exp", user_id: "u-exp", email: "exp@example.com", email_verified: true },
  other: { sub: "u-other", user_id: "u-other", email: "other@example.com", email_verified: true },
  unverified: { sub: "u-unv", user_id: "u-unv", email: "exp@example.com", email_verified: false },
  none: null,
} as const;
type Who = keyof typeof ACCOUNTS;
const EVERYONE = Object.keys(ACCOUNTS) as Who[];

/** An unsigned token, as the Auth emulator issues them. */
function bearer(who: Who): Record<string, string> {
  const claims = ACCOUNTS[who];
  if (!claims) return {};
  const part = (o: object) => Buffer.from(JSON.stringify(o)).toString("base64url");
  return { Authorization: `Bearer ${part({ alg: "none", typ: "JWT" })}.${part(claims)}.` };
}

// Sessions as the screens leave them: waiting for the expected candidate, and locked to a candidate.
type Fixture = "waiting" | "locked" | "disconnected";
const FIXTURES: Record<Fixture, Record<string, unknown>> = {
  waiting: {
    name: { stringValue: "Interview" },
    userId: { stringValue: "u-owner" },
    status: { stringValue: "waiting" },
    isActive: { booleanValue: false },
    sessionStarted: { booleanValue: false },
    candidateJoined: { booleanValue: false },
    candidateUserId: { nullValue: null },
    expectedCandidateEmail: { stringValue: "exp@example.com" },
    customSuspiciousApps: { arrayValue: {} },
  },
  locked: {
    name: { stringValue: "Interview" },
    userId: { stringValue: "u-owner" },
    status: { stringValue: "active" },
    isActive: { booleanValue: true },
    sessionStarted: { booleanValue: true },
    candidateJoined: { booleanValue: true },
    candidateUserId: { stringValue: "u-cand" },
    expectedCandidateEmail: { stringValue: "cand@example.com" },
    customSuspiciousApps: { arrayValue: {} },
  },
  disconnected: {},
};
FIXTURES.disconnected = { ...FIXTURES.locked, candidateDisconnected: { booleanValue: true } };

const now = "$ms:1760000000000";
const processes = [{ pid: "42", name: "/usr/bin/cat" }];
const entry = { pid: "7", name: "c:\\tools\\helper.exe", detectedAt: now, sessionId: "S" };

// Page writes: [what, fixture, update (or "create"/"delete"), accounts allowed]; the rest are refused.
type PageOp =
  | { kind: "update"; data: Record<string, unknown> }
  | { kind: "create"; data: (uid: string) => Record<string, unknown> }
  | { kind: "delete" };
const createFields = (uid: string) => ({
  name: "Mine",
  password: "$2b$10$abcdefghijklmnopqrstuuvwxyzabcdefghijklmnopqrstuvwxyz01",
  processes: [],
  createdAt: "$serverTime",
  updatedAt: "$serverTime",
  userId: uid,
  isActive: false,
  status: "waiting",
  customSuspiciousApps: [],
  refreshRate: 1,
  candidateJoined: false,
  sessionStarted: false,
  expectedCandidateEmail: "",
  candidateUserId: null,
});
const PAGE_CASES: Array<[string, Fixture | null, PageOp, Who[]]> = [
  [
    "create a session of one's own",
    null,
    { kind: "create", data: (uid) => createFields(uid) },
    ["owner", "candidate", "expected", "other"],
  ],
  [
    "create a session in someone else's name",
    null,
    { kind: "create", data: () => createFields("u-owner") },
    ["owner"],
  ],
  [
    "create a session already joined",
    null,
    {
      kind: "create",
      data: (uid) => ({ ...createFields(uid), candidateJoined: true, candidateUserId: uid }),
    },
    [],
  ],
  [
    "join (screen)",
    "waiting",
    {
      kind: "update",
      data: {
        candidateJoined: true,
        candidateUserId: "$self",
        candidateJoinedAt: now,
        lastUpdate: now,
        status: "waiting",
        sessionStarted: false,
        name: "Interview",
      },
    },
    ["expected"],
  ],
  [
    "claim from the monitor",
    "waiting",
    { kind: "update", data: { candidateUserId: "$self", candidateJoined: true, lastUpdate: now } },
    ["expected"],
  ],
  [
    "claim for another account",
    "waiting",
    {
      kind: "update",
      data: { candidateUserId: "u-other", candidateJoined: true, lastUpdate: now },
    },
    [],
  ],
  [
    "rewrite candidateProcesses",
    "locked",
    { kind: "update", data: { candidateProcesses: processes, lastUpdate: now } },
    ["candidate"],
  ],
  [
    "rewrite candidateProcesses while marked disconnected",
    "disconnected",
    { kind: "update", data: { candidateProcesses: processes, lastUpdate: now } },
    ["candidate"],
  ],
  [
    "heartbeat after a disconnect verdict",
    "disconnected",
    {
      kind: "update",
      data: { lastCandidateHeartbeat: "$serverTime", candidateDisconnected: false },
    },
    ["candidate"],
  ],
  [
    "heartbeat",
    "locked",
    {
      kind: "update",
      data: { lastCandidateHeartbeat: "$serverTime", candidateDisconnected: false },
    },
    ["candidate"],
  ],
  [
    "take over a locked session",
    "locked",
    { kind: "update", data: { candidateUserId: "$self", candidateJoined: true, lastUpdate: now } },
    ["candidate"],
  ],
  [
    "start monitoring",
    "waiting",
    {
      kind: "update",
      data: {
        status: "active",
        sessionStarted: true,
        monitoringStartedAt: now,
        isActive: true,
        lastUpdate: now,
      },
    },
    ["owner"],
  ],
  [
    "mark the candidate disconnected",
    "locked",
    { kind: "update", data: { candidateDisconnected: true, lastUpdate: now } },
    ["owner"],
  ],
  [
    "append to the history",
    "locked",
    {
      kind: "update",
      data: {
        suspiciousProcessHistory: [entry],
        hasSuspiciousActivity: true,
        lastSuspiciousActivity: now,
        lastUpdate: now,
      },
    },
    ["owner"],
  ],
  [
    "edit the custom applications",
    "locked",
    { kind: "update", data: { customSuspiciousApps: ["helper"], lastUpdate: now } },
    ["owner"],
  ],
  [
    "expire",
    "locked",
    {
      kind: "update",
      data: {
        status: "expired",
        expiredAt: now,
        endedBy: "$self",
        finalProcessCount: 3,
        wasSuspicious: false,
        lastUpdate: now,
        manuallyExpired: true,
      },
    },
    ["owner", "candidate"],
  ],
  [
    "record a detection in the timeline",
    "locked",
    {
      kind: "update",
      data: {
        "timeline.detection-cluely-1": {
          kind: "detection",
          tool: "Cluely",
          path: "/opt/cluely/cluely",
          pid: "42",
          pids: ["42"],
          firstSeen: now,
          lastSeen: now,
          at: now,
        },
        lastUpdate: now,
      },
    },
    ["owner"],
  ],
  [
    "remove a custom application, recording it in the timeline",
    "locked",
    {
      kind: "update",
      data: {
        customSuspiciousApps: ["zz-marker"],
        lastUpdate: now,
        "timeline.customAppRemoved-qmarkmxpcd7er-1765843110000": {
          kind: "customAppRemoved",
          at: now,
          actor: "interviewer",
          entry: "qmarkmxpcd7er",
        },
      },
    },
    ["owner"],
  ],
  [
    "dismiss a detection with a note",
    "locked",
    {
      kind: "update",
      data: { "timeline.detection-cluely-1.dismissed": { note: "typo", at: now }, lastUpdate: now },
    },
    ["owner"],
  ],
  [
    "expire, saying who ended it",
    "locked",
    {
      kind: "update",
      data: {
        status: "expired",
        expiredAt: now,
        endedBy: "$self",
        finalProcessCount: 3,
        wasSuspicious: false,
        lastUpdate: now,
        manuallyExpired: true,
        endReason: "byUser",
      },
    },
    ["owner", "candidate"],
  ],
  [
    "expire with a made-up reason",
    "locked",
    {
      kind: "update",
      data: {
        status: "expired",
        expiredAt: now,
        endedBy: "$self",
        finalProcessCount: 3,
        wasSuspicious: false,
        lastUpdate: now,
        manuallyExpired: true,
        endReason: "cheating",
      },
    },
    [],
  ],
  [
    "expire in another's name",
    "locked",
    {
      kind: "update",
      data: {
        status: "expired",
        expiredAt: now,
        endedBy: "u-other",
        finalProcessCount: 3,
        wasSuspicious: false,
        lastUpdate: now,
        manuallyExpired: true,
      },
    },
    [],
  ],
  [
    "hand the session to oneself",
    "locked",
    { kind: "update", data: { userId: "$self", lastUpdate: now } },
    ["owner"],
  ],
  ["delete", "locked", { kind: "delete" }, ["owner"]],
];

// Host writes: the masked PATCH the desktop host sends, with or without the user's token.
const hostProcesses = {
  arrayValue: {
    values: [
      {
        mapValue: { fields: { pid: { stringValue: "42" }, name: { stringValue: "/usr/bin/cat" } } },
      },
    ],
  },
};
const stamp = { timestampValue: "2026-10-09T12:00:00Z" };
const HOST_CASES: Array<[string, Fixture | null, Record<string, unknown>, Who[]]> = [
  [
    "host join",
    "waiting",
    {
      candidateJoined: { booleanValue: true },
      candidateUserId: "$self",
      candidateJoinedAt: stamp,
      candidateProcesses: hostProcesses,
      lastUpdate: stamp,
    },
    ["expected"],
  ],
  [
    "host join of a missing session",
    null,
    {
      candidateJoined: { booleanValue: true },
      candidateUserId: "$self",
      candidateJoinedAt: stamp,
      candidateProcesses: hostProcesses,
      lastUpdate: stamp,
    },
    [],
  ],
  [
    "host process report",
    "locked",
    { candidateProcesses: hostProcesses, lastUpdate: stamp, candidateLastSeen: stamp },
    ["candidate"],
  ],
];

// Reads: [what, accounts allowed].
const READERS: Who[] = ["owner", "candidate", "expected", "other"];

let seq = 0;
const freshId = (tag: string) => `${tag.replace(/\W+/g, "-")}-${++seq}`;

function withSelf<T>(data: T, uid: string): T {
  return JSON.parse(JSON.stringify(data).replaceAll('"$self"', JSON.stringify(uid))) as T;
}

describe("access rules at the stand-in", () => {
  let emu: Running;
  let browser: Browser;
  let pages: Awaited<ReturnType<typeof startPageServer>>;
  const page = {} as Record<Who, Page>;

  async function seed(fixture: Fixture | null, tag: string): Promise<string> {
    const id = freshId(tag);
    if (fixture) {
      const r = await rest(
        emu.base,
        "PATCH",
        `sessionJoins/${id}`,
        { fields: FIXTURES[fixture] },
        ADMIN,
      );
      assert.equal(r.status, 200, JSON.stringify(r.json));
    }
    return id;
  }

  async function stored(id: string): Promise<unknown> {
    const r = await rest(emu.base, "GET", `sessionJoins/${id}`, undefined, ADMIN);
    return r.status === 404 ? null : r.json.fields;
  }

  before(async () => {
    emu = await startEmulator({ rulesFile });
    pages = await startPageServer();
    browser = await launchBrowser();
    for (const who of EVERYONE)
      page[who] = await openPage(browser, pages.url, emu.port, false, ACCOUNTS[who] ?? undefined);
  });
  after(async () => {
    await browser?.close();
    await pages?.close();
    await emu?.stop();
  });

  it("lets each page write through for its rightful accounts only, leaving refused documents untouched", async () => {
    for (const [what, fixture, op, allowed] of PAGE_CASES) {
      for (const who of EVERYONE) {
        const uid = ACCOUNTS[who]?.sub ?? "nobody";
        const id = await seed(fixture, what);
        const beforeWrite = await stored(id);
        const result =
          op.kind === "delete"
            ? await call<string>(page[who], "remove", id)
            : op.kind === "create"
              ? await call<string>(page[who], "set", id, op.data(uid))
              : await call<string>(page[who], "update", id, withSelf(op.data, uid));
        const label = `${what} by ${who}`;
        if (allowed.includes(who)) {
          assert.equal(result, "ok", label);
        } else {
          assert.equal(result, "permission-denied", label);
          assert.deepEqual(await stored(id), beforeWrite, `${label}: the document changed`);
        }
      }
    }
  });

  it("lets the host's masked PATCH through only with the rightful account's token", async () => {
    for (const [what, fixture, fields, allowed] of HOST_CASES) {
      for (const who of EVERYONE) {
        const id = await seed(fixture, what);
        const beforeWrite = await stored(id);
        const body = withSelf(fields, ACCOUNTS[who]?.sub ?? "nobody");
        for (const [k, v] of Object.entries(body))
          if (typeof v === "string") (body as Record<string, unknown>)[k] = { stringValue: v };
        const mask = Object.keys(body)
          .map((f) => `updateMask.fieldPaths=${f}`)
          .join("&");
        const r = await rest(
          emu.base,
          "PATCH",
          `sessionJoins/${id}?${mask}`,
          { fields: body },
          bearer(who),
        );
        const label = `${what} by ${who}`;
        if (allowed.includes(who)) {
          assert.equal(r.status, 200, `${label}: ${JSON.stringify(r.json)}`);
        } else {
          assert.equal(r.status, 403, label);
          assert.equal(r.json.error.status, "PERMISSION_DENIED", label);
          assert.deepEqual(await stored(id), beforeWrite, `${label}: the document changed`);
        }
      }
    }
  });

  it("lets verified accounts read, listen and query; refuses the rest with the service's message", async () => {
    for (const who of EVERYONE) {
      const may = READERS.includes(who);
      // A document this page has never seen, so its first snapshot must come from the stand-in.
      const id = await seed("locked", "read");

      const key = `listen-${who}`;
      await call(page[who], "listen", key, id);
      const settled = `(api.snaps[${JSON.stringify(key)}] || []).some((s) => !s.fromCache) || api.errors[${JSON.stringify(key)}] !== undefined`;
      await page[who].waitForFunction(settled, undefined, { timeout: 20_000 }).catch(async (e) => {
        const seen = await page[who].evaluate(
          `[api.snaps[${JSON.stringify(key)}], api.errors[${JSON.stringify(key)}]]`,
        );
        throw new Error(`listen by ${who}: ${JSON.stringify(seen)}: ${e}`);
      });
      const error = await page[who].evaluate(`api.errors[${JSON.stringify(key)}]`);
      assert.equal(
        error,
        may ? undefined : "Missing or insufficient permissions.",
        `listen by ${who}`,
      );
      await call(page[who], "stop", key);
      assert.equal(
        await call<string>(page[who], "get", id),
        may ? "ok" : "permission-denied",
        `get by ${who}`,
      );
      const r = await rest(emu.base, "GET", `sessionJoins/${id}`, undefined, bearer(who));
      assert.equal(r.status, may ? 200 : 403, `REST get by ${who}`);

      const query = await page[who].evaluate(
        `api.query([["userId", "u-owner"]]).then((ids) => ids.length, (e) => e.code)`,
      );
      if (may) assert.ok(typeof query === "number" && query > 0, `query by ${who}: ${query}`);
      else assert.equal(query, "permission-denied", `query by ${who}`);
    }
  });

  it("judges the caller the same way over the long-polling transport", async () => {
    const cases: Array<[Who, string]> = [
      ["candidate", "ok"],
      ["other", "permission-denied"],
      ["none", "permission-denied"],
    ];
    for (const [who, expected] of cases) {
      const polling = await openPage(
        browser,
        pages.url,
        emu.port,
        true,
        ACCOUNTS[who] ?? undefined,
      );
      try {
        const id = await seed("locked", "long-poll");
        assert.equal(
          await call<string>(polling, "update", id, {
            candidateProcesses: processes,
            lastUpdate: now,
          }),
          expected,
          `report by ${who}`,
        );
        assert.equal(
          await call<string>(polling, "get", id),
          who === "none" ? "permission-denied" : "ok",
          `get by ${who}`,
        );
      } finally {
        await polling.context().close();
      }
    }
  });

  it("keeps resetting for the administrator", async () => {
    const reset = (headers: Record<string, string>) =>
      fetch(`${emu.base}/emulator/v1/projects/demo-quorel/databases/(default)/documents`, {
        method: "DELETE",
        headers,
      });
    const id = await seed("locked", "reset");
    for (const who of EVERYONE)
      assert.equal((await reset(bearer(who))).status, 403, `reset by ${who}`);
    assert.notEqual(await stored(id), null);
    assert.equal((await reset(ADMIN)).status, 200);
    assert.equal(await stored(id), null);
  });
});
