// What both bridge page suites share: where the bridge host binary is, and Debian's headless
// chromium launched so that the page can reach this machine only.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const hostBinary = process.env.MIREL_BRIDGE_HOST || path.join(here, '../../build/tests/mirel_bridge_host');

function findChromium() {
  for (const candidate of [process.env.CHROMIUM_PATH, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (candidate && existsSync(candidate)) return candidate;
  }
  throw new Error('chromium not found (set CHROMIUM_PATH)');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Root in a container needs --no-sandbox; every name but loopback fails to resolve, so the
    // page cannot reach anything off this machine.
    args: ['--no-sandbox', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
}
