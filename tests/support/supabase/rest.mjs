// The REST tables of the stand-in: PostgREST's semantics for the subset the app and the page use.

const INDEXED = ['id', 'mobile_id'];

export class Table {
  constructor(name) {
    this.name = name;
    this.rows = [];
    this.nextId = 1;
    this.index = new Map(INDEXED.map((c) => [c, new Map()]));
  }

  insert(values) {
    const row = { id: this.nextId++, ...values };
    if (values.id !== undefined) {
      row.id = values.id;
      this.nextId = Math.max(this.nextId, Number(values.id) + 1);
    }
    this.rows.push(row);
    this.#indexRow(row);
    return row;
  }

  update(row, values) {
    const old = { ...row };
    this.#unindexRow(row);
    Object.assign(row, values);
    this.#indexRow(row);
    return old;
  }

  #key(value) {
    return value === null || value === undefined ? '\u0000null' : String(value);
  }

  #indexRow(row) {
    for (const [column, map] of this.index) {
      const k = this.#key(row[column]);
      if (!map.has(k)) map.set(k, []);
      map.get(k).push(row);
    }
  }

  #unindexRow(row) {
    for (const [column, map] of this.index) {
      const list = map.get(this.#key(row[column]));
      if (list) list.splice(list.indexOf(row), 1);
    }
  }

  // Rows matching every filter (ANDed), in insertion order.
  find(filters) {
    let candidates = this.rows;
    const indexed = filters.find((f) => f.op === 'eq' && this.index.has(f.column));
    if (indexed) {
      const list = this.index.get(indexed.column).get(indexed.value) || [];
      // Ids grow with every insert, so id order is insertion order.
      candidates = list.slice().sort((a, b) => Number(a.id) - Number(b.id));
    }
    return candidates.filter((row) => filters.every((f) => matches(row[f.column], f)));
  }
}

function textOf(value) {
  if (value === null || value === undefined) return null;
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

function matches(value, filter) {
  const text = textOf(value);
  const result = (() => {
    switch (filter.op) {
      case 'eq':
        return text !== null && text === filter.value;
      case 'neq':
        return text !== null && text !== filter.value;
      case 'is':
        if (filter.value === 'null') return text === null;
        if (filter.value === 'true') return value === true;
        if (filter.value === 'false') return value === false;
        return false;
      case 'in':
        return text !== null && filter.list.includes(text);
      default:
        return false;
    }
  })();
  return filter.negated ? !result : result;
}

export class RestError extends Error {
  constructor(status, code, message, details = null, hint = null) {
    super(message);
    this.status = status;
    this.body = { code, details, hint, message };
  }
}

// Reads a PostgREST query string: select, order, limit and column filters.
export function parseQuery(searchParams) {
  const query = { select: null, order: [], limit: null, filters: [] };
  for (const [name, raw] of searchParams) {
    if (name === 'select') {
      query.select = raw === '*' ? null : raw.split(',').map((c) => c.trim());
    } else if (name === 'order') {
      for (const part of raw.split(',')) {
        const [column, ...mods] = part.split('.');
        query.order.push({
          column,
          descending: mods.includes('desc'),
          nullsFirst: mods.includes('nullsfirst') ? true : mods.includes('nullslast') ? false : null,
        });
      }
    } else if (name === 'limit') {
      query.limit = Number.parseInt(raw, 10);
    } else if (name === 'offset' || name === 'apikey' || name === 'columns') {
      continue;
    } else {
      query.filters.push(parseFilter(name, raw));
    }
  }
  return query;
}

function parseFilter(column, raw) {
  let rest = raw;
  let negated = false;
  if (rest.startsWith('not.')) {
    negated = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf('.');
  if (dot < 0) throw new RestError(400, 'PGRST100', `"failed to parse filter (${raw})"`);
  const op = rest.slice(0, dot);
  const value = rest.slice(dot + 1);
  if (!['eq', 'neq', 'is', 'in'].includes(op))
    throw new RestError(400, 'PGRST100', `"failed to parse filter (${raw})"`);
  const filter = { column, op, value, negated };
  if (op === 'in') {
    if (!value.startsWith('(') || !value.endsWith(')'))
      throw new RestError(400, 'PGRST100', `"failed to parse filter (${raw})"`);
    filter.list = value
      .slice(1, -1)
      .split(',')
      .map((v) => v.replace(/^"(.*)"$/, '$1'));
  }
  return filter;
}

export function applyOrder(rows, order) {
  if (!order.length) return rows;
  const out = rows.slice();
  out.sort((a, b) => {
    for (const o of order) {
      const x = a[o.column];
      const y = b[o.column];
      const xNull = x === null || x === undefined;
      const yNull = y === null || y === undefined;
      if (xNull || yNull) {
        if (xNull && yNull) continue;
        // PostgreSQL puts nulls last in ascending order and first in descending order.
        const nullsFirst = o.nullsFirst ?? o.descending;
        return xNull === nullsFirst ? -1 : 1;
      }
      const c = x < y ? -1 : x > y ? 1 : 0;
      if (c !== 0) return o.descending ? -c : c;
    }
    return 0;
  });
  return out;
}

export function project(row, select) {
  if (!select) return { ...row };
  const out = {};
  for (const column of select) out[column] = row[column] === undefined ? null : row[column];
  return out;
}

export function contentRange(offset, count) {
  return count === 0 ? '*/*' : `${offset}-${offset + count - 1}/*`;
}
