// Calls to the cloud functions: a JSON body POSTed as the signed-in account (the functions refuse
// callers without an ID token), with the world passed in so the callers can be tested.

export interface FunctionCallEffects {
  fetch: typeof fetch;
  /** Base address of the cloud functions, without a trailing slash. */
  functionsBaseUrl: string;
  /** The signed-in account's ID token. */
  idToken(): Promise<string | undefined>;
}

export async function postToFunction(
  effects: FunctionCallEffects,
  name: string,
  body: unknown,
): Promise<Response> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  const token = await effects.idToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  return effects.fetch(`${effects.functionsBaseUrl}/${name}`, {
    method: "POST",
    headers,
    body: JSON.stringify(body),
  });
}
