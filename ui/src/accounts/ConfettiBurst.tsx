// A one-shot confetti burst over the whole window, drawn on a canvas of our own without a
// worker (a blob worker is not something the page's policy should have to allow).
import { useEffect, useRef } from "react";
import confetti from "canvas-confetti";

export const CONFETTI_COLOURS = ["#7c3aed", "#a855f7", "#c084fc", "#e879f9", "#fbbf24", "#f59e0b"];

export function ConfettiBurst() {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const fire = confetti.create(canvas, { resize: true, useWorker: false });
    void fire({
      particleCount: 200,
      gravity: 0.3,
      spread: 120,
      startVelocity: 45,
      origin: { y: 0.4 },
      colors: CONFETTI_COLOURS,
    });
    return () => fire.reset();
  }, []);

  return (
    <canvas
      ref={canvasRef}
      aria-hidden="true"
      className="pointer-events-none fixed inset-0 z-50 h-full w-full"
    />
  );
}
