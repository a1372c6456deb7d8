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
  admitted: { sub: "u-adm", user_id: "u-adm", email: "adm@example.com", email_verified: true },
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

// Sessions as the screens leave them: open and admitted to one account by the admission function,
// waiting for an expected candidate nobody has admitted yet, locked to a candidate, and expired.
type Fixture = "waiting" | "unadmitted" | "locked" | "disconnected" | "expired";
const base = {
  name: { stringValue: "Interview" },
  userId: { stringValue: "u-owner" },
  customSuspiciousApps: { arrayValue: {} },
};
const FIXTURES: Record<Fixture, Record<string, unknown>> = {
  waiting: {
    ...base,
    status: { stringValue: "waiting" },
    isActive: { booleanValue: false },
    sessionStarted: { booleanValue: false },
    candidateJoined: { booleanValue: false },
    candidateUserId: { nullValue: null },
    expectedCandidateEmail: { stringValue: "" },
    admittedUserId: { stringValue: "u-adm" },
  },
  unadmitted: {
    ...base,
    status: { stringValue: "waiting" },
    isActive: { booleanValue: false },
    sessionStarted: { booleanValue: false },
    candidateJoined: { booleanValue: false },
    candidateUserId: { nullValue: null },
    expectedCandidateEmail: { stringValue: "exp@example.com" },
  },
  locked: {
    ...base,
    status: { stringValue: "active" },
    isActive: { booleanValue: true },
    sessionStarted: { booleanValue: true },
    candidateJoined: { booleanValue: true },
    candidateUserId: { stringValue: "u-cand" },
    expectedCandidateEmail: { stringValue: "cand@example.com" },
    admittedUserId: { stringValue: "u-cand" },
  },
  disconnected: {},
  expired: {},
};
FIXTURES.disconnected = { ...FIXTURES.locked, candidateDisconnected: { booleanValue: true } };
FIXTURES.expired = {
  ...FIXTURES.locked,
  status: { stringValue: "expired" },
  endedBy: { stringValue: "u-owner" },
};

const now = "$ms:1760000000000";
const aYearAhead = `$ms:${Date.now() + 365 * 24 * 3600 * 1000}`;
const processes = [{ pid: "42", name: "/usr/bin/cat" }];
const manyProcesses = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ pid: String(i), name: `/usr/bin/tool-${i}` }));
const entry = { pid: "7", name: "c:\\tools\\helper.exe", detectedAt: now, sessionId: "S" };

// Page writes: [what, fixture, update (or "create"/"delete"), accounts allowed]; the rest are refused.
type PageOp =
  | { kind: "update"; data: Record<string, unknown> }
  | { kind: "create"; data: (uid: string) => Record<string, unknown> }
  | { kind: "delete" };
const HASH = "$2b$10$abcdefghijklmnopqrstuuvwxyzabcdefghijklmnopqrstuvwxyz01";
const createFields = (uid: string): Record<string, unknown> => ({
  name: "Mine",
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
    ["owner", "candidate", "admitted", "expected", "other"],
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
    "create a session already admitting someone",
    null,
    { kind: "create", data: (uid) => ({ ...createFields(uid), admittedUserId: "u-other" }) },
    [],
  ],
  [
    "create a session holding its password hash, readable by its candidate",
    null,
    { kind: "create", data: (uid) => ({ ...createFields(uid), password: HASH }) },
    [],
  ],
  [
    "create a session with a creation time of the client's clock",
    null,
    { kind: "create", data: (uid) => ({ ...createFields(uid), createdAt: now }) },
    [],
  ],
  [
    "create a session with ill-typed fields",
    null,
    {
      kind: "create",
      data: (uid) => ({ ...createFields(uid), name: 5, customSuspiciousApps: ["zoom", 7] }),
    },
    [],
  ],
  [
    "join (screen) once admitted",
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
    ["admitted"],
  ],
  [
    "join (screen) without admission",
    "unadmitted",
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
    [],
  ],
  [
    "claim from the monitor once admitted",
    "waiting",
    { kind: "update", data: { candidateUserId: "$self", candidateJoined: true, lastUpdate: now } },
    ["admitted"],
  ],
  [
    "claim from the monitor without admission",
    "unadmitted",
    { kind: "update", data: { candidateUserId: "$self", candidateJoined: true, lastUpdate: now } },
    [],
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
    "admit oneself",
    "unadmitted",
    { kind: "update", data: { admittedUserId: "$self", lastUpdate: now } },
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
    "report processes with their version identity, stamping the last report",
    "locked",
    {
      kind: "update",
      data: {
        candidateProcesses: [
          { pid: "42", name: "c:\\apps\\x.exe", originalName: "helper.exe", product: "Helper" },
          ...processes,
        ],
        lastUpdate: now,
        candidateLastSeen: now,
      },
    },
    ["candidate"],
  ],
  [
    "report a process whose product is not a text",
    "locked",
    {
      kind: "update",
      data: {
        candidateProcesses: [{ pid: "42", name: "c:\\apps\\x.exe", product: { v: 1 } }],
        lastUpdate: now,
      },
    },
    [],
  ],
  [
    "report a process with a member of its own",
    "locked",
    {
      kind: "update",
      data: { candidateProcesses: [{ ...processes[0], note: "x" }], lastUpdate: now },
    },
    [],
  ],
  [
    "stamp the last report with the page's clock text",
    "locked",
    { kind: "update", data: { candidateLastSeen: "yesterday", lastUpdate: now } },
    [],
  ],
  [
    "write a timeline that is not a map",
    "locked",
    { kind: "update", data: { timeline: ["forged"], lastUpdate: now } },
    [],
  ],
  [
    "report on change: the list, short-lived processes and the environment",
    "locked",
    {
      kind: "update",
      data: {
        candidateProcesses: processes,
        candidateShortLived: [{ pid: "9", name: "/tmp/cluely/cluely", ranMs: 480 }],
        candidateEnvironment: {
          virtualMachine: { likely: false, evidence: [] },
          remoteSession: { active: false, evidence: [] },
          displays: { count: 1, mirrored: false },
          captureHiddenWindows: { checked: false, windows: [] },
        },
        lastUpdate: now,
        candidateLastSeen: now,
      },
    },
    ["candidate"],
  ],
  [
    "report a short-lived process without its running time",
    "locked",
    { kind: "update", data: { candidateShortLived: processes, lastUpdate: now } },
    [],
  ],
  [
    "report an environment that is a text",
    "locked",
    { kind: "update", data: { candidateEnvironment: "all clear", lastUpdate: now } },
    [],
  ],
  [
    "report an environment with a signal of its own making",
    "locked",
    { kind: "update", data: { candidateEnvironment: { verdict: "clean" }, lastUpdate: now } },
    [],
  ],
  [
    "report more short-lived processes than a report carries",
    "locked",
    {
      kind: "update",
      data: {
        candidateShortLived: Array.from({ length: 41 }, (_, i) => ({
          pid: String(i),
          name: "/usr/bin/true",
          ranMs: 100,
        })),
        lastUpdate: now,
      },
    },
    [],
  ],
  [
    "report a short-lived process that ran a fraction of a millisecond",
    "locked",
    {
      kind: "update",
      data: { candidateShortLived: [{ pid: "9", name: "/x", ranMs: 0.5 }], lastUpdate: now },
    },
    [],
  ],
  [
    "report windows hidden from capture, a display count nobody could read and VM evidence",
    "locked",
    {
      kind: "update",
      data: {
        candidateEnvironment: {
          virtualMachine: { likely: true, evidence: ['firmware sys_vendor: "QEMU"'] },
          remoteSession: { active: true, evidence: ["XRDP_SESSION is set"] },
          displays: { count: null, mirrored: null },
          captureHiddenWindows: {
            checked: true,
            windows: [{ pid: "77", name: "c:\\tools\\notes.exe", title: "Helper" }],
          },
        },
        lastUpdate: now,
      },
    },
    ["candidate"],
  ],
  ...(
    [
      ["a display count that is a text", { displays: { count: "two", mirrored: null } }],
      [
        "a verdict of its own beside the evidence",
        { virtualMachine: { likely: false, evidence: [], verdict: "clean" } },
      ],
      ["evidence that is not texts", { remoteSession: { active: false, evidence: [1] } }],
      [
        "a hidden window with a member of its own",
        {
          captureHiddenWindows: {
            checked: true,
            windows: [{ pid: "1", name: "x", title: "t", note: "x" }],
          },
        },
      ],
      [
        "17 hidden windows",
        {
          captureHiddenWindows: {
            checked: true,
            windows: Array.from({ length: 17 }, () => ({ pid: "1", name: "x", title: "t" })),
          },
        },
      ],
    ] as const
  ).map(([what, signal]): [string, Fixture | null, PageOp, Who[]] => [
    `report an environment with ${what}`,
    "locked",
    { kind: "update", data: { candidateEnvironment: signal, lastUpdate: now } },
    [],
  ]),
  [
    "report 2,000 processes",
    "locked",
    { kind: "update", data: { candidateProcesses: manyProcesses(2000), lastUpdate: now } },
    ["candidate"],
  ],
  [
    "report 2,001 processes",
    "locked",
    { kind: "update", data: { candidateProcesses: manyProcesses(2001), lastUpdate: now } },
    [],
  ],
  [
    "report a process list that is a text",
    "locked",
    { kind: "update", data: { candidateProcesses: "/usr/bin/cat", lastUpdate: now } },
    [],
  ],
  [
    "report a process list of numbers",
    "locked",
    { kind: "update", data: { candidateProcesses: [42, 43], lastUpdate: now } },
    [],
  ],
  [
    "report a process with a numeric pid",
    "locked",
    {
      kind: "update",
      data: { candidateProcesses: [{ pid: 42, name: "/usr/bin/cat" }], lastUpdate: now },
    },
    [],
  ],
  [
    "report a process with a 4,097-character name",
    "locked",
    {
      kind: "update",
      data: { candidateProcesses: [{ pid: "42", name: "x".repeat(4097) }], lastUpdate: now },
    },
    [],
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
    "heartbeat a year ahead",
    "locked",
    {
      kind: "update",
      data: { lastCandidateHeartbeat: aYearAhead, candidateDisconnected: false },
    },
    [],
  ],
  [
    "heartbeat from the page's own clock",
    "locked",
    { kind: "update", data: { lastCandidateHeartbeat: now, candidateDisconnected: false } },
    [],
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
    "start an expired session again",
    "expired",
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
    [],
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
    "edit the custom applications into a non-text list",
    "locked",
    { kind: "update", data: { customSuspiciousApps: [{ a: 1 }], lastUpdate: now } },
    [],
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
    "expire a waiting session",
    "waiting",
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
    ["owner", "admitted"],
  ],
  [
    "expire without admission",
    "unadmitted",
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
    ["owner"],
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
    "expire with a text for the process count",
    "locked",
    {
      kind: "update",
      data: {
        status: "expired",
        expiredAt: now,
        endedBy: "$self",
        finalProcessCount: "3",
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
const hostJoin = {
  candidateJoined: { booleanValue: true },
  candidateUserId: "$self",
  candidateJoinedAt: stamp,
  candidateProcesses: hostProcesses,
  lastUpdate: stamp,
};
const HOST_CASES: Array<[string, Fixture | null, Record<string, unknown>, Who[]]> = [
  ["host join once admitted", "waiting", hostJoin, ["admitted"]],
  ["host join without admission", "unadmitted", hostJoin, []],
  ["host join of a missing session", null, hostJoin, []],
  [
    "host process report",
    "locked",
    { candidateProcesses: hostProcesses, lastUpdate: stamp, candidateLastSeen: stamp },
    ["candidate"],
  ],
  [
    "host process report that is not a list",
    "locked",
    { candidateProcesses: { stringValue: "/usr/bin/cat" }, lastUpdate: stamp },
    [],
  ],
  [
    "host report of 2,001 processes",
    "locked",
    {
      candidateProcesses: {
        arrayValue: {
          values: manyProcesses(2001).map((p) => ({
            mapValue: {
              fields: { pid: { stringValue: p.pid }, name: { stringValue: p.name } },
            },
          })),
        },
      },
      lastUpdate: stamp,
    },
    [],
  ],
  [
    "expiry over REST without admission",
    "unadmitted",
    {
      status: "expired",
      expiredAt: stamp,
      endedBy: "$self",
      manuallyExpired: { booleanValue: true },
      lastUpdate: stamp,
    },
    ["owner"],
  ],
  [
    "start an expired session again over REST",
    "expired",
    {
      status: "active",
      sessionStarted: { booleanValue: true },
      isActive: { booleanValue: true },
      lastUpdate: stamp,
    },
    [],
  ],
  [
    "host heartbeat a year ahead",
    "locked",
    {
      lastCandidateHeartbeat: {
        timestampValue: new Date(Date.now() + 365 * 24 * 3600 * 1000).toISOString(),
      },
    },
    [],
  ],
];

// The attacks the access rules exist for, run again over the long-polling transport: claims and
// expiries by accounts that were not admitted, a forged heartbeat, bad process lists, a restart.
const LONG_POLL_CASES = new Set([
  "join (screen) once admitted",
  "join (screen) without admission",
  "claim from the monitor once admitted",
  "claim from the monitor without admission",
  "claim for another account",
  "report 2,001 processes",
  "report a process with a numeric pid",
  "heartbeat a year ahead",
  "start an expired session again",
  "expire a waiting session",
  "expire without admission",
  "expire in another's name",
]);

// Who may read each fixture: its owner and its candidate (the admitted account before the lock).
const READERS: Array<[Fixture, Who[]]> = [
  ["locked", ["owner", "candidate"]],
  ["waiting", ["owner", "admitted"]],
  ["unadmitted", ["owner"]],
];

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

  it("lets only the owner and the candidate get, listen, list and query; refuses the rest with the service's message", async () => {
    for (const [fixture, readers] of READERS) {
      for (const who of EVERYONE) {
        const may = readers.includes(who);
        const label = `${fixture} by ${who}`;
        // A document this page has never seen, so its first snapshot must come from the stand-in.
        const id = await seed(fixture, "read");

        const key = `listen-${fixture}-${who}`;
        await call(page[who], "listen", key, id);
        const settled = `(api.snaps[${JSON.stringify(key)}] || []).some((s) => !s.fromCache) || api.errors[${JSON.stringify(key)}] !== undefined`;
        await page[who]
          .waitForFunction(settled, undefined, { timeout: 20_000 })
          .catch(async (e) => {
            const seen = await page[who].evaluate(
              `[api.snaps[${JSON.stringify(key)}], api.errors[${JSON.stringify(key)}]]`,
            );
            throw new Error(`listen ${label}: ${JSON.stringify(seen)}: ${e}`);
          });
        const error = await page[who].evaluate(`api.errors[${JSON.stringify(key)}]`);
        assert.equal(
          error,
          may ? undefined : "Missing or insufficient permissions.",
          `listen ${label}`,
        );
        await call(page[who], "stop", key);
        assert.equal(
          await call<string>(page[who], "get", id),
          may ? "ok" : "permission-denied",
          `get ${label}`,
        );
        const r = await rest(emu.base, "GET", `sessionJoins/${id}`, undefined, bearer(who));
        assert.equal(r.status, may ? 200 : 403, `REST get ${label}`);
      }
    }

    // Queries and listings, as the dashboard makes them (by owner) and as a stranger would.
    const mine = await seed("locked", "query");
    for (const who of EVERYONE) {
      const may = who === "owner";
      const query = await page[who].evaluate(
        `api.query([["userId", "u-owner"]]).then((ids) => ids, (e) => e.code)`,
      );
      if (may) assert.ok(Array.isArray(query) && query.includes(mine), `query by ${who}: ${query}`);
      else assert.equal(query, "permission-denied", `query by ${who}`);
      const byCandidate = await page[who].evaluate(
        `api.query([["candidateUserId", "u-cand"]]).then((ids) => ids.length, (e) => e.code)`,
      );
      // The candidate's own sessions are the candidate's to find; no stranger's. (Every result here is
      // also the owner's, which is all the stand-in looks at when there are results.)
      if (who === "candidate")
        assert.ok(
          typeof byCandidate === "number" && byCandidate > 0,
          `candidate query: ${byCandidate}`,
        );
      else if (who !== "owner")
        assert.equal(byCandidate, "permission-denied", `query by candidate field, by ${who}`);
      const all = await rest(emu.base, "GET", "sessionJoins", undefined, bearer(who));
      if (who !== "owner") assert.equal(all.status, 403, `REST list by ${who}`);
      const run = await fetch(
        `${emu.base}/v1/projects/demo-quorel/databases/(default)/documents:runQuery`,
        {
          method: "POST",
          headers: { "Content-Type": "application/json", ...bearer(who) },
          body: JSON.stringify({
            structuredQuery: {
              from: [{ collectionId: "sessionJoins" }],
              where: {
                fieldFilter: {
                  field: { fieldPath: "userId" },
                  op: "EQUAL",
                  value: { stringValue: "u-owner" },
                },
              },
            },
          }),
        },
      );
      assert.equal(run.status, may ? 200 : 403, `REST query by ${who}`);
    }
    // An account with no sessions yet still gets its (empty) dashboard.
    const fresh = {
      sub: "u-new",
      user_id: "u-new",
      email: "new@example.com",
      email_verified: true,
    };
    const newcomer = await openPage(browser, pages.url, emu.port, false, fresh);
    try {
      assert.deepEqual(
        await newcomer.evaluate(
          `api.query([["userId", "u-new"]]).then((ids) => ids, (e) => e.code)`,
        ),
        [],
      );
    } finally {
      await newcomer.context().close();
    }
  });

  it("keeps the password hash with the owner: written with the session, read by the owner only", async () => {
    const id = freshId("secret");
    const secret = `${id}/secrets/password`;
    assert.equal(
      await call<string>(
        page.other,
        "batch",
        { [id]: createFields("u-other"), [secret]: { userId: "u-owner", password: HASH } },
        {},
        [],
      ),
      "permission-denied",
      "a hash filed in another account's name",
    );
    assert.equal(
      await call<string>(
        page.owner,
        "batch",
        { [id]: createFields("u-owner"), [secret]: { userId: "u-owner", password: HASH } },
        {},
        [],
      ),
      "ok",
    );
    for (const who of EVERYONE)
      assert.equal(
        await call<string>(page[who], "get", secret),
        who === "owner" ? "ok" : "permission-denied",
        `hash read by ${who}`,
      );
    assert.equal(
      await call<string>(page.owner, "set", secret, { userId: "u-owner", password: "replaced" }),
      "permission-denied",
      "the hash is written once",
    );

    // Removed with the session in one batch, as the dashboard does: by its owner only, and also
    // for a session that never had one.
    for (const who of EVERYONE.filter((w) => w !== "owner"))
      assert.equal(
        await call<string>(page[who], "remove", secret),
        "permission-denied",
        `hash removed by ${who}`,
      );
    const older = await seed("waiting", "no-secret");
    for (const [target, label] of [
      [id, "with its hash"],
      [older, "without a hash"],
    ]) {
      assert.equal(
        await call<string>(page.owner, "batch", {}, {}, [`${target}/secrets/password`, target]),
        "ok",
        `session removed ${label}`,
      );
      assert.equal(await stored(target), null, label);
    }
    assert.equal(
      (await rest(emu.base, "GET", `sessionJoins/${secret}`, undefined, ADMIN)).status,
      404,
      "the hash is gone",
    );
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
        assert.equal(await call<string>(polling, "get", id), expected, `get by ${who}`);
        assert.equal(
          await polling.evaluate(
            `api.query([["userId", "u-owner"]]).then(() => "ok", (e) => e.code)`,
          ),
          "permission-denied",
          `query by ${who}`,
        );
      } finally {
        await polling.context().close();
      }
    }
  });

  it("judges the listed attacks and the reads the same way over the long-polling transport", async () => {
    const unknown = [...LONG_POLL_CASES].filter((n) => !PAGE_CASES.some(([w]) => w === n));
    assert.deepEqual(unknown, [], "every listed attack names a case of the table");
    const polling = {} as Record<Who, Page>;
    try {
      for (const who of EVERYONE)
        polling[who] = await openPage(
          browser,
          pages.url,
          emu.port,
          true,
          ACCOUNTS[who] ?? undefined,
        );
      for (const [what, fixture, op, allowed] of PAGE_CASES.filter(([w]) =>
        LONG_POLL_CASES.has(w),
      )) {
        if (op.kind !== "update") continue;
        for (const who of EVERYONE) {
          const id = await seed(fixture, what);
          const beforeWrite = await stored(id);
          const uid = ACCOUNTS[who]?.sub ?? "nobody";
          const result: string = await call<string>(
            polling[who],
            "update",
            id,
            withSelf(op.data, uid),
          );
          const label = `long-polling: ${what} by ${who}`;
          assert.equal(result, allowed.includes(who) ? "ok" : "permission-denied", label);
          if (!allowed.includes(who))
            assert.deepEqual(await stored(id), beforeWrite, `${label}: the document changed`);
        }
      }
      for (const [fixture, readers] of READERS) {
        for (const who of EVERYONE) {
          const id = await seed(fixture, "long-poll-read");
          const label = `long-polling: ${fixture} read by ${who}`;
          const key = `poll-${fixture}-${who}`;
          await call(polling[who], "listen", key, id);
          await polling[who].waitForFunction(
            `(api.snaps[${JSON.stringify(key)}] || []).some((s) => !s.fromCache) || api.errors[${JSON.stringify(key)}] !== undefined`,
            undefined,
            { timeout: 20_000 },
          );
          const may = readers.includes(who);
          assert.equal(
            await polling[who].evaluate(`api.errors[${JSON.stringify(key)}]`),
            may ? undefined : "Missing or insufficient permissions.",
            `listen ${label}`,
          );
          await call(polling[who], "stop", key);
          assert.equal(
            await call<string>(polling[who], "get", id),
            may ? "ok" : "permission-denied",
            `get ${label}`,
          );
        }
      }
    } finally {
      for (const p of Object.values(polling)) await p.context().close();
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
