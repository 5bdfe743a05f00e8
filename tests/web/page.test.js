// SPDX-License-Identifier: GPL-2.0-or-later
// The web page in Debian's chromium, driven by real input events: its
// canvas against the headless host's pictures of the same steps, files kept
// across reloads, print jobs, INSTALL to D:, the program's end.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const ts = require('./support');

const date = '2024-05-17';
let server, browser;
ts.serveForTests((s, b) => ([server, browser] = [s, b]));

const freshPage = (file = '') => ts.freshPage(browser, server.url + file + '?date=' + date);

// Runs `steps` in the page and headless (a tap there: the pointer comes, then
// clicks; the on-screen keyboard's text is typed, a word it is composing is
// nothing yet, and the key row's keys are pressed); at each
// "check NAME" the canvas must equal the headless shot with the pointer drawn
// where the driver has it. Returns the headless shots and the run's folder.
async function sameAsHeadless(page, name, steps, files = {}) {
  const script = steps.filter((s) => !s.startsWith('compose ')).map((s) => {
    const check = /^check (\w+)$/.exec(s);
    return check ? `shot %D/${check[1]}.png\nstate %D/${check[1]}.json`
      : s.replace(/^tap (.*)/, 'move $1\nclick $1').replace(/^soft /, 'type ').replace(/^row /, 'key ');
  });
  const run = ts.runHeadless('ZECHOMAT.EXE', name, script.join('\n'), { RETROPC_DATE: date }, files);
  assert.strictEqual(run.status, 3, run.stderr);  // the script ran out while the program waited
  const shots = {};
  for (const s of steps) {
    const check = /^check (\w+)$/.exec(s);
    if (!check) {
      await ts.step(page, s);
      continue;
    }
    const expected = ts.readPng(path.join(run.dir, check[1] + '.png'));
    shots[check[1]] = ts.readPng(path.join(run.dir, check[1] + '.png'));  // without the pointer
    const state = JSON.parse(fs.readFileSync(path.join(run.dir, check[1] + '.json'), 'utf8'));
    if (state.mouse.visible) ts.drawArrow(expected, state.mouse.x, state.mouse.y);
    const diff = ts.difference(await ts.canvasPicture(page), expected);
    assert.strictEqual(diff, null, `${check[1]}: ${diff}`);
  }
  return { shots, dir: run.dir };
}

test('the main screen, hover help and a drink in the curve look as the headless host draws them', async () => {
  const { context, page } = await freshPage();
  const { shots } = await sameAsHeadless(page, 'screens', [
    'check main',
    'move 215 45', 'check hover',
    // BLUT; hour 1's consumption; a glass more; closed: the curve.
    'click 215 45', 'click 50 400', 'click 410 295', 'key Esc', 'check curve',
  ]);
  assert.ok(ts.difference(shots.main, shots.hover), 'the hover help changes the screen');
  assert.ok(ts.difference(shots.hover, shots.curve));
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('Ctrl-S saves under a typed name without the browser saving, a reload keeps it, Ctrl-L loads it', async () => {
  const { context, page } = await freshPage();
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented));
  });
  const save = ['key Ctrl-S', 'key Ctrl-E', 'key Ctrl-L', 'type abend', 'key Enter', 'key Enter'];
  for (const s of save) await ts.step(page, s);
  assert.ok(await page.evaluate(() => window.prevented.length > 0 && window.prevented.every((p) => p)),
    'every key of the save had the browser\'s own action prevented');
  await page.evaluate(() => zm.whenSynced());
  const saved = await page.evaluate(() => zm.bytes('/C/ABEND.ZEC'));
  assert.strictEqual(saved && saved.length, 81);

  await page.reload();
  await ts.settle(page);
  assert.deepStrictEqual(await page.evaluate(() => zm.bytes('/C/ABEND.ZEC')), saved);
  await page.waitForFunction(() => document.getElementById('files').textContent.includes('ABEND.ZEC'));
  // The headless host saves the same bytes, and loading them there ends on
  // the same screen: ABEND in the name field.
  const run = ts.runHeadless('ZECHOMAT.EXE', 'saved', save.join('\n'), { RETROPC_DATE: date });
  assert.strictEqual(run.status, 3, run.stderr);
  assert.deepStrictEqual(Array.from(fs.readFileSync(path.join(run.dir, 'ABEND.ZEC'))), saved);
  await sameAsHeadless(page, 'loaded', ['key Ctrl-L', 'key Ctrl-E', 'type abend', 'key Enter', 'check loaded'],
    { 'ABEND.ZEC': Buffer.from(saved) });
  await context.close();
});

test('a lexicon print becomes one job entry with the article in UTF-8', async () => {
  const { context, page } = await freshPage();
  // The first link of the index, as the lexicon file has it.
  const lex = fs.readFileSync(path.join(ts.diskDir, 'ZECHOMAT.LEX'));
  let row = 0;
  while (lex.readUInt16LE(73 * row + 71) === 0) row++;
  const steps = ['click 180 45', `click 100 ${152 + 16 * row}`, 'key Ctrl-D', 'key Enter', 'key Esc'];
  for (const s of steps) await ts.step(page, s);
  await page.waitForFunction(() => zm.jobs.length > 0, { timeout: 15000 });
  await new Promise((r) => setTimeout(r, 2500));

  const out = path.join(os.tmpdir(), `zechomat-web-job-${process.pid}.txt`);
  const run = ts.runHeadless('ZECHOMAT.EXE', 'print', steps.join('\n'), { RETROPC_LPT1: 'pipe:cat > ' + out });
  assert.strictEqual(run.status, 3, run.stderr);
  const expected = fs.readFileSync(out, 'utf8');
  fs.rmSync(out, { force: true });
  assert.ok(/[äöüÄÖÜß]/.test(expected), 'the article has umlauts to convert');
  assert.deepStrictEqual(await page.evaluate(() => zm.jobs), [expected]);
  const entries = await page.$$eval('#jobs li', (items) => items.map((li) => li.querySelector('pre').textContent));
  assert.deepStrictEqual(entries, [expected.replace(/\r\n?/g, '\n').replace(/\f/g, '\n')]);
  assert.strictEqual(await page.evaluate(() => document.querySelectorAll('#jobs a[download]').length), 1);
  await context.close();
});

test('INSTALL prints the documentation as one job, as on Linux', async () => {
  const { context, page } = await freshPage('install.html');
  for (const s of ['key Down', 'key Down', 'key Enter']) await ts.step(page, s);
  await page.waitForFunction(() => zm.jobs.length > 0, { timeout: 20000 });
  await new Promise((r) => setTimeout(r, 2500));
  const out = path.join(os.tmpdir(), `zechomat-web-doc-${process.pid}.txt`);
  const run = ts.runHeadless('INSTALL.EXE', 'docprint', 'keys Down Down\nkey Enter', { RETROPC_LPT1: 'pipe:cat > ' + out });
  assert.strictEqual(run.status, 3, run.stderr);
  const expected = fs.readFileSync(out, 'utf8');
  fs.rmSync(out, { force: true });
  assert.ok(expected.length > 5000, 'the whole documentation');
  assert.deepStrictEqual(await page.evaluate(() => zm.jobs), [expected]);
  await context.close();
});

test('INSTALL installs to D:\\ZECHOMAT\\ and the files are there after a reload', async () => {
  const { context, page } = await freshPage('install.html');
  // Text mode as the headless host draws it, 9 x 16 cells: the title box
  // (the pattern around it takes its places from the time of day).
  const run = ts.runHeadless('INSTALL.EXE', 'install', 'shot %D/menu.png', { RETROPC_DATE: date });
  assert.strictEqual(run.status, 3, run.stderr);
  const box = (p) => ts.crop(p, 13 * 9, 5 * 16, 54 * 9, 14 * 16);
  const canvas = await ts.canvasPicture(page);
  assert.deepStrictEqual([canvas.width, canvas.height], [720, 400]);
  assert.strictEqual(ts.difference(box(canvas), box(ts.readPng(path.join(run.dir, 'menu.png')))), null);
  for (const s of ['key Enter', 'key Ctrl-L', 'type d:\\zechomat', 'key Enter', 'key Esc', 'key j'])
    await ts.step(page, s);
  const disk = await page.evaluate(() => zm.names('/C'));
  const installed = await page.evaluate(() => zm.names('/D/ZECHOMAT'));
  const expected = ['MUSTER1.ZEC', 'MUSTER2.ZEC', 'MUSTER3.ZEC', 'ZECHOMAT.DOC', 'ZECHOMAT.EXE', 'ZECHOMAT.ICN', 'ZECHOMAT.LEX'];
  assert.deepStrictEqual(installed, expected, 'disk: ' + disk.join(' '));
  const bytes = await page.evaluate((names) => names.map((n) => zm.bytes('/D/ZECHOMAT/' + n)), expected);
  await page.evaluate(() => zm.whenSynced());
  await page.reload();
  await ts.settle(page);
  assert.deepStrictEqual(await page.evaluate((names) => names.map((n) => zm.bytes('/D/ZECHOMAT/' + n)), expected), bytes);
  assert.deepStrictEqual(bytes[expected.indexOf('ZECHOMAT.LEX')], Array.from(fs.readFileSync(path.join(ts.diskDir, 'ZECHOMAT.LEX'))));
  await context.close();
});

// Clicks the download control `selector` and resolves to the file the
// browser was given: {name, bytes}.
async function takeBack(page, selector) {
  await page.evaluate(() => {
    window.downloads = [];
    if (window.downloadsWatched) return;
    window.downloadsWatched = true;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) {
        window.downloads.push(fetch(this.href).then((r) => r.arrayBuffer())
          .then((b) => ({ name: this.download, bytes: Array.from(new Uint8Array(b)) })));
        return;
      }
      click.call(this);
    };
  });
  await page.click(selector);
  return page.evaluate(() => window.downloads[0]);
}

test('.ZEC files come in under their 8.3 name or are refused with a message, and go out as downloads', async () => {
  const { context, page } = await freshPage();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-bring-'));
  const data = Buffer.from(Array.from({ length: 81 }, (_, i) => (i * 37) & 0xff));
  const cases = [
    { file: 'abend.zec', bytes: data, stored: 'ABEND.ZEC' },
    { file: 'zu-langer-name.zec', bytes: data, notice: 'kein DOS-Name' },
    { file: 'abend.txt', bytes: data, notice: 'kein DOS-Name' },
    { file: 'gross.zec', bytes: Buffer.alloc(65537), notice: 'größer als 64 KB' },
  ];
  for (const c of cases) {
    fs.writeFileSync(path.join(dir, c.file), c.bytes);
    const before = await page.evaluate(() => zm.names('/C'));
    await page.evaluate(() => (document.getElementById('notice').textContent = ''));
    const chooser = await page.$('#bring');
    await chooser.uploadFile(path.join(dir, c.file));
    await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
    const notice = await page.$eval('#notice', (n) => n.textContent);
    if (c.stored) {
      await page.evaluate(() => zm.whenSynced());
      assert.deepStrictEqual(await page.evaluate((p) => zm.bytes(p), '/C/' + c.stored), Array.from(c.bytes), c.file);
      const back = await takeBack(page, `#files a[download="${c.stored}"]`);
      assert.deepStrictEqual(back.bytes, Array.from(c.bytes), c.file + ' taken back');
      assert.strictEqual(back.name, c.stored);
    } else {
      assert.ok(notice.includes(c.notice), `${c.file}: ${notice}`);
      assert.deepStrictEqual(await page.evaluate(() => zm.names('/C')), before, c.file + ' changed nothing');
    }
  }
  fs.rmSync(dir, { recursive: true, force: true });
  await context.close();
});

test('the end shows the exit screen and a button that starts the program again', async () => {
  const { context, page } = await freshPage();
  const [x, y] = await ts.pagePoint(page, 20, 40);  // the end icon
  await page.mouse.click(x, y);
  await page.waitForFunction(() => zm.ended && !document.getElementById('ended').hidden, { timeout: 10000 });
  const exit = await ts.canvasPicture(page);
  assert.deepStrictEqual([exit.width, exit.height], [720, 400], 'text mode as a VGA shows it');
  assert.ok(exit.rgb.some((v) => v !== 0), 'the exit screen is not blank');
  await Promise.all([page.waitForNavigation(), page.click('#restart')]);
  await ts.settle(page);
  const again = await ts.canvasPicture(page);
  assert.deepStrictEqual([again.width, again.height], [640, 480]);
  await context.close();
});

test('a browser without WebAssembly gets a message, not a blank page', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.WebAssembly;
  });
  await page.goto(server.url);
  const text = await page.$eval('#failure', (f) => (f.hidden ? '' : f.textContent));
  assert.match(text, /WebAssembly/);
  await context.close();
});

test('a server without the disk\'s archive, or with a damaged one, gets a message, not a blank page', async () => {
  for (const [what, answer, why] of [['missing', { status: 404, body: '' }, 'disk.zip: 404'],
    ['damaged', { status: 200, contentType: 'application/zip', body: 'PK no archive' }, 'disk.zip ist beschädigt']]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    page.on('request', (r) => (new URL(r.url()).pathname.endsWith('/disk.zip') ? r.respond(answer) : r.continue()));
    await page.goto(server.url + '?date=' + date);
    await page.waitForFunction(() => !document.getElementById('failure').hidden);
    assert.strictEqual(await page.$eval('#failure', (f) => f.textContent),
      'Die Dateien der Diskette fehlen auf dem Server (' + why + ').', what);
    await context.close();
  }
});

test('keys the programs take never trigger the browser\'s own action', async () => {
  const { context, page } = await freshPage();
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (e) => (window.prevented[(e.ctrlKey ? 'Ctrl-' : '') + e.code] = e.defaultPrevented));
  });
  const keys = ['F10', 'F1', 'F5', 'Backspace', 'ArrowDown', 'PageDown', 'Home', 'End', 'Space', 'Slash', 'Quote'];
  for (const key of keys) await page.keyboard.press(key);
  const letters = ['S', 'L', 'D', 'E', 'R', 'G', 'K', 'U', 'P', 'F', 'H'];
  await page.keyboard.down('Control');
  for (const letter of letters) await page.keyboard.press('Key' + letter);
  await page.keyboard.up('Control');
  const prevented = await page.evaluate(() => window.prevented);
  for (const key of keys) assert.strictEqual(prevented[key], true, key);
  for (const letter of letters) assert.strictEqual(prevented['Ctrl-Key' + letter], true, 'Ctrl-' + letter);
  await context.close();
});

test('without the browser\'s storage the page says saved files last only until it closes, and still saves', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    indexedDB.open = () => {
      throw new DOMException('no storage here', 'SecurityError');
    };
  });
  await page.goto(server.url + '?date=' + date);
  await ts.settle(page);
  assert.match(await page.$eval('#notice', (n) => n.textContent), /nur, bis die Seite geschlossen wird/);
  for (const s of ['key Ctrl-S', 'key Ctrl-E', 'key Ctrl-L', 'type privat', 'key Enter', 'key Enter']) await ts.step(page, s);
  assert.strictEqual((await page.evaluate(() => zm.bytes('/C/PRIVAT.ZEC'))).length, 81);
  await context.close();
});

test('a tap on a touch screen is a left click', async () => {
  const { context, page } = await freshPage();
  await page.setViewport({ width: 1280, height: 800, hasTouch: true });
  await ts.settle(page);
  await sameAsHeadless(page, 'tap', ['tap 215 45', 'check window']);
  await context.close();
});

test('a damaged file brought in is stored and the program answers it as on Linux', async () => {
  const { context, page } = await freshPage();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-damaged-'));
  const damaged = Buffer.from('kein Datensatz, nur 40 Bytes Text ......');
  fs.writeFileSync(path.join(dir, 'kaputt.zec'), damaged);
  await (await page.$('#bring')).uploadFile(path.join(dir, 'kaputt.zec'));
  await page.waitForFunction(() => zm.bytes('/C/KAPUTT.ZEC') !== null);
  await sameAsHeadless(page, 'damaged', ['key Ctrl-L', 'key Ctrl-E', 'type kaputt', 'key Enter', 'check answered'],
    { 'KAPUTT.ZEC': damaged });
  fs.rmSync(dir, { recursive: true, force: true });
  await context.close();
});

test('when the browser\'s storage is full a file brought in is refused with a message and C: stays as it was', async () => {
  const { context, page } = await freshPage();
  await page.evaluate(() => zm.whenSynced());
  const before = await page.evaluate(() => zm.names('/C'));
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-full-'));
  fs.writeFileSync(path.join(dir, 'voll.zec'), Buffer.alloc(81, 1));
  await (await page.$('#bring')).uploadFile(path.join(dir, 'voll.zec'));
  await page.waitForFunction(() => document.getElementById('notice').textContent.includes('nicht übernommen'));
  assert.match(await page.$eval('#notice', (n) => n.textContent), /Speicher des Browsers ist voll/);
  assert.deepStrictEqual(await page.evaluate(() => zm.names('/C')), before);
  fs.rmSync(dir, { recursive: true, force: true });
  await context.close();
});

test('umlauts and ß typed on a German keyboard reach the program as their CP437 codes', async () => {
  const { context, page } = await freshPage();
  const { shots } = await sameAsHeadless(page, 'umlauts',
    ['key Ctrl-S', 'key Ctrl-E', 'key Ctrl-L', 'check empty', 'type äÖüß', 'check typed']);
  assert.ok(ts.difference(shots.empty, shots.typed), 'the name field took them');
  await context.close();
});

test('the canvas fills the page by whole scales at 4:3 and the pointer lands on the PC pixel aimed at', async () => {
  const { context, page } = await freshPage();
  const cases = [
    { viewport: [1280, 800], size: [640, 480] },
    { viewport: [1700, 1100], size: [1280, 960] },
    { viewport: [2300, 1500], size: [1920, 1440] },
    { viewport: [800, 420], size: [496, 372] },  // less than one picture beside the panel: the largest 4:3
  ];
  for (const c of cases) {
    await page.setViewport({ width: c.viewport[0], height: c.viewport[1] });
    await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === w,
      { timeout: 2000 }, c.size[0]).catch(() => {});
    const box = await page.$eval('#screen', (s) => {
      const r = s.getBoundingClientRect();
      return [r.width, r.height, getComputedStyle(s).imageRendering, getComputedStyle(s).cursor];
    });
    assert.deepStrictEqual(box, [...c.size, 'pixelated', 'none'], `${c.viewport.join('x')}: ${box}`);
    // Below a whole scale a page pixel spans more than one PC pixel: a
    // neighbour is as near as the page can aim.
    const slack = c.size[0] < 640 ? 1 : 0;
    const points = slack ? [[215, 45], [320, 241], [100, 400]] : [[215, 45], [0, 0], [639, 479], [320, 241]];
    for (const [x, y] of points) {
      const [px, py] = await ts.pagePoint(page, x, y);
      const inputs = await page.evaluate(() => zm.inputs);
      await page.mouse.move(px, py);
      await page.waitForFunction((n) => zm.inputs > n, { timeout: 2000 }, inputs).catch(() => {});
      const [ax, ay] = await page.evaluate(() => zm.pointer);
      assert.ok(Math.abs(ax - x) <= slack && Math.abs(ay - y) <= slack, `${c.viewport.join('x')}: (${x}, ${y}) landed on (${ax}, ${ay})`);
    }
  }
  await context.close();
});

test('Alt+Enter and the button beside the screen switch to full screen and back', async () => {
  const { context, page } = await freshPage();
  const full = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 3000 });
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 3000 });
  await page.click('#fullscreen');
  assert.ok(await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 3000 }).then(full));
  // Alt+Enter is the page's, not the program's: no key reached it.
  await context.close();
});

test('on a touch screen "Tastatur" brings up typing: the keyboard\'s text, the key row, taps that keep it up', async () => {
  const { context, page } = await freshPage();
  await page.setViewport({ width: 1280, height: 800, hasTouch: true });
  await ts.settle(page);
  const state = () => page.evaluate(() =>
    [document.activeElement.id, document.getElementById('keyboard').getAttribute('aria-pressed'), document.getElementById('keyrow').hidden]);
  assert.deepStrictEqual(await state(), ['', 'false', false], 'a finger has no Esc or cursor keys: the row is there');
  await page.tap('#keyboard');
  assert.deepStrictEqual(await state(), ['typing', 'true', false]);
  // The save icon and the name field tapped; a word composed and changed,
  // then given as a whole by predictive text; Left and Entf take its S back.
  const { dir } = await sameAsHeadless(page, 'soft', [
    'tap 95 45', 'tap 300 277', 'compose abe', 'compose abx', 'soft abends', 'row Left', 'row Del', 'check named',
    'row Enter', 'row Enter', 'tap 215 45', 'row Esc', 'check closed',
  ]);
  assert.deepStrictEqual(await state(), ['typing', 'true', false], 'the taps on the picture kept the keyboard up');
  assert.deepStrictEqual(await page.evaluate(() => zm.bytes('/C/ABEND.ZEC')), Array.from(fs.readFileSync(path.join(dir, 'ABEND.ZEC'))));
  await page.tap('#keyboard');
  assert.deepStrictEqual(await state(), ['', 'false', false]);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('a hardware key typed while the on-screen keyboard\'s field has focus arrives once', async () => {
  const { context, page } = await freshPage();
  await page.click('#keyboard');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'typing');
  assert.strictEqual(await page.$eval('#keyrow', (r) => r.hidden), false, 'the row shows while the keyboard is wanted');
  await sameAsHeadless(page, 'hardware', ['key Ctrl-S', 'key Ctrl-E', 'type aäb', 'key Backspace', 'check typed']);
  assert.strictEqual(await page.$eval('#typing', (t) => t.value), '');
  await context.close();
});

test('keypad digits reach the calculator, which switches Num Lock on itself', async () => {
  // The page learns the browser's lamps (Num Lock off) at the first key; the
  // lock the program set must stay, so the keypad types 1 and 2.
  const { context, page } = await freshPage();
  await sameAsHeadless(page, 'keypad', ['click 250 45', 'key KP1', 'key KP2', 'check calculator']);
  await context.close();
});

test('every key the page knows goes to the host as its row of the hosts\' key table', async () => {
  const { context, page } = await freshPage();
  const table = require('vm').runInNewContext(
    fs.readFileSync(path.join(ts.root, 'build/generated/keys.js'), 'utf8') +
      '; ({keys: ZM_HOST_KEYS, events: ZM_EVENTS})');
  const sent = await page.evaluate((codes) => {
    const got = {};
    for (const code of codes) {
      const events = [];
      zm.onInput = (kind, a, b) => events.push([kind, a, b]);
      // The layout's letter goes with a letter key (here always X), the
      // text with every key; what they become is the host's input policy.
      const key = /^Key/.test(code) ? 'x' : '1';
      for (const type of ['keydown', 'keyup'])
        document.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true }));
      got[code] = events;
    }
    zm.onInput = null;
    return got;
  }, Object.keys(table.keys));
  const rows = new Set();
  for (const [code, [, , , , row]] of Object.entries(table.keys)) {
    rows.add(row);
    const letter = /^Key/.test(code) ? 'x'.charCodeAt(0) << 8 : 0;
    const text = (/^Key/.test(code) ? 'x' : '1').codePointAt(0);
    const keyEvents = sent[code].filter(([kind]) => kind !== table.events.locks);
    assert.deepStrictEqual(keyEvents, [[table.events.keyDown, row, letter],
      [table.events.keyText, text, 0], [table.events.keyUp, row, 0]], code);
  }
  assert.strictEqual(rows.size, Object.keys(table.keys).length, 'one row per key');
  await context.close();
});
