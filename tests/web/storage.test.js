// SPDX-License-Identifier: GPL-2.0-or-later
// The page's drives as a user with two tabs, a phone that closes tabs at
// once, a full disk and many files would try them, and the files brought in
// and taken out beside the screen.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const ts = require('./support');

const date = '2024-05-17';
let server, browser;
ts.serveForTests((s, b) => ([server, browser] = [s, b]));

const save = (name) => ['key Ctrl-S', 'key Ctrl-E', 'key Ctrl-L', 'type ' + name, 'key Enter', 'key Enter'];
const run = async (page, steps) => {
  for (const s of steps) await ts.step(page, s);
};
const open = (context, file = '') => ts.openPage(context, server.url + file + '?date=' + date);
const names = (page, dir) => page.evaluate((d) => zm.names(d), dir);

// Records every close of a file written, as the page's file system sees it.
const watchCloses = (page) => page.evaluate(() => {
  window.closes = [];
  const close = FS.close;
  FS.close = function (stream) {
    const result = close.apply(this, arguments);
    if (stream.flags & 3) window.closes.push(stream.path);
    return result;
  };
});

function tempFiles(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-files-'));
  return Object.entries(files).map(([name, bytes]) => {
    const sub = path.join(dir, String(Math.random()).slice(2));
    fs.mkdirSync(sub);
    fs.writeFileSync(path.join(sub, name), bytes);
    return path.join(sub, name);
  });
}
const bring = async (page, files) => {
  await page.evaluate(() => (zm.bringing = null));
  await (await page.$('#bring')).uploadFile(...tempFiles(files));
  await page.waitForFunction(() => !!zm.bringing);
};
const notice = (page) => page.$eval('#notice', (n) => n.textContent);

test('two tabs each save a file, INSTALL installs in a third: after a reload every file is there', async () => {
  const context = await browser.createBrowserContext();
  const older = await open(context);
  const second = await open(context);
  const install = await open(context, 'install.html');
  await run(install, ['key Enter', 'key Ctrl-L', 'type d:\\zechomat', 'key Enter', 'key Esc', 'key j']);
  await install.evaluate(() => zm.whenSynced());
  const installed = await names(install, '/D/ZECHOMAT');
  assert.strictEqual(installed.length, 7, installed.join(' '));
  // The tabs opened before the installation save afterwards.
  await run(older, save('erster'));
  await run(second, save('zweiter'));
  for (const page of [older, second]) await page.evaluate(() => zm.whenSynced());
  for (const page of [older, second, install]) {
    await page.reload();
    await ts.settle(page);
    const c = await names(page, '/C');
    assert.ok(c.includes('ERSTER.ZEC') && c.includes('ZWEITER.ZEC'), c.join(' '));
    assert.deepStrictEqual(await names(page, '/D/ZECHOMAT'), installed);
  }
  await context.close();
});

test('a tab closed right after a save, or after INSTALL copied its last file, keeps the files', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await watchCloses(page);
  // The last Enter saves; the tab is closed 10 ms after the file's close.
  const steps = save('schnell');
  await run(page, steps.slice(0, -1));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.closes.includes('/C/SCHNELL.ZEC'), { polling: 1 });
  await new Promise((r) => setTimeout(r, 10));
  await page.close();

  const install = await open(context, 'install.html');
  await watchCloses(install);
  // "j" answers the question whether to install: the copying begins.
  await run(install, ['key Enter', 'key Ctrl-L', 'type d:\\zechomat', 'key Enter', 'key Esc']);
  await install.keyboard.press('KeyJ');
  await install.waitForFunction(() => window.closes.filter((p) => p.startsWith('/D/ZECHOMAT/')).length >= 7,
    { polling: 1, timeout: 20000 });
  await new Promise((r) => setTimeout(r, 10));
  await install.close();

  const again = await open(context);
  assert.strictEqual((await again.evaluate(() => zm.bytes('/C/SCHNELL.ZEC')) || []).length, 81);
  const expected = Array.from(fs.readFileSync(path.join(ts.diskDir, 'ZECHOMAT.LEX')));
  assert.strictEqual(await again.evaluate((n) => JSON.stringify(zm.bytes('/D/ZECHOMAT/ZECHOMAT.LEX')) === n,
    JSON.stringify(expected)), true, 'the last big file is whole');
  assert.strictEqual((await names(again, '/D/ZECHOMAT')).length, 7);
  await context.close();
});

// Every write transaction of the page aborts at its commit with the quota's
// error while `full`.
const fillUp = (page, full) => page.evaluate((f) => {
  window.storageFull = f;
  if (window.fillUpWatched) return;
  window.fillUpWatched = true;
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode) {
    const tx = transaction.apply(this, arguments);
    if (mode !== 'readwrite' || !window.storageFull) return tx;
    Object.defineProperty(tx, 'error', { get: () => new DOMException('over the quota', 'QuotaExceededError') });
    const abort = () => {
      try {
        tx.abort();
      } catch (e) {
        // finished already
      }
    };
    tx.commit = abort;
    setTimeout(abort, 0);
    return tx;
  };
}, full);

test('with the storage\'s quota used up a save is shown as not kept, earlier files stay, the end screen comes', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await run(page, save('vorher'));
  await page.evaluate(() => zm.whenSynced());
  // Chromium aborts a write over the quota at its commit. (CDP's
  // Storage.overrideQuotaForOrigin is taken by Debian's chromium 156 but
  // changes neither the quota nor any write, so the abort is made here.)
  await fillUp(page, true);
  await run(page, save('danach'));
  await page.waitForFunction(() => !document.getElementById('unsaved').hidden, { timeout: 10000 });
  assert.match(await page.$eval('#unsaved', (u) => u.textContent), /Speicher des Browsers ist voll.*C:\\DANACH\.ZEC/);
  assert.deepStrictEqual(await page.evaluate(() => zm.unsaved()), ['/C/DANACH.ZEC']);
  // The program's end still comes, with the exit screen and the button.
  const [x, y] = await ts.pagePoint(page, 20, 40);
  await page.mouse.click(x, y);
  await page.waitForFunction(() => zm.ended && !document.getElementById('ended').hidden, { timeout: 10000 });
  const later = await open(context);
  assert.strictEqual((await later.evaluate(() => zm.bytes('/C/VORHER.ZEC')) || []).length, 81, 'the earlier save stays');
  assert.strictEqual(await later.evaluate(() => zm.bytes('/C/DANACH.ZEC')), null);
  // With room again, the file not kept goes out when the page is left.
  await fillUp(page, false);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  await page.evaluate(() => zm.whenSynced());
  assert.strictEqual(await page.$eval('#unsaved', (u) => u.hidden), true);
  await later.reload();
  await ts.settle(later);
  assert.strictEqual((await later.evaluate(() => zm.bytes('/C/DANACH.ZEC')) || []).length, 81);
  await context.close();
});

test('a storage that never answers or is blocked gives memory mode with its notice, and the program works', async () => {
  for (const kind of ['silent', 'blocked']) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument((k) => {
      indexedDB.open = function () {
        const request = {};
        if (k === 'blocked') setTimeout(() => request.onblocked && request.onblocked({}), 10);
        return request;
      };
    }, kind);
    const start = Date.now();
    await page.goto(server.url + '?date=' + date);
    await page.waitForFunction(() => /nur, bis die Seite geschlossen wird/.test(document.getElementById('notice').textContent),
      { timeout: 5000 });
    assert.ok(Date.now() - start < 5000, kind);
    await ts.settle(page);
    await run(page, save('privat'));
    assert.strictEqual((await page.evaluate(() => zm.bytes('/C/PRIVAT.ZEC')) || []).length, 81, kind);
    await context.close();
  }
});

test('200 saves of a C: with 200 files keep no copy of the files behind', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    window.liveUrls = new Set();
    const make = URL.createObjectURL, revoke = URL.revokeObjectURL;
    URL.createObjectURL = (b) => {
      const u = make(b);
      window.liveUrls.add(u);
      return u;
    };
    URL.revokeObjectURL = (u) => {
      window.liveUrls.delete(u);
      revoke(u);
    };
  });
  await page.goto(server.url + '?date=' + date);
  await ts.settle(page);
  const live = await page.evaluate(async () => {
    const bytes = new Uint8Array(65536).fill(7);
    // Written as the program's drive writes: the file, then the word to the page.
    const write = (path) => {
      FS.writeFile(path, bytes);
      zm.fileChanged(1, path);
    };
    for (let i = 0; i < 200; i++) write('/C/F' + i + '.ZEC');
    await zm.whenSynced();
    for (let i = 0; i < 200; i++) {
      write('/C/F' + (i % 7) + '.ZEC');
      await zm.whenSynced();
    }
    return window.liveUrls.size;
  });
  assert.ok(live <= 1, `${live} blob URLs alive`);
  assert.strictEqual(await page.$$eval('#files li', (l) => l.length), 203);
  await context.close();
});

test('after a middle click the page rests', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  const [x, y] = await ts.pagePoint(page, 400, 300);
  await page.mouse.click(x, y, { button: 'middle' });
  const rests = await page.evaluate(() => Promise.race([zm.whenIdle().then(() => true),
    new Promise((r) => setTimeout(() => r(false), 5000))]));
  assert.ok(rests, 'the program sleeps again');
  const waits = await page.evaluate(() => new Promise((resolve) => {
    const before = zm.waits;
    setTimeout(() => resolve(zm.waits - before), 1000);
  }));
  assert.ok(waits < 10, `${waits} wake-ups in a second`);
  await context.close();
});

test('brought files: device names refused, a name C: has asks first, one drop never overwrites itself', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  const before = await names(page, '/C');
  for (const name of ['PRN.ZEC', 'nul.zec', 'LPT1.ZEC', 'con.zec', 'AUX.ZEC', 'COM1.ZEC', 'lpt9.zec']) {
    await bring(page, { [name]: Buffer.alloc(81, 3) });
    await page.evaluate(() => zm.bringing);
    assert.match(await notice(page), /ist unter DOS ein Gerät/, name);
  }
  assert.deepStrictEqual(await names(page, '/C'), before);

  const old = Buffer.alloc(81, 1), brought = Buffer.alloc(81, 2);
  await bring(page, { 'abend.zec': old });
  await page.evaluate(() => zm.bringing);
  const answer = async (button, expected) => {
    await bring(page, { 'Abend.ZEC': brought });
    await page.waitForSelector('#replace[open]');
    assert.match(await page.$eval('#replace', (d) => d.textContent), /ABEND\.ZEC liegt schon auf C:/);
    await page.click(button);
    await page.evaluate(() => zm.bringing);
    await page.evaluate(() => zm.whenSynced());
    for (const [file, bytes] of Object.entries(expected))
      assert.deepStrictEqual(await page.evaluate((p) => zm.bytes(p), '/C/' + file), bytes && Array.from(bytes), `${button}: ${file}`);
  };
  await answer('#replace-no', { 'ABEND.ZEC': old, 'ABEND2.ZEC': null });
  await answer('#replace-both', { 'ABEND.ZEC': old, 'ABEND2.ZEC': brought });
  await answer('#replace-yes', { 'ABEND.ZEC': brought });
  await page.reload();
  await ts.settle(page);
  assert.deepStrictEqual(await page.evaluate(() => zm.bytes('/C/ABEND.ZEC')), Array.from(brought), 'replaced in storage too');

  // One drop of two files that are one DOS name: both kept.
  const a = Buffer.alloc(81, 4), b = Buffer.alloc(81, 5);
  await bring(page, { 'nacht.zec': a, 'NACHT.ZEC': b });
  await page.evaluate(() => zm.bringing);
  assert.deepStrictEqual(await page.evaluate(() => [zm.bytes('/C/NACHT.ZEC'), zm.bytes('/C/NACHT2.ZEC')]),
    [Array.from(a), Array.from(b)]);
  assert.strictEqual(await page.$eval('#replace', (d) => d.open), false);
  await context.close();
});

test('"Alle Dateien sichern" gives one zip of every .ZEC that brings them back byte for byte', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  const files = {
    'EINS.ZEC': Buffer.from(Array.from({ length: 81 }, (_, i) => (i * 31) & 0xff)),
    'ZWEI.ZEC': Buffer.from(Array.from({ length: 4000 }, (_, i) => (i * 7 + 3) & 0xff)),
  };
  await bring(page, files);
  await page.evaluate(() => zm.bringing);
  const expected = {};
  for (const n of (await names(page, '/C')).filter((n) => n.endsWith('.ZEC')))
    expected[n] = await page.evaluate((p) => zm.bytes(p), '/C/' + n);
  await page.evaluate(() => {
    window.downloads = [];
    HTMLAnchorElement.prototype.click = function () {
      window.downloads.push(fetch(this.href).then((r) => r.arrayBuffer())
        .then((b) => ({ name: this.download, bytes: Array.from(new Uint8Array(b)) })));
    };
  });
  await page.click('#backup');
  const archive = await page.evaluate(() => window.downloads[0]);
  assert.match(archive.name, /^zechomat-\d{8}\.zip$/);
  // A zip any tool reads.
  const zipFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-zip-')), archive.name);
  fs.writeFileSync(zipFile, Buffer.from(archive.bytes));
  const listed = spawnSync('python3', ['-c', 'import sys, zipfile, json; z = zipfile.ZipFile(sys.argv[1]); ' +
    'assert z.testzip() is None; print(json.dumps({n: list(z.read(n)) for n in z.namelist()}))', zipFile], { encoding: 'utf8' });
  assert.strictEqual(listed.status, 0, listed.stderr);
  assert.deepStrictEqual(JSON.parse(listed.stdout), expected);
  // Gone from C:, then the zip dropped back.
  await page.evaluate((n) => n.forEach((f) => {
    FS.unlink('/C/' + f);
    zm.fileChanged(2, '/C/' + f);
  }), Object.keys(expected));
  await page.evaluate(() => zm.whenSynced());
  await (await page.$('#bring')).uploadFile(zipFile);
  await page.waitForFunction(() => !!zm.bringing);
  await page.evaluate(() => zm.bringing);
  for (const [n, bytes] of Object.entries(expected))
    assert.deepStrictEqual(await page.evaluate((p) => zm.bytes(p), '/C/' + n), bytes, n);
  await context.close();
});

// A zip of `entries` ({ name, method, packed, size, crc }) as a tool would write it.
function zipOf(entries) {
  const parts = [], central = [];
  let at = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(e.method, 8);
    head.writeUInt32LE(e.crc >>> 0, 14);
    head.writeUInt32LE(e.packed.length, 18);
    head.writeUInt32LE(e.size, 22);
    head.writeUInt16LE(name.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    entry.writeUInt16LE(e.method, 10);
    entry.writeUInt32LE(e.crc >>> 0, 16);
    entry.writeUInt32LE(e.packed.length, 20);
    entry.writeUInt32LE(e.size, 24);
    entry.writeUInt16LE(name.length, 28);
    entry.writeUInt32LE(at, 42);
    parts.push(head, name, e.packed);
    central.push(entry, name);
    at += 30 + name.length + e.packed.length;
  }
  const size = central.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(size, 12);
  end.writeUInt32LE(at, 16);
  return Buffer.concat([...parts, ...central, end]);
}

test('a damaged, a foreign and a bomb of a zip are each named as not readable, in the one notice of the drop', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  const before = await names(page, '/C');
  const good = Buffer.alloc(81, 9);
  const whole = zipOf([{ name: 'A.ZEC', method: 0, packed: good, size: 81, crc: 0 }]);
  // 64 MB of zeros said to unpack to 81 bytes.
  const bomb = zipOf([{ name: 'BOMBE.ZEC', method: 8, packed: zlib.deflateRawSync(Buffer.alloc(64 << 20)), size: 81, crc: 0 }]);
  const cases = {
    'kaputt.zip': whole.subarray(0, whole.length - 30),       // the end record cut off
    'fremd.zip': zipOf([{ name: 'B.ZEC', method: 12, packed: good, size: 81, crc: 0 }]),  // bzip2
    'bombe.zip': bomb,
    // The data cut out: the directory points past the end.
    'abgerissen.zip': Buffer.concat([whole.subarray(0, 40), whole.subarray(whole.length - 73)]),
  };
  for (const [name, bytes] of Object.entries(cases)) {
    await bring(page, { [name]: bytes, 'DABEI.ZEC': good });
    await page.evaluate(() => zm.bringing);
    const told = await notice(page);
    assert.match(told, new RegExp('„' + name.replace('.', '\\.') + '“ ist kein lesbares Zip-Archiv: nichts übernommen\\.'), name);
    assert.match(told, /DABEI\.ZEC/, name);
    // Not blanked by what came after it.
    await ts.settle(page);
    assert.match(await notice(page), /ist kein lesbares Zip-Archiv/, name);
    await page.evaluate(() => { FS.unlink('/C/DABEI.ZEC'); return zm.whenSynced(); });
    assert.deepStrictEqual(await names(page, '/C'), before, name);
  }
  await context.close();
});

test('with the storage full during INSTALL the hint says what "Alle Dateien sichern" keeps', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context, 'install.html');
  await fillUp(page, true);
  await run(page, ['key Enter', 'key Ctrl-L', 'type d:\\zechomat', 'key Enter', 'key Esc', 'key j']);
  await page.waitForFunction(() => zm.unsaved().some((p) => p.startsWith('/D/ZECHOMAT/')), { timeout: 20000 });
  await page.evaluate(() => zm.whenSynced());
  const hint = await page.$eval('#unsaved', (u) => u.textContent);
  assert.match(hint, /D:\\ZECHOMAT/);
  assert.doesNotMatch(hint, /„Alle Dateien sichern“ lädt sie herunter/);
  assert.match(hint, /die übrigen gehen mit der Seite verloren/);
  await fillUp(page, false);
  await context.close();
});

test('a browser that refuses to keep the storage for good is named beside the screen; one that grants it is not', async () => {
  for (const granted of [false, true]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument((g) => {
      navigator.storage.persisted = () => Promise.resolve(false);
      navigator.storage.persist = () => Promise.resolve(g);
    }, granted);
    await page.goto(server.url + '?date=' + date);
    await ts.settle(page);
    await page.waitForFunction(() => zm.persistent !== undefined);
    assert.strictEqual(await page.$eval('#persist', (p) => p.hidden), granted);
    if (!granted) assert.match(await page.$eval('#persist', (p) => p.textContent), /Alle Dateien sichern/);
    await context.close();
  }
});

test('the program\'s "saved" reaches the screen only once the file is in the browser\'s storage', async () => {
  const context = await browser.createBrowserContext();
  const page = await open(context);
  await run(page, save('langsam').slice(0, -1));
  // Each write transaction stays open for 400 ms (requests chained on it).
  await page.evaluate(() => {
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (stores, mode) {
      const tx = transaction.apply(this, arguments);
      if (mode !== 'readwrite') return tx;
      tx.commit = () => {};
      const end = performance.now() + 400;
      const store = tx.objectStore(stores[0]);
      const again = () => {
        if (performance.now() < end) store.get('-').onsuccess = again;
      };
      again();
      window.slowWrites = (window.slowWrites || 0) + 1;
      return tx;
    };
  });
  // The status line (0, 460)-(499, 479), where the program says the file is
  // saved. What the program draws before it writes the file (the dialog
  // closing) may show at once.
  const status = async () => ts.crop(await ts.canvasPicture(page), 0, 460, 500, 20);
  const before = await status();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.slowWrites > 0 && zm.holding(), { polling: 1 });
  await new Promise((r) => setTimeout(r, 200));
  assert.strictEqual(ts.difference(await status(), before), null, 'the screen waits for the commit');
  await page.waitForFunction(() => !zm.holding());
  await ts.settle(page);
  assert.ok(ts.difference(await status(), before), 'then the program\'s answer shows');
  assert.deepStrictEqual(await page.evaluate(() => zm.unsaved()), []);
  await context.close();
});
