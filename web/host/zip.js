// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Zip archives, stored or deflated: every .ZEC of C: out in one, back in from
// one (a module without the page's objects, tested by node).
const hostZip = (function () {
  'use strict';

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  // An archive of `files` ([name, bytes]) stored as they are, dated `now`.
  /** @param {[string, Uint8Array][]} files @param {Date} [now] */
  function zip(files, now = new Date()) {
    const parts = [], central = [];
    let at = 0;
    const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
    const day = ((Math.max(now.getFullYear(), 1980) - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
    files.forEach(([name, bytes]) => {
      const n = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      const head = new DataView(new ArrayBuffer(30));
      [[0, 0x04034b50, 4], [4, 20, 2], [6, 0, 2], [8, 0, 2], [10, time, 2], [12, day, 2], [14, crc, 4],
        [18, bytes.length, 4], [22, bytes.length, 4], [26, n.length, 2], [28, 0, 2]]
        .forEach(([o, v, s]) => (s === 4 ? head.setUint32(o, v, true) : head.setUint16(o, v, true)));
      const entry = new DataView(new ArrayBuffer(46));
      [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0, 2], [10, 0, 2], [12, time, 2], [14, day, 2], [16, crc, 4],
        [20, bytes.length, 4], [24, bytes.length, 4], [28, n.length, 2], [30, 0, 2], [32, 0, 2], [34, 0, 2],
        [36, 0, 2], [38, 0, 4], [42, at, 4]]
        .forEach(([o, v, s]) => (s === 4 ? entry.setUint32(o, v, true) : entry.setUint16(o, v, true)));
      parts.push(new Uint8Array(head.buffer), n, bytes);
      central.push(new Uint8Array(entry.buffer), n);
      at += 30 + n.length + bytes.length;
    });
    const size = central.reduce((s, p) => s + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    [[0, 0x06054b50, 4], [4, 0, 2], [6, 0, 2], [8, files.length, 2], [10, files.length, 2], [12, size, 4],
      [16, at, 4], [20, 0, 2]]
      .forEach(([o, v, s]) => (s === 4 ? end.setUint32(o, v, true) : end.setUint16(o, v, true)));
    return new Blob(parts.concat(central, [new Uint8Array(end.buffer)]));
  }
  // Inflates `data` of an entry said to unpack to `size` bytes, stopping as
  // soon as it gives more: a zip bomb never fills the memory.
  /** @param {Uint8Array<ArrayBuffer>} data @param {number} size */
  async function inflate(data, size) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const out = new Uint8Array(size);
    let done = 0;
    for (;;) {
      const chunk = await reader.read();
      if (chunk.done) break;
      if (done + chunk.value.length > size) {
        reader.cancel().catch(() => {});
        throw new Error('damaged');
      }
      out.set(chunk.value, done);
      done += chunk.value.length;
    }
    if (done !== size) throw new Error('damaged');
    return out;
  }
  // At most this many entries are read from one archive: C: holds a few
  // dozen data files, and each entry costs its unpacked bytes.
  const zipEntryLimit = 1024;
  // The files of an archive (stored or deflated), each as much of a File as
  // bringing it needs: name, size, arrayBuffer(). One larger than `largest`
  // is not unpacked: its arrayBuffer() is empty.
  /** @param {Uint8Array} bytes @param {number} [largest] */
  async function unzip(bytes, largest = Infinity) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); i--) {
      if (view.getUint32(i, true) === 0x06054b50) {
        end = i;
        break;
      }
    }
    if (end < 0) throw new Error('no zip');
    const count = view.getUint16(end + 10, true);
    if (count > zipEntryLimit) throw new Error('too many entries');
    let at = view.getUint32(end + 16, true);
    const files = [];
    for (let k = 0; k < count; k++) {
      if (view.getUint32(at, true) !== 0x02014b50) throw new Error('damaged');
      const method = view.getUint16(at + 10, true);
      const crc = view.getUint32(at + 16, true);
      const packed = view.getUint32(at + 20, true), size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true), comment = view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra + comment;
      const leaf = name.split('/').pop();
      if (!leaf) continue;
      if (size > largest) {
        // Too big for the one who asked (a .ZEC): checked by its size.
        files.push({ name: leaf, size, arrayBuffer: () => Promise.resolve(new ArrayBuffer(0)) });
        continue;
      }
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > bytes.length) throw new Error('damaged');
      const data = bytes.slice(start, start + packed);
      let out;
      if (method === 0) out = data;
      else if (method === 8 && typeof DecompressionStream === 'function') out = await inflate(data, size);
      else throw new Error('method ' + method);
      if (out.length !== size || crc32(out) !== crc) throw new Error('damaged');
      const unpacked = out;
      files.push({ name: leaf, size: out.length, arrayBuffer: () => Promise.resolve(unpacked.slice().buffer) });
    }
    return files;
  }

  return { crc32, zip, unzip };
})();
