// SPDX-License-Identifier: GPL-2.0-or-later
// Packs the distribution disk's files into one archive, so that the page
// fetches drive C:'s files in one request: a zip of the files stored as
// they are (web/host/zip.js makes it and reads it back), dated 1 January
// 1995 so that the same files always give the same bytes.
// Usage: node web/pack-disk.js ARCHIVE FILE...
'use strict';
const fs = require('fs');
const path = require('path');

const [archive, ...files] = process.argv.slice(2);
if (!archive || !files.length) {
  console.error('usage: node web/pack-disk.js ARCHIVE FILE...');
  process.exit(2);
}
const hostZip = new Function(fs.readFileSync(path.join(__dirname, 'host/zip.js'), 'utf8') + '\nreturn hostZip;')();
const entries = files.map((file) => [path.basename(file), new Uint8Array(fs.readFileSync(file))]);
hostZip.zip(entries, new Date(1995, 0, 1)).arrayBuffer().then((bytes) => {
  // Written whole or not at all.
  const temp = archive + '.tmp' + process.pid;
  fs.writeFileSync(temp, Buffer.from(bytes));
  fs.renameSync(temp, archive);
}).catch((error) => {
  console.error(`cannot pack ${archive}: ${error.message}`);
  process.exit(1);
});
