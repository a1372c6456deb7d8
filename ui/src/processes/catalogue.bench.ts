// @vitest-environment node
// Classification time per screen variant for process lists of realistic make-up.
import { bench, describe } from "vitest";
import { classify, DETECTION_VARIANTS, type CustomLists } from "./catalogue";
import type { ProcessInfo } from "./processInfo";

/** Deterministic list: system services, installed applications, bare names, unreadable paths, bundles, a few tools. */
function processList(size: number): ProcessInfo[] {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const distinctApps = Math.max(20, Math.floor(size / 20));
  const list: ProcessInfo[] = [];
  for (let i = 0; i < size; i++) {
    const roll = next();
    const app = `app${Math.floor(next() * distinctApps)}`;
    let name: string;
    if (roll < 0.45) name = `c:\\windows\\system32\\svc${Math.floor(next() * 60)}.exe`;
    else if (roll < 0.6) name = `c:\\program files\\${app}\\${app}.exe`;
    else if (roll < 0.7) name = `c:\\users\\ann\\appdata\\local\\${app}\\${app}.exe`;
    else if (roll < 0.78) name = "c:\\program files\\google\\chrome\\application\\chrome.exe";
    else if (roll < 0.86) name = `${app}.exe`;
    else if (roll < 0.94) name = "";
    else if (roll < 0.98) name = `/Applications/${app}.app/Contents/MacOS/${app}`;
    else
      name =
        next() < 0.5
          ? "c:\\users\\ann\\appdata\\local\\cluely\\cluely.exe"
          : "c:\\program files\\interview coder\\ic.exe";
    list.push({ pid: String(4 + i * 4), name });
  }
  return list;
}

const custom: CustomLists = { stored: ["discord", "slack"], screen: ["zed"] };

for (const size of [1000, 5000]) {
  const list = processList(size);
  describe(`classify ${size} processes`, () => {
    for (const variant of DETECTION_VARIANTS) {
      bench(`${variant}, ${size} processes`, () => {
        classify(list, custom, "", variant);
      });
    }
  });
}
