// The one look every screen shares: a dark purple-to-indigo gradient, a glow that follows the
// pointer, blurred pulsing circles, a faint 50 px grid and a few pulsing dots.
import { useEffect, useState, type ReactNode } from "react";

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

export function Background({ children }: { children?: ReactNode }) {
  const [pointer, setPointer] = useState({ x: 0, y: 0 });
  const [dots] = useState(() => scatterDots(20));

  useEffect(() => {
    const follow = (e: MouseEvent) => setPointer({ x: e.clientX, y: e.clientY });
    window.addEventListener("mousemove", follow);
    return () => window.removeEventListener("mousemove", follow);
  }, []);

  return (
    <div className="relative min-h-screen w-full overflow-hidden bg-gradient-to-br from-purple-950 via-purple-900 to-indigo-950 text-purple-50">
      <div aria-hidden="true" className="pointer-events-none absolute inset-0">
        <div
          className="absolute inset-0 transition-opacity duration-300"
          style={{
            background: `radial-gradient(600px circle at ${pointer.x}px ${pointer.y}px, rgba(168,85,247,0.15), transparent 40%)`,
          }}
        />
        <div className="absolute -left-24 -top-24 h-96 w-96 animate-pulse rounded-full bg-purple-600/20 blur-3xl" />
        <div className="absolute -bottom-32 -right-24 h-[28rem] w-[28rem] animate-pulse rounded-full bg-indigo-600/20 blur-3xl" />
        <div className="absolute left-1/2 top-1/3 h-72 w-72 -translate-x-1/2 animate-pulse rounded-full bg-fuchsia-600/10 blur-3xl" />
        <div className="absolute inset-0" style={GRID_STYLE} />
        {dots.map((dot, i) => (
          <span
            key={i}
            className="absolute h-1 w-1 animate-pulse rounded-full bg-purple-300/60"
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
