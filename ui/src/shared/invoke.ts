// The page's only way to reach the desktop host: the shell injects a frozen entry point into
// every page it serves. Outside the host (a plain browser) there is none and every call rejects.

export type InvokeArgs = Record<string, unknown>;

interface HostEntryPoint {
  invoke(command: string, args: InvokeArgs, options?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __QUOREL_HOST__?: HostEntryPoint;
  }
}

export function invoke<T = unknown>(
  command: string,
  args: InvokeArgs = {},
  options?: unknown,
): Promise<T> {
  const host = typeof window === "undefined" ? undefined : window.__QUOREL_HOST__;
  if (!host || typeof host.invoke !== "function") {
    return Promise.reject(new Error(`The desktop host is not available (command ${command})`));
  }
  return host.invoke(command, args, options) as Promise<T>;
}
