// The stand-in against the official client library: what the library sends, the stand-in must
// understand, and what it answers, the library must read as it reads the hosted service.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import { createClient } from '@supabase/supabase-js';
import { StandIn } from './standin.mjs';

const KEY = 'sb_publishable_standin_check';
let standIn;
let supabase;

before(async () => {
  standIn = new StandIn({ key: KEY });
  await standIn.listen();
  supabase = createClient(standIn.url, KEY, { realtime: { transport: WebSocket, heartbeatIntervalMs: 25000 } });
});

after(async () => {
  await supabase.removeAllChannels();
  await standIn.close();
});

test('insert, filtered and ordered select, single row and update', async () => {
  const inserted = await supabase.from('memo_rooms').insert({ mobile_id: 7, title: 'a+b 첫 방', is_favorite: false });
  assert.equal(inserted.error, null);
  assert.equal(inserted.status, 201);
  await supabase.from('memo_rooms').insert({ mobile_id: 8, title: 'second', is_favorite: true });

  const one = await supabase.from('memo_rooms').select('id').eq('title', 'a+b 첫 방').maybeSingle();
  assert.equal(one.error, null);
  assert.deepEqual(one.data, { id: 1 });

  const ordered = await supabase.from('memo_rooms').select('*').order('mobile_id', { ascending: false });
  assert.deepEqual(ordered.data.map((r) => r.mobile_id), [8, 7]);

  const updated = await supabase.from('memo_rooms').update({ title: 'renamed' }).eq('mobile_id', 7);
  assert.equal(updated.error, null);
  assert.equal(updated.status, 204);
  const after = await supabase.from('memo_rooms').select('title').eq('mobile_id', 7).single();
  assert.equal(after.data.title, 'renamed');

  const none = await supabase.from('memo_rooms').select('id').eq('mobile_id', 999).maybeSingle();
  assert.equal(none.error, null);
  assert.equal(none.data, null);
});

test('several rows where one is wanted is the PGRST116 error', async () => {
  await supabase.from('memo_items').insert([{ mobile_id: 50, content: 'x' }, { mobile_id: 50, content: 'y' }]);
  const { data, error } = await supabase.from('memo_items').select('id').eq('mobile_id', 50).single();
  assert.equal(data, null);
  assert.equal(error.code, 'PGRST116');
});

test('unknown table and missing key are refused as the service refuses them', async () => {
  const unknown = await supabase.from('nope').select('*');
  assert.equal(unknown.error.code, 'PGRST205');
  const anonymous = await fetch(`${standIn.url}/rest/v1/memo_rooms?select=*`);
  assert.equal(anonymous.status, 401);
});

test('upload with upsert, public address and signed address that expires', async () => {
  const bucket = supabase.storage.from('media_originals');
  const first = await bucket.upload('originals/original_1_a.txt', new Blob(['first'], { type: 'text/plain' }), { upsert: true });
  assert.equal(first.error, null);
  const again = await bucket.upload('originals/original_1_a.txt', new Blob(['second'], { type: 'text/plain' }), { upsert: true });
  assert.equal(again.error, null);
  const refused = await bucket.upload('originals/original_1_a.txt', new Blob(['third']), { upsert: false });
  assert.notEqual(refused.error, null);

  const { data: pub } = bucket.getPublicUrl('originals/original_1_a.txt');
  const downloaded = await fetch(pub.publicUrl);
  assert.equal(await downloaded.text(), 'second');
  assert.equal(downloaded.headers.get('content-type'), 'text/plain');
  assert.equal(downloaded.headers.get('cache-control'), 'max-age=3600');

  const previews = supabase.storage.from('media_previews');
  await previews.upload('previews/thumb_3.jpg', new Blob([Buffer.from([0xff, 0xd8, 0xff])], { type: 'image/jpeg' }), { upsert: true });
  const notPublic = await fetch(previews.getPublicUrl('previews/thumb_3.jpg').data.publicUrl);
  assert.equal(notPublic.status, 400);

  const signed = await previews.createSignedUrl('previews/thumb_3.jpg', 60);
  assert.equal(signed.error, null);
  const ok = await fetch(signed.data.signedUrl);
  assert.equal(ok.status, 200);
  assert.deepEqual([...Buffer.from(await ok.arrayBuffer())], [0xff, 0xd8, 0xff]);

  // One character inside the token's signature changed. (Not the last one: its low bits are
  // padding, so some changes there decode to the same signature.)
  const url = signed.data.signedUrl;
  const at = url.length - 5;
  const forged = url.slice(0, at) + (url[at] === 'A' ? 'B' : 'A') + url.slice(at + 1);
  assert.equal((await fetch(forged)).status, 400);
  const otherPath = signed.data.signedUrl.replace('thumb_3', 'thumb_4');
  assert.equal((await fetch(otherPath)).status, 400);

  const realNow = standIn.storage.now;
  standIn.storage.now = () => realNow() + 61_000;
  try {
    assert.equal((await fetch(signed.data.signedUrl)).status, 400);
  } finally {
    standIn.storage.now = realNow;
  }
});

test('a realtime subscription hears an insert and an update', async () => {
  const events = [];
  let subscribed;
  const ready = new Promise((resolve) => (subscribed = resolve));
  const channel = supabase
    .channel('memo-items-watch')
    .on('postgres_changes', { event: '*', schema: 'public', table: 'memo_items' }, (change) => events.push(change))
    .subscribe((status) => status === 'SUBSCRIBED' && subscribed());
  await ready;

  await supabase.from('memo_items').insert({ mobile_id: 77, content: 'hello', request_original: false });
  await supabase.from('memo_items').update({ request_original: true }).eq('mobile_id', 77);
  const deadline = Date.now() + 5000;
  while (events.length < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));

  assert.equal(events.length, 2);
  assert.equal(events[0].eventType, 'INSERT');
  assert.equal(events[0].new.content, 'hello');
  assert.equal(events[1].eventType, 'UPDATE');
  assert.equal(events[1].new.request_original, true);
  assert.equal(typeof events[1].new.id, 'number');
  await supabase.removeChannel(channel);
});

test('the 2.0.0 framing answers in arrays', async () => {
  const ws = new WebSocket(`${standIn.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${KEY}&vsn=2.0.0`);
  const frames = [];
  await new Promise((resolve) => ws.on('open', resolve));
  ws.on('message', (d) => frames.push(JSON.parse(d.toString())));
  ws.send(JSON.stringify(['1', '1', 'realtime:x', 'phx_join', { config: { postgres_changes: [{ event: 'INSERT', schema: 'public', table: 'memo_items' }] }, access_token: KEY }]));
  ws.send(JSON.stringify([null, '2', 'phoenix', 'heartbeat', {}]));
  const deadline = Date.now() + 3000;
  while (frames.length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  ws.close();
  assert.deepEqual(frames[0].slice(0, 4), ['1', '1', 'realtime:x', 'phx_reply']);
  assert.equal(typeof frames[0][4].response.postgres_changes[0].id, 'number');
  assert.equal(frames[1][3], 'system');
  assert.deepEqual(frames[2], [null, '2', 'phoenix', 'phx_reply', { status: 'ok', response: {} }]);
});
