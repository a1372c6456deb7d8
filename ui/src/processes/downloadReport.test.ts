// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { downloadReport } from "./downloadReport";
import type { SessionDocument } from "./sessionDocument";

const session = { name: "Backend interview", status: "expired" } as unknown as SessionDocument;
const html = "quorel-session-AbC123-report.html";
const csv = "quorel-session-AbC123-events.csv";

/** The window's answer for one file, as its download handling sends it. */
const saved = (fileName: string, ok = true) =>
  window.dispatchEvent(
    new CustomEvent("quorel-download", {
      detail: { fileName, directory: "/home/ada/Downloads", ok },
    }),
  );

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("a report download and the window's answers", () => {
  let clicked: string[];
  let alerts: string[];

  beforeEach(() => {
    clicked = [];
    alerts = [];
    URL.createObjectURL = vi.fn(() => "blob:app://quorel/1");
    URL.revokeObjectURL = vi.fn();
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
    vi.spyOn(window, "alert").mockImplementation((text) => alerts.push(String(text)));
  });
  afterEach(() => vi.restoreAllMocks());

  it("settles once every file is accounted for, with the one notice the user saw", async () => {
    const cases = [
      {
        answers: [
          [csv, true],
          [html, true],
        ],
        notice: {
          title: "Report saved",
          description: `Saved to /home/ada/Downloads: ${csv}, ${html}`,
        },
      },
      {
        answers: [
          [html, true],
          [csv, false],
        ],
        notice: {
          title: "Report not saved",
          description: `Could not save ${csv}. Please try again.`,
          variant: "destructive",
        },
      },
    ] as const;
    for (const { answers, notice } of cases) {
      clicked = [];
      alerts = [];
      let outcome: unknown = "pending";
      void downloadReport(session, "AbC123").then((n) => (outcome = n));
      expect(clicked).toEqual([html, csv]);

      saved(answers[0][0], answers[0][1]);
      await flush();
      expect(outcome).toBe("pending");
      expect(alerts).toEqual([]);

      saved(answers[1][0], answers[1][1]);
      await flush();
      expect(outcome).toEqual(notice);
      expect(alerts).toHaveLength(1);
      expect(alerts[0]).toContain(notice.description);
    }
  });

  it("ignores answers nobody is waiting for", async () => {
    saved(html);
    await flush();
    expect(alerts).toEqual([]);
  });
});
