// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// The page's half of the web host, in modules that the build puts ahead of
// Emscripten's runtime in zechomat.js and install.js, in this order: the
// bridge (this file), the storage queue, DOS names, zip, storage, screen,
// touch keys, input, printing, files, then web/a11y.js (web/CMakeLists.txt).
// src/host/web/web.cpp calls Module.zm; each module hangs its part of it
// there. The bridge holds the PC's side: the WebAssembly page.js began to
// compile, the events queued for the PC, its waits, its end, the date it
// gets and the messages beside the screen.
const hostBridge = (function () {
  'use strict';

  /** @type {any} the object src/host/web/web.cpp calls, and the tests look at */
  const zm = {};
  /** @type {(id: string) => any} an element of the page (its own ids) */
  const $ = (id) => document.getElementById(id);
  const program = (Module.thisProgram || '/C/ZECHOMAT.EXE').split('/').pop();

  // The WebAssembly page.js began to fetch and compile at the page's start
  // (Module.compiled), instantiated as soon as the runtime asks; without it
  // the runtime fetches it itself.
  if (Module.compiled) {
    Module.instantiateWasm = function (imports, receive) {
      Module.compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => abort(error));
      return {};
    };
  }

  // --- Messages beside the screen ---------------------------------------

  zm.notice = function (text) {
    const line = $('notice');
    if (line) line.textContent = text;
  };

  // --- The date: ?date=YYYY-MM-DD stands for RETROPC_DATE ----------------

  function parseDate(text) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text || '');
    if (!m) return 0;
    const y = +m[1], mo = +m[2], d = +m[3];
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1) return 0;
    const leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
    const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][mo - 1];
    return d <= days ? y * 10000 + mo * 100 + d : 0;
  }
  const dateParam = new URLSearchParams(location.search).get('date');
  zm.date = parseDate(dateParam);
  if (dateParam !== null && !zm.date)
    zm.notice('Datum „' + dateParam + '“ ist kein Tag JJJJ-MM-TT von 1980 bis 2099: es gilt das heutige.');

  // --- Input events, taken by the host at each poll ------------------------

  const queue = [];
  let sleeper = null;  // the program's current sleep: {done, wake, timer}
  let idleWaiters = [];

  zm.inputs = 0;  // events queued so far, and the pointer's last place (for tests)
  zm.pointer = [-1, -1];
  zm.onInput = null;  // a test's look at each event queued
  function queueEvent(kind, a, b) {
    zm.inputs++;
    if (zm.onInput) zm.onInput(kind, a, b);
    if (kind === ZM_EVENTS.move) zm.pointer = [a, b];
    queue.push(kind, a | 0, b | 0, 0);
  }
  // Events that belong together (a key and its text) wake the program once
  // they are all there.
  function push(kind, a, b, ...more) {
    queueEvent(kind, a, b);
    for (let i = 0; i + 2 < more.length; i += 3) queueEvent(more[i], more[i + 1], more[i + 2]);
    if (sleeper && sleeper.wake) wakeUp();
  }

  zm.push = push;  // for the accessible layer (web/a11y.js)

  zm.takeEvents = function (buffer, capacity) {
    const n = Math.min(queue.length, capacity - (capacity % 4));
    for (let i = 0; i < n; i++) HEAP32[(buffer >> 2) + i] = queue[i];
    queue.splice(0, n);
    return n;
  };

  // A turn for the browser without the 4 ms clamp of nested timeouts.
  const channel = new MessageChannel();
  let yielded = null;
  channel.port1.onmessage = () => {
    const done = yielded;
    yielded = null;
    if (done) done();
  };

  function wakeUp() {
    const s = sleeper;
    sleeper = null;
    clearTimeout(s.timer);
    s.done();
  }

  // `wake`: input ends the sleep; `idle`: the program sleeps while it waits
  // for the user (also in a delay between two looks at the keyboard).
  zm.waits = 0;  // the program's waits so far (for tests)
  zm.wait = function (ms, wake, idle, done) {
    zm.waits++;
    if (ms <= 0 || (wake && queue.length)) {
      yielded = done;
      channel.port2.postMessage(0);
      return;
    }
    sleeper = { done: done, wake: wake, idle: idle, timer: 0 };
    sleeper.timer = setTimeout(wakeUp, ms);
    if (idle && !queue.length) {
      if (!zm.readyAt) {
        zm.readyAt = performance.now();
        // The page's other work (page.js's service worker) waits for this.
        window.dispatchEvent(new Event('zechomat-ready'));
      }
      // The program waits for the user with every event taken.
      const waiters = idleWaiters;
      idleWaiters = [];
      waiters.forEach((resolve) => resolve());
    }
  };

  // Resolves when the program next waits for the user with nothing left to
  // take (for tests and the benchmark).
  zm.readyAt = 0;  // when the program first waited for the user (page time, ms)
  zm.whenIdle = () =>
    sleeper && sleeper.idle && !queue.length
      ? Promise.resolve()
      : new Promise((resolve) => idleWaiters.push(resolve));

  // --- The program's end, failures -----------------------------------------

  zm.ended = false;
  zm.programEnded = function (code, done) {
    zm.ended = true;
    zm.whenSynced().then(() => {
      const panel = $('ended');
      if (panel) panel.hidden = false;
      const again = $('restart');
      if (again) again.focus();
      done();
    });
  };

  function showFailure(text) {
    const panel = $('failure');
    if (panel) {
      panel.textContent = text;
      panel.hidden = false;
    }
  }
  Module.onAbort = () => showFailure('Das Programm ist abgebrochen. Bitte die Seite neu laden.');

  const restart = $('restart');
  if (restart) restart.addEventListener('click', () => location.reload());

  zm.program = program;
  Module.zm = zm;
  window.zm = zm;

  return { zm, $, push, showFailure };
})();
