// SPDX-License-Identifier: GPL-2.0-or-later
// The page's modules that need no browser, under node alone: the DOS names
// of files brought in, the zip archives, the storage queue and its barrier.
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

// A module of the page is a script that leaves one global behind: run as
// it is, with node's globals (Blob, TextEncoder, DecompressionStream).
const load = (file, global) =>
  new Function(fs.readFileSync(path.join(__dirname, '../../web/host', file), 'utf8') + '\nreturn ' + global + ';')();
const names = load('names.js', 'hostNames');
const zips = load('zip.js', 'hostZip');
const queues = load('queue.js', 'hostQueue');

test('a file brought in gets its DOS name, or the reason why it cannot have one', () => {
  const cases = [
    ['abend.zec', { name: 'ABEND.ZEC' }],
    ['Mein_1.Zec', { name: 'MEIN_1.ZEC' }],
    ["A!#$%&'(.zec", { name: "A!#$%&'(.ZEC" }],
    ['12345678.ZEC', { name: '12345678.ZEC' }],
    ['123456789.ZEC', /kein DOS-Name/],
    ['ABEND.TXT', /kein DOS-Name/],
    ['ABEND', /kein DOS-Name/],
    ['.ZEC', /kein DOS-Name/],
    ['ab end.zec', /kein DOS-Name/],
    ['Müller.zec', /kein DOS-Name/],
    ['ABEND.ZEC.ZEC', /kein DOS-Name/],
    ['con.zec', /CON ist unter DOS ein Gerät/],
    ['LPT1.ZEC', /LPT1 ist unter DOS ein Gerät/],
    ['CLOCK$.ZEC', /CLOCK\$ ist unter DOS ein Gerät/],
    ['COM10.ZEC', { name: 'COM10.ZEC' }],
  ];
  for (const [given, expected] of cases) {
    const got = names.dosName(given);
    if (expected instanceof RegExp) {
      assert.match(got.refused || '', expected, given);
      assert.match(got.refused, new RegExp('^„' + given.replace(/[$.()]/g, '\\$&') + '“'), given);
      assert.strictEqual(got.name, undefined, given);
    } else {
      assert.deepStrictEqual(got, expected, given);
    }
  }
});

test('a free name beside a taken one keeps to eight characters and skips what C: or the batch has', () => {
  const onC = new Set(['ABEND2.ZEC', 'LANGNAME.ZEC', 'LANGNAM2.ZEC']);
  const onDrive = (n) => onC.has(n);
  assert.strictEqual(names.freeName('ABEND.ZEC', new Set(), onDrive), 'ABEND3.ZEC');
  assert.strictEqual(names.freeName('ABEND.ZEC', new Set(['ABEND3.ZEC']), onDrive), 'ABEND4.ZEC');
  assert.strictEqual(names.freeName('LANGNAME.ZEC', new Set(), onDrive), 'LANGNAM3.ZEC');
  const many = (n) => /^LANGNAM\d\.ZEC$/.test(n);
  assert.strictEqual(names.freeName('LANGNAME.ZEC', new Set(), many), 'LANGNA10.ZEC');
  assert.strictEqual(names.freeName('X.ZEC', new Set(), () => true), null);
});

const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());
const unpacked = async (entries) =>
  Promise.all(entries.map(async (e) => [e.name, e.size, Array.from(new Uint8Array(await e.arrayBuffer()))]));

test('an archive made of files gives them back, however large, and any zip tool reads it', async () => {
  assert.strictEqual(zips.crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  assert.strictEqual(zips.crc32(new Uint8Array(0)), 0);
  const files = [['ABEND.ZEC', new Uint8Array([1, 2, 3, 0, 255])], ['LEER.ZEC', new Uint8Array(0)],
    ['GROSS.ZEC', new Uint8Array(65536).map((_, i) => i * 7)], ['ZECHOMAT.LEX', new Uint8Array(90000).fill(9)]];
  const archive = await bytesOf(zips.zip(files));
  assert.deepStrictEqual(await unpacked(await zips.unzip(archive)),
    files.map(([n, b]) => [n, b.length, Array.from(b)]));
  const listed = spawnSync('python3', ['-c', 'import sys, zipfile, io, json; z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())); ' +
    'assert z.testzip() is None; print(json.dumps([[i.filename, i.file_size, i.compress_type] for i in z.infolist()]))'],
  { input: Buffer.from(archive), encoding: 'utf8' });
  assert.strictEqual(listed.status, 0, listed.stderr);
  assert.deepStrictEqual(JSON.parse(listed.stdout), files.map(([n, b]) => [n, b.length, 0]));
});

test('a deflated zip with folders brings its files by their leaf names; one too big is named by its size only', async (t) => {
  try {
    new DecompressionStream('deflate-raw');
  } catch (e) {
    t.skip('this node inflates no raw deflate streams');
    return;
  }
  const made = spawnSync('python3', ['-c', 'import sys, zipfile, io; b = io.BytesIO(); z = zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED); ' +
    'z.writestr("ordner/", b""); z.writestr("ordner/ABEND.ZEC", b"abend " * 100); z.writestr("RIESIG.ZEC", b"x" * 70000); ' +
    'z.comment = b"ein Kommentar"; z.close(); sys.stdout.buffer.write(b.getvalue())']);
  assert.strictEqual(made.status, 0, String(made.stderr));
  const entries = await zips.unzip(new Uint8Array(made.stdout), 65536);
  const got = await unpacked(entries);
  assert.deepStrictEqual(got.map(([n, size]) => [n, size]), [['ABEND.ZEC', 600], ['RIESIG.ZEC', 70000]]);
  assert.strictEqual(Buffer.from(got[0][2]).toString(), 'abend '.repeat(100));
  assert.deepStrictEqual(got[1][2], [], 'the big one is not unpacked');
});

test('what is no zip, or a damaged one, is refused as a whole', async () => {
  const good = await bytesOf(zips.zip([['ABEND.ZEC', new TextEncoder().encode('the evening')]]));
  const changed = (at, value) => {
    const copy = good.slice();
    copy[at] = value;
    return copy;
  };
  const cases = [
    ['no bytes', new Uint8Array(0)],
    ['a text', new TextEncoder().encode('PK but no archive at all, only words')],
    ['cut short', good.slice(0, good.length - 30)],
    ['a byte of the file changed', changed(30 + 'ABEND.ZEC'.length + 2, 0x45)],
    ['the central entry moved', changed(good.length - 6, good[good.length - 6] + 1)],
    ['an unknown method', changed(good.length - 22 - 46 - 9 + 10, 12)],
  ];
  for (const [what, bytes] of cases) await assert.rejects(zips.unzip(bytes), Error, what);
});

// A storage whose transactions the test answers by hand.
function fakeStorage({ kept = true, databases = ['/C', '/D'] } = {}) {
  const onMemory = new Set();
  const open = [];
  const storage = {
    transact: (drive, puts, deletes, answer) => {
      if (!databases.includes(drive)) return false;
      open.push({ drive, puts, deletes, answer });
      return true;
    },
    driveOf: (p) => ['/C', '/D'].find((d) => p === d || p.startsWith(d + '/')),
    exists: (p) => onMemory.has(p),
    kept: () => kept,
    reason: (error) => (error.name === 'QuotaExceededError' ? 'voll' : 'nimmt nichts'),
  };
  return { storage, onMemory, open };
}
const quota = Object.assign(new Error('full'), { name: 'QuotaExceededError' });

test('the barrier stands from the first write begun until the last is answered', async () => {
  const { storage, open } = fakeStorage();
  const queue = queues.create(storage);
  assert.strictEqual(queue.barrier(), null, 'nothing under way');
  let changes = 0;
  queue.onChange(() => changes++);
  const first = queue.store(['/C/A.ZEC', '/D/X/Y.TXT', '/E/OTHER']);
  assert.deepStrictEqual(open.map((t) => [t.drive, t.puts, t.deletes]),
    [['/C', ['/C/A.ZEC'], []], ['/D', ['/D/X/Y.TXT'], []]], 'one transaction per drive, none off the drives');
  const barrier = queue.barrier();
  assert.ok(barrier instanceof Promise);
  assert.strictEqual(queue.barrier(), barrier, 'one barrier for writes that overlap');
  let passed = false, synced = false;
  barrier.then(() => (passed = true));
  queue.whenSynced().then(() => (synced = true));
  queue.store([], ['/C/B.ZEC']);
  open[0].answer(null);
  open[1].answer(null);
  open[0].answer(quota);  // a second answer of one transaction counts for nothing
  await null;
  assert.ok(!passed && !synced, 'the delete is still under way');
  open[2].answer(null);
  assert.strictEqual(await first, null);
  await barrier;
  assert.ok(passed);
  assert.strictEqual(await queue.whenSynced(), null);
  assert.ok(synced);
  assert.strictEqual(queue.barrier(), null);
  assert.ok(changes >= 3, 'the list of files hears of the writes');

  // A write the screen need not wait for (the page's own) raises no barrier,
  // though it is waited for by whenSynced.
  queue.store(['/C/R.ZEC'], [], false);
  assert.strictEqual(queue.barrier(), null);
  let renewed = false;
  queue.whenSynced().then(() => (renewed = true));
  queue.store(['/C/P.ZEC']);
  const held = queue.barrier();
  assert.ok(held);
  open[4].answer(null);
  await held;
  await null;
  assert.ok(!renewed, 'the renewal is still under way');
  open[3].answer(null);
  await queue.whenSynced();
  assert.ok(renewed);
});

test('a write that failed is named with its reason and goes again with the next; one whose file went is deleted', async () => {
  const { storage, onMemory, open } = fakeStorage();
  const queue = queues.create(storage);
  onMemory.add('/C/A.ZEC').add('/C/B.ZEC');
  const failed = queue.store(['/C/A.ZEC', '/C/B.ZEC']);
  open[0].answer(quota);
  assert.strictEqual(await failed, quota);
  assert.deepStrictEqual(queue.unsaved(), [['/C/A.ZEC', 'voll'], ['/C/B.ZEC', 'voll']]);
  assert.ok(await queue.whenSynced() instanceof Error);
  assert.strictEqual(queue.why('/C/A.ZEC'), 'voll');
  // B went meanwhile: retried as a delete, beside the new write of C.
  onMemory.delete('/C/B.ZEC');
  queue.store(['/C/C.ZEC']);
  assert.deepStrictEqual([open[1].puts, open[1].deletes], [['/C/A.ZEC', '/C/C.ZEC'], ['/C/B.ZEC']]);
  open[1].answer(new Error('aborted'));
  assert.deepStrictEqual(queue.unsaved().map(([p, why]) => p + ' ' + why).sort(),
    ['/C/A.ZEC nimmt nichts', '/C/B.ZEC voll', '/C/C.ZEC nimmt nichts']);
  queue.store([]);
  open[2].answer(null);
  assert.deepStrictEqual(queue.unsaved(), []);
  assert.strictEqual(await queue.whenSynced(), null);
  queue.forget('/C/none');
  assert.strictEqual(queue.why('/C/A.ZEC'), undefined);
});

test('without a database the files stay in memory: unsaved where storage was meant to keep them, no barrier', async () => {
  for (const kept of [true, false]) {
    const { storage } = fakeStorage({ kept, databases: [] });
    const queue = queues.create(storage);
    const result = await queue.store(['/C/A.ZEC']);
    assert.strictEqual(queue.barrier(), null, 'nothing to wait for');
    assert.strictEqual(result instanceof Error, kept);
    assert.deepStrictEqual(queue.unsaved().map(([p]) => p), kept ? ['/C/A.ZEC'] : []);
  }
});
