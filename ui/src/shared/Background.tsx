// The one look every screen shares: a dark purple-to-indigo gradient, a glow that follows the
// pointer, soft pulsing circles, a faint 50 px grid and a few pulsing dots.
// The window stays open beside the candidate's own tools for an hour, so the look is drawn for the
// compositor alone: the circles are soft radial gradients instead of blurred elements, and every
// animation changes only opacity or a transform. Even so, an offscreen or GPU-less window pays for
// every frame in software, a tiny pulsing dot as much as the whole screen; so the pulses play
// while someone uses the window and rest (paused where they are) once it has gone without pointer
// or keyboard input for a while, while it is hidden or unfocused, and under reduced motion
// (index.css).
import { useEffect, useRef, useState, type ReactNode } from "react";

const GRID_STYLE = {
  backgroundImage:
    "linear-gradient(rgba(168,85,247,0.06) 1px, transparent 1px), linear-gradient(90deg, rgba(168,85,247,0.06) 1px, transparent 1px)",
  backgroundSize: "50px 50px",
};

interface Dot {
  left: string;
  top: string;
  delay: string;
}

function scatterDots(count: number): Dot[] {
  return Array.from({ length: count }, () => ({
    left: `${(Math.random() * 100).toFixed(2)}%`,
    top: `${(Math.random() * 100).toFixed(2)}%`,
    delay: `${(Math.random() * 3).toFixed(2)}s`,
  }));
}

/** How long the pulses play after the last pointer or keyboard input. */
export const BACKGROUND_ACTIVE_MS = 5_000;

/** Whether the window is out of sight or not in front. */
function outOfSight(): boolean {
  return document.visibilityState === "hidden" || !document.hasFocus();
}

export function Background({ children }: { children?: ReactNode }) {
  const root = useRef<HTMLDivElement>(null);
  const glow = useRef<HTMLDivElement>(null);
  const [dots] = useState(() => scatterDots(20));

  useEffect(() => {
    // The glow is moved by a transform, once per frame at most, without rendering the screen again.
    let frame = 0;
    let x = 0;
    let y = 0;
    const place = () => {
      frame = 0;
      if (glow.current) glow.current.style.transform = `translate3d(${x}px, ${y}px, 0)`;
    };

    // Input only notes its time; one timer checks it, so a moving pointer costs no timer work.
    let lastInput = performance.now();
    let idle = false;
    let idleTimer: ReturnType<typeof setTimeout> | undefined;
    const rest = () => root.current?.classList.toggle("background-resting", idle || outOfSight());
    const watchIdle = () => {
      const quiet = performance.now() - lastInput;
      if (quiet >= BACKGROUND_ACTIVE_MS) {
        idleTimer = undefined;
        idle = true;
        rest();
      } else {
        idleTimer = setTimeout(watchIdle, BACKGROUND_ACTIVE_MS - quiet);
      }
    };
    const input = () => {
      lastInput = performance.now();
      if (idleTimer === undefined) idleTimer = setTimeout(watchIdle, BACKGROUND_ACTIVE_MS);
      if (idle) {
        idle = false;
        rest();
      }
    };
    const follow = (e: MouseEvent) => {
      input();
      x = e.clientX;
      y = e.clientY;
      if (frame === 0) frame = requestAnimationFrame(place);
    };
    const focusChange = () => {
      // Coming to the front counts as use; leaving it rests at once.
      if (!outOfSight()) input();
      rest();
    };

    rest();
    idleTimer = setTimeout(watchIdle, BACKGROUND_ACTIVE_MS);
    const inputs = ["keydown", "pointerdown", "wheel"] as const;
    window.addEventListener("mousemove", follow);
    for (const type of inputs) window.addEventListener(type, input, { passive: true });
    window.addEventListener("focus", focusChange);
    window.addEventListener("blur", focusChange);
    document.addEventListener("visibilitychange", focusChange);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      clearTimeout(idleTimer);
      window.removeEventListener("mousemove", follow);
      for (const type of inputs) window.removeEventListener(type, input);
      window.removeEventListener("focus", focusChange);
      window.removeEventListener("blur", focusChange);
      document.removeEventListener("visibilitychange", focusChange);
    };
  }, []);

  return (
    <div
      ref={root}
      className="relative min-h-screen w-full overflow-hidden bg-gradient-to-br from-purple-950 via-purple-900 to-indigo-950 text-purple-50"
    >
      <div aria-hidden="true" className="pointer-events-none absolute inset-0">
        <div ref={glow} className="background-glow" data-testid="background-glow" />
        <div className="background-orb background-orb-purple" />
        <div className="background-orb background-orb-indigo" />
        <div className="background-orb background-orb-fuchsia" />
        <div className="absolute inset-0" style={GRID_STYLE} />
        {dots.map((dot, i) => (
          <span
            key={i}
            className="background-dot"
            style={{ left: dot.left, top: dot.top, animationDelay: dot.delay }}
          />
        ))}
      </div>
      <div className="relative z-10 min-h-screen">{children}</div>
    </div>
  );
}

/** The three small pulsing dots that close the account cards. */
export function PulsingDots() {
  return (
    <div aria-hidden="true" className="mt-6 flex justify-center gap-2">
      {["0s", "0.2s", "0.4s"].map((delay) => (
        <span
          key={delay}
          className="h-2 w-2 animate-pulse rounded-full bg-purple-400"
          style={{ animationDelay: delay }}
        />
      ))}
    </div>
  );
}
