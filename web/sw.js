// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: the whole app (both pages, their scripts and
// WebAssembly, the disk's files, icons) in one cache per version, answered
// from there first. `FILES` (path -> SHA-256) and `VERSION` are filled in by
// web/precache.js at the build. A version is installed only when every file
// arrived with the bytes the list names, so a server caught halfway through
// an update never gives a mixed app; it takes over when a page asks for it
// (the user's "Neue Version – neu laden"), or when no page runs the old one.
'use strict';
const VERSION = '@VERSION@';
const FILES = /*@FILES@*/ {};
const CACHE = 'zechomat-' + VERSION;
const scope = new URL(self.registration.scope);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const answers = await Promise.all(Object.keys(FILES).map(async (path) => {
      const url = new URL(path, scope);
      // Past the browser's cache, or a conditional request to the server:
      // whatever answers, the bytes are checked.
      const response = await fetch(url, { cache: 'no-cache' });
      if (!response.ok) throw new Error(path + ': ' + response.status);
      const bytes = await response.clone().arrayBuffer();
      const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
      if (sum !== FILES[path]) throw new Error(path + ' is not of version ' + VERSION);
      return [url, response];
    }));
    // Only a complete, consistent set goes into the cache.
    const cache = await caches.open(CACHE);
    await Promise.all(answers.map(([url, response]) => cache.put(url, response)));
  })().catch(async (error) => {
    await caches.delete(CACHE);
    throw error;
  }));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('zechomat-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = url.pathname.slice(scope.pathname.length);
  if (path === '') path = 'index.html';
  if (!(path in FILES)) return;
  // The page's own files never come from anywhere else: the query (?date=)
  // is the page's, not a file's.
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(new URL(path, scope));
    return hit || fetch(request);
  })());
});
