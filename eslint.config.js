// Lint rules for every TypeScript package. Formatting is Prettier's job (see .prettierrc.json);
// these rules catch faults and hold the page's folder directions.
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import { importX } from "eslint-plugin-import-x";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import globals from "globals";

// The page's features: each may import shared/ and processes/ only (video/ also sessions/);
// only app/ imports features. shared/ imports nothing of the page but itself; processes/ imports
// shared/.
const FEATURES = ["accounts", "dashboard", "sessions", "video", "local"];
const page = (folder) => `./ui/src/${folder}`;
const zone = (target, from, message) => ({
  target: page(target),
  from: from.map(page),
  message,
});
const pageZones = [
  zone(
    "shared",
    ["app", "processes", ...FEATURES],
    "shared/ imports nothing of the page but itself.",
  ),
  zone("processes", ["app", ...FEATURES], "processes/ imports only shared/."),
  ...FEATURES.map((feature) =>
    zone(
      feature,
      [
        "app",
        ...FEATURES.filter((f) => f !== feature && !(feature === "video" && f === "sessions")),
      ],
      "Features import only shared/ and processes/ (video/ also sessions/); only app/ imports features.",
    ),
  ),
];

export default tseslint.config(
  {
    ignores: [
      "**/node_modules/",
      "**/dist/",
      "cloud/functions/lib/",
      "build/",
      "**/coverage/",
      "ui/postcss.config.js",
      "ui/tailwind.config.js",
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.node } },
    rules: {
      // An argument or binding that starts with "_" is unused on purpose (a callback's shape).
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" },
      ],
    },
  },
  {
    // Tests walk wire JSON and page globals of whatever shape the service or window answers; the
    // code under test is typed, the probes may say `any`.
    files: ["**/test/**/*.ts", "e2e/**/*.ts", "**/*.test.{ts,tsx}"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
  {
    files: ["ui/**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "ui/tsconfig.json" })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import-x/no-cycle": "error",
      "import-x/no-restricted-paths": ["error", { zones: pageZones }],
    },
  },
);
