// The one look every screen shares: a dark purple-to-indigo gradient, a glow that follows the
// pointer, soft pulsing circles, a faint 50 px grid and a few pulsing dots.
// The window stays open beside the candidate's own tools for an hour, so the look is drawn for the
// compositor alone: the circles are soft radial gradients instead of blurred elements, and every
// animation changes only opacity or a transform. The animations rest while the window is hidden
// or unfocused, and under reduced motion (index.css).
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

/** Whether the background should rest: the window is hidden or not in front. */
function resting(): boolean {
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
    const follow = (e: MouseEvent) => {
      x = e.clientX;
      y = e.clientY;
      if (frame === 0) frame = requestAnimationFrame(place);
    };
    const rest = () => root.current?.classList.toggle("background-resting", resting());
    rest();
    window.addEventListener("mousemove", follow);
    window.addEventListener("focus", rest);
    window.addEventListener("blur", rest);
    document.addEventListener("visibilitychange", rest);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      window.removeEventListener("mousemove", follow);
      window.removeEventListener("focus", rest);
      window.removeEventListener("blur", rest);
      document.removeEventListener("visibilitychange", rest);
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
