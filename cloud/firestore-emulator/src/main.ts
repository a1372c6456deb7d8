// Starts the Firestore stand-in: `node dist/main.js [--host H] [--port P] [--data FILE]`.
// Without --data the documents live in memory only.
import { parseArgs } from "node:util";
import { Saver, readSaved } from "./persist.js";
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
  },
});

const saved = values.data ? readSaved(values.data) : { lastTick: 0, documents: [] };
const store = new Store(new Clock(saved.lastTick));
store.load(saved.documents);
const saver = values.data ? new Saver(store, values.data) : null;
if (saver) store.subscribe(() => saver.request());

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
    ? `, ${saved.documents.length} documents from ${values.data}`
    : ", in memory";
  console.log(
    `Firestore stand-in listening on http://${values.host}:${values.port}${where}${rules}`,
  );
});

function stop(): void {
  saver?.saveNow();
  void emulator.close().then(() => process.exit(0));
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
