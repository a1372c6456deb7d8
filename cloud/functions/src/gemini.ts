import { type CallFailure, postJson } from "./postJson";

/** The generate-content call of a Gemini model over REST. */
export interface TextModel {
  generate(prompt: string): Promise<ModelOutcome>;
}

export type ModelOutcome = { ok: true; answer: unknown } | CallFailure;

export interface GeminiSettings {
  /** e.g. https://generativelanguage.googleapis.com/v1beta */
  baseUrl: string;
  model: string;
  apiKey: string;
}

export function geminiModel(settings: GeminiSettings, fetchImpl: typeof fetch = fetch): TextModel {
  const url = `${settings.baseUrl.replace(/\/+$/, "")}/models/${encodeURIComponent(settings.model)}:generateContent`;
  return {
    async generate(prompt) {
      const answer = await postJson(
        fetchImpl,
        url,
        { "x-goog-api-key": settings.apiKey },
        {
          contents: [{ role: "user", parts: [{ text: prompt }] }],
          generationConfig: { temperature: 0.2, maxOutputTokens: 1024 },
        },
      );
      return answer.ok ? { ok: true, answer: answer.json } : answer;
    },
  };
}

/** The model's text at candidates[0].content.parts[0].text, the path the callers follow. */
export function answerText(answer: unknown): string | undefined {
  const candidates = (answer as { candidates?: unknown } | null)?.candidates;
  if (!Array.isArray(candidates) || candidates.length === 0) return undefined;
  const parts = (candidates[0] as { content?: { parts?: unknown } } | null)?.content?.parts;
  if (!Array.isArray(parts) || parts.length === 0) return undefined;
  const text = (parts[0] as { text?: unknown } | null)?.text;
  return typeof text === "string" ? text : undefined;
}
