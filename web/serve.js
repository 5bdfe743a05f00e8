// SPDX-License-Identifier: GPL-2.0-or-later
// A small static file server for build/web/: node web/serve.js DIR [PORT [PREFIX]].
// Listens on 127.0.0.1 only, under PREFIX (default /: e.g. /zechomat/ to
// try the page in a folder of a server); sends a file's .br or .gz beside it
// when the browser takes that encoding, as static servers do; never lets the
// browser cache a file, so that a rebuilt page shows at the next reload (the
// page's service worker keeps its own copy).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(process.argv[2] || 'build/web');
const port = Number(process.argv[3] || 8080);
let prefix = process.argv[4] || '/';
if (!prefix.startsWith('/')) prefix = '/' + prefix;
if (!prefix.endsWith('/')) prefix += '/';
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.zip': 'application/zip',
};

const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch (e) {
    response.writeHead(400).end();
    return;
  }
  if (name + '/' === prefix) {
    response.writeHead(301, { Location: prefix }).end();
    return;
  }
  if (!name.startsWith(prefix) || (request.method !== 'GET' && request.method !== 'HEAD')) {
    response.writeHead(404).end();
    return;
  }
  name = name.slice(prefix.length - 1);
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) {
    response.writeHead(404).end();
    return;
  }
  const accepted = String(request.headers['accept-encoding'] || '');
  const encodings = [['br', '.br'], ['gzip', '.gz']].filter(([e]) => new RegExp('\\b' + e + '\\b').test(accepted));
  const send = (candidates) => {
    const [encoding, suffix] = candidates[0] || [null, ''];
    fs.readFile(file + suffix, (error, data) => {
      if (error && candidates.length) return send(candidates.slice(1));
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': data.length,
        'Cache-Control': 'no-store',
        Vary: 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  };
  send(encodings);
});
server.on('error', (error) => {
  console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}${prefix}`);
});
