// SPDX-License-Identifier: GPL-2.0-or-later
// Starts the page's program (zechomat.js or install.js, named by the body's
// data-script), registers the service worker that keeps the app offline and
// offers a new version once it is complete, and shows the English note to a
// browser that does not prefer German. A file of its own: the page's
// Content-Security-Policy runs no inline script.
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };
  var body = document.body;
  var title = document.title.split(' ')[0];

  function fail(text) {
    var failure = $('failure');
    failure.textContent = text;
    failure.hidden = false;
  }

  var languages = navigator.languages || [navigator.language || 'de'];
  if (!/^de\b/i.test(languages[0] || '')) $('about-en').hidden = false;

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Dieser Browser kann kein WebAssembly: ' + title + ' läuft hier nicht. Bitte einen aktuellen Browser nehmen.');
  } else {
    // The WebAssembly and drive C:'s files are fetched from the start, beside
    // the script (the page's head preloads all three): the WebAssembly is
    // compiled while it arrives, the disk comes in one archive.
    var wasm = body.dataset.script.replace(/\.js$/, '.wasm');
    var bytes = function () {
      return fetch(wasm).then(function (r) {
        if (!r.ok) throw new Error(wasm + ': ' + r.status);
        return r.arrayBuffer();
      }).then(function (b) { return WebAssembly.compile(b); });
    };
    // A server that does not call it application/wasm gets it compiled whole.
    var compiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(wasm)).catch(bytes) : bytes();
    var disk = fetch('disk.zip');
    // Their failures are the runtime's and storage's to report.
    compiled.catch(function () {});
    disk.catch(function () {});
    window.Module = { thisProgram: '/C/' + body.dataset.program, compiled: compiled, disk: disk };
    var script = document.createElement('script');
    script.src = body.dataset.script;
    script.onerror = function () { fail(body.dataset.script + ' fehlt auf dem Server.'); };
    body.appendChild(script);
  }

  // The side panel, folded away where the picture needs the whole screen.
  var toggle = $('panel-toggle');
  toggle.addEventListener('click', function () {
    var open = !body.classList.contains('panel-open');
    body.classList.toggle('panel-open', open);
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    toggle.blur();
    window.dispatchEvent(new Event('resize'));
  });

  // --- Offline: the service worker -----------------------------------------
  // A new version is installed beside the running one, whole or not at all;
  // it takes over only when the user asks for it here, and the page then
  // reloads, so that no page ever runs files of two versions.
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  var asked = false;
  function offer(worker) {
    $('update').hidden = false;
    $('reload').onclick = function () {
      asked = true;
      worker.postMessage('take-over');
    };
  }
  // The page's first worker takes it over once installed (nothing changes);
  // a later one came from another tab's "neu laden": this page still runs
  // the old version and is offered a reload.
  var hadController = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (asked) {
      location.reload();
    } else if (hadController) {
      $('update').hidden = false;
      $('reload').onclick = function () { location.reload(); };
    }
    hadController = true;
  });
  // The worker fetches the whole app for its cache: not while the program
  // starts, but once it first waits for the user (or a while after the page
  // loaded, should it never get there).
  var registered = false;
  function register() {
    if (registered) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      window.swRegistration = registration;
      // A version waiting to take over is offered only to a page that runs
      // another one (a first visit has none).
      if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
        });
      });
    }).catch(function () {
      // Without a worker the page still runs, online only.
    });
  }
  window.addEventListener('zechomat-ready', register);
  window.addEventListener('load', function () { setTimeout(register, 5000); });
})();
