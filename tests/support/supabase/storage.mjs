// The file storage of the stand-in: buckets of objects, uploads (multipart or raw, with x-upsert),
// public downloads and signed downloads whose token (an HS256 JWT) names the object and an expiry.
import { createHmac, randomBytes, randomUUID, timingSafeEqual } from 'node:crypto';

export class StorageError extends Error {
  constructor(status, code, error, message) {
    super(message);
    this.status = status;
    this.body = { statusCode: String(status === 400 && code === 'NoSuchKey' ? 404 : status), code, error, message };
  }
}

const b64url = (buf) => Buffer.from(buf).toString('base64url');

export class Storage {
  constructor(buckets) {
    // bucket name → { public: bool }
    this.buckets = buckets;
    this.objects = new Map(); // "bucket/path" → { bytes, contentType, cacheControl }
    this.secret = randomBytes(32);
    this.now = () => Date.now();
  }

  #bucket(name) {
    if (!this.buckets[name]) throw new StorageError(400, 'NoSuchBucket', 'Bucket not found', 'Bucket not found');
    return this.buckets[name];
  }

  upload(bucket, path, { bytes, contentType, cacheControl, upsert }) {
    this.#bucket(bucket);
    if (!path || path.includes('..')) throw new StorageError(400, 'InvalidKey', 'Invalid key', `Invalid key: ${path}`);
    const key = `${bucket}/${path}`;
    if (this.objects.has(key) && !upsert)
      throw new StorageError(400, 'Duplicate', 'Duplicate', 'The resource already exists');
    this.objects.set(key, { bytes, contentType, cacheControl });
    return { Id: randomUUID(), Key: key };
  }

  publicObject(bucket, path) {
    if (!this.#bucket(bucket).public) throw new StorageError(400, 'NoSuchBucket', 'Bucket not found', 'Bucket not found');
    return this.#object(bucket, path);
  }

  #object(bucket, path) {
    const found = this.objects.get(`${bucket}/${path}`);
    if (!found) throw new StorageError(400, 'NoSuchKey', 'not_found', 'Object not found');
    return found;
  }

  sign(bucket, path, expiresIn) {
    this.#bucket(bucket);
    if (!Number.isInteger(expiresIn) || expiresIn <= 0)
      throw new StorageError(400, 'InvalidRequest', 'invalid', 'expiresIn is required');
    this.#object(bucket, path);
    const header = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const iat = Math.floor(this.now() / 1000);
    const body = b64url(JSON.stringify({ url: `${bucket}/${path}`, iat, exp: iat + expiresIn }));
    const sig = b64url(createHmac('sha256', this.secret).update(`${header}.${body}`).digest());
    const encoded = path.split('/').map(encodeURIComponent).join('/');
    return { signedURL: `/object/sign/${bucket}/${encoded}?token=${header}.${body}.${sig}` };
  }

  signedObject(bucket, path, token) {
    const refuse = (message) => {
      throw new StorageError(400, 'InvalidJWT', 'InvalidJWT', message);
    };
    const parts = String(token || '').split('.');
    if (parts.length !== 3) refuse('jwt malformed');
    const expected = createHmac('sha256', this.secret).update(`${parts[0]}.${parts[1]}`).digest();
    const given = Buffer.from(parts[2], 'base64url');
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) refuse('invalid signature');
    const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    if (claims.url !== `${bucket}/${path}`) refuse('url mismatch');
    if (Math.floor(this.now() / 1000) >= claims.exp) refuse('jwt expired');
    return this.#object(bucket, path);
  }

  list() {
    return [...this.objects].map(([key, o]) => ({ key, size: o.bytes.length, contentType: o.contentType, cacheControl: o.cacheControl }));
  }
}

// The first file part of a multipart/form-data body, and its text fields.
export function parseMultipart(body, contentType) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType);
  if (!m) throw new StorageError(400, 'InvalidRequest', 'invalid', 'multipart body without a boundary');
  const boundary = Buffer.from(`--${m[1] || m[2]}`);
  const fields = {};
  let file = null;
  let start = body.indexOf(boundary);
  while (start >= 0) {
    const next = body.indexOf(boundary, start + boundary.length);
    if (next < 0) break;
    const part = body.subarray(start + boundary.length + 2, next - 2); // skip CRLF after boundary and before next
    const split = part.indexOf('\r\n\r\n');
    if (split >= 0) {
      const head = part.subarray(0, split).toString('utf8');
      const content = part.subarray(split + 4);
      const name = /name="([^"]*)"/i.exec(head)?.[1] ?? '';
      const type = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1];
      if (/filename=/i.test(head) || type) file = file ?? { bytes: Buffer.from(content), contentType: type || 'application/octet-stream' };
      else fields[name] = content.toString('utf8');
    }
    start = next;
  }
  if (!file) throw new StorageError(400, 'InvalidRequest', 'invalid', 'no file in the form');
  return { fields, file };
}
