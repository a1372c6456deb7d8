import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { alertNotifier, noticeDialogText, type Notice } from "./alertNotifier";
import { dismiss, subscribe, toast, useToast, type ToastRecord } from "./toast";

let alertSpy: ReturnType<typeof vi.spyOn>;
let logSpy: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  alertSpy = vi.spyOn(window, "alert").mockImplementation(() => {});
  logSpy = vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  // Drain every pending removal so the page-wide list starts empty for the next test.
  vi.runAllTimers();
  dismiss();
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function record() {
  const seen: ToastRecord[][] = [];
  const stop = subscribe((list) => seen.push(list));
  return { seen, last: () => (seen.at(-1) ?? []).map((t) => t.title), stop };
}

describe("toast list timing", () => {
  it("two toasts 1 s apart are removed oldest first, each 3 s after its own", () => {
    const sub = record();
    toast({ title: "A", description: "first" });
    vi.advanceTimersByTime(1000);
    toast({ title: "B", description: "second", variant: "destructive" });
    expect(sub.last()).toEqual(["A", "B"]);
    vi.advanceTimersByTime(1999);
    expect(sub.last()).toEqual(["A", "B"]);
    vi.advanceTimersByTime(1); // t = 3 s
    expect(sub.last()).toEqual(["B"]);
    vi.advanceTimersByTime(999);
    expect(sub.last()).toEqual(["B"]);
    vi.advanceTimersByTime(1); // t = 4 s
    expect(sub.last()).toEqual([]);
    expect(sub.seen.map((l) => l.length)).toEqual([1, 2, 1, 0]);
  });

  it("after dismiss, pending removals take whatever is oldest then, even newer toasts", () => {
    const sub = record();
    toast({ title: "A", description: "" });
    vi.advanceTimersByTime(1000);
    toast({ title: "B", description: "" });
    dismiss();
    expect(sub.last()).toEqual([]);
    vi.advanceTimersByTime(500); // t = 1.5 s
    toast({ title: "C", description: "" });
    vi.advanceTimersByTime(1500); // t = 3 s: A's timer removes C
    expect(sub.last()).toEqual([]);
    toast({ title: "D", description: "" });
    vi.advanceTimersByTime(1000); // t = 4 s: B's timer removes D
    expect(sub.last()).toEqual([]);
    toast({ title: "E", description: "" });
    vi.advanceTimersByTime(500); // t = 4.5 s: C's timer removes E
    expect(sub.last()).toEqual([]);
  });

  it("subscribers get copies, and hear nothing once unsubscribed", () => {
    const sub = record();
    toast({ title: "A", description: "" });
    sub.seen[0].push({ title: "tampered", description: "", variant: "default" });
    const other = record();
    vi.advanceTimersByTime(1000);
    toast({ title: "B", description: "" });
    expect(other.last()).toEqual(["A", "B"]);
    sub.stop();
    vi.advanceTimersByTime(2000);
    expect(sub.last()).toEqual(["A", "B"]);
    expect(other.last()).toEqual(["B"]);
  });
});

describe("toast as the user sees it", () => {
  it.each<[Notice, string, string]>([
    [{ title: "Saved", description: "All good" }, "Toast: Saved - All good", "Saved\nAll good"],
    [{ title: "Saved", description: "x", variant: "default" }, "Toast: Saved - x", "Saved\nx"],
    [
      { title: "Oops", description: "It broke", variant: "destructive" },
      "Toast: Oops - It broke",
      "Error: Oops\nIt broke",
    ],
  ])("%o logs %j and shows %j", (notice, line, dialog) => {
    const sub = record();
    toast(notice);
    expect(logSpy).toHaveBeenCalledWith(line);
    expect(alertSpy).toHaveBeenCalledWith(dialog);
    // The list already holds the notification while the dialog blocks the page.
    expect(sub.last()).toEqual([notice.title]);
    expect(sub.seen[0][0].variant).toBe(notice.variant ?? "default");
  });

  it("the alert notifier logs and shows the same texts but keeps no list", () => {
    const sub = record();
    alertNotifier({ title: "Camera", description: "lost", variant: "destructive" });
    alertNotifier({ title: "Note", description: "fine" });
    expect(logSpy.mock.calls).toEqual([["Toast: Camera - lost"], ["Toast: Note - fine"]]);
    expect(alertSpy.mock.calls).toEqual([["Error: Camera\nlost"], ["Note\nfine"]]);
    expect(sub.seen).toEqual([]);
    expect(noticeDialogText({ title: "t", description: "d", variant: "destructive" })).toBe(
      "Error: t\nd",
    );
  });
});

describe("useToast", () => {
  function Screen() {
    const { toasts } = useToast();
    return <span data-testid="titles">{toasts.map((t) => t.title).join(",")}</span>;
  }

  it("starts empty even when notifications exist, then follows every change", () => {
    toast({ title: "before", description: "" });
    render(<Screen />);
    expect(screen.getByTestId("titles").textContent).toBe("");
    act(() => vi.advanceTimersByTime(1000));
    act(() => toast({ title: "after", description: "" }));
    expect(screen.getByTestId("titles").textContent).toBe("before,after");
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.getByTestId("titles").textContent).toBe("after");
    act(() => dismiss());
    expect(screen.getByTestId("titles").textContent).toBe("");
  });
});
