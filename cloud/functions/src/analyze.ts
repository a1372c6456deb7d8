import { badRequest, type Action } from "./endpoint";
import { answerText, type TextModel } from "./gemini";
import { jsonError } from "./http";

export interface ProcessEntry {
  pid: string;
  name: string;
}

const MAX_PROCESSES = 10000;
const MAX_NAME_LENGTH = 4096;
/** The most prompt text sent to the model per scan (a machine's distinct executables fit easily). */
export const MAX_PROMPT_CHARS = 100_000;

export function readProcesses(value: unknown): ProcessEntry[] | string {
  if (!Array.isArray(value)) return "processes must be an array of {pid, name}";
  if (value.length > MAX_PROCESSES) return `processes must hold at most ${MAX_PROCESSES} entries`;
  const out: ProcessEntry[] = [];
  for (const [i, item] of value.entries()) {
    const entry = item as { pid?: unknown; name?: unknown } | null;
    if (
      typeof entry !== "object" ||
      entry === null ||
      typeof entry.pid !== "string" ||
      typeof entry.name !== "string"
    ) {
      return `processes[${i}] must be an object with the text members pid and name`;
    }
    if (entry.name.length > MAX_NAME_LENGTH) return `processes[${i}].name is too long`;
    out.push({ pid: entry.pid, name: entry.name });
  }
  return out;
}

/**
 * The prompt: the distinct executables (with how many processes run each) and the rule that every
 * recommendation is a line of its own starting with "- ", the form the desktop host cuts out.
 */
export function buildPrompt(processes: readonly ProcessEntry[]): string {
  const counts = new Map<string, number>();
  for (const p of processes) {
    const name = p.name.trim() === "" ? "(path not readable)" : p.name;
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  const lines = [...counts].map(([name, n]) => (n > 1 ? `${name} (${n} processes)` : name));
  return [
    "You check a computer before a remotely proctored job interview.",
    "Below are the executables running on the candidate's computer, one per line.",
    "Point out programs that could help a candidate cheat: AI interview assistants, answer overlays,",
    "remote-control or screen-sharing tools, screen recorders, chat clients and virtual machines.",
    "Answer with at most five short recommendations. Write each recommendation on its own line",
    'beginning with "- " and write nothing else: no heading, no numbering, no closing remark.',
    'If nothing needs attention, answer with the single line "- No risky applications found."',
    "",
    "Running executables:",
    ...lines,
  ].join("\n");
}

/** analyzeProcesses: passes the model's generate-content answer through when it holds a text. */
export function analyzeAction(model: TextModel): Action {
  return async (_caller, body) => {
    const processes = readProcesses(body.processes);
    if (typeof processes === "string") return badRequest(processes);
    const prompt = buildPrompt(processes);
    if (prompt.length > MAX_PROMPT_CHARS)
      return jsonError(
        413,
        `The process list is too large to analyze (${prompt.length} characters of prompt; at most ${MAX_PROMPT_CHARS})`,
      );
    const outcome = await model.generate(prompt);
    if (!outcome.ok) {
      console.warn(
        `analyzeProcesses: AI service ${outcome.kind}${outcome.status ? ` (status ${outcome.status})` : ""}`,
      );
      if (outcome.kind === "refused" && outcome.status === 429) {
        return jsonError(503, "The AI service is busy; try again shortly");
      }
      const detail = outcome.status ? ` (status ${outcome.status})` : "";
      return jsonError(502, `The AI service failed${detail}`);
    }
    if (answerText(outcome.answer) === undefined) {
      // A blocked or empty answer has no text to cut recommendations from.
      return jsonError(502, "The AI service gave no answer text");
    }
    return { status: 200, body: outcome.answer };
  };
}
