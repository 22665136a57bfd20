// A loopback stand-in for the hosted backend: REST tables (PostgREST semantics), file storage and
// the realtime feed, on one port, as the app and the page talk to them. Tests steer it through
// /__standin/ routes (seed and read rows, list objects, count requests, inject failures, drop the
// realtime connections).
//
//   node standin.mjs [--key KEY] [--port N]   prints "READY <port>" once it listens
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { Table, RestError, parseQuery, applyOrder, project, contentRange } from './rest.mjs';
import { Storage, StorageError, parseMultipart } from './storage.mjs';
import { Realtime } from './realtime.mjs';

const MAX_BODY = 64 * 1024 * 1024;
const TABLES = ['memo_rooms', 'memo_items'];
const BUCKETS = { media_previews: { public: false }, media_originals: { public: true } };
const ALLOWED_HEADERS =
  'apikey, authorization, x-client-info, content-type, accept-profile, content-profile, prefer, x-upsert, cache-control, x-retry-count';

const columnTypes = (row) =>
  Object.entries(row).map(([name, v]) => ({
    name,
    type: name === 'id' || name === 'mobile_id' || name === 'room_id' ? 'int8' : typeof v === 'boolean' ? 'bool' : 'text',
  }));

export class StandIn {
  constructor({ key }) {
    this.key = key;
    this.tables = new Map(TABLES.map((t) => [t, new Table(t)]));
    this.storage = new Storage(BUCKETS);
    this.realtime = new Realtime(key);
    this.counts = new Map();
    this.failures = []; // { method, path, status, message, count }
    this.server = http.createServer((req, res) => this.#serve(req, res).catch((e) => this.#fail(res, e)));
    this.server.on('upgrade', (req, socket, head) => {
      const url = new URL(req.url, 'http://x');
      if (url.pathname === '/realtime/v1/websocket') this.realtime.upgrade(req, socket, head, url);
      else socket.destroy();
    });
  }

  listen(port = 0) {
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', () => resolve(this.server.address().port)));
  }

  get url() {
    return `http://127.0.0.1:${this.server.address().port}`;
  }

  close() {
    this.realtime.close();
    this.server.closeAllConnections?.();
    return new Promise((resolve) => this.server.close(() => resolve()));
  }

  // Writes a row as if a client had inserted it (realtime subscribers hear of it).
  insertRow(table, values) {
    const t = this.#table(table);
    const row = t.insert(values);
    this.realtime.publish(table, 'INSERT', { ...row }, null, columnTypes(row));
    return row;
  }

  #table(name) {
    const t = this.tables.get(name);
    if (!t) throw new RestError(404, 'PGRST205', `Could not find the table 'public.${name}' in the schema cache`);
    return t;
  }

  #send(res, status, body, headers = {}) {
    const payload = body === undefined ? '' : Buffer.isBuffer(body) ? body : JSON.stringify(body);
    res.writeHead(status, {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Expose-Headers': 'Content-Range, X-Total-Count',
      ...(body !== undefined && !Buffer.isBuffer(body) ? { 'Content-Type': 'application/json; charset=utf-8' } : {}),
      ...headers,
    });
    res.end(payload);
  }

  #fail(res, e) {
    if (res.headersSent) return res.destroy();
    if (e instanceof RestError || e instanceof StorageError) return this.#send(res, e.status, e.body);
    this.#send(res, 500, { code: 'XX000', details: null, hint: null, message: String(e && e.message) });
  }

  async #body(req) {
    const chunks = [];
    let size = 0;
    for await (const chunk of req) {
      size += chunk.length;
      if (size > MAX_BODY) throw new RestError(413, 'PGRST413', 'Payload too large');
      chunks.push(chunk);
    }
    return Buffer.concat(chunks);
  }

  #authorised(req, url) {
    const key = req.headers.apikey ?? url.searchParams.get('apikey');
    const bearer = req.headers.authorization;
    return key === this.key && (bearer === undefined || bearer === `Bearer ${this.key}`);
  }

  async #serve(req, res) {
    const url = new URL(req.url, 'http://x');
    const path = url.pathname;
    if (req.method === 'OPTIONS') {
      return this.#send(res, 204, undefined, {
        'Access-Control-Allow-Methods': 'GET, POST, PATCH, PUT, DELETE, OPTIONS',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] || ALLOWED_HEADERS,
        'Access-Control-Max-Age': '600',
      });
    }
    if (path.startsWith('/__standin/')) return this.#control(req, res, url);
    if (path.startsWith('/__static/')) return this.#static(res, path);

    const routeKey = `${req.method} ${path.replace(/^(\/storage\/v1\/object(?:\/sign|\/public)?\/[^/]+)\/.*$/, '$1')}`;
    this.counts.set(routeKey, (this.counts.get(routeKey) || 0) + 1);

    // Signed and public downloads need no key.
    if (req.method === 'GET' && path.startsWith('/storage/v1/object/sign/')) {
      const [bucket, objectPath] = this.#split(path.slice('/storage/v1/object/sign/'.length));
      const o = this.storage.signedObject(bucket, objectPath, url.searchParams.get('token'));
      return this.#send(res, 200, o.bytes, { 'Content-Type': o.contentType, 'Cache-Control': o.cacheControl });
    }
    if (req.method === 'GET' && path.startsWith('/storage/v1/object/public/')) {
      const [bucket, objectPath] = this.#split(path.slice('/storage/v1/object/public/'.length));
      const o = this.storage.publicObject(bucket, objectPath);
      return this.#send(res, 200, o.bytes, { 'Content-Type': o.contentType, 'Cache-Control': o.cacheControl });
    }
    if (!this.#authorised(req, url))
      return this.#send(res, 401, { message: 'Invalid API key', hint: 'Double check your Supabase `anon` or `service_role` API key.' });

    const injected = this.failures.find((f) => f.count > 0 && f.method === req.method && path.startsWith(f.path));
    if (injected) {
      injected.count--;
      await this.#body(req);
      return this.#send(res, injected.status, { code: 'XX000', details: null, hint: null, message: injected.message });
    }

    if (path.startsWith('/rest/v1/')) return this.#rest(req, res, url, decodeURIComponent(path.slice('/rest/v1/'.length)));
    if (path.startsWith('/storage/v1/object/sign/') && req.method === 'POST') {
      const [bucket, objectPath] = this.#split(path.slice('/storage/v1/object/sign/'.length));
      const body = JSON.parse((await this.#body(req)).toString('utf8') || '{}');
      return this.#send(res, 200, this.storage.sign(bucket, objectPath, body.expiresIn));
    }
    if (path.startsWith('/storage/v1/object/') && (req.method === 'POST' || req.method === 'PUT')) {
      const [bucket, objectPath] = this.#split(path.slice('/storage/v1/object/'.length));
      return this.#send(res, 200, await this.#upload(req, bucket, objectPath));
    }
    this.#send(res, 404, { statusCode: '404', code: 'not_found', error: 'Not found', message: 'route not known' });
  }

  #split(rest) {
    const slash = rest.indexOf('/');
    if (slash < 0) throw new StorageError(400, 'InvalidKey', 'Invalid key', 'Invalid key');
    return [decodeURIComponent(rest.slice(0, slash)), rest.slice(slash + 1).split('/').map(decodeURIComponent).join('/')];
  }

  async #upload(req, bucket, objectPath) {
    const body = await this.#body(req);
    const type = req.headers['content-type'] || 'application/octet-stream';
    const upsert = req.headers['x-upsert'] === 'true';
    if (/^multipart\/form-data/i.test(type)) {
      const { fields, file } = parseMultipart(body, type);
      return this.storage.upload(bucket, objectPath, {
        bytes: file.bytes,
        contentType: file.contentType,
        cacheControl: `max-age=${fields.cacheControl ?? '3600'}`,
        upsert,
      });
    }
    return this.storage.upload(bucket, objectPath, {
      bytes: body,
      contentType: type,
      cacheControl: req.headers['cache-control'] || 'no-cache',
      upsert,
    });
  }

  async #rest(req, res, url, tableName) {
    const table = this.#table(tableName);
    const query = parseQuery(url.searchParams);
    const prefer = String(req.headers.prefer || '');
    const wantsObject = String(req.headers.accept || '').includes('application/vnd.pgrst.object+json');
    const returnRows = prefer.includes('return=representation');

    const answerRows = (status, rows, extra = {}) => {
      if (wantsObject) {
        if (rows.length !== 1)
          throw new RestError(406, 'PGRST116', 'JSON object requested, multiple (or no) rows returned', `The result contains ${rows.length} rows`);
        return this.#send(res, status, rows[0], extra);
      }
      return this.#send(res, status, rows, extra);
    };

    if (req.method === 'GET') {
      let rows = applyOrder(table.find(query.filters), query.order);
      if (query.limit !== null) rows = rows.slice(0, query.limit);
      return answerRows(200, rows.map((r) => project(r, query.select)), { 'Content-Range': contentRange(0, rows.length) });
    }
    if (req.method === 'POST') {
      const parsed = this.#json(await this.#body(req));
      const list = Array.isArray(parsed) ? parsed : [parsed];
      if (!list.every((v) => v && typeof v === 'object' && !Array.isArray(v)))
        throw new RestError(400, 'PGRST102', 'All object keys must match');
      const stored = list.map((values) => this.insertRow(tableName, values));
      if (!returnRows) return this.#send(res, 201, undefined, { 'Content-Range': '*/*' });
      return answerRows(201, stored.map((r) => project(r, query.select)), { 'Content-Range': '*/*' });
    }
    if (req.method === 'PATCH') {
      const values = this.#json(await this.#body(req));
      if (!values || typeof values !== 'object' || Array.isArray(values)) throw new RestError(400, 'PGRST102', 'Empty or invalid json');
      const rows = table.find(query.filters);
      for (const row of rows) {
        const old = table.update(row, values);
        this.realtime.publish(tableName, 'UPDATE', { ...row }, { id: old.id }, columnTypes(row));
      }
      const range = contentRange(0, rows.length);
      if (!returnRows) return this.#send(res, 204, undefined, { 'Content-Range': range });
      return answerRows(200, rows.map((r) => project(r, query.select)), { 'Content-Range': range });
    }
    throw new RestError(405, 'PGRST117', `Unsupported HTTP method: ${req.method}`);
  }

  #json(buf) {
    try {
      return JSON.parse(buf.toString('utf8'));
    } catch {
      throw new RestError(400, 'PGRST102', 'Empty or invalid json');
    }
  }

  async #static(res, path) {
    if (path !== '/__static/supabase.js') return this.#send(res, 404, { message: 'not found' });
    const require = createRequire(import.meta.url);
    const file = require.resolve('@supabase/supabase-js/dist/umd/supabase.js');
    this.#send(res, 200, await readFile(file), { 'Content-Type': 'text/javascript' });
  }

  async #control(req, res, url) {
    const parts = url.pathname.split('/').filter(Boolean).slice(1); // after "__standin"
    const raw = req.method === 'POST' ? await this.#body(req) : Buffer.alloc(0);
    const [what, arg] = parts;
    if (what === 'rows' && req.method === 'GET') return this.#send(res, 200, this.#table(arg).rows);
    if (what === 'rows' && req.method === 'POST') {
      const parsed = this.#json(raw);
      const list = Array.isArray(parsed) ? parsed : [parsed];
      return this.#send(res, 201, list.map((values) => this.insertRow(arg, values)));
    }
    if (what === 'objects') return this.#send(res, 200, this.storage.list());
    if (what === 'counts' && req.method === 'GET') return this.#send(res, 200, Object.fromEntries(this.counts));
    if (what === 'counts' && req.method === 'DELETE') {
      this.counts.clear();
      return this.#send(res, 204);
    }
    if (what === 'realtime' && req.method === 'GET') return this.#send(res, 200, this.realtime.stats());
    if (what === 'drop' && req.method === 'POST') {
      this.realtime.drop(Number(url.searchParams.get('refuseMs') || 0));
      return this.#send(res, 204);
    }
    if (what === 'fail' && req.method === 'POST') {
      this.failures.push({
        method: url.searchParams.get('method') || 'POST',
        path: url.searchParams.get('path') || '/rest/v1/',
        status: Number(url.searchParams.get('status') || 503),
        message: url.searchParams.get('message') || 'injected failure',
        count: Number(url.searchParams.get('count') || 1),
      });
      return this.#send(res, 204);
    }
    this.#send(res, 404, { message: 'unknown control route' });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i >= 0 ? process.argv[i + 1] : fallback;
  };
  const standIn = new StandIn({ key: arg('--key', 'sb_publishable_test') });
  const port = await standIn.listen(Number(arg('--port', '0')));
  process.stdout.write(`READY ${port}\n`);
  // Ends with its parent: a closed stdin means the test that started it is gone.
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}
