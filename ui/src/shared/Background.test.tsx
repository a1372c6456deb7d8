import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BACKGROUND_ACTIVE_MS, Background } from "./Background";

let visibility: DocumentVisibilityState = "visible";
let focused = true;

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  focused = true;
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function renderBackground() {
  const { container } = render(<Background>screen</Background>);
  const root = container.firstElementChild as HTMLElement;
  return { resting: () => root.classList.contains("background-resting") };
}

const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("Background resting", () => {
  it("plays while the window is used and rests once input has been quiet long enough", () => {
    const bg = renderBackground();
    expect(bg.resting()).toBe(false);
    wait(BACKGROUND_ACTIVE_MS - 1000);
    // Input just before the end pushes the rest back by a whole period from that input.
    fireEvent.mouseMove(window, { clientX: 10, clientY: 20 });
    wait(BACKGROUND_ACTIVE_MS - 1);
    expect(bg.resting()).toBe(false);
    wait(1);
    expect(bg.resting()).toBe(true);
  });

  it.each([
    ["the pointer moves", () => fireEvent.mouseMove(window, { clientX: 1, clientY: 1 })],
    ["a key is pressed", () => fireEvent.keyDown(window, { key: "a" })],
    ["the wheel turns", () => fireEvent.wheel(window)],
    ["the window comes to the front", () => fireEvent.focus(window)],
  ])("wakes when %s, and rests again after the next quiet period", (_what, use) => {
    const bg = renderBackground();
    wait(BACKGROUND_ACTIVE_MS);
    expect(bg.resting()).toBe(true);
    use();
    expect(bg.resting()).toBe(false);
    wait(BACKGROUND_ACTIVE_MS);
    expect(bg.resting()).toBe(true);
  });

  it("rests at once while hidden or unfocused, however recent the input", () => {
    const bg = renderBackground();
    focused = false;
    fireEvent.blur(window);
    expect(bg.resting()).toBe(true);
    // Moving the pointer over a window that is not in front does not start the pulses.
    fireEvent.mouseMove(window, { clientX: 5, clientY: 5 });
    expect(bg.resting()).toBe(true);

    focused = true;
    fireEvent.focus(window);
    expect(bg.resting()).toBe(false);
    visibility = "hidden";
    fireEvent(document, new Event("visibilitychange"));
    expect(bg.resting()).toBe(true);
    visibility = "visible";
    fireEvent(document, new Event("visibilitychange"));
    expect(bg.resting()).toBe(false);
  });

  it("stops watching when it leaves the screen", () => {
    renderBackground();
    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });
});
