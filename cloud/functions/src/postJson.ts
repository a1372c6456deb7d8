/** Why a call to another service gave nothing usable: no answer, a non-2xx status, or a body that is not what was expected. */
export type CallFailure = {
  ok: false;
  kind: "unreachable" | "refused" | "malformed";
  status?: number;
};

/**
 * POSTs `body` as JSON to another service and reads its JSON answer; every failure comes back as a
 * value. A refused answer's body is cancelled, so its connection is not held open.
 */
export async function postJson(
  fetchImpl: typeof fetch,
  url: string,
  headers: Record<string, string>,
  body: unknown,
): Promise<{ ok: true; json: unknown; status: number } | CallFailure> {
  let response: Response;
  try {
    response = await fetchImpl(url, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...headers },
      body: JSON.stringify(body),
    });
  } catch {
    return { ok: false, kind: "unreachable" };
  }
  if (!response.ok) {
    await response.body?.cancel();
    return { ok: false, kind: "refused", status: response.status };
  }
  try {
    return { ok: true, json: (await response.json()) as unknown, status: response.status };
  } catch {
    return { ok: false, kind: "malformed", status: response.status };
  }
}
