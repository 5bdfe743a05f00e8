// SPDX-License-Identifier: GPL-2.0-or-later
// Figures of the web page in Debian's headless chromium, served from
// 127.0.0.1 (build it first: bash scripts/web.sh --build):
//   - page load to the complete main screen (navigation start until the
//     program first waits for the user), over several first visits (fresh
//     contexts), over repeat visits answered by the service worker, and
//     offline (the server stopped, the browser offline);
//   - bytes: of the page's files (uncompressed bodies), sent over the
//     network for a first visit by a server that sends the precompressed
//     .br beside each file, and for a repeat visit;
//   - CPU of the renderer processes while the main screen waits, after a
//     middle click (a release the program never reads), and while the
//     pointer sweeps the toolbar (after a first sweep, so that the
//     browser's compiling of the program's hot code is not counted), beside
//     the same sweep over two pages of a bare canvas: one that does nothing
//     with the moves (what chromium itself spends on them) and one that
//     redraws a pointer-sized patch at each (the least a page that draws its
//     own pointer costs). Each CPU figure comes from a browser of its own.
// With --beside DIR the first visits and the CPU figures are measured for
// the page built in DIR too, in turns with this build's (--rounds times, each
// in a fresh browser; medians), so that two builds are compared under the
// same load of the machine.
// Usage: node bench/web.js [SECONDS] [--beside DIR] [--rounds N]
//   (default 20 s per CPU figure; 1 round, 5 with --beside)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const ts = require('../tests/web/support');

const args = process.argv.slice(2);
function option(name) {
  const i = args.indexOf(name);
  if (i < 0) return null;
  const [, value] = args.splice(i, 2);
  if (value === undefined) throw new Error(name + ' wants a value');
  return value;
}
const besideDir = option('--beside');
const rounds = Number(option('--rounds') || (besideDir ? 5 : 1));
const seconds = Number(args[0] || 20);
const ticksPerSecond = 100;  // USER_HZ of /proc/PID/stat

// Every chromium renderer process below `root`, with its CPU ticks so far.
function rendererTicks(root) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(pid), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) {
      // gone meanwhile
    }
  }
  const below = (pid) => {
    for (let p = children.get(pid); p; p = children.get(p.ppid)) if (p.ppid === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, info] of children) {
    if (!below(pid)) continue;
    let cmdline = '';
    try {
      cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (e) {
      continue;
    }
    if (cmdline.includes('--type=renderer')) ticks += info.ticks;
  }
  return ticks;
}

async function cpuOver(browser, ms, work) {
  const root = browser.process().pid;
  const before = rendererTicks(root);
  const start = Date.now();
  await work(start + ms);
  const elapsed = (Date.now() - start) / 1000;
  return ((rendererTicks(root) - before) / ticksPerSecond / elapsed) * 100;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Across the toolbar and back, about 60 moves a second, until `end`.
async function sweep(page, end) {
  const [x0, y] = await ts.pagePoint(page, 10, 45);
  const [x1] = await ts.pagePoint(page, 265, 45);
  for (let i = 0; Date.now() < end; i++) {
    const t = (i % 120) / 60;
    await page.mouse.move(x0 + (x1 - x0) * (t <= 1 ? t : 2 - t), y);
    await new Promise((r) => setTimeout(r, 16));
  }
}

// A bare canvas where the page's canvas stands; `onMove` is the body of its
// pointermove listener (event `e`, 2D context `g`).
function bareCanvas(onMove) {
  return '<body style="margin:0;background:#000;display:flex"><div style="flex:1;height:100vh;display:flex;' +
    'align-items:center;justify-content:center"><canvas id="screen" width="640" height="480" ' +
    'style="cursor:none;image-rendering:pixelated;width:640px;height:480px"></canvas></div>' +
    '<aside style="width:304px"></aside><script>const c = document.getElementById("screen");' +
    'const g = c.getContext("2d", { alpha: false }); g.fillStyle = "#a8a8a8"; g.fillRect(0, 0, 640, 480);' +
    'const patch = new ImageData(11, 19); patch.data.fill(255);' +
    `c.addEventListener("pointermove", (e) => { ${onMove} });</script></body>`;
}

// Renderer CPU (% of a core) over `seconds` in a fresh browser, after
// `prepare(browser)` resolved to the page that `work(page, end)` drives.
async function measure(prepare, work) {
  const browser = await ts.launch();
  try {
    const page = await prepare(browser);
    await new Promise((r) => setTimeout(r, 1000));
    return await cpuOver(browser, seconds * 1000, (end) => work(page, end));
  } finally {
    await browser.close();
  }
}

const rest = (page, end) => new Promise((r) => setTimeout(r, end - Date.now()));

// Bytes the page's own requests took over the network (not from the
// service worker), as the browser counts them: headers and encoded bodies.
async function networkBytes(page) {
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  const fromWorker = new Set();
  let bytes = 0;
  session.on('Network.responseReceived', (e) => e.response.fromServiceWorker && fromWorker.add(e.requestId));
  session.on('Network.loadingFinished', (e) => {
    if (!fromWorker.has(e.requestId)) bytes += e.encodedDataLength;
  });
  return () => bytes;
}

const ready = (page) => page.waitForFunction(() => window.zm && zm.readyAt > 0, { timeout: 20000 })
  .then(() => page.evaluate(() => zm.readyAt));

(async () => {
  const server = await ts.serve();
  const besideServer = besideDir ? await ts.serve('/', path.resolve(besideDir)) : null;
  try {
    // First visits: the first of each warms the server's and the disk's caches.
    const loads = [], besideLoads = [];
    let bytes = 0, firstVisitBytes = 0;
    const browser = await ts.launch();
    for (let i = 0; i < 11 * (besideServer ? 2 : 1); i++) {
      const other = besideServer && i % 2 === 1;
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      const sent = await networkBytes(page);
      await page.goto((other ? besideServer : server).url + '?date=2024-05-17');
      const at = await ready(page);
      if (other) {
        if (i > 1) besideLoads.push(at);
        await context.close();
        continue;
      }
      if (i > 1 || (!besideServer && i > 0)) loads.push(at);
      firstVisitBytes = sent();
      bytes = await page.evaluate(() =>
        performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .reduce((sum, e) => sum + e.decodedBodySize, 0));
      await context.close();
    }

    // Repeat visits and offline starts, once the service worker has the app.
    const own = await ts.serve();
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(own.url + '?date=2024-05-17');
    await ready(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await ready(page);
    const sent = await networkBytes(page);
    const repeats = [];
    for (let i = 0; i < 10; i++) {
      await page.reload();
      repeats.push(await ready(page));
    }
    const repeatBytes = sent() / repeats.length;
    await own.stop();
    await page.setOfflineMode(true);
    const offline = [];
    for (let i = 0; i < 10; i++) {
      await page.reload();
      offline.push(await ready(page));
    }
    await context.close();
    await browser.close();

    const program = (url) => async (b) => ts.openPage(await b.createBrowserContext(), url + '?date=2024-05-17');
    const bare = (onMove) => async (b) => {
      const p = await (await b.createBrowserContext()).newPage();
      await p.setViewport({ width: 1280, height: 800 });
      await p.setContent(bareCanvas(onMove));
      return p;
    };
    const middleClicked = (url) => async (b) => {
      const p = await program(url)(b);
      const [x, y] = await ts.pagePoint(p, 400, 300);
      await p.mouse.click(x, y, { button: 'middle' });
      return p;
    };
    const sweepAfterWarming = async (p, end) => {
      await sweep(p, Date.now() + 5000);
      await sweep(p, end);
    };
    // Each figure in turns, this build's then the other's, round by round.
    const figures = { atRest: [[], []], afterMiddle: [[], []], sweeping: [[], []] };
    const urls = [server.url].concat(besideServer ? [besideServer.url] : []);
    for (let r = 0; r < rounds; r++) {
      for (let b = 0; b < urls.length; b++) {
        figures.atRest[b].push(await measure(program(urls[b]), rest));
        figures.afterMiddle[b].push(await measure(middleClicked(urls[b]), rest));
        figures.sweeping[b].push(await measure(program(urls[b]), sweepAfterWarming));
      }
    }
    const [atRest, afterMiddle, sweeping] = ['atRest', 'afterMiddle', 'sweeping'].map((k) => median(figures[k][0]));
    const nothing = await measure(bare(''), sweep);
    const patch = await measure(bare('g.putImageData(patch, e.offsetX | 0, e.offsetY | 0);'), sweep);

    const range = (v) => `median ${median(v).toFixed(0)} ms, best ${Math.min(...v).toFixed(0)} ms, ` +
      `worst ${Math.max(...v).toFixed(0)} ms (${v.length} loads)`;
    console.log(`machine: ${os.cpus().length} cores (nproc), ${os.cpus()[0].model}`);
    console.log(`first visit, page load to the complete main screen: ${range(loads)}`);
    console.log(`repeat visit from the service worker: ${range(repeats)}`);
    console.log(`offline start (server stopped, browser offline): ${range(offline)}`);
    console.log(`bytes of ZECHOMAT's files (uncompressed): ${bytes} (${(bytes / 1048576).toFixed(2)} MiB)`);
    console.log(`bytes over the network, first visit with the precompressed files: ${firstVisitBytes} ` +
      `(${(firstVisitBytes / 1024).toFixed(0)} kB; the service worker then fetches the app once more for its cache)`);
    console.log(`bytes over the network, repeat visit: ${repeatBytes.toFixed(0)}`);
    const over = rounds > 1 ? `, median of ${rounds} rounds` : '';
    console.log(`renderer CPU at rest over ${seconds} s${over}: ${atRest.toFixed(2)} % of a core`);
    console.log(`renderer CPU after a middle click over ${seconds} s${over}: ${afterMiddle.toFixed(2)} % of a core`);
    console.log(`renderer CPU while the pointer sweeps the toolbar over ${seconds} s${over}: ${sweeping.toFixed(2)} % of a core`);
    console.log(`  the same sweep over a bare canvas that ignores the moves: ${nothing.toFixed(2)} %`);
    console.log(`  the same sweep over a bare canvas that redraws a pointer patch at each move: ${patch.toFixed(2)} %`);
    if (besideServer) {
      const all = (v) => v.map((x) => x.toFixed(2)).join(' ');
      console.log(`beside ${besideDir}, measured in turns with this build:`);
      console.log(`  first visit, page load: this build ${range(loads)}; beside ${range(besideLoads)}`);
      for (const [k, what] of [['atRest', 'at rest'], ['afterMiddle', 'after a middle click'], ['sweeping', 'pointer sweep']]) {
        const [mine, other] = figures[k];
        console.log(`  renderer CPU ${what}: this build ${median(mine).toFixed(2)} % (${all(mine)}), ` +
          `beside ${median(other).toFixed(2)} % (${all(other)}), difference ${(median(mine) - median(other)).toFixed(2)} points`);
      }
    }
  } finally {
    await server.stop();
    if (besideServer) await besideServer.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
