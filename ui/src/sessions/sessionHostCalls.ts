// Host commands called from the session screens carry the signed-in account's ID token, which the
// host forwards as a Bearer credential so the cloud can tell who asked.
import { auth } from "../shared/cloud";
import { invoke, type InvokeArgs } from "../shared/invoke";

export async function currentIdToken(): Promise<string | undefined> {
  try {
    return (await auth.currentUser?.getIdToken()) || undefined;
  } catch (error) {
    // Without a token the call still goes out; the cloud then refuses it and the caller logs that.
    console.warn("Could not read the sign-in token:", error);
    return undefined;
  }
}

export async function invokeAsUser<T = unknown>(command: string, args: InvokeArgs): Promise<T> {
  const idToken = await currentIdToken();
  return invoke<T>(command, idToken ? { ...args, idToken } : args);
}
