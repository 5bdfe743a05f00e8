// SPDX-License-Identifier: GPL-2.0-or-later
// scripts/web-serve.sh, which `bash scripts/web.sh` ends with: the port it
// serves on (8080, the first free one after it when 8080 is taken, or the
// one --port names) and the address it prints. No browser needed.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');

const script = path.resolve(__dirname, '../../scripts/web-serve.sh');
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'web-serve-'));
fs.writeFileSync(path.join(site, 'index.html'), 'the page\n');
test.after(() => fs.rmSync(site, { recursive: true, force: true }));

// Listens on `port` of 127.0.0.1; resolves to the server, or to null when
// another holds the port already.
function hold(port) {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', (e) => (e.code === 'EADDRINUSE' ? resolve(null) : reject(e)));
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Runs the script until it prints an address or ends: {address, output,
// stop} or {status, output}.
function start(...args) {
  return new Promise((resolve) => {
    const child = spawn('bash', [script, ...args, site], { stdio: ['ignore', 'pipe', 'pipe'] });
    const ended = new Promise((r) => child.on('exit', (code) => r(code)));
    let output = '';
    let done = false;
    const read = (chunk) => {
      output += chunk;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(output);
      if (m && !done) {
        done = true;
        resolve({ address: m[0], output, stop: () => (child.kill(), ended) });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    ended.then((status) => done || ((done = true), resolve({ status, output })));
  });
}

function get(address) {
  return new Promise((resolve, reject) => {
    http.get(address, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => resolve(body));
    }).on('error', reject);
  });
}

test('with 8080 taken, the page is served on a free port after it, and says where', async () => {
  const ours = await hold(8080); // null: another holds it, which is as good
  try {
    const run = await start();
    assert.ok(run.address, run.output);
    try {
      const port = Number(new URL(run.address).port);
      assert.ok(port > 8080, run.address);
      assert.match(run.output, /8080 is taken/);
      assert.strictEqual(await get(run.address), 'the page\n');
    } finally {
      await run.stop();
    }
  } finally {
    if (ours) ours.close();
  }
});

test('--port N serves on N; a taken or bad N is refused', async () => {
  const probe = await hold(0);
  const free = probe.address().port;
  await new Promise((r) => probe.close(r));
  for (const args of [['--port', String(free)], [`--port=${free}`]]) {
    const run = await start(...args);
    assert.strictEqual(run.address, `http://127.0.0.1:${free}/`, run.output);
    assert.strictEqual(await get(run.address), 'the page\n');
    await run.stop();
  }

  const taken = await hold(0);
  try {
    const port = taken.address().port;
    const run = await start('--port', String(port));
    assert.strictEqual(run.status, 1, run.output);
    assert.match(run.output, new RegExp(`127\\.0\\.0\\.1:${port}.*EADDRINUSE`));
  } finally {
    taken.close();
  }

  for (const bad of ['x', '65536', '']) {
    const run = await start('--port', bad);
    assert.strictEqual(run.status, 2, `--port "${bad}": ${run.output}`);
  }
});
