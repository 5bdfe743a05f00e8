// SPDX-License-Identifier: GPL-2.0-or-later
// The page as an installed app: its manifest and icons, offline from a
// folder of a server once visited, a new version only when the user takes
// it, whole; the page's own parts for everyone (axe-core), on a phone held
// upright or on its side, and the keys that belong to the page.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const ts = require('./support');

const date = '2024-05-17';
let server, browser;
ts.serveForTests((s, b) => ([server, browser] = [s, b]), '/zechomat/');

// A page of the app at `url` whose service worker has the app in its cache
// and answers the page.
async function controlled(context, url) {
  const page = await ts.openPage(context, url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) {
    await page.reload();
    await ts.settle(page);
  }
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the worker answers the page');
  return page;
}

// A copy of the built page in a folder of its own.
function copyOfSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-site-'));
  // Without the precompressed copies: each file is what the server sends.
  fs.cpSync(ts.webDir, dir, { recursive: true, filter: (f) => !/\.(gz|br)$/.test(f) });
  return dir;
}
const precache = (dir) => {
  const r = spawnSync(process.execPath, [path.join(ts.root, 'web/precache.js'), dir], { encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  // Again only the plain files, so that each is what the server sends.
  for (const f of fs.readdirSync(dir, { recursive: true }))
    if (/\.(gz|br)$/.test(f)) fs.rmSync(path.join(dir, f));
};
const text = (page, file) => page.evaluate((f) => fetch(f).then((r) => r.text()), file);

test('the page installs as an app: no installability error, the manifest with its icons at 192 and 512 and a maskable one', async () => {
  // Not in a context of its own: an incognito one can install nothing.
  const page = await controlled(browser.defaultBrowserContext(), server.url + '?date=' + date);
  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors, []);
  const manifest = await session.send('Page.getAppManifest');
  assert.deepStrictEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.strictEqual(data.start_url, './');
  assert.strictEqual(data.display, 'standalone');
  // Every icon and screenshot is there at the size the manifest names.
  const pictures = data.icons.concat(data.screenshots).filter((i) => i.type === 'image/png');
  for (const icon of pictures) {
    const [w, h] = await page.evaluate((src) => fetch(src).then((r) => r.blob()).then(createImageBitmap)
      .then((b) => [b.width, b.height]), icon.src);
    assert.strictEqual(`${w}x${h}`, icon.sizes, icon.src);
  }
  const sizes = data.icons.map((i) => i.sizes + ' ' + i.purpose);
  for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.includes(want), want);
  // The maskable icon's art stays inside the circle every crop keeps: its
  // corners and the band outside are the edge colour alone.
  const edge = await page.evaluate(async () => {
    const bitmap = await createImageBitmap(await (await fetch('icons/icon-maskable-512.png')).blob());
    const c = new OffscreenCanvas(512, 512).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const d = c.getImageData(0, 0, 512, 512).data;
    const colours = new Set();
    for (let y = 0; y < 512; y++)
      for (let x = 0; x < 512; x++)
        if ((x - 255.5) ** 2 + (y - 255.5) ** 2 > 204.8 ** 2) colours.add(d.slice((y * 512 + x) * 4, (y * 512 + x) * 4 + 3).join());
    return Array.from(colours);
  });
  assert.strictEqual(edge.length, 1, edge.join(' '));
  await page.close();
});

test('after one visit under /zechomat/ both pages load and work with the network gone, and a save survives a reload', async () => {
  const own = await ts.serve('/zechomat/');
  const context = await browser.createBrowserContext();
  const page = await controlled(context, own.url + '?date=' + date);
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await own.stop();
  await page.setOfflineMode(true);
  await page.reload();
  await ts.settle(page);
  assert.ok(requests.every((u) => u.startsWith(own.url)), 'relative URLs only: ' + requests.join(' '));
  for (const s of ['key Ctrl-S', 'key Ctrl-E', 'key Ctrl-L', 'type offline', 'key Enter', 'key Enter']) await ts.step(page, s);
  await page.evaluate(() => zm.whenSynced());
  await page.reload();
  await ts.settle(page);
  assert.strictEqual((await page.evaluate(() => zm.bytes('/C/OFFLINE.ZEC')) || []).length, 81);
  await page.goto(own.url + 'install.html?date=' + date);
  await ts.settle(page);
  const canvas = await ts.canvasPicture(page);
  assert.deepStrictEqual([canvas.width, canvas.height], [720, 400], 'INSTALL runs in text mode');
  assert.match(await text(page, 'handbuch.txt'), /HANDBUCH/);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('a new version is taken only when complete and only after "Neue Version – neu laden", never mixed with the old', async () => {
  const dir = copyOfSite();
  const own = await ts.serve('/zechomat/', dir);
  const context = await browser.createBrowserContext();
  const page = await controlled(context, own.url + '?date=' + date);
  // A second tab of the old version (the first one, in the background
  // meanwhile, has no animation frames: the waits below poll).
  const other = await ts.openPage(context, own.url + '?date=' + date);
  const manual = path.join(dir, 'handbuch.txt');
  const v1 = fs.readFileSync(manual, 'utf8');
  const v2 = v1 + '\r\nNeu in dieser Version.\r\n';
  const update = () => page.evaluate(() => window.swRegistration.update().then(() => true, () => false));
  const offered = () => page.$eval('#update', (u) => !u.hidden);

  // A server caught halfway: the new list, one file still old.
  fs.writeFileSync(manual, v2);
  precache(dir);
  fs.writeFileSync(manual, v1);
  await update();
  await page.waitForFunction(() => !window.swRegistration.installing, { timeout: 10000, polling: 100 });
  assert.strictEqual(await offered(), false, 'a mixed version is not offered');
  assert.strictEqual(await text(page, 'handbuch.txt'), v1);

  // The whole new version: offered, and until taken every answer is the old one's.
  fs.writeFileSync(manual, v2);
  await update();
  await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 10000, polling: 100 });
  assert.match(await page.$eval('#update', (u) => u.textContent), /Neue Version – neu laden/);
  assert.strictEqual(await text(page, 'handbuch.txt'), v1);
  await page.reload();
  await ts.settle(page);
  assert.strictEqual(await text(page, 'handbuch.txt'), v1, 'a reload alone keeps the running version');
  await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 10000, polling: 100 });
  await page.bringToFront();
  await Promise.all([page.waitForNavigation(), page.click('#reload')]);
  await ts.settle(page);
  assert.strictEqual(await text(page, 'handbuch.txt'), v2);
  assert.strictEqual(await offered(), false);
  // The other tab still runs the old version: it is offered the reload.
  await other.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 10000, polling: 100 });
  await other.bringToFront();
  await Promise.all([other.waitForNavigation(), other.click('#reload')]);
  await ts.settle(other);
  assert.strictEqual(await text(other, 'handbuch.txt'), v2);
  await context.close();
  await own.stop();
  fs.rmSync(dir, { recursive: true, force: true });
});

// axe-core's findings on the page outside the canvas.
async function axe(page) {
  await page.addScriptTag({ content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
  const result = await page.evaluate(() => window.axe.run({ exclude: [['#screen']] }, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

test('the page tells what it is and passes axe-core on both pages, upright and on its side, with its policy kept', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setBypassCSP(true);  // for axe-core's script only: the page's own policy is checked below
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective + ' ' + e.blockedURI));
  });
  for (const file of ['', 'install.html']) {
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(server.url + file + '?date=' + date);
    await ts.settle(page);
    assert.strictEqual(await page.$eval('html', (h) => h.lang), 'de');
    assert.match(await page.$eval('meta[name=description]', (m) => m.content), /ZECHOMAT/);
    assert.match(await page.$eval('#about', (a) => a.textContent), /nur eine Schätzung: wer getrunken hat, fährt nicht/i);
    await page.click('#about summary');
    assert.deepStrictEqual(await axe(page), [], file || 'index.html');
    for (const [w, h] of [[390, 844], [844, 390]]) {
      await page.setViewport({ width: w, height: h, hasTouch: true, isMobile: true });
      await ts.settle(page);
      assert.deepStrictEqual(await axe(page), [], `${file || 'index.html'} at ${w} x ${h}`);
    }
  }
  const policy = await page.$eval('meta[http-equiv=Content-Security-Policy]', (m) => m.content);
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'/);
  await context.close();
  // The policy in force (no bypass): the page runs under it without a violation.
  const strict = await browser.createBrowserContext();
  const own = await strict.newPage();
  await own.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective + ' ' + e.blockedURI));
  });
  await own.goto(server.url + '?date=' + date);
  await ts.settle(own);
  assert.deepStrictEqual(await own.evaluate(() => window.violations), []);
  // A script put into the page is refused.
  await own.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.head.append(script);
  });
  await own.waitForFunction(() => window.violations.length > 0);
  assert.strictEqual(await own.evaluate(() => window.inlineRan), undefined);
  await strict.close();
});

test('a phone upright shows the picture across, on its side the picture takes the height and the panel folds away', async () => {
  const context = await browser.createBrowserContext();
  const page = await ts.openPage(context, server.url + '?date=' + date);
  const box = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const row = document.getElementById('keyrow');
    const aside = document.getElementById('panel').getBoundingClientRect();
    return { w: r.width, h: r.height, row: row.hidden ? 0 : row.offsetHeight, aside: aside.width };
  });
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 390, { timeout: 3000 });
  assert.deepStrictEqual(await box().then((b) => [b.w, b.h]), [390, 292]);
  await page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => document.getElementById('panel').getBoundingClientRect().width === 0, { timeout: 3000 });
  // The picture takes its new size at the page's next layout of it.
  await page.waitForFunction(() => {
    const row = document.getElementById('keyrow');
    return document.getElementById('screen').getBoundingClientRect().height ===
      innerHeight - (row.hidden ? 0 : row.offsetHeight);
  }, { timeout: 3000 }).catch(() => {});
  const side = await box();
  assert.strictEqual(side.h, 390 - side.row, 'the whole height beside the key row');
  assert.strictEqual(side.w, Math.floor((side.h * 4) / 3));
  await page.tap('#panel-toggle');
  await page.waitForFunction(() => document.getElementById('panel').getBoundingClientRect().width > 0, { timeout: 3000 });
  assert.strictEqual(await page.$eval('#panel-toggle', (b) => b.getAttribute('aria-expanded')), 'true');
  await context.close();
});

test('the page\'s own controls take their keys: a focused link or button is never fed to the PC, nor any key after the end', async () => {
  const context = await browser.createBrowserContext();
  const page = await ts.openPage(context, server.url + '?date=' + date);
  const inputs = await page.evaluate(() => zm.inputs);
  await page.focus('#about summary');
  await page.keyboard.press('Enter');
  assert.strictEqual(await page.$eval('#about', (d) => d.open), true, 'the summary opened its text');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');
  assert.strictEqual(await page.evaluate(() => zm.inputs), inputs, 'no key reached the PC');
  const [x, y] = await ts.pagePoint(page, 20, 40);  // the end icon
  await page.mouse.click(x, y);
  await page.waitForFunction(() => zm.ended && !document.getElementById('ended').hidden, { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'restart');
  await page.keyboard.press('Tab');
  assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'restart', 'Tab moves on the page');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'restart');
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  await ts.settle(page);
  assert.deepStrictEqual(await ts.canvasPicture(page).then((c) => [c.width, c.height]), [640, 480], 'started again');
  await context.close();
});

test('a key of the row held down repeats until it is let go', async () => {
  const context = await browser.createBrowserContext();
  const page = await ts.openPage(context, server.url + '?date=' + date);
  await page.setViewport({ width: 1280, height: 800, hasTouch: true });
  await ts.settle(page);
  await page.evaluate(() => {
    window.taken = [];
    const take = zm.takeEvents;
    zm.takeEvents = function (buffer, capacity) {
      const n = take.apply(this, arguments);
      for (let i = 0; i < n; i += 4) window.taken.push(HEAP32[(buffer >> 2) + i]);
      return n;
    };
  });
  const box = await (await page.$('#keyrow button[data-key="ArrowDown"]')).boundingBox();
  const session = await page.createCDPSession();
  const point = [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await new Promise((r) => setTimeout(r, 1000));
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await ts.settle(page);
  const taken = await page.evaluate(() => window.taken);
  const downs = taken.filter((k) => k === 1).length, ups = taken.filter((k) => k === 2).length;
  assert.ok(downs >= 5, `${downs} makes in a second held`);
  assert.strictEqual(ups, 1, 'one release');
  await context.close();
});

test('on a phone the magnifier lets a finger hit a PC point no tap on the whole picture can', async () => {
  const context = await browser.createBrowserContext();
  const page = await ts.openPage(context, server.url + '?date=' + date);
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 390, { timeout: 3000 });
  await ts.settle(page);
  const rect = () => page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  // The PC point a whole-pixel tap at page x lands on (as the page maps it).
  const pcX = (r, px) => Math.floor(((px - r.left) * 640) / r.width);
  const reachable = (r, x) => {
    for (let px = Math.floor(r.left); px < r.left + r.width; px++) if (pcX(r, px) === x) return px;
    return null;
  };
  const whole = await rect();
  let target = 200;
  while (reachable(whole, target) !== null) target++;
  const y = 45;  // the toolbar's icons
  const pageY = Math.floor(whole.top + ((y + 0.5) * whole.height) / 480);
  await page.tap('#zoom');
  await page.touchscreen.tap(Math.floor(whole.left + ((target + 0.5) * whole.width) / 640), pageY);
  assert.strictEqual(await page.evaluate(() => zm.zoom), 'on');
  const zoomed = await rect();
  assert.ok(zoomed.width > 2 * whole.width, 'enlarged');
  // The accessible layer lies where the enlarged picture does.
  const layer = await page.$eval('#meaning', (m) => m.getBoundingClientRect().toJSON());
  for (const side of ['left', 'top', 'width', 'height'])
    assert.ok(Math.abs(layer[side] - zoomed[side]) < 1, `layer ${side} ${layer[side]}, picture ${zoomed[side]}`);
  const px = reachable(zoomed, target);
  assert.notStrictEqual(px, null, `PC x ${target} reachable when enlarged`);
  const py = Math.floor(zoomed.top + ((y + 0.5) * zoomed.height) / 480);
  const inputs = await page.evaluate(() => zm.inputs);
  await page.touchscreen.tap(px, py);
  await page.waitForFunction((n) => zm.inputs > n, {}, inputs);
  assert.deepStrictEqual(await page.evaluate(() => zm.pointer), [target, y]);
  await page.tap('#zoom');
  assert.deepStrictEqual(await rect(), whole, 'the whole picture again');
  await context.close();
});
