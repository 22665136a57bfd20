// The bridge page's cloud mode end to end: the real bridge host with its cloud mirror running
// against the backend stand-in, the page in headless chromium with the phone unreachable, and the
// official browser library served by the stand-in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { statSync } from 'node:fs';
import path from 'node:path';
import { hostBinary, launchBrowser } from './harness.mjs';
import { StandIn } from '../support/supabase/standin.mjs';

const KEY = 'sb_publishable_page_test';


let standIn;
let host;
let info;
let browser;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, check, ms = 20000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

const cloudRows = (table) => standIn.tables.get(table).rows;

before(async () => {
  standIn = new StandIn({ key: KEY });
  await standIn.listen();
  host = spawn(hostBinary, [], {
    stdio: ['pipe', 'pipe', 'inherit'],
    env: {
      ...process.env,
      MIREL_SUPABASE_URL: standIn.url,
      MIREL_SUPABASE_KEY: KEY,
      MIREL_SUPABASE_JS_URL: standIn.url + '/__static/supabase.js',
    },
  });
  const lines = createInterface({ input: host.stdout });
  info = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('bridge host did not answer')), 20000);
    lines.on('line', (line) => {
      if (!line.startsWith('{')) return;
      clearTimeout(timer);
      resolve(JSON.parse(line));
    });
  });
  assert.equal(info.cloud, true);
  // The mirror has sent the seed: three rooms, five items, the picture with its preview name.
  await until('the mirror', () => cloudRows('memo_rooms').length === 3 &&
    cloudRows('memo_items').filter((r) => r.mobile_id !== undefined).length === 5 &&
    cloudRows('memo_items').some((r) => r.thumbnail_url));
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (host) { host.stdin.end(); host.kill(); }
  if (standIn) await standIn.close();
});

// A page whose phone calls fail as they do when the phone is off the network, opened with a PIN
// this browser used before, so it goes straight to the cloud.
async function cloudPage({ blockLibrary = false, changeLibrary = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const alerts = [];
  const errors = [];
  page.on('dialog', (dialog) => { alerts.push(dialog.message()); dialog.accept(); });
  page.on('pageerror', (e) => errors.push(e));
  await page.route('**/api/**', (route) => route.abort('internetdisconnected'));
  if (blockLibrary) await page.route('**/__static/supabase.js', (route) => route.abort('failed'));
  if (changeLibrary) {
    // The same file with one line added, as a tampered CDN would serve it.
    await page.route('**/__static/supabase.js', async (route) => {
      const original = await route.fetch();
      await route.fulfill({ response: original, body: (await original.text()) + '\nwindow.tampered = true;\n' });
    });
  }
  await page.goto(info.url + '/');
  await page.evaluate((pin) => localStorage.setItem('mirel_sync_pin', pin), info.pin);
  await page.reload();
  return { context, page, alerts, errors };
}

async function openRoom(page, title) {
  await page.locator('.room', { hasText: title }).click();
  await page.waitForFunction((t) => document.getElementById('room-title').textContent === t, title);
}

test('cloud mode lists the rooms, keeps a room after heartbeats and posts as the PC portal', async () => {
  const { context, page, errors } = await cloudPage();
  await page.waitForSelector('#main-layer:not([hidden]) .room');
  const rooms = await page.$$eval('.room', (els) => els.map((e) => e.textContent));
  assert.deepEqual(rooms, [
    '⭐️Beta favouriteKnowledge Sync Active',
    '📁Gamma recentKnowledge Sync Active',
    '📁Alpha notesfirst notice',
  ]);

  await openRoom(page, 'Alpha notes');
  await page.waitForSelector('#messages .bubble');
  assert.equal(await page.textContent('#mode-text'), 'BRIDGE OFFLINE (Cloud Sync)');
  assert.equal(await page.getAttribute('#mode-dot', 'class'), 'dot gold');
  const bubbles = () => page.$$eval('#messages .bubble', (els) => els.map((e) => e.textContent));
  const first = await bubbles();
  assert.deepEqual(first.slice(0, 3), [
    'plain memo from the phone',
    '<b>bold?</b><img src=x onerror="window.__injected=1">',
    'short id https://www.youtube.com/watch?v=abcdefghij end',
  ]);
  assert.equal(first.length, 4);
  // The picture comes through a signed address of its preview.
  await page.waitForFunction(() => {
    const img = document.querySelector('#messages img.preview');
    return img && img.complete && img.naturalWidth === 320 && img.src.includes('/storage/v1/object/sign/media_previews/');
  });
  // After a heartbeat (every 3 s) the room still shows the same items, and the layer stays down.
  await sleep(3500);
  assert.deepEqual(await bubbles(), first);
  assert.equal(await page.isHidden('#disconnect-layer'), true);

  const text = 'memo from the cloud page ' + Date.now();
  await page.fill('#message-input', text);
  await page.click('#send-btn');
  await page.waitForFunction(() => document.getElementById('message-input').value === '');
  await page.waitForFunction((t) => [...document.querySelectorAll('.bubble')].some((b) => b.textContent === t), text);
  const row = cloudRows('memo_items').find((r) => r.content === text);
  assert.equal(row.sender_id, 'PC_PORTAL_CLOUD');
  assert.equal(row.room_id, info.olderRoom);
  assert.match(row.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$/);
  assert.equal(row.mobile_id, undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

test('asking for the full-size file is answered by the phone and ends with the download ready', async () => {
  const { context, page, alerts } = await cloudPage();
  await page.waitForSelector('.room');
  await openRoom(page, 'Alpha notes');
  await page.waitForFunction(() => {
    const img = document.querySelector('#messages img.preview');
    return img && img.complete && img.naturalWidth > 0;
  });
  await page.click('#messages img.preview');
  assert.equal(await page.textContent('#download-btn'), '📲 REQUEST ORIGINAL FROM PHONE');
  await page.click('#download-btn');
  assert.equal(await page.textContent('#download-btn'), '⏳ REQUESTING... CHECK PHONE');
  await page.waitForFunction(() => document.getElementById('download-btn').textContent === '✅ DOWNLOAD READY', null, { timeout: 20000 });
  assert.deepEqual(alerts, ['Original is now available for download!']);

  const row = cloudRows('memo_items').find((r) => r.mobile_id === info.olderRoomPicture);
  assert.equal(row.request_original, false);
  assert.match(row.original_url, /\/storage\/v1\/object\/public\/media_originals\/originals\/original_\d+_sunset\.png$/);
  // The address downloads the phone's own file, without any key.
  const download = await fetch(row.original_url);
  assert.equal(download.status, 200);
  const bytes = Buffer.from(await download.arrayBuffer());
  assert.equal(bytes.length, statSync(path.join(path.dirname(info.db), 'media/sunset.png')).size);

  // The control now opens that address.
  const [popup] = await Promise.all([context.waitForEvent('page'), page.click('#download-btn')]);
  assert.equal(popup.url(), row.original_url);
  await context.close();
});

for (const [what, options] of [['cannot be loaded', { blockLibrary: true }],
  ['is not the expected file', { changeLibrary: true }]]) {
  test(`when the browser library ${what} the page stays up and the disconnect layer still works`, async () => {
    const { context, page, errors } = await cloudPage(options);
    await page.waitForSelector('#main-layer:not([hidden])');
    assert.equal(await page.$$eval('.room', (els) => els.length), 0);
    // No room is open and the phone does not answer: the layer comes up with the next heartbeat.
    await page.waitForSelector('#disconnect-layer:not([hidden])', { timeout: 5000 });
    assert.equal(await page.textContent('#disconnect-layer h1'), 'BRIDGE DISCONNECTED');
    // A changed file never ran.
    assert.equal(await page.evaluate(() => window.tampered === undefined && window.supabase === undefined), true);
    assert.deepEqual(errors, []);
    await context.close();
  });
}
