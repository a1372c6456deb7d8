/**
 * The evidence of one session as files: a self-contained HTML report (candidate, times, verdict,
 * summary by tool, timeline) and a CSV of its events. Both are built from the session document
 * alone, so the dashboard and the monitors produce the same report.
 */
import { timestampMillis, type SessionDocument } from "./sessionDocument";
import { detectionsOf, timelineOf, type TimelineEvent } from "./timeline";
import { describeEvent } from "./timelineText";
import { formatDuration, summaryByTool, verdictLine, verdictOf } from "./verdict";

export interface ReportFile {
  name: string;
  mimeType: string;
  content: string;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function iso(at: number | null): string {
  return at === null ? "" : new Date(at).toISOString();
}

/** Local date and time with the zone offset, for people reading the report. */
function readable(at: number | null): string {
  if (at === null) return "—";
  const d = new Date(at);
  const pad = (n: number) => String(n).padStart(2, "0");
  const offset = -d.getTimezoneOffset();
  const sign = offset >= 0 ? "+" : "-";
  const zone = `UTC${sign}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())} ${zone}`;
}

export function escapeHtml(value: string): string {
  return value
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}

/** One CSV field: quoted when it holds a comma, a quote or a line break (RFC 4180). */
export function csvField(value: string): string {
  return /[",\r\n]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

export const CSV_COLUMNS = [
  "time",
  "event",
  "by",
  "tool",
  "path",
  "pid",
  "pids",
  "first_seen",
  "last_seen",
  "duration_seconds",
  "dismissed",
  "note",
  "detail",
] as const;

function csvRow(event: TimelineEvent): string[] {
  const d = event.detection;
  const described = describeEvent(event);
  const isRun = d !== undefined;
  return [
    iso(event.at),
    event.kind,
    event.actor ?? "",
    d?.tool ?? "",
    d?.path ?? "",
    d?.pid ?? "",
    d?.pids.join(" ") ?? "",
    isRun ? iso(d.firstSeen) : "",
    isRun ? iso(d.lastSeen) : "",
    isRun ? String(Math.round((d.lastSeen - d.firstSeen) / 1000)) : "",
    isRun ? (d.dismissed ? "yes" : "no") : "",
    d?.dismissed?.note ?? "",
    described.title + (described.detail && !isRun ? ` — ${described.detail}` : ""),
  ];
}

/** Every event of the session, one row each, times in UTC (ISO 8601). */
export function buildEventsCsv(session: SessionDocument): string {
  const rows = [CSV_COLUMNS as readonly string[], ...timelineOf(session).map(csvRow)];
  return rows.map((row) => row.map(csvField).join(",")).join("\r\n") + "\r\n";
}

export interface ReportContext {
  sessionId: string;
  /** When the report was made. */
  now: number;
}

const STYLE = `body{font-family:system-ui,sans-serif;margin:2rem;color:#111}
h1{font-size:1.4rem}table{border-collapse:collapse;width:100%;margin:1rem 0}
th,td{border:1px solid #ccc;padding:.35rem .5rem;text-align:left;vertical-align:top;font-size:.9rem}
th{background:#f3f3f3}.flagged{color:#b00020;font-weight:600}.clean{color:#0a7a2f;font-weight:600}
.dismissed{color:#777;text-decoration:line-through}.mono{font-family:monospace}`;

/** The HTML report: opens in any browser, with no script and nothing fetched. */
export function buildReportHtml(session: SessionDocument, context: ReportContext): string {
  const events = timelineOf(session);
  const detections = detectionsOf(session);
  const verdict = verdictOf(detections);
  const h = escapeHtml;
  const name = text(session.name) || "Unnamed Session";
  const facts: [string, string][] = [
    ["Session", `${name} (ID ${context.sessionId})`],
    ["Candidate", text(session.expectedCandidateEmail) || "any account with the password"],
    ["Created", readable(timestampMillis(session.createdAt))],
    ["Candidate joined", readable(timestampMillis(session.candidateJoinedAt))],
    ["Monitoring started", readable(timestampMillis(session.monitoringStartedAt))],
    ["Ended", readable(timestampMillis(session.expiredAt))],
    ["Report made", readable(context.now)],
  ];
  const summary = summaryByTool(detections);
  const summaryRows = summary.length
    ? summary
        .map(
          (s) =>
            `<tr><td>${h(s.tool)}</td><td>${s.detections}</td><td>${s.dismissed}</td><td>${s.processes}</td>` +
            `<td>${h(readable(s.firstSeen))}</td><td>${h(readable(s.lastSeen))}</td><td>${h(formatDuration(s.durationMs))}</td></tr>`,
        )
        .join("\n")
    : `<tr><td colspan="7">No tool was detected.</td></tr>`;
  const eventRows = events
    .map((e) => {
      const { title, detail } = describeEvent(e);
      const cls = e.detection?.dismissed ? ` class="dismissed"` : "";
      return `<tr${cls}><td>${h(readable(e.at))}</td><td>${h(title)}</td><td>${h(detail)}</td></tr>`;
    })
    .join("\n");
  const verdictClass = verdict.kind === "clean" ? "clean" : "flagged";
  return `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Session report – ${h(name)}</title>
<style>${STYLE}</style></head><body>
<h1>Session report – ${h(name)}</h1>
<table>${facts.map(([k, v]) => `<tr><th>${h(k)}</th><td>${h(v)}</td></tr>`).join("")}</table>
<p class="${verdictClass}">Verdict: ${h(verdictLine(verdict))}</p>
<h2>Detections by tool</h2>
<table><tr><th>Tool</th><th>Detections</th><th>Dismissed</th><th>Processes (PIDs)</th><th>First seen</th><th>Last seen</th><th>Time running</th></tr>
${summaryRows}</table>
<h2>Timeline</h2>
<table><tr><th>Time</th><th>Event</th><th>Details</th></tr>
${eventRows}</table>
</body></html>
`;
}

/** File names that sort by session and say what they hold. */
export function reportFiles(session: SessionDocument, context: ReportContext): ReportFile[] {
  const stem = `quorel-session-${context.sessionId.replace(/[^A-Za-z0-9_-]/g, "")}`;
  return [
    {
      name: `${stem}-report.html`,
      mimeType: "text/html",
      content: buildReportHtml(session, context),
    },
    { name: `${stem}-events.csv`, mimeType: "text/csv", content: buildEventsCsv(session) },
  ];
}
