// Figures of the web page in Debian's headless chromium, served from
// 127.0.0.1 (build it first: bash scripts/web.sh --build):
//   - page load to the complete main screen (navigation start until the
//     program first waits for the user), over several fresh loads;
//   - bytes of the page's files (uncompressed bodies);
//   - CPU of the renderer processes while the main screen waits, and while
//     the pointer sweeps the toolbar, beside the same sweep over an empty
//     canvas page (what chromium itself spends on the moves).
// Usage: node bench/web.js [SECONDS]   (default 20 per CPU figure)
'use strict';
const fs = require('fs');
const os = require('os');
const ts = require('../tests/web/support');

const seconds = Number(process.argv[2] || 20);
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

(async () => {
  const server = await ts.serve();
  const browser = await ts.launch();
  try {
    // Loads: the first warms the server's and the disk's caches.
    const loads = [];
    let bytes = 0;
    for (let i = 0; i < 11; i++) {
      const context = await browser.createBrowserContext();
      const page = await ts.openPage(context, server.url + '?date=2024-05-17');
      await page.waitForFunction(() => zm.readyAt > 0);
      const ready = await page.evaluate(() => zm.readyAt);
      if (i > 0) loads.push(ready);
      bytes = await page.evaluate(() =>
        performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .reduce((sum, e) => sum + e.decodedBodySize, 0));
      await context.close();
    }

    const context = await browser.createBrowserContext();
    const page = await ts.openPage(context, server.url + '?date=2024-05-17');
    await new Promise((r) => setTimeout(r, 1000));
    const rest = await cpuOver(browser, seconds * 1000, (end) => new Promise((r) => setTimeout(r, end - Date.now())));
    const [x0, y] = await ts.pagePoint(page, 10, 45);
    const [x1] = await ts.pagePoint(page, 265, 45);
    // Across the toolbar and back, about 60 moves a second.
    const sweepOver = (p) => async (end) => {
      for (let i = 0; Date.now() < end; i++) {
        const t = (i % 120) / 60;
        await p.mouse.move(x0 + (x1 - x0) * (t <= 1 ? t : 2 - t), y);
        await new Promise((r) => setTimeout(r, 16));
      }
    };
    const sweep = await cpuOver(browser, seconds * 1000, sweepOver(page));
    await context.close();
    // What the same sweep costs chromium over a page with only a canvas.
    const emptyContext = await browser.createBrowserContext();
    const empty = await emptyContext.newPage();
    await empty.setViewport({ width: 1280, height: 800 });
    await empty.setContent('<body style="margin:0;background:#000"><canvas width="640" height="480" ' +
      'style="cursor:none;margin:160px"></canvas><script>document.querySelector("canvas")' +
      '.addEventListener("pointermove", () => {});</script></body>');
    const baseline = await cpuOver(browser, seconds * 1000, sweepOver(empty));
    await emptyContext.close();

    console.log(`machine: ${os.cpus().length} cores (nproc), ${os.cpus()[0].model}`);
    console.log(`page load to the complete main screen: median ${median(loads).toFixed(0)} ms, ` +
      `best ${Math.min(...loads).toFixed(0)} ms, worst ${Math.max(...loads).toFixed(0)} ms (${loads.length} loads)`);
    console.log(`bytes transferred for ZECHOMAT (uncompressed): ${bytes} (${(bytes / 1048576).toFixed(2)} MiB)`);
    console.log(`renderer CPU at rest over ${seconds} s: ${rest.toFixed(2)} % of a core`);
    console.log(`renderer CPU while the pointer sweeps the toolbar over ${seconds} s: ${sweep.toFixed(2)} % of a core ` +
      `(the same sweep over an empty canvas page: ${baseline.toFixed(2)} %, so the page's own part is ${(sweep - baseline).toFixed(2)} %)`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
