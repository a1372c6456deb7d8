import assert from "node:assert/strict";
import { request } from "node:http";
import { after, before, describe, it } from "node:test";
import { ROOT, type Running, rest, startEmulator } from "./harness.js";

const DB = "projects/demo-quorel/databases/(default)";

/** Splits a body into its `<length>\n<json>` chunks, checking each length in UTF-16 units. */
function chunks(body: string): unknown[] {
  const out: unknown[] = [];
  let at = 0;
  while (at < body.length) {
    const nl = body.indexOf("\n", at);
    const len = Number(body.slice(at, nl));
    const text = body.slice(nl + 1, nl + 1 + len);
    assert.equal(text.length, len, "chunk length");
    out.push(JSON.parse(text));
    at = nl + 1 + len;
  }
  return out;
}

function form(maps: unknown[], extra: Record<string, string> = {}, ofs = 0): string {
  const p = new URLSearchParams({ count: String(maps.length), ofs: String(ofs), ...extra });
  maps.forEach((m, i) => p.set(`req${i}___data__`, JSON.stringify(m)));
  return p.toString();
}

class Channel {
  sid = "";
  rid = 1000;
  aid = 0;
  constructor(
    readonly base: string,
    readonly stream: "Listen" | "Write",
  ) {}

  url(params: Record<string, string>): string {
    const q = new URLSearchParams({ VER: "8", database: DB, ...params });
    return `${this.base}/google.firestore.v1.Firestore/${this.stream}/channel?${q}`;
  }

  async open(first: unknown): Promise<unknown[]> {
    const res = await fetch(this.url({ RID: String(this.rid++), CVER: "22", t: "1" }), {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded", Origin: "http://page.test" },
      body: form([first], { headers: "Authorization:Bearer abc\r\n" }),
    });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("access-control-allow-origin"), "http://page.test");
    assert.equal(res.headers.get("access-control-allow-credentials"), "true");
    const arrays = chunks(await res.text());
    const handshake = (arrays[0] as [number, unknown[]][])[0];
    assert.equal(handshake[0], 0);
    assert.equal((handshake[1] as unknown[])[0], "c");
    this.sid = (handshake[1] as string[])[1];
    return handshake[1] as unknown[];
  }

  async send(maps: unknown[], ofs: number): Promise<{ status: number; body: string }> {
    const res = await fetch(
      this.url({ SID: this.sid, RID: String(this.rid++), AID: String(this.aid), t: "1" }),
      {
        method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: form(maps, {}, ofs),
      },
    );
    return { status: res.status, body: await res.text() };
  }

  /** One long-poll: the payloads of the arrays it carried. */
  async poll(): Promise<unknown[]> {
    const res = await fetch(
      this.url({
        SID: this.sid,
        RID: "rpc",
        TYPE: "xmlhttp",
        CI: "1",
        AID: String(this.aid),
        t: "1",
      }),
    );
    assert.equal(res.status, 200);
    const text = await res.text();
    assert.ok(text.length > 0, "a long-poll never ends empty");
    const payloads: unknown[] = [];
    for (const c of chunks(text) as Array<Array<[number, unknown[]]>>) {
      for (const [id, payload] of c) {
        assert.ok(id > this.aid, "array ids increase");
        this.aid = id;
        payloads.push(payload[0]);
      }
    }
    return payloads;
  }
}

describe("WebChannel transport", () => {
  let emu: Running;
  before(async () => (emu = await startEmulator()));
  after(() => emu.stop());

  it("answers a Listen handshake and delivers the target's first state on the back channel", async () => {
    await rest(emu.base, "PATCH", "sessionJoins/wc1", {
      fields: { text: { stringValue: 'é😀 "q"' } },
    });
    const ch = new Channel(emu.base, "Listen");
    const hello = await ch.open({
      database: DB,
      addTarget: { documents: { documents: [`${ROOT}/sessionJoins/wc1`] }, targetId: 2 },
    });
    assert.deepEqual(hello.slice(2, 4), ["", 8]);
    const got = (await ch.poll()) as Array<Record<string, any>>;
    assert.deepEqual(got[0], { targetChange: { targetChangeType: "ADD", targetIds: [2] } });
    assert.equal(got[1].documentChange.document.fields.text.stringValue, 'é😀 "q"');
    assert.deepEqual(got[1].documentChange.targetIds, [2]);
    assert.equal(got[2].targetChange.targetChangeType, "CURRENT");
    assert.deepEqual(Object.keys(got[3].targetChange).sort(), ["readTime", "resumeToken"]);
  });

  it("replies to forward POSTs with three numbers and ignores repeated map ids", async () => {
    const ch = new Channel(emu.base, "Listen");
    await ch.open({
      database: DB,
      addTarget: { documents: { documents: [`${ROOT}/sessionJoins/none`] }, targetId: 4 },
    });
    await ch.poll();
    const add = {
      database: DB,
      addTarget: { documents: { documents: [`${ROOT}/sessionJoins/none2`] }, targetId: 6 },
    };
    for (let i = 0; i < 2; i++) {
      const r = await ch.send([add], 1); // the second POST is a retry of the first
      assert.equal(r.status, 200);
      const reply = chunks(r.body)[0];
      assert.ok(
        Array.isArray(reply) && reply.length === 3 && reply.every((n) => typeof n === "number"),
        r.body,
      );
    }
    const got = (await ch.poll()) as Array<Record<string, any>>;
    const adds = got.filter((m) => m.targetChange?.targetChangeType === "ADD");
    assert.equal(adds.length, 1);
  });

  it("refuses unknown and terminated sessions with 400 and 'Unknown SID' past the start", async () => {
    const ch = new Channel(emu.base, "Write");
    await ch.open({ database: DB });
    const term = await fetch(ch.url({ SID: ch.sid, RID: String(ch.rid++), TYPE: "terminate" }), {
      method: "POST",
      body: "",
    });
    assert.equal(term.status, 200);
    for (const sid of [ch.sid, "never-issued"]) {
      ch.sid = sid;
      const viaPost = await ch.send([{}], 1);
      const viaGet = await fetch(
        ch.url({ SID: sid, RID: "rpc", TYPE: "xmlhttp", CI: "0", AID: "0" }),
      );
      for (const [status, body] of [
        [viaPost.status, viaPost.body],
        [viaGet.status, await viaGet.text()],
      ] as const) {
        assert.equal(status, 400);
        assert.ok(body.indexOf("Unknown SID") > 0, body);
      }
    }
  });

  it("runs the Write handshake, commits, and reports a failed precondition in-band", async () => {
    const ch = new Channel(emu.base, "Write");
    await ch.open({ database: DB });
    const [hs] = (await ch.poll()) as Array<Record<string, any>>;
    assert.ok(hs.streamToken && hs.streamId);
    await ch.send(
      [
        {
          streamToken: hs.streamToken,
          writes: [
            {
              update: { name: `${ROOT}/sessionJoins/w1`, fields: {} },
              updateTransforms: [{ fieldPath: "at", setToServerValue: "REQUEST_TIME" }],
            },
          ],
        },
      ],
      1,
    );
    const [ok] = (await ch.poll()) as Array<Record<string, any>>;
    assert.equal(ok.writeResults.length, 1);
    assert.equal(ok.writeResults[0].updateTime, ok.commitTime);
    assert.deepEqual(ok.writeResults[0].transformResults, [{ timestampValue: ok.commitTime }]);
    const missing = `${ROOT}/sessionJoins/absent`;
    await ch.send(
      [
        {
          streamToken: ok.streamToken,
          writes: [
            {
              update: { name: missing, fields: {} },
              updateMask: { fieldPaths: [] },
              currentDocument: { exists: true },
            },
          ],
        },
      ],
      2,
    );
    const [err] = (await ch.poll()) as Array<Record<string, any>>;
    assert.deepEqual(err, {
      error: { code: 5, status: "NOT_FOUND", message: `No document to update: ${missing}` },
    });
  });

  it("sends a commit's changes and its snapshot message in one response", async () => {
    await rest(emu.base, "PATCH", "sessionJoins/wc-one", { fields: { n: { integerValue: "1" } } });
    const ch = new Channel(emu.base, "Listen");
    await ch.open({
      database: DB,
      addTarget: { documents: { documents: [`${ROOT}/sessionJoins/wc-one`] }, targetId: 2 },
    });
    await ch.poll(); // the first state
    const polled = ch.poll();
    await rest(emu.base, "PATCH", "sessionJoins/wc-one", { fields: { n: { integerValue: "2" } } });
    // One long-poll carries both: a listener raises its snapshot without another round trip.
    const got = (await polled) as Array<Record<string, any>>;
    assert.equal(got.length, 2, JSON.stringify(got));
    assert.equal(got[0].documentChange.document.fields.n.integerValue, "2");
    assert.deepEqual(Object.keys(got[1].targetChange).sort(), ["readTime", "resumeToken"]);
  });

  it("opens a streaming back channel with an immediate noop", async () => {
    const ch = new Channel(emu.base, "Write");
    await ch.open({ database: DB });
    await ch.poll(); // the handshake answer
    const first = await new Promise<string>((resolve, reject) => {
      const req = request(
        ch.url({ SID: ch.sid, RID: "rpc", TYPE: "xmlhttp", CI: "0", AID: String(ch.aid) }),
        (res) => {
          res.setEncoding("utf8");
          res.once("data", (d: string) => {
            resolve(d);
            req.destroy();
          });
        },
      );
      req.on("error", reject);
      req.end();
    });
    const [[arr]] = chunks(first) as Array<Array<[number, unknown[]]>>;
    assert.deepEqual(arr[1], ["noop"]);
  });

  it("keeps a streaming back channel open while commits follow each other closely", async () => {
    const name = `${ROOT}/sessionJoins/wc-stream`;
    await rest(emu.base, "PATCH", "sessionJoins/wc-stream", {
      fields: { n: { integerValue: "0" } },
    });
    const ch = new Channel(emu.base, "Listen");
    await ch.open({ database: DB, addTarget: { documents: { documents: [name] }, targetId: 2 } });
    await ch.poll(); // the first state
    let body = "";
    let ended = false;
    let onData = () => {};
    const req = request(
      ch.url({ SID: ch.sid, RID: "rpc", TYPE: "xmlhttp", CI: "0", AID: String(ch.aid) }),
      (res) => {
        res.setEncoding("utf8");
        res.on("data", (d: string) => {
          body += d;
          onData();
        });
        res.on("end", () => {
          ended = true;
          onData();
        });
      },
    );
    req.end();
    const seen = (n: string) => body.includes(`"integerValue":"${n}"`);
    const arrived = (n: string) =>
      new Promise<void>((resolve) => {
        onData = () => (seen(n) || ended) && resolve();
        onData();
      });
    try {
      for (const n of ["1", "2", "3"]) {
        await rest(emu.base, "PATCH", "sessionJoins/wc-stream", {
          fields: { n: { integerValue: n } },
        });
        await arrived(n);
        // Each commit reaches the reader on the response it holds, without a new GET.
        assert.ok(seen(n) && !ended, `commit ${n} on the open response: ${body}`);
      }
    } finally {
      req.destroy();
    }
  });
});
