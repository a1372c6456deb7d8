import type { IncomingMessage, ServerResponse } from "node:http";
import { FailureSwitch, handleFailureControl, readBody, sendJson } from "./web";

/** Tools the stand-in knows, by a fragment of the lower-cased executable path. */
const TOOLS: ReadonlyArray<{ fragments: string[]; name: string; why: string }> = [
  {
    fragments: ["cluely"],
    name: "Cluely",
    why: "it is an AI assistant that answers interview questions on screen",
  },
  {
    fragments: ["interview coder", "interviewcoder"],
    name: "Interview Coder",
    why: "it writes solutions to coding questions",
  },
  {
    fragments: ["chatgpt"],
    name: "ChatGPT",
    why: "an AI chat can answer questions for the candidate",
  },
  {
    fragments: ["claude"],
    name: "Claude",
    why: "an AI chat can answer questions for the candidate",
  },
  {
    fragments: ["copilot"],
    name: "GitHub Copilot",
    why: "it completes code without the candidate",
  },
  {
    fragments: ["teamviewer", "anydesk"],
    name: "remote-control software",
    why: "someone else could operate the computer",
  },
  {
    fragments: ["discord", "slack", "telegram"],
    name: "chat clients",
    why: "someone could send answers during the interview",
  },
];

/** The recommendation text for the executables named in a prompt, one per line. */
export function recommend(prompt: string): string {
  const found = new Map<string, { path: string; why: string }>();
  for (const line of prompt.split("\n")) {
    const lower = line.toLowerCase();
    for (const tool of TOOLS) {
      if (!found.has(tool.name) && tool.fragments.some((f) => lower.includes(f))) {
        found.set(tool.name, { path: line.trim(), why: tool.why });
      }
    }
  }
  const lines = ["Here is my review of the running programs:"];
  if (found.size === 0) {
    lines.push("- No risky applications found.");
  } else {
    for (const [name, { path, why }] of found)
      lines.push(`- Close ${name} (${path}) before the interview: ${why}.`);
    lines.push("- Restart the scan after closing them to confirm they are gone.");
  }
  return lines.join("\n") + "\n";
}

function promptOf(request: unknown): string | undefined {
  const contents = (request as { contents?: unknown } | null)?.contents;
  if (!Array.isArray(contents)) return undefined;
  const texts: string[] = [];
  for (const content of contents) {
    const parts = (content as { parts?: unknown } | null)?.parts;
    if (!Array.isArray(parts)) continue;
    for (const part of parts) {
      const text = (part as { text?: unknown } | null)?.text;
      if (typeof text === "string") texts.push(text);
    }
  }
  return texts.length ? texts.join("\n") : undefined;
}

const ROUTE = /^\/v1beta\/models\/([^/:]+):generateContent$/;

/** POST /v1beta/models/{model}:generateContent with an x-goog-api-key header. */
export function geminiStandin() {
  const failures = new FailureSwitch();
  /** generate-content requests received, so tests can tell whether the model was asked at all. */
  const received = { count: 0 };
  const handler = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    const path = (req.url ?? "/").split("?")[0];
    if (path === "/_standin/failure" && req.method === "PUT")
      return handleFailureControl(req, res, failures);
    const route = ROUTE.exec(path);
    if (!route)
      return sendJson(res, 404, {
        error: { code: 404, message: "Not found", status: "NOT_FOUND" },
      });
    if (req.method !== "POST")
      return sendJson(res, 405, {
        error: { code: 405, message: "Use POST", status: "INVALID_ARGUMENT" },
      });
    received.count++;
    const failure = failures.take();
    if (failure !== undefined) {
      return sendJson(res, failure, {
        error: { code: failure, message: "Stand-in failure", status: "INTERNAL" },
      });
    }
    if (!req.headers["x-goog-api-key"]) {
      return sendJson(res, 403, {
        error: { code: 403, message: "Missing API key", status: "PERMISSION_DENIED" },
      });
    }
    let prompt: string | undefined;
    try {
      prompt = promptOf(JSON.parse(await readBody(req)));
    } catch {
      prompt = undefined;
    }
    if (prompt === undefined) {
      return sendJson(res, 400, {
        error: {
          code: 400,
          message: "contents[].parts[].text required",
          status: "INVALID_ARGUMENT",
        },
      });
    }
    sendJson(res, 200, {
      candidates: [
        {
          content: { role: "model", parts: [{ text: recommend(prompt) }] },
          finishReason: "STOP",
          index: 0,
        },
      ],
      usageMetadata: { promptTokenCount: Math.ceil(prompt.length / 4) },
      modelVersion: decodeURIComponent(route[1]),
    });
  };
  return { handler, failures, received };
}
