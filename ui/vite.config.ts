/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The desktop window on Linux is Qt WebEngine 6.4 (Chromium 102): keep the output within what it runs.
export default defineConfig({
  plugins: [react()],
  build: {
    target: "chrome102",
    outDir: "dist",
    emptyOutDir: true,
    // One script and one stylesheet: the host embeds a small, fixed set of files.
    cssCodeSplit: false,
  },
  server: { port: 5173, strictPort: true },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    // Component tests render whole screens (and hash with bcrypt); on a busy two-core machine the
    // default 5 s limit turns slowness into failures.
    testTimeout: 30_000,
  },
});
