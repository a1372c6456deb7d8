// What the browser alone costs on this machine for one propagated write: a POST from one context
// and a chunk on a streaming response read by another, through a server that only relays. Both go
// through fetch, as the web SDK's channels do (its browser build reads its streams with fetch). The
// stand-in's figures are read against it: whatever the relay takes, no server can take less.
import { createServer, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import type { Browser, Page } from "playwright-core";

const PAGE = `<!doctype html><meta charset="utf-8"><script>
const now = () => performance.timeOrigin + performance.now();
const latencies = [];
async function listen(group) {
  const reader = (await fetch("/listen?group=" + group)).body.getReader();
  const text = new TextDecoder();
  let pending = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    const lines = (pending + text.decode(value, { stream: true })).split("\\n");
    pending = lines.pop();
    for (const line of lines) if (line.trim()) latencies.push(now() - Number(line));
  }
}
async function post(group) {
  await (await fetch("/write?group=" + group, { method: "POST", body: String(now()) })).text();
}
async function writeEach(groups, count, gapMs) {
  for (let k = 0; k < count; k++) {
    const started = now();
    await post(k % groups);
    const left = gapMs - (now() - started);
    if (left > 0) await new Promise((r) => setTimeout(r, left));
  }
}
</script>`;

/**
 * Latencies (ms) of `writes` relayed writes from one context to `groups` listening contexts, each
 * write to the next group in turn, a write started at most every `gapMs`.
 */
export async function bareRelayLatencies(
  browser: Browser,
  groups: number,
  writes: number,
  gapMs: number,
): Promise<number[]> {
  const listeners = new Map<string, ServerResponse>();
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://relay");
    const group = url.searchParams.get("group") ?? "";
    if (url.pathname === "/listen") {
      // No sniffing: Chromium would hold the first bytes of a text/plain stream back otherwise.
      res.writeHead(200, { "Content-Type": "text/plain", "X-Content-Type-Options": "nosniff" });
      res.write("\n");
      listeners.set(group, res);
    } else if (url.pathname === "/write") {
      let body = "";
      req.on("data", (d: Buffer) => (body += d.toString()));
      req.on("end", () => {
        listeners.get(group)?.write(`${body}\n`);
        res.end("ok");
      });
    } else {
      res.writeHead(200, { "Content-Type": "text/html" }).end(PAGE);
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  const open = async () => {
    const page = await (await browser.newContext()).newPage();
    await page.goto(url);
    return page;
  };
  const pages: Page[] = [];
  try {
    for (let g = 0; g < groups; g++) {
      const page = await open();
      // The reading goes on for as long as the page lives: not awaited.
      await page.evaluate(`void listen(${g})`);
      pages.push(page);
    }
    const writer = await open();
    pages.push(writer);
    while (listeners.size < groups) await new Promise((r) => setTimeout(r, 10));
    await writer.evaluate(`writeEach(${groups}, ${writes}, ${gapMs})`);
    const all: number[] = [];
    for (const page of pages.slice(0, groups)) {
      await page.waitForFunction(`latencies.length >= ${Math.floor(writes / groups)}`);
      all.push(...((await page.evaluate("latencies")) as number[]));
    }
    return all;
  } finally {
    for (const page of pages) await page.context().close();
    server.closeAllConnections();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }
}
