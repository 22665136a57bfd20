// The bridge page end to end: the real bridge (tests/helpers/mirel_bridge_host) on a free port and
// the page in Debian's headless chromium, driven by playwright-core.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { hostBinary, launchBrowser } from './harness.mjs';

const shotDir = process.env.MIREL_SHOT_DIR || '';

// One bridge process for the whole file; each test gets a fresh browser context (fresh storage).
let host;
let lines;
let info;
let browser;

// The next JSON line of the host; its console lines ("--- [TAG] ... ---") are passed over.
function nextLine() {
  return new Promise((resolve, reject) => {
    const onLine = (line) => {
      if (!line.startsWith('{')) return;
      lines.off('line', onLine);
      clearTimeout(timer);
      resolve(JSON.parse(line));
    };
    const timer = setTimeout(() => { lines.off('line', onLine); reject(new Error('bridge host did not answer')); }, 20000);
    lines.on('line', onLine);
  });
}

async function hostCommand(command) {
  const answer = nextLine();
  host.stdin.write(command + '\n');
  info = await answer;
  return info;
}

function sql(query) {
  return execFileSync('sqlite3', ['-readonly', info.db, query], { encoding: 'utf8' }).trim();
}

async function shot(page, name) {
  if (!shotDir) return;
  mkdirSync(shotDir, { recursive: true });
  await page.screenshot({ path: path.join(shotDir, name) });
}

async function newPage(width = 1280, height = 800) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  page.on('dialog', (dialog) => dialog.dismiss());
  return { context, page };
}

async function loginWith(page, pin) {
  await page.goto(info.url + '/');
  await page.fill('#pin-input', pin);
}

async function openRoom(page, title) {
  await page.locator('.room', { hasText: title }).click();
  await page.waitForFunction((t) => document.getElementById('room-title').textContent === t, title);
}

before(async () => {
  host = spawn(hostBinary, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  lines = createInterface({ input: host.stdout });
  info = await nextLine();
  assert.equal(info.running, true);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (host) { host.stdin.end(); host.kill(); }
});

test('a wrong PIN stays on the login layer', async () => {
  const { context, page } = await newPage();
  await page.goto(info.url + '/');
  assert.equal(await page.title(), 'MIREL MEMO | Executive Hub');
  await shot(page, 'bridge_page_login.png');
  const wrong = info.pin === '123456' ? '654321' : '123456';
  await page.fill('#pin-input', wrong);
  await page.waitForFunction(() => document.getElementById('login-status').textContent === 'INVALID PIN - ACCESS DENIED');
  assert.equal(await page.isVisible('#login-layer'), true);
  assert.equal(await page.isHidden('#main-layer'), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('mirel_sync_pin')), null);
  await context.close();
});

test('the right PIN lists rooms with favourites first, and a room shows its items as text', async () => {
  const { context, page } = await newPage();
  await loginWith(page, info.pin);
  await page.waitForSelector('#main-layer:not([hidden]) .room');
  assert.equal(await page.evaluate(() => localStorage.getItem('mirel_sync_pin')), info.pin);
  const rooms = await page.$$eval('.room', (els) => els.map((e) => e.textContent));
  assert.deepEqual(rooms, [
    '⭐️Beta favouriteKnowledge Sync Active',
    '📁Gamma recentKnowledge Sync Active',
    '📁Alpha notesfirst notice',
  ]);

  await openRoom(page, 'Alpha notes');
  await page.waitForSelector('#messages .bubble');
  assert.equal(await page.textContent('#mode-text'), 'BRIDGE ONLINE');
  const texts = await page.$$eval('#messages .bubble', (els) => els.map((e) => e.textContent));
  assert.equal(texts.length, 4);
  assert.equal(texts[0], 'plain memo from the phone');
  // Markup in a memo is shown as text and never runs.
  assert.equal(texts[1], '<b>bold?</b><img src=x onerror="window.__injected=1">');
  assert.equal(await page.$$eval('#messages .bubble b', (els) => els.length), 0);
  assert.equal(await page.evaluate(() => window.__injected), undefined);
  // A ten-character YouTube id gets a plain link and no preview.
  assert.equal(await page.$$eval('#messages .yt', (els) => els.length), 0);
  const link = await page.$eval('#messages a', (a) => [a.textContent, a.target]);
  assert.deepEqual(link, ['https://www.youtube.com/watch?v=abcdefghij', '_blank']);
  // The picture comes through the file route with the PIN in its address.
  await page.waitForFunction(() => {
    const img = document.querySelector('#messages img.preview');
    return img && img.complete && img.naturalWidth === 320;
  });
  await shot(page, 'bridge_page_room.png');
  await page.click('#messages img.preview');
  assert.equal(await page.isVisible('#viewer'), true);
  assert.equal(await page.textContent('#download-btn'), '📥 DOWNLOAD ORIGINAL');
  await page.mouse.click(5, 5); // outside the picture
  assert.equal(await page.isHidden('#viewer'), true);
  await context.close();
});

test('posting a memo stores it with the PC sender', async () => {
  const { context, page } = await newPage();
  await loginWith(page, info.pin);
  await page.waitForSelector('.room');
  await openRoom(page, 'Gamma recent');
  const text = 'memo from the browser ' + Date.now();
  await page.fill('#message-input', text);
  await page.click('#send-btn');
  await page.waitForFunction(() => document.getElementById('message-input').value === '');
  await page.waitForFunction((t) => [...document.querySelectorAll('.bubble')].some((b) => b.textContent === t), text);
  const stored = sql(`SELECT room_id, sender_id, type FROM memo_items WHERE content = '${text}';`);
  assert.equal(stored, `${info.newestRoom}|PC_PORTAL|text`);
  await context.close();
});

test('a remembered stale PIN is refused and forgotten', async () => {
  const { context, page } = await newPage();
  await page.goto(info.url + '/');
  const stale = info.pin === '111111' ? '222222' : '111111';
  await page.evaluate((p) => localStorage.setItem('mirel_sync_pin', p), stale);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('login-status').textContent === 'INVALID PIN - ACCESS DENIED');
  assert.equal(await page.evaluate(() => localStorage.getItem('mirel_sync_pin')), null);
  assert.equal(await page.isHidden('#main-layer'), true);

  // A remembered valid PIN logs in without typing.
  await page.evaluate((p) => localStorage.setItem('mirel_sync_pin', p), info.pin);
  await page.reload();
  await page.waitForSelector('#main-layer:not([hidden]) .room');
  await context.close();
});

test('the 480-pixel layout hides the room texts', async () => {
  const { context, page } = await newPage(480, 800);
  await loginWith(page, info.pin);
  await page.waitForSelector('.room');
  await openRoom(page, 'Alpha notes');
  const sidebar = await page.$eval('#sidebar', (el) => el.getBoundingClientRect().width);
  assert.equal(sidebar, 54);
  assert.equal(await page.isHidden('.room-title >> nth=0'), true);
  assert.equal(await page.isHidden('.profile'), true);
  assert.equal(await page.isHidden('.new-room'), true);
  await shot(page, 'bridge_page_480.png');
  await page.setViewportSize({ width: 900, height: 800 });
  assert.equal(await page.$eval('#sidebar', (el) => el.getBoundingClientRect().width), 180);
  await context.close();
});

test('the disconnect layer shows within about 3 s of the bridge stopping', async () => {
  const { context, page } = await newPage();
  await loginWith(page, info.pin);
  await page.waitForSelector('.room');
  await hostCommand('stop');
  const stoppedAt = Date.now();
  await page.waitForSelector('#disconnect-layer:not([hidden])', { timeout: 4500 });
  assert.ok(Date.now() - stoppedAt <= 4000, 'shown after ' + (Date.now() - stoppedAt) + ' ms');
  assert.equal(await page.textContent('#disconnect-layer h1'), 'BRIDGE DISCONNECTED');
  await shot(page, 'bridge_page_disconnected.png');
  await context.close();
  await hostCommand('start');
  assert.equal(info.running, true);
});
