// SPDX-License-Identifier: GPL-2.0-or-later
// What the web page's tests and its benchmark share: the page served from
// 127.0.0.1, Debian's chromium driven by puppeteer-core, the headless host's
// runs of the same steps, and PNG pictures read back.
'use strict';
const nodeTest = require('node:test');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.WEB_DIR || path.join(root, 'build/web');
const diskDir = process.env.DISK_DIR || path.join(root, 'build/disk');

// Starts web/serve.js for `dir` on a free port under `prefix`; resolves to
// {url, stop} (stop resolves once the server has gone).
function serve(prefix = '/', dir = webDir) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(root, 'web/serve.js'), dir, '0', prefix], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    let resolved = false;
    const gone = new Promise((r) => server.on('exit', r));
    process.on('exit', () => server.kill());
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /http:\/\/127\.0\.0\.1:\d+\/\S*/.exec(out);
      if (m && !resolved) {
        resolved = true;
        // A test that failed before stopping its server leaves none behind:
        // the server keeps no test file running, and goes with it.
        server.unref();
        server.stdout.unref();
        resolve({ url: m[0], stop: () => (server.kill(), gone) });
      }
    });
    server.on('exit', (code) => resolved || reject(new Error('the server ended with ' + code)));
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on the PATH (apt-get install chromium)');
}

// Headless chromium; without its sandbox only where it cannot have one (root).
function launch() {
  const args = [];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A page of `url` in a browser context of its own (empty storage), 1280 x 800,
// once the program waits for the user.
async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url);
  await settle(page);
  return page;
}

async function settle(page) {
  await page.waitForFunction(() => window.zm && window.zm.whenIdle, { timeout: 20000 });
  await page.evaluate(() => zm.whenIdle());
}

// The canvas's drawing buffer: {width, height, rgb}.
async function canvasPicture(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < pixels.length; i += 4)
      s += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  return { width, height, rgb: Buffer.from(data, 'base64') };
}

// An 8-bit RGB or RGBA PNG, not interlaced (what the headless host writes).
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error(file + ': not an 8-bit plain PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(file + ': colour type ' + body[9]);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) out.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, rgb };
}

// The arrow the hosts draw over the picture: 'X' black, 'o' white.
const arrow = [
  'X          ', 'XX         ', 'XoX        ', 'XooX       ', 'XoooX      ',
  'XooooX     ', 'XoooooX    ', 'XooooooX   ', 'XoooooooX  ', 'XooooooooX ',
  'XoooooooooX', 'XooooooXXXX', 'XoooXooX   ', 'XooXXooX   ', 'XoX  XooX  ',
  'XX   XooX  ', 'X     XooX ', '      XooX ', '       XX  ',
];
function drawArrow(picture, px, py) {
  arrow.forEach((row, dy) => {
    [...row].forEach((c, dx) => {
      const x = px + dx, y = py + dy;
      if (c === ' ' || x >= picture.width || y >= picture.height) return;
      picture.rgb.fill(c === 'X' ? 0 : 255, (y * picture.width + x) * 3, (y * picture.width + x) * 3 + 3);
    });
  });
}

// The rectangle (x, y, w, h) of a picture.
function crop(picture, x, y, w, h) {
  const rgb = Buffer.alloc(w * h * 3);
  for (let row = 0; row < h; row++)
    picture.rgb.copy(rgb, row * w * 3, ((y + row) * picture.width + x) * 3, ((y + row) * picture.width + x + w) * 3);
  return { width: w, height: h, rgb };
}

// Where two pictures differ: null, or a short description.
function difference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  let count = 0, first = null;
  for (let i = 0; i < actual.width * actual.height; i++) {
    if (actual.rgb.compare(expected.rgb, i * 3, i * 3 + 3, i * 3, i * 3 + 3) === 0) continue;
    if (!first) first = [i % actual.width, Math.floor(i / actual.width), actual.rgb.subarray(i * 3, i * 3 + 3).toString('hex'), expected.rgb.subarray(i * 3, i * 3 + 3).toString('hex')];
    count++;
  }
  return count ? `${count} pixels differ, first at (${first[0]}, ${first[1]}): ${first[2]} instead of ${first[3]}` : null;
}

// A copy of the distribution disk in a fresh folder, as the headless runs' C:.
function diskCopy(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zechomat-web-' + name + '-'));
  for (const file of fs.readdirSync(diskDir)) fs.copyFileSync(path.join(diskDir, file), path.join(dir, file));
  return dir;
}

// Runs `program` of a disk copy headless on `script` (paced as the programs'
// event readers need it), `files` added to the copy; %D in the script is the
// copy's folder. Returns {status, dir, stderr}.
function runHeadless(program, name, script, env = {}, files = {}) {
  const dir = diskCopy(name);
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
  script = script.replaceAll('%D', dir);
  const paced = script.split('\n').filter((l) => l).map((l) => 'wait 30\n' + l).join('\n') + '\nwait 100000\n';
  fs.writeFileSync(path.join(dir, 'script.txt'), paced);
  const r = spawnSync(path.join(dir, program), [], {
    env: Object.assign({}, process.env, { RETROPC_DISPLAY: 'headless', RETROPC_INPUT: path.join(dir, 'script.txt'), RETROPC_LPT1: 'none' }, env),
    encoding: 'utf8',
    timeout: 60000,
  });
  return { status: r.status, dir, stderr: r.stderr };
}

// Puppeteer's names for the script's keys.
const keyNames = {
  Esc: 'Escape', Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', Space: 'Space',
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home',
  End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
for (let i = 0; i <= 9; i++) keyNames['KP' + i] = 'Numpad' + i;

// Umlauts and ß where a German keyboard has them (puppeteer's own layout is
// US), as the key events such a keyboard sends.
const germanKeys = { 'ä': 'Quote', 'ö': 'Semicolon', 'ü': 'BracketLeft', 'ß': 'Minus', 'Ä': 'Quote', 'Ö': 'Semicolon', 'Ü': 'BracketLeft' };
async function germanKey(page, c) {
  const session = page.cdp || (page.cdp = await page.createCDPSession());
  const event = { key: c, code: germanKeys[c], modifiers: c === c.toUpperCase() && c !== 'ß' ? 8 : 0 };
  await session.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyDown', text: c }, event));
  await session.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, event));
}

// The page point at the middle of the PC's pixel (x, y).
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return [r.left + ((x + 0.5) * r.width) / 640, r.top + ((y + 0.5) * r.height) / 480];
}

// Carries out one step of the script language with real input events (and
// `tap X Y`, a touch; `soft TEXT`, text an on-screen keyboard inserts, with no
// key events; `compose TEXT`, a word such a keyboard is still composing;
// `row KEY`, a tap on that key of the row below the screen), then waits until
// the program waits for the user again.
async function step(page, line) {
  const [verb, ...rest] = line.split(' ');
  const arg = line.slice(verb.length + 1);
  // Chromium may hand pointer moves to the page only at its next frame: each
  // step waits until its events are queued, then until the program waits.
  const inputs = await page.evaluate(() => zm.inputs);
  let queued = (n) => zm.inputs > n;
  if (verb === 'tap') {
    // Touch points are whole page pixels: the pixel's top left corner.
    const [x, y] = await pagePoint(page, +rest[0], +rest[1]);
    await page.touchscreen.tap(Math.floor(x), Math.floor(y));
  } else if (verb === 'move' || verb === 'click') {
    const [x, y] = await pagePoint(page, +rest[0], +rest[1]);
    await page.mouse.move(x, y);
    if (verb === 'click') {
      await page.mouse.down();
      await page.mouse.up();
    } else {
      await page.waitForFunction((px, py) => zm.pointer[0] === px && zm.pointer[1] === py, {}, +rest[0], +rest[1]);
    }
  } else if (verb === 'key') {
    const ctrl = /^Ctrl-([A-Z])$/.exec(arg);
    if (ctrl) {
      await page.keyboard.down('Control');
      await page.keyboard.press('Key' + ctrl[1]);
      await page.keyboard.up('Control');
    } else {
      await page.keyboard.press(keyNames[arg] || (/^F\d+$/.test(arg) ? arg : arg));
    }
  } else if (verb === 'type') {
    for (const c of arg) {
      const n = await page.evaluate(() => zm.inputs);
      if (germanKeys[c]) await germanKey(page, c);
      else await page.keyboard.type(c);
      await page.waitForFunction(queued, {}, n);
      await page.evaluate(() => zm.whenIdle());
    }
    return;
  } else if (verb === 'soft') {
    await page.keyboard.sendCharacter(arg);
  } else if (verb === 'compose') {
    const session = page.cdp || (page.cdp = await page.createCDPSession());
    await session.send('Input.imeSetComposition', { text: arg, selectionStart: arg.length, selectionEnd: arg.length });
    await page.waitForFunction((t) => document.getElementById('typing').value === t, {}, arg);
    queued = () => true;
  } else if (verb === 'row') {
    const button = await page.$(`#keyrow button[data-key="${keyNames[arg] || arg}"]`);
    const box = await button.boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  } else if (verb === 'wait') {
    await new Promise((r) => setTimeout(r, +arg));
    queued = () => true;
  } else {
    throw new Error('unknown step ' + line);
  }
  await page.waitForFunction(queued, {}, inputs);
  await page.evaluate(() => zm.whenIdle());
}

// One server (under `prefix`) and one browser for a test file: started
// before its first test, stopped after its last; `take(server, browser)`
// hands them to the file.
function serveForTests(take, prefix = '/') {
  let server, browser;
  nodeTest.before(async () => {
    server = await serve(prefix);
    browser = await launch();
    take(server, browser);
  });
  nodeTest.after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
  });
}

// A page of its own (a fresh browser context) at `url`.
async function freshPage(browser, url) {
  const context = await browser.createBrowserContext();
  return { context, page: await openPage(context, url) };
}

module.exports = {
  root, webDir, diskDir, serve, launch, openPage, settle, canvasPicture, readPng, drawArrow, crop,
  difference, runHeadless, pagePoint, step, serveForTests, freshPage,
};
