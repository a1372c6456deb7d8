// Cost of the access rules: loading the project's rules file, and one decision on a candidate's
// process report (the most frequent write) and on a refused write, in microseconds.
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Gate } from "../src/rules/gate.js";
import { Policy } from "../src/rules/policy.js";
import type { Fields } from "../src/values.js";

const rulesFile = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "firestore.rules");
const name = "projects/demo-quorel/databases/(default)/documents/sessionJoins/Ab3De6Gh9Jk2";
const token = (uid: string) =>
  `Bearer e30.${Buffer.from(JSON.stringify({ sub: uid, user_id: uid, email: `${uid}@example.com`, email_verified: true })).toString("base64url")}.`;

const s = (v: string) => ({ stringValue: v });
const before: Fields = {
  userId: s("owner"),
  candidateUserId: s("cand"),
  candidateJoined: { booleanValue: true },
  status: s("active"),
  name: s("Interview"),
  sessionStarted: { booleanValue: true },
  expectedCandidateEmail: s("cand@example.com"),
};
const procs = Array.from({ length: 300 }, (_, i) => ({
  mapValue: { fields: { pid: s(String(i)), name: s(`/usr/bin/p${i}`) } },
}));
// The commit time the gate checks the write against (request.time).
const commitTime = Date.parse("2026-01-01T00:00:00Z");
const after: Fields = {
  ...before,
  candidateProcesses: { arrayValue: { values: procs } },
  lastUpdate: { timestampValue: "2026-01-01T00:00:00Z" },
};

function perCall(label: string, n: number, fn: () => void): void {
  for (let i = 0; i < Math.min(n, 200); i++) fn();
  const t = process.hrtime.bigint();
  for (let i = 0; i < n; i++) fn();
  const us = Number(process.hrtime.bigint() - t) / 1000 / n;
  console.log(`${label}: ${us.toFixed(1)} µs`);
}

perCall("load firestore.rules", 200, () => Policy.load(rulesFile));
const policy = Policy.load(rulesFile);
const candidate = Gate.for(policy, token("cand"))!;
const other = Gate.for(policy, token("other"))!;
perCall("allowed report of 300 processes", 2000, () =>
  candidate.write(name, before, after, commitTime),
);
perCall("refused report (another account)", 2000, () => {
  try {
    other.write(name, before, after, commitTime);
  } catch {
    /* refused, as expected */
  }
});
