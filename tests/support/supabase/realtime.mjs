// The realtime feed of the stand-in: Phoenix channels over WebSocket, in both framings (vsn 1.0.0:
// one JSON object per frame; vsn 2.0.0: [join_ref, ref, topic, event, payload]).
import { WebSocketServer } from 'ws';

const MAX_FRAME = 1024 * 1024;

export class Realtime {
  constructor(key) {
    this.key = key;
    this.wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME });
    this.sockets = new Set();
    this.nextBindingId = 1;
    this.refuseUntil = 0;
    this.joins = 0;
    this.heartbeats = 0;
  }

  // Called for an HTTP upgrade on /realtime/v1/websocket.
  upgrade(req, socket, head, url) {
    if (url.searchParams.get('apikey') !== this.key || Date.now() < this.refuseUntil) {
      socket.write('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
      socket.destroy();
      return;
    }
    const vsn = url.searchParams.get('vsn') || '1.0.0';
    this.wss.handleUpgrade(req, socket, head, (ws) => this.#attach(ws, vsn));
  }

  #attach(ws, vsn) {
    const conn = { ws, vsn, channels: new Map() };
    this.sockets.add(conn);
    ws.on('message', (data, isBinary) => {
      if (isBinary) return;
      let msg;
      try {
        msg = this.#decode(conn, JSON.parse(data.toString('utf8')));
      } catch {
        return;
      }
      this.#handle(conn, msg);
    });
    ws.on('close', () => this.sockets.delete(conn));
    ws.on('error', () => this.sockets.delete(conn));
  }

  #decode(conn, value) {
    if (conn.vsn === '2.0.0') {
      if (!Array.isArray(value) || value.length !== 5) throw new Error('bad frame');
      const [join_ref, ref, topic, event, payload] = value;
      return { join_ref, ref, topic, event, payload };
    }
    if (typeof value !== 'object' || value === null) throw new Error('bad frame');
    return value;
  }

  #send(conn, msg) {
    const frame =
      conn.vsn === '2.0.0'
        ? [msg.join_ref ?? null, msg.ref ?? null, msg.topic, msg.event, msg.payload]
        : { topic: msg.topic, event: msg.event, payload: msg.payload, ref: msg.ref ?? null, join_ref: msg.join_ref ?? null };
    if (conn.ws.readyState === conn.ws.OPEN) conn.ws.send(JSON.stringify(frame));
  }

  #reply(conn, msg, response = {}, status = 'ok') {
    this.#send(conn, { topic: msg.topic, event: 'phx_reply', payload: { status, response }, ref: msg.ref, join_ref: msg.join_ref });
  }

  #handle(conn, msg) {
    if (msg.topic === 'phoenix' && msg.event === 'heartbeat') {
      this.heartbeats++;
      this.#reply(conn, msg);
      return;
    }
    if (msg.event === 'phx_join') {
      const config = (msg.payload && msg.payload.config) || {};
      if (msg.payload && msg.payload.access_token !== undefined && msg.payload.access_token !== this.key) {
        this.#reply(conn, msg, { reason: 'Invalid token' }, 'error');
        return;
      }
      const wanted = Array.isArray(config.postgres_changes) ? config.postgres_changes : [];
      const bindings = wanted.map((b) => ({ ...b, id: this.nextBindingId++ }));
      conn.channels.set(msg.topic, { joinRef: msg.join_ref ?? msg.ref, bindings });
      this.joins++;
      this.#reply(conn, msg, { postgres_changes: bindings });
      if (bindings.length) {
        this.#send(conn, {
          topic: msg.topic,
          event: 'system',
          payload: { extension: 'postgres_changes', status: 'ok', message: 'Subscribed to PostgreSQL', channel: msg.topic.replace(/^realtime:/, '') },
          ref: null,
          join_ref: msg.join_ref,
        });
      }
      return;
    }
    if (msg.event === 'phx_leave') {
      conn.channels.delete(msg.topic);
      this.#reply(conn, msg);
      return;
    }
    // access_token and broadcasts get no reply.
  }

  // A change of a table row, sent to every channel with a binding that wants it.
  publish(table, type, record, oldRecord, columns) {
    const data = {
      schema: 'public',
      table,
      commit_timestamp: new Date().toISOString(),
      type,
      columns,
      errors: null,
    };
    if (type !== 'DELETE') data.record = record;
    if (type !== 'INSERT') data.old_record = oldRecord;
    for (const conn of this.sockets) {
      for (const [topic, channel] of conn.channels) {
        const ids = channel.bindings
          .filter((b) => (b.schema ?? 'public') === 'public' && b.table === table && (b.event === '*' || b.event === type))
          .map((b) => b.id);
        if (ids.length) this.#send(conn, { topic, event: 'postgres_changes', payload: { ids, data }, ref: null, join_ref: channel.joinRef });
      }
    }
  }

  // Closes every connection at once (as a server restart would) and refuses new ones for a while.
  drop(refuseMs) {
    this.refuseUntil = Date.now() + refuseMs;
    for (const conn of this.sockets) conn.ws.terminate();
    this.sockets.clear();
  }

  stats() {
    let channels = 0;
    for (const conn of this.sockets) channels += conn.channels.size;
    return { connections: this.sockets.size, channels, joins: this.joins, heartbeats: this.heartbeats };
  }

  close() {
    for (const conn of this.sockets) conn.ws.terminate();
    this.wss.close();
  }
}
