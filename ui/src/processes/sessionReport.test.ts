// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { buildEventsCsv, buildReportHtml, CSV_COLUMNS, reportFiles } from "./sessionReport";

const T = Date.UTC(2026, 0, 1, 15, 0, 0);
const at = (s: number) => new Date(T + s * 1000);

/** RFC 4180 reader, independent of the writer under test. */
function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") {
      row.push(field);
      field = "";
    } else if (c === "\r" && text[i + 1] === "\n") {
      row.push(field);
      rows.push(row);
      row = [];
      field = "";
      i++;
    } else field += c;
  }
  expect(field).toBe("");
  expect(row).toEqual([]);
  return rows;
}

// Texts a candidate's machine or an interviewer can put into the report.
const HOSTILE_PATH = '/tmp/a,b "quoted"/<script>alert(1)</script>';
const NOTE = 'typed "cluely" by mistake,\nsorry';

const session = {
  name: "Backend <Senior>",
  userId: "owner",
  candidateUserId: "cand",
  expectedCandidateEmail: "ada@example.com",
  createdAt: at(-120),
  candidateJoinedAt: at(-60),
  monitoringStartedAt: at(-30),
  expiredAt: at(900),
  endedBy: "owner",
  timeline: {
    d1: {
      kind: "detection",
      tool: "Cluely",
      path: HOSTILE_PATH,
      pid: "4242",
      pids: ["4242", "4250"],
      firstSeen: at(10),
      lastSeen: at(70),
      goneAt: at(73),
      dismissed: { note: NOTE, at: at(80) },
    },
    r1: { kind: "reconnected", at: at(200), actor: "candidate" },
  },
};

describe("session report files", () => {
  it("the CSV parses back into one row per event with the detection's facts", () => {
    const rows = parseCsv(buildEventsCsv(session));
    expect(rows[0]).toEqual([...CSV_COLUMNS]);
    const byEvent = rows
      .slice(1)
      .map((r) => Object.fromEntries(CSV_COLUMNS.map((c, i) => [c, r[i]])));
    expect(byEvent.map((r) => r.event)).toEqual([
      "joined",
      "started",
      "detection",
      "toolGone",
      "reconnected",
      "ended",
    ]);
    expect(byEvent[2]).toMatchObject({
      time: "2026-01-01T15:00:10.000Z",
      tool: "Cluely",
      path: HOSTILE_PATH,
      pid: "4242",
      pids: "4242 4250",
      first_seen: "2026-01-01T15:00:10.000Z",
      last_seen: "2026-01-01T15:01:10.000Z",
      duration_seconds: "60",
      dismissed: "yes",
      note: NOTE,
    });
    expect(byEvent[5]).toMatchObject({
      by: "interviewer",
      detail: "Session ended by the interviewer",
    });
  });

  it("the HTML report is self-contained and shows hostile text as text", () => {
    const html = buildReportHtml(session, { sessionId: "AbC123xyZ789", now: T + 1_000_000 });
    const page = new DOMParser().parseFromString(html, "text/html");
    expect(page.querySelectorAll("script, link, img, iframe")).toHaveLength(0);
    expect(page.title).toBe("Session report – Backend <Senior>");
    const body = page.body.textContent ?? "";
    expect(body).toContain(HOSTILE_PATH);
    expect(body).toContain("ada@example.com");
    expect(body).toContain("Verdict: Clean so far (1 dismissed)");
    const dismissedRow = page.querySelector("tr.dismissed");
    expect(dismissedRow?.textContent).toContain("Cluely detected");
    expect(dismissedRow?.textContent).toContain('dismissed: typed "cluely" by mistake');
    const summary = [...page.querySelectorAll("h2 + table tr")].map((tr) =>
      [...tr.children].map((td) => td.textContent),
    );
    expect(summary[1].slice(0, 4)).toEqual(["Cluely", "0", "1", "2"]);
  });

  it("names both files after the session", () => {
    expect(
      reportFiles(session, { sessionId: "AbC123xyZ789", now: T }).map((f) => [f.name, f.mimeType]),
    ).toEqual([
      ["quorel-session-AbC123xyZ789-report.html", "text/html"],
      ["quorel-session-AbC123xyZ789-events.csv", "text/csv"],
    ]);
  });
});

describe("the notice once a report's files are saved", () => {
  it("names the folder and every file, or what failed", async () => {
    const { savedNotice } = await import("./downloadReport");
    expect(
      savedNotice([
        { fileName: "a-report.html", directory: "/home/ada/Downloads", ok: true },
        { fileName: "a-events (1).csv", directory: "/home/ada/Downloads", ok: true },
      ]),
    ).toEqual({
      title: "Report saved",
      description: "Saved to /home/ada/Downloads: a-report.html, a-events (1).csv",
    });
    expect(
      savedNotice([
        { fileName: "a-report.html", directory: "/d", ok: true },
        { fileName: "a-events.csv", directory: "/d", ok: false },
      ]),
    ).toMatchObject({ title: "Report not saved", variant: "destructive" });
  });
});
