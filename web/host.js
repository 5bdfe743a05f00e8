// The page's half of the web host (compiled into zechomat.js and install.js
// ahead of Emscripten's runtime): the canvas, key and pointer events, the
// drives C: and D: in the browser's storage, print jobs, messages beside the
// screen. src/host/web.cpp calls Module.zm; everything else is the page's.
Module.zm = (function () {
  'use strict';
  const zm = {};
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const program = (Module.thisProgram || '/C/ZECHOMAT.EXE').split('/').pop();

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

  // --- Screen ---------------------------------------------------------------

  zm.frames = 0;
  let image = null;  // an ImageData over the host's picture in wasm memory
  function draw(rgba, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba ||
        image.width !== width || image.height !== height)
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    context.putImageData(image, 0, 0, x, y, w, h);
    zm.frames++;
  }
  // While a file the program closed is on its way to the browser's storage
  // the screen keeps what it showed (see the drives below).
  zm.present = function (rgba, width, height, x, y, w, h) {
    if (zm.holding()) holdScreen(rgba, width, height, x, y, w, h);
    else draw(rgba, width, height, x, y, w, h);
  };

  // Whole-number scaling at 4:3 inside the stage, centred; a stage smaller
  // than one picture gets the largest 4:3 area.
  function fit() {
    const stage = $('stage');
    const w = stage.clientWidth;
    // The key row below the picture takes its share of the stage's height.
    const row = $('keyrow');
    const h = stage.clientHeight - (row && !row.hidden ? row.offsetHeight : 0);
    const scale = Math.floor(Math.min(w / 640, h / 480));
    let cw, ch;
    if (scale >= 1) {
      cw = 640 * scale;
      ch = 480 * scale;
    } else if (w * 3 > h * 4) {
      ch = h;
      cw = Math.floor((h * 4) / 3);
    } else {
      cw = w;
      ch = Math.floor((w * 3) / 4);
    }
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('stage').requestFullscreen) $('stage').requestFullscreen();
  }

  // --- Input events, taken by the host at each poll ------------------------

  const queue = [];
  let sleeper = null;  // the program's current sleep: {done, wake, timer}
  let idleWaiters = [];

  zm.inputs = 0;  // events queued so far, and the pointer's last place (for tests)
  zm.pointer = [-1, -1];
  zm.onInput = null;  // a test's look at each event queued
  function push(kind, a, b) {
    zm.inputs++;
    if (zm.onInput) zm.onInput(kind, a, b);
    if (kind === 4) zm.pointer = [a, b];
    queue.push(kind, a | 0, b | 0, 0);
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
      if (!zm.readyAt) zm.readyAt = performance.now();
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

  // Set-1 scan codes by KeyboardEvent.code, [scan, extended, types text,
  // shift or lock]: the hosts' one key table (ZM_HOST_KEYS, made by the build).
  const keys = ZM_HOST_KEYS;
  // Keys of the main block whose character the user's layout decides.
  const textKey = (code) => !!(keys[code] && keys[code][2]);
  const letterKey = (letter) => keys['Key' + letter.toUpperCase()];
  const held = new Map();  // code -> [scan, extended] sent down
  const swallowed = new Set();
  let locksSynced = false;

  // The hidden field that brings up a phone's or tablet's on-screen keyboard:
  // it is the program's, not a form control of the page.
  const typing = $('typing');
  function formControl(target) {
    return target && target !== typing && /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName);
  }

  // Keys belong to the page once the program has ended, and while one of the
  // page's own controls (a button, a link, the dialog) has the focus. The
  // controls of the screen's meaning (#meaning, web/a11y.js) are the
  // program's: what the layer does not take goes to the PC.
  function pageKey(target) {
    if (zm.ended) return true;
    if (target && target.closest && target.closest('#meaning')) return false;
    if (formControl(target)) return true;
    return !!(target && target !== typing && target.closest &&
      target.closest('button, a[href], summary, dialog, details, [contenteditable], [tabindex]:not(#typing)'));
  }

  document.addEventListener('keydown', (e) => {
    if (zm.ownsKey && zm.ownsKey(e)) return;  // the accessible layer's (web/a11y.js)
    if (pageKey(e.target)) return;
    if (e.target === typing) {
      // An on-screen keyboard's keys arrive as "Unidentified" (229); their
      // text comes as input events. A word being composed brings its letters
      // when it is done.
      if (e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process') return;
      if (composing && textKey(e.code)) return;
      takeTyped(true);
    }
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      swallowed.add(e.code);
      return;
    }
    if (!locksSynced && e.getModifierState) {
      locksSynced = true;
      push(6, e.getModifierState('NumLock') ? 1 : 0, e.getModifierState('CapsLock') ? 1 : 0);
    }
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    const chord = (e.ctrlKey || e.altKey) && !altGr;
    if (textKey(e.code) && !chord) {
      const chars = [...e.key];
      if (chars.length === 1) push(3, chars[0].codePointAt(0), 0);
      e.preventDefault();
      return;
    }
    // Some on-screen keyboards name their Enter or Backspace but no place.
    const id = e.code || e.key;
    const key = keys[id];
    if (!key) return;
    e.preventDefault();
    if (e.repeat && key[3]) return;
    let scan = key[0];
    // Ctrl and Alt letters follow the user's layout (Ctrl-Z on a German Z).
    if (chord && /^[a-z]$/i.test(e.key)) scan = letterKey(e.key)[0];
    held.set(id, [scan, key[1] || 0]);
    push(1, scan, key[1] || 0);
  });

  document.addEventListener('keyup', (e) => {
    if (swallowed.delete(e.code)) return;
    if (zm.ended) return;
    const id = e.code || e.key;
    const key = held.get(id);
    if (!key) return;
    held.delete(id);
    e.preventDefault();
    push(2, key[0], key[1]);
  });

  function releaseAll() {
    held.forEach((key) => push(2, key[0], key[1]));
    held.clear();
    locksSynced = false;
  }
  window.addEventListener('blur', releaseAll);

  // --- Typing on a phone or tablet -------------------------------------------

  function pressKey(code) {
    const key = keys[code];
    push(1, key[0], key[1] || 0);
    push(2, key[0], key[1] || 0);
  }
  zm.pressKey = pressKey;  // also the accessible layer's (web/a11y.js)

  // The field holds only what the on-screen keyboard is composing; the
  // program has `sent` of it. Predictive text may change a word while it is
  // composed: its letters go to the program when it is done, or earlier when
  // a key comes between (`force`), and a later change sends only the
  // difference.
  let composing = false;
  let sent = '';
  function takeTyped(force) {
    if (!typing || (composing && !force)) return;
    const now = [...typing.value], had = [...sent];
    let same = 0;
    while (same < now.length && same < had.length && now[same] === had[same]) same++;
    for (let i = same; i < had.length; i++) pressKey('Backspace');
    for (let i = same; i < now.length; i++) push(3, now[i].codePointAt(0), 0);
    sent = typing.value;
    if (!composing) {
      typing.value = '';
      sent = '';
    }
  }

  const keyboardButton = $('keyboard');
  const keyRow = $('keyrow');
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  let wanted = false;  // the user asked for the on-screen keyboard

  // The key row shows while the on-screen keyboard is wanted, and always
  // where a finger is the pointer (no right button for Esc there).
  function showTyping() {
    if (keyboardButton) keyboardButton.setAttribute('aria-pressed', wanted ? 'true' : 'false');
    if (keyRow) {
      const shown = wanted || (coarse !== null && coarse.matches);
      if (keyRow.hidden === shown) {
        keyRow.hidden = !shown;
        fit();
      }
    }
  }

  if (typing) {
    typing.addEventListener('compositionstart', () => {
      composing = true;
    });
    typing.addEventListener('compositionend', () => {
      composing = false;
      takeTyped();
    });
    typing.addEventListener('beforeinput', (e) => {
      if (composing || e.isComposing) return;
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        e.preventDefault();
        pressKey('Enter');
      } else if (e.inputType === 'deleteContentBackward') {
        e.preventDefault();
        pressKey('Backspace');
      }
    });
    typing.addEventListener('input', () => takeTyped());
    typing.addEventListener('blur', () => {
      // The user left the field, not the window (which gives it back).
      if (wanted && document.hasFocus()) {
        wanted = false;
        showTyping();
      }
    });
  }
  // Presses beside the screen leave the focus where it is.
  const keepFocus = (e) => e.preventDefault();
  [keyboardButton, keyRow].forEach((element) => {
    if (!element) return;
    element.addEventListener('pointerdown', keepFocus);
    element.addEventListener('mousedown', keepFocus);
  });
  if (keyboardButton && typing) {
    keyboardButton.addEventListener('click', () => {
      wanted = !wanted;
      if (wanted) typing.focus({ preventScroll: true });
      else typing.blur();
      showTyping();
    });
  }
  if (keyRow) {
    // A key of the row held down repeats as a held key does: made again
    // after half a second, then 20 times a second, released when let go.
    let rowKey = null;  // {key, timer} of the key held
    const rowRelease = () => {
      if (!rowKey) return;
      clearTimeout(rowKey.timer);
      push(2, rowKey.key[0], rowKey.key[1] || 0);
      rowKey = null;
    };
    keyRow.addEventListener('pointerdown', (e) => {
      const button = e.target.closest('button[data-key]');
      if (!button || !keys[button.dataset.key] || e.button !== 0) return;
      rowRelease();
      takeTyped(true);
      const key = keys[button.dataset.key];
      push(1, key[0], key[1] || 0);
      const again = () => {
        push(1, key[0], key[1] || 0);
        rowKey.timer = setTimeout(again, 50);
      };
      rowKey = { key, timer: setTimeout(again, 500) };
      button.setPointerCapture(e.pointerId);
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach((type) => keyRow.addEventListener(type, rowRelease));
    // A press without a pointer (the keyboard, a screen reader) is one key.
    keyRow.addEventListener('click', (e) => {
      const button = e.target.closest('button[data-key]');
      if (!button || !keys[button.dataset.key] || e.detail !== 0) return;
      takeTyped(true);
      pressKey(button.dataset.key);
    });
  }
  if (coarse) coarse.addEventListener('change', showTyping);
  showTyping();

  // Page points to the PC's 640 x 480, whatever the canvas's size on the page.
  function pcPoint(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * 640) / r.width);
    const y = Math.floor(((e.clientY - r.top) * 480) / r.height);
    return [Math.min(639, Math.max(0, x)), Math.min(479, Math.max(0, y))];
  }
  const buttonOf = (b) => (b === 0 ? 0 : b === 2 ? 1 : b === 1 ? 2 : -1);
  canvas.addEventListener('pointermove', (e) => {
    const p = pcPoint(e);
    push(4, p[0], p[1]);
  });
  // The magnifier: "Lupe" and then a tap on the picture enlarges it around
  // that place (the tap is not a click), so that a finger can hit the small
  // icons; "Lupe" again shows the whole picture. The PC's points stay exact:
  // they come from the picture's place on the page, enlarged or not.
  const zoomButton = $('zoom');
  const zoomFactor = 2.5;
  let zoom = 'off', aimPointer = null;  // 'off', 'aim' (the next tap chooses), 'on'
  function setZoom(state, x, y) {
    zoom = state;
    if (state === 'on') {
      canvas.style.transformOrigin = x + 'px ' + y + 'px';
      canvas.style.transform = 'scale(' + zoomFactor + ')';
    } else {
      canvas.style.transform = '';
    }
    if (zoomButton) zoomButton.setAttribute('aria-pressed', state === 'off' ? 'false' : 'true');
    zm.zoom = state;
  }
  zm.zoom = 'off';
  if (zoomButton) {
    zoomButton.addEventListener('click', () => {
      setZoom(zoom === 'off' ? 'aim' : 'off');
      if (zoom === 'aim') zm.notice('Lupe: auf die Stelle tippen, die größer werden soll.');
    });
  }

  canvas.addEventListener('pointerdown', (e) => {
    const b = buttonOf(e.button);
    if (b < 0) return;
    e.preventDefault();
    if (zoom === 'aim') {
      const r = canvas.getBoundingClientRect();
      setZoom('on', e.clientX - r.left, e.clientY - r.top);
      zm.notice('');
      aimPointer = e.pointerId;
      return;
    }
    // A tap on the picture keeps the on-screen keyboard up.
    const active = document.activeElement;
    if (active && active !== document.body && active !== typing) active.blur();
    canvas.setPointerCapture(e.pointerId);
    const p = pcPoint(e);
    push(4, p[0], p[1]);
    push(5, b, 1);
  });
  canvas.addEventListener('pointerup', (e) => {
    const b = buttonOf(e.button);
    if (b < 0) return;
    e.preventDefault();
    if (aimPointer === e.pointerId) {
      aimPointer = null;
      return;
    }
    const p = pcPoint(e);
    push(4, p[0], p[1]);
    push(5, b, 0);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- Printing: each job an entry beside the screen -----------------------

  let jobCount = 0;
  zm.jobs = [];
  zm.printJob = function (text) {
    jobCount++;
    zm.jobs.push(text);
    const list = $('jobs');
    if (!list) return;
    const entry = document.createElement('li');
    entry.className = 'job';
    const head = document.createElement('div');
    const time = new Date().toLocaleTimeString('de-DE', { hour: '2-digit', minute: '2-digit' });
    head.textContent = 'Druckauftrag ' + jobCount + ' (' + time + ') ';
    const shown = text.replace(/\r\n?/g, '\n').replace(/\f/g, '\n');
    const print = document.createElement('button');
    print.textContent = 'Drucken';
    print.addEventListener('click', () => {
      print.blur();
      printText(shown);
    });
    const save = document.createElement('a');
    save.textContent = 'Speichern';
    save.download = 'DRUCK' + jobCount + '.TXT';
    save.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    head.append(print, ' ', save);
    const body = document.createElement('pre');
    body.textContent = shown;
    entry.append(head, body);
    list.prepend(entry);
  };

  // The browser's print dialog for one job, from a frame of its own.
  function printText(text) {
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    document.body.append(frame);
    const doc = frame.contentDocument;
    const pre = doc.createElement('pre');
    pre.textContent = text;
    doc.body.append(pre);
    frame.contentWindow.focus();
    frame.contentWindow.print();
    setTimeout(() => frame.remove(), 1000);
  }

  // --- Drives in the browser's storage -------------------------------------
  // C: and D: are folders in memory, kept file by file in IndexedDB, one
  // database per drive in the layout earlier versions of the page used (so
  // that their files stay): key the path, value {timestamp, mode, contents}.
  // A file the program wrote goes out when it is closed, in a transaction of
  // its own begun at the close; only what the program deleted is deleted, so
  // a second tab of the page or INSTALL beside ZECHOMAT never undoes the
  // other's files. Until a write has committed the screen shows what it
  // showed before (the program's "saved" comes after the save).

  const driveFolders = ['/C', '/D'];
  const storeName = 'FILE_DATA';
  const openTimeoutMs = 3000;  // a storage that has not answered by then is not there
  const holdLimitMs = 1500;    // the screen waits no longer than this for a commit
  zm.storage = 'none';
  const databases = {};        // '/C' -> IDBDatabase
  const unsaved = new Map();   // path -> why its last write failed
  let pending = 0;             // writes begun and not yet answered
  let syncWaiters = [];

  function onDrive(path) {
    return typeof path === 'string' && driveFolders.some((d) => path === d || path.startsWith(d + '/'));
  }
  const driveOf = (path) => driveFolders.find((d) => path === d || path.startsWith(d + '/'));
  const dosPath = (path) => path.slice(1, 2) + ':' + path.slice(2).replace(/\//g, '\\');

  function storageError(error) {
    const name = error && (error.name || (error.target && error.target.error && error.target.error.name));
    return name === 'QuotaExceededError' ? 'Der Speicher des Browsers ist voll.' : 'Der Speicher des Browsers nimmt nichts an.';
  }

  function showUnsaved() {
    const line = $('unsaved');
    if (!line) return;
    if (!unsaved.size) {
      line.hidden = true;
      line.textContent = '';
      return;
    }
    const paths = Array.from(unsaved.keys());
    const names = paths.map(dosPath);
    const why = unsaved.values().next().value;
    // The backup holds the .ZEC files of C: only: the text says what it keeps.
    const kept = paths.filter((p) => /^\/C\/[^/]*\.ZEC$/i.test(p)).length;
    const remedy = kept === paths.length
      ? ': „Alle Dateien sichern“ lädt sie herunter.'
      : (kept ? '; „Alle Dateien sichern“ lädt davon nur die .ZEC-Dateien von C: herunter' : '') +
        '; die übrigen gehen mit der Seite verloren (eine Installation auf D: legt INSTALL neu an, ' +
        'sobald der Speicher Platz hat).';
    line.textContent = 'FEHLER beim Sichern: ' + why + ' Nicht gesichert: ' + names.slice(0, 5).join(', ') +
      (names.length > 5 ? ' und ' + (names.length - 5) + ' weitere' : '') +
      '. Sie bleiben, bis die Seite geschlossen wird' + remedy;
    line.hidden = false;
  }

  // The entry of `path` as it is in memory now, or null when it is gone.
  function entryOf(path) {
    let stat;
    try {
      stat = FS.stat(path);
    } catch (e) {
      return null;
    }
    if (FS.isDir(stat.mode)) return { timestamp: stat.mtime, mode: stat.mode };
    if (!FS.isFile(stat.mode)) return null;
    return { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) };
  }
  // Every path at and below `path` in memory, parents first.
  function tree(path) {
    const out = [path];
    let stat;
    try {
      stat = FS.stat(path);
    } catch (e) {
      return [];
    }
    if (FS.isDir(stat.mode))
      FS.readdir(path).filter((n) => n !== '.' && n !== '..').sort().forEach((n) => out.push(...tree(path + '/' + n)));
    return out;
  }

  // One transaction: `puts` are paths written as memory has them now,
  // `deletes` paths (with all below them) gone. Resolves to null or the error.
  function write(drive, puts, deletes) {
    const db = databases[drive];
    if (!db) {
      // Memory mode, or the storage went away: the files live in memory only.
      if (zm.storage === 'browser') {
        puts.forEach((p) => unsaved.set(p, 'Der Speicher des Browsers ist nicht mehr da.'));
        showUnsaved();
      }
      return Promise.resolve(zm.storage === 'browser' ? new Error('no database') : null);
    }
    const entries = puts.map((p) => [p, entryOf(p)]).filter(([, e]) => e);
    pending++;
    return new Promise((resolve) => {
      let answered = false;
      const finish = (error) => {
        if (answered) return;
        answered = true;
        pending--;
        if (error) {
          const why = storageError(error);
          puts.forEach((p) => unsaved.set(p, why));
        } else {
          puts.concat(deletes).forEach((p) => unsaved.delete(p));
        }
        showUnsaved();
        resolve(error || null);
        if (!pending) settled();
      };
      try {
        const tx = db.transaction([storeName], 'readwrite');
        const store = tx.objectStore(storeName);
        deletes.forEach((p) => {
          store.delete(p);
          store.delete(IDBKeyRange.bound(p + '/', p + '/\uffff'));
        });
        entries.forEach(([p, e]) => store.put(e, p));
        tx.oncomplete = () => finish(null);
        tx.onabort = () => finish(tx.error || new DOMException('aborted', 'AbortError'));
        tx.onerror = (e) => e.preventDefault();  // the abort that follows answers
        if (tx.commit) tx.commit();
      } catch (e) {
        finish(e);
      }
    });
  }

  // Retries what failed before along with each new write.
  function store(puts, deletes = []) {
    const byDrive = new Map();
    const add = (p, kind) => {
      const d = driveOf(p);
      if (!d) return;
      if (!byDrive.has(d)) byDrive.set(d, { puts: [], deletes: [] });
      byDrive.get(d)[kind].push(p);
    };
    unsaved.forEach((why, p) => {
      if (!puts.includes(p) && !deletes.includes(p)) add(p, exists(p) ? 'puts' : 'deletes');
    });
    puts.forEach((p) => add(p, 'puts'));
    deletes.forEach((p) => add(p, 'deletes'));
    const all = Array.from(byDrive, ([d, w]) => write(d, w.puts, w.deletes));
    listFiles();
    return Promise.all(all).then((errors) => errors.find((e) => e) || null);
  }

  function settled() {
    holdGaveUp = false;
    releaseScreen();
    listFiles();
    const waiters = syncWaiters;
    syncWaiters = [];
    waiters.forEach((w) => w(unsaved.size ? new Error('unsaved') : null));
  }
  // Resolves when every write begun has been answered: null, or an error
  // when some file is not in the browser's storage.
  zm.whenSynced = () =>
    pending ? new Promise((resolve) => syncWaiters.push(resolve)) : Promise.resolve(unsaved.size ? new Error('unsaved') : null);
  zm.unsaved = () => Array.from(unsaved.keys()).sort();

  // The program's changes of the drives, as Emscripten's file system sees them.
  function track() {
    const close = FS.close;
    FS.close = function (stream) {
      const wrote = (stream.flags & 3) !== 0;
      const path = stream.path;
      const result = close.apply(this, arguments);
      if (wrote && onDrive(path)) store([path]);
      return result;
    };
    const after = (name, changes) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        const c = changes.apply(null, Array.from(arguments).map((a) => (typeof a === 'string' ? PATH_FS.resolve(a) : a)));
        if (c && (c[0].some(onDrive) || c[1].some(onDrive))) store(c[0].filter(onDrive), c[1].filter(onDrive));
        return result;
      };
    };
    after('unlink', (p) => [[], [p]]);
    after('rmdir', (p) => [[], [p]]);
    after('mkdir', (p) => [[p], []]);
    after('utime', (p) => (typeof p === 'string' ? [[p], []] : null));
    after('chmod', (p) => (typeof p === 'string' ? [[p], []] : null));
    after('rename', (from, to) => [tree(to), [from]]);
  }

  // The screen is heldFrame while a write is under way, for at most holdLimitMs
  // (a storage that takes longer is shown as such, not as a frozen screen).
  let heldFrame = null;  // [rgba, width, height, x0, y0, x1, y1] of the frames not yet shown
  let holdTimer = 0, holdGaveUp = false;
  function holdScreen(rgba, width, height, x, y, w, h) {
    if (!heldFrame) {
      heldFrame = [rgba, width, height, x, y, x + w, y + h];
      holdTimer = setTimeout(() => {
        holdGaveUp = true;
        releaseScreen();
      }, holdLimitMs);
    } else if (heldFrame[1] !== width || heldFrame[2] !== height) {
      heldFrame = [rgba, width, height, 0, 0, width, height];
    } else {
      heldFrame = [rgba, width, height, Math.min(heldFrame[3], x), Math.min(heldFrame[4], y), Math.max(heldFrame[5], x + w), Math.max(heldFrame[6], y + h)];
    }
  }
  function releaseScreen() {
    clearTimeout(holdTimer);
    const h = heldFrame;
    heldFrame = null;
    if (h) draw(h[0], h[1], h[2], h[3], h[4], h[5] - h[3], h[6] - h[4]);
  }
  zm.holding = () => pending > 0 && !holdGaveUp;

  const diskFiles = ['ZECHOMAT.EXE', 'INSTALL.EXE', 'ZECHOMAT.ICN', 'ZECHOMAT.LEX', 'ZECHOMAT.DOC'];
  const sampleFiles = ['MUSTER1.ZEC', 'MUSTER2.ZEC', 'MUSTER3.ZEC'];

  function fetchDisk() {
    return Promise.all(
      diskFiles.concat(sampleFiles).map((name) =>
        fetch('disk/' + name).then((r) => {
          if (!r.ok) throw new Error('disk/' + name + ': ' + r.status);
          return r.arrayBuffer();
        }).then((b) => [name, new Uint8Array(b)])));
  }

  function exists(path) {
    try {
      FS.lookupPath(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Opens the drive's database; resolves to it, or null when the browser
  // keeps nothing here, refuses, or does not answer in time (an open that is
  // blocked by another connection or never answers at all).
  function openDrive(drive) {
    return new Promise((resolve) => {
      let done = false;
      const answer = (db) => {
        if (done) {
          if (db) db.close();
          return;
        }
        done = true;
        clearTimeout(timer);
        resolve(db);
      };
      const timer = setTimeout(() => answer(null), openTimeoutMs);
      let request;
      try {
        request = indexedDB.open(drive, 21);
      } catch (e) {
        answer(null);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(storeName))
          db.createObjectStore(storeName).createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onerror = (e) => {
        if (e && e.preventDefault) e.preventDefault();
        answer(null);
      };
      request.onblocked = () => answer(null);
      request.onsuccess = () => {
        const db = request.result;
        // A newer page that needs the database gets it; writes after that
        // are refused and shown.
        db.onversionchange = () => {
          db.close();
          if (databases[drive] === db) delete databases[drive];
        };
        answer(db);
      };
    });
  }

  // Every entry of the drive's database into memory, parents first.
  function loadDrive(drive, db) {
    return new Promise((resolve, reject) => {
      const entries = [];
      const tx = db.transaction([storeName], 'readonly');
      const cursor = tx.objectStore(storeName).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (typeof c.key === 'string' && c.key.startsWith(drive + '/')) entries.push([c.key, c.value]);
        c.continue();
      };
      tx.oncomplete = () => {
        entries.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
        entries.forEach(([path, e]) => {
          try {
            if (FS.isDir(e.mode)) FS.mkdirTree(path, e.mode);
            else if (FS.isFile(e.mode) && e.contents) FS.writeFile(path, e.contents, { canOwn: true });
            else return;
            FS.utime(path, +e.timestamp, +e.timestamp);
          } catch (err) {
            // an entry memory cannot take (a file under a file): left in storage
          }
        });
        resolve();
      };
      tx.onabort = () => reject(tx.error);
    });
  }

  function loadDrives() {
    const deadline = new Promise((resolve) => setTimeout(() => resolve(false), openTimeoutMs + 2000));
    const all = Promise.all(driveFolders.map(openDrive)).then((dbs) => {
      if (dbs.some((db) => !db)) {
        dbs.forEach((db) => db && db.close());
        return false;
      }
      return Promise.all(dbs.map((db, i) => loadDrive(driveFolders[i], db))).then(() => {
        dbs.forEach((db, i) => (databases[driveFolders[i]] = db));
        return true;
      });
    }).catch(() => false);
    return Promise.race([all, deadline]).then((kept) => {
      if (!kept) {
        // Late answers change nothing: memory it is.
        all.then((late) => late && driveFolders.forEach((d) => {
          if (databases[d]) databases[d].close();
          delete databases[d];
        }));
      }
      return kept;
    });
  }

  // The browser may clear a site's storage when space runs short unless the
  // site's storage is persistent: asked for once the drives are in.
  function askPersistence() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then((already) => already || navigator.storage.persist()).then((granted) => {
      zm.persistent = granted;
      const line = $('persist');
      if (line) line.hidden = granted;
    }).catch(() => {});
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    addRunDependency('drives');
    driveFolders.forEach((d) => FS.mkdir(d));
    Promise.all([loadDrives(), fetchDisk()]).then(([kept, files]) => {
      zm.storage = kept ? 'browser' : 'memory';
      if (!kept)
        zm.notice('Dieser Browser behält hier nichts: gespeicherte Dateien bleiben nur, bis die Seite geschlossen wird.');
      // The programs and their files are always the page's own; samples the
      // user may have changed stay.
      const renewed = [];
      files.forEach(([name, bytes]) => {
        const path = '/C/' + name;
        if (!diskFiles.includes(name) && exists(path)) return;
        const had = exists(path) ? FS.readFile(path) : null;
        if (had && had.length === bytes.length && had.every((b, i) => b === bytes[i])) return;
        FS.writeFile(path, bytes);
        renewed.push(path);
      });
      track();
      if (renewed.length) store(renewed);
      if (kept) askPersistence();
      listFiles();
      removeRunDependency('drives');
    }).catch((error) => {
      showFailure('Die Dateien der Diskette fehlen auf dem Server (' + error.message + ').');
    });
  });

  // Writes begin at the change itself; leaving the page only retries what failed.
  const flush = () => {
    if (unsaved.size) store([]);
  };
  window.addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && flush());

  // --- Bringing and taking .ZEC files --------------------------------------

  const dosChars = /^[A-Z0-9!#$%&'()\-@^_`{}~]{1,8}$/;
  // Names DOS opens as devices in any folder and with any extension.
  const deviceNames = /^(CON|PRN|AUX|NUL|CLOCK\$|COM[1-9]|LPT[1-9])$/;
  // The DOS name of a file brought in, or a reason why it cannot be one.
  function dosName(name) {
    const upper = name.toUpperCase();
    const dot = upper.lastIndexOf('.');
    const base = dot < 0 ? upper : upper.slice(0, dot), ext = dot < 0 ? '' : upper.slice(dot + 1);
    if (!dosChars.test(base) || ext !== 'ZEC')
      return { refused: '„' + name + '“ ist kein DOS-Name NAME.ZEC (bis 8 Zeichen A–Z, 0–9): nicht übernommen.' };
    if (deviceNames.test(base))
      return { refused: '„' + name + '“: ' + base + ' ist unter DOS ein Gerät, kein Dateiname: nicht übernommen.' };
    return { name: base + '.ZEC' };
  }

  // A name beside `name` that C: does not have yet (ABEND.ZEC -> ABEND2.ZEC).
  function freeName(name, taken) {
    const base = name.slice(0, -4);
    for (let n = 2; n < 1000000; n++) {
      const digits = String(n);
      const candidate = base.slice(0, 8 - digits.length) + digits + '.ZEC';
      if (!exists('/C/' + candidate) && !taken.has(candidate)) return candidate;
    }
    return null;
  }

  // Asks what to do with a file brought in under a name C: has: 'both',
  // 'replace' or 'cancel'.
  let asking = Promise.resolve();
  function askReplace(name) {
    const dialog = $('replace');
    if (!dialog || !dialog.showModal) return Promise.resolve('cancel');
    const ask = () => new Promise((resolve) => {
      $('replace-name').textContent = name;
      const answer = (choice) => () => {
        dialog.close(choice);
      };
      const buttons = { both: $('replace-both'), replace: $('replace-yes'), cancel: $('replace-no') };
      const handlers = {};
      Object.keys(buttons).forEach((k) => buttons[k].addEventListener('click', (handlers[k] = answer(k))));
      dialog.addEventListener('close', function closed() {
        dialog.removeEventListener('close', closed);
        Object.keys(buttons).forEach((k) => buttons[k].removeEventListener('click', handlers[k]));
        resolve(dialog.returnValue || 'cancel');
      });
      dialog.returnValue = '';
      dialog.showModal();
      buttons.both.focus();
    });
    asking = asking.then(ask);
    return asking;
  }

  // Files brought at once (one drop, one choice, one zip): each checked,
  // asked about when C: has its name, then written one after the other; a
  // name brought twice in one go keeps both.
  // `messages`: what was told before (archives that could not be read).
  async function bringAll(files, messages = []) {
    const taken = new Set();
    for (const file of files) {
      const checked = dosName(file.name);
      if (checked.refused) {
        messages.push(checked.refused);
        continue;
      }
      if (file.size > 65536) {
        messages.push('„' + file.name + '“ ist größer als 64 KB: nicht übernommen.');
        continue;
      }
      let name = checked.name;
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (taken.has(name)) {
        name = freeName(name, taken);
      } else if (exists('/C/' + name)) {
        const old = FS.readFile('/C/' + name);
        if (old.length === bytes.length && old.every((b, i) => b === bytes[i])) {
          messages.push(name + ' liegt schon so auf C:.');
          taken.add(name);
          continue;
        }
        const choice = await askReplace(name);
        if (choice === 'cancel') {
          messages.push('„' + file.name + '“ nicht übernommen: ' + name + ' bleibt, wie es war.');
          continue;
        }
        if (choice === 'both') name = freeName(name, taken);
      }
      if (!name) {
        messages.push('„' + file.name + '“: kein freier Name mehr auf C:.');
        continue;
      }
      taken.add(name);
      messages.push(await bringOne(file.name, name, bytes));
    }
    zm.notice(messages.join(' '));
  }

  async function bringOne(original, name, bytes) {
    const path = '/C/' + name;
    const before = exists(path) ? FS.readFile(path) : null;
    FS.writeFile(path, bytes);
    await zm.whenSynced();
    if (!unsaved.has(path)) return name + ' liegt jetzt auf C:.';
    // Storage refused it: the drive stays as it was.
    const why = unsaved.get(path);
    unsaved.delete(path);
    if (before) FS.writeFile(path, before);
    else FS.unlink(path);
    await zm.whenSynced();
    unsaved.delete(path);
    showUnsaved();
    listFiles();
    return '„' + original + '“ nicht übernommen: ' + why;
  }

  function bring(fileList) {
    const files = Array.from(fileList);
    const zips = files.filter((f) => /\.zip$/i.test(f.name));
    const plain = files.filter((f) => !/\.zip$/i.test(f.name));
    // Told in the one notice of the whole drop, with what the rest gave.
    const unreadable = [];
    zm.bringing = Promise.all(zips.map((z) => z.arrayBuffer().then((b) => unzip(new Uint8Array(b))).catch(() => {
      unreadable.push('„' + z.name + '“ ist kein lesbares Zip-Archiv: nichts übernommen.');
      return [];
    }))).then((lists) => bringAll(plain.concat(...lists), unreadable));
    return zm.bringing;
  }
  zm.bring = bring;
  // A folder's names and a file's bytes (for tests).
  zm.names = (dir) => (exists(dir) ? FS.readdir(dir).filter((n) => n !== '.' && n !== '..').sort() : []);
  zm.bytes = (path) => (exists(path) ? Array.from(FS.readFile(path)) : null);

  // A download of `bytes` named `name`; the blob lives only for the download.
  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.download = name;
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 30000);
  }

  const zecNames = () => (exists('/C') ? FS.readdir('/C').filter((n) => /\.ZEC$/i.test(n)).sort() : []);
  let listed = '';
  function listFiles() {
    const list = $('files');
    if (!list || !exists('/C')) return;
    const names = zecNames();
    const shown = names.join('/') + '|' + zm.unsaved().join('/');
    if (shown === listed) return;
    listed = shown;
    list.replaceChildren();
    const sharing = navigator.canShare && navigator.canShare({ files: [new File([''], 'A.ZEC')] });
    names.forEach((n) => {
      const item = document.createElement('li');
      // The file's bytes are taken at the click: nothing is kept per file.
      const link = document.createElement('a');
      link.textContent = n;
      link.download = n;
      link.href = '#' + n;
      link.addEventListener('click', (e) => {
        e.preventDefault();
        if (exists('/C/' + n)) download(n, FS.readFile('/C/' + n), 'application/octet-stream');
      });
      item.append(link);
      if (unsaved.has('/C/' + n)) item.append(' (nicht gesichert)');
      if (sharing) {
        const share = document.createElement('button');
        share.type = 'button';
        share.textContent = 'Teilen';
        share.setAttribute('aria-label', n + ' teilen');
        share.addEventListener('click', () => {
          const file = new File([FS.readFile('/C/' + n)], n, { type: 'application/octet-stream' });
          navigator.share({ files: [file], title: n }).catch(() => {});
        });
        item.append(' ', share);
      }
      list.append(item);
    });
    const all = $('backup');
    if (all) all.disabled = names.length === 0;
  }

  // --- Zip archives: every .ZEC of C: out in one, back in from one -----------

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  // An archive of `files` ([name, bytes]) stored as they are.
  function zip(files) {
    const parts = [], central = [];
    let at = 0;
    const now = new Date();
    const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
    const day = ((Math.max(now.getFullYear(), 1980) - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
    files.forEach(([name, bytes]) => {
      const n = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      const head = new DataView(new ArrayBuffer(30));
      [[0, 0x04034b50, 4], [4, 20, 2], [6, 0, 2], [8, 0, 2], [10, time, 2], [12, day, 2], [14, crc, 4],
        [18, bytes.length, 4], [22, bytes.length, 4], [26, n.length, 2], [28, 0, 2]]
        .forEach(([o, v, s]) => (s === 4 ? head.setUint32(o, v, true) : head.setUint16(o, v, true)));
      const entry = new DataView(new ArrayBuffer(46));
      [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0, 2], [10, 0, 2], [12, time, 2], [14, day, 2], [16, crc, 4],
        [20, bytes.length, 4], [24, bytes.length, 4], [28, n.length, 2], [30, 0, 2], [32, 0, 2], [34, 0, 2],
        [36, 0, 2], [38, 0, 4], [42, at, 4]]
        .forEach(([o, v, s]) => (s === 4 ? entry.setUint32(o, v, true) : entry.setUint16(o, v, true)));
      parts.push(new Uint8Array(head.buffer), n, bytes);
      central.push(new Uint8Array(entry.buffer), n);
      at += 30 + n.length + bytes.length;
    });
    const size = central.reduce((s, p) => s + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    [[0, 0x06054b50, 4], [4, 0, 2], [6, 0, 2], [8, files.length, 2], [10, files.length, 2], [12, size, 4],
      [16, at, 4], [20, 0, 2]]
      .forEach(([o, v, s]) => (s === 4 ? end.setUint32(o, v, true) : end.setUint16(o, v, true)));
    return new Blob(parts.concat(central, [new Uint8Array(end.buffer)]));
  }
  // Inflates `data` of an entry said to unpack to `size` bytes, stopping as
  // soon as it gives more: a zip bomb never fills the memory.
  async function inflate(data, size) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const out = new Uint8Array(size);
    let done = 0;
    for (;;) {
      const chunk = await reader.read();
      if (chunk.done) break;
      if (done + chunk.value.length > size) {
        reader.cancel().catch(() => {});
        throw new Error('damaged');
      }
      out.set(chunk.value, done);
      done += chunk.value.length;
    }
    if (done !== size) throw new Error('damaged');
    return out;
  }
  // At most this many entries are read from one archive: C: holds a few
  // dozen data files, and each entry costs its unpacked bytes.
  const zipEntryLimit = 1024;
  // The files of an archive (stored or deflated) as File objects.
  async function unzip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); i--) {
      if (view.getUint32(i, true) === 0x06054b50) {
        end = i;
        break;
      }
    }
    if (end < 0) throw new Error('no zip');
    const count = view.getUint16(end + 10, true);
    if (count > zipEntryLimit) throw new Error('too many entries');
    let at = view.getUint32(end + 16, true);
    const files = [];
    for (let k = 0; k < count; k++) {
      if (view.getUint32(at, true) !== 0x02014b50) throw new Error('damaged');
      const method = view.getUint16(at + 10, true);
      const packed = view.getUint32(at + 20, true), size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true), comment = view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra + comment;
      const leaf = name.split('/').pop();
      if (!leaf) continue;
      if (size > 65536) {
        // Too big for a .ZEC: checked by its size as any file brought in.
        files.push({ name: leaf, size, arrayBuffer: () => Promise.resolve(new ArrayBuffer(0)) });
        continue;
      }
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > bytes.length) throw new Error('damaged');
      const data = bytes.slice(start, start + packed);
      let out;
      if (method === 0) out = data;
      else if (method === 8 && typeof DecompressionStream === 'function') out = await inflate(data, size);
      else throw new Error('method ' + method);
      if (out.length !== size) throw new Error('damaged');
      files.push(new File([out], leaf));
    }
    return files;
  }
  zm.backup = function () {
    const names = zecNames();
    if (!names.length) return null;
    const archive = zip(names.map((n) => [n, FS.readFile('/C/' + n)]));
    const d = new Date();
    const stamp = d.getFullYear() + String(d.getMonth() + 1).padStart(2, '0') + String(d.getDate()).padStart(2, '0');
    download('zechomat-' + stamp + '.zip', archive, 'application/zip');
    return archive;
  };

  const chooser = $('bring');
  if (chooser) {
    chooser.addEventListener('change', () => {
      const files = Array.from(chooser.files);
      chooser.value = '';
      chooser.blur();
      bring(files);
    });
  }
  const backupButton = $('backup');
  if (backupButton) backupButton.addEventListener('click', () => zm.backup());
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    bring(e.dataTransfer.files);
  });
  // The installed app opens .ZEC files given to it: onto C:, then loaded.
  if ('launchQueue' in window) {
    window.launchQueue.setConsumer((params) => {
      if (!params.files || !params.files.length) return;
      Promise.all(params.files.map((h) => h.getFile())).then(bring);
    });
  }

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

  const full = $('fullscreen');
  if (full) full.addEventListener('click', () => {
    full.blur();
    toggleFullscreen();
  });
  const restart = $('restart');
  if (restart) restart.addEventListener('click', () => location.reload());

  zm.program = program;
  window.zm = zm;
  return zm;
})();
