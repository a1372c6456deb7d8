// Starts the Firestore stand-in: `node dist/main.js [--host H] [--port P] [--data FILE]`.
// Without --data the documents live in memory only; with it, in FILE and FILE.journal.
import { parseArgs } from "node:util";
import { Journal } from "./persist.js";
import { Policy } from "./rules/policy.js";
import { onDenial } from "./rules/gate.js";
import { createEmulator } from "./server.js";
import { Store } from "./store.js";
import { Clock } from "./time.js";

const { values } = parseArgs({
  options: {
    host: { type: "string", default: process.env.FIRESTORE_EMULATOR_BIND ?? "127.0.0.1" },
    port: { type: "string", default: process.env.FIRESTORE_EMULATOR_PORT ?? "8080" },
    data: { type: "string", default: process.env.FIRESTORE_EMULATOR_DATA },
    rules: { type: "string", default: process.env.FIRESTORE_EMULATOR_RULES },
    // Journal size (bytes) that is folded into the snapshot; by default the snapshot's size, at
    // least 4 MiB.
    "compact-at": { type: "string" },
  },
});

const journal = values.data
  ? Journal.open(values.data, {
      compactAtBytes: values["compact-at"] ? Number(values["compact-at"]) : undefined,
    })
  : null;
const store = new Store(new Clock(journal?.loaded.lastTick ?? 0));
journal?.attach(store);

// A rules file this stand-in cannot run in full is a start failure, never an open door.
let policy: Policy | undefined;
if (values.rules) {
  try {
    policy = Policy.load(values.rules);
    onDenial((line) => console.warn(`firestore-emulator: ${line}`));
  } catch (e) {
    console.error(`firestore-emulator: cannot enforce the access rules: ${(e as Error).message}`);
    process.exit(1);
  }
}

const emulator = createEmulator(store, policy);
emulator.server.on("error", (e) => {
  console.error(`firestore-emulator: ${e.message}`);
  process.exit(1);
});
emulator.server.listen(Number(values.port), values.host, () => {
  const rules = values.rules
    ? `, rules from ${values.rules}`
    : ", no access rules (everything allowed)";
  const where = values.data
    ? `, ${journal!.loaded.documents.length} documents from ${values.data}`
    : ", in memory";
  console.log(
    `Firestore stand-in listening on http://${values.host}:${values.port}${where}${rules}`,
  );
});

function stop(): void {
  void emulator
    .close()
    .then(() => journal?.settled())
    .then(() => journal?.checkpoint())
    .then(() => process.exit(0));
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
