// SPDX-License-Identifier: GPL-2.0-or-later
// Finishes the web page in DIR after the build: writes DIR/sw.js from
// web/sw.js with every file of the app and its SHA-256 (the version is a
// hash of that list and the worker's code), and beside each file a .gz and a .br of it for static
// servers that send precompressed files.
// Usage: node web/precache.js DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const dir = path.resolve(process.argv[2] || 'build/web');
const skip = (name) => /\.(gz|br)$/.test(name) || name === 'sw.js';

function walk(at, prefix) {
  return fs.readdirSync(at, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(at, e.name), prefix + e.name + '/') : skip(e.name) ? [] : [prefix + e.name]);
}

// Written whole or not at all.
function writeWhole(file, bytes) {
  const temp = file + '.tmp' + process.pid;
  fs.writeFileSync(temp, bytes);
  fs.renameSync(temp, file);
}

const files = {};
for (const name of walk(dir, '').sort()) {
  const bytes = fs.readFileSync(path.join(dir, name));
  files[name] = crypto.createHash('sha256').update(bytes).digest('hex');
}
const list = JSON.stringify(files, null, 2);
// The worker's own code is part of the version, so that a new worker never
// shares its cache with the one it replaces.
const template = fs.readFileSync(path.join(__dirname, 'sw.js'), 'utf8');
const version = crypto.createHash('sha256').update(list).update(template).digest('hex').slice(0, 16);
writeWhole(path.join(dir, 'sw.js'), template.replace('@VERSION@', version).replace('/*@FILES@*/ {}', list));

for (const name of Object.keys(files).concat('sw.js')) {
  const file = path.join(dir, name);
  const bytes = fs.readFileSync(file);
  if (bytes.length < 256 || /\.png$/.test(name)) continue;
  writeWhole(file + '.gz', zlib.gzipSync(bytes, { level: 9 }));
  writeWhole(file + '.br', zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
}
console.log(`web: ${Object.keys(files).length} files of version ${version} in ${path.join(dir, 'sw.js')}`);
