// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Storage: drives C: and D: in the browser's storage, filled from it and
// from the distribution disk before the program starts.
const hostStorage = (function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;
  const showFailure = hostBridge.showFailure;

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
  zm.storage = 'none';
  const databases = {};        // '/C' -> IDBDatabase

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
    const unsaved = queue.unsaved();
    if (!unsaved.length) {
      line.hidden = true;
      line.textContent = '';
      return;
    }
    const paths = unsaved.map(([path]) => path);
    const names = paths.map(dosPath);
    const why = unsaved[0][1];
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

  // One transaction: `puts` are paths written as memory has them now,
  // `deletes` paths (with all below them) gone; `answer` hears null or the
  // error. False when the drive has no database.
  function transact(drive, puts, deletes, answer) {
    const db = databases[drive];
    if (!db) return false;
    const entries = puts.map((p) => [p, entryOf(p)]).filter(([, e]) => e);
    try {
      const tx = db.transaction([storeName], 'readwrite');
      const store = tx.objectStore(storeName);
      deletes.forEach((p) => {
        store.delete(p);
        store.delete(IDBKeyRange.bound(p + '/', p + '/\uffff'));
      });
      entries.forEach(([p, e]) => store.put(e, p));
      tx.oncomplete = () => answer(null);
      tx.onabort = () => answer(tx.error || new DOMException('aborted', 'AbortError'));
      tx.onerror = (e) => e.preventDefault();  // the abort that follows answers
      if (tx.commit) tx.commit();
    } catch (e) {
      answer(e);
    }
    return true;
  }

  const queue = hostQueue.create({
    transact, driveOf, exists, reason: storageError, kept: () => zm.storage === 'browser',
  });
  const store = queue.store;
  queue.onChange(showUnsaved);
  zm.whenSynced = queue.whenSynced;
  zm.unsaved = () => queue.unsaved().map(([path]) => path).sort();

  // The program's changes of the drives, as the drive tells them at each
  // one (src/host/folder_drive.h): 1 written, 2 removed.
  zm.fileChanged = function (change, path) {
    if (!onDrive(path)) return;
    if (change === 1) store([path]);
    else if (change === 2) store([], [path]);
  };

  // The page's own changes of the drives, kept as the program's are.
  function writeFile(path, bytes) {
    FS.writeFile(path, bytes);
    store([path]);
  }
  function removeFile(path) {
    FS.unlink(path);
    store([], [path]);
  }

  const diskFiles = ['ZECHOMAT.EXE', 'INSTALL.EXE', 'ZECHOMAT.ICN', 'ZECHOMAT.LEX', 'ZECHOMAT.DOC'];
  const sampleFiles = ['MUSTER1.ZEC', 'MUSTER2.ZEC', 'MUSTER3.ZEC'];

  // The disk's files out of disk.zip, which page.js began to fetch at the
  // page's start (Module.disk).
  /** @returns {Promise<[string, Uint8Array][]>} */
  async function fetchDisk() {
    const response = await (Module.disk || fetch('disk.zip'));
    if (!response.ok) throw new Error('disk.zip: ' + response.status);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const entries = await hostZip.unzip(bytes).catch(() => {
      throw new Error('disk.zip ist beschädigt');
    });
    const byName = new Map(entries.map((e) => [e.name, e]));
    return Promise.all(diskFiles.concat(sampleFiles).map(async (name) => {
      const entry = byName.get(name);
      if (!entry) throw new Error('disk.zip: ' + name + ' fehlt');
      return /** @type {[string, Uint8Array]} */ ([name, new Uint8Array(await entry.arrayBuffer())]);
    }));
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

  // Every entry of the drive's database, [path, entry], parents first.
  /** @returns {Promise<[string, any][]>} */
  function readDrive(drive, db) {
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
        resolve(entries);
      };
      tx.onabort = () => reject(tx.error);
    });
  }

  // A drive's entries into memory.
  /** @param {[string, any][]} entries */
  function putEntries(entries) {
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
  }

  // Every drive's entries, or null when the browser keeps nothing here.
  /** @returns {Promise<[string, any][][] | null>} */
  function loadDrives() {
    /** @type {Promise<null>} */
    const deadline = new Promise((resolve) => setTimeout(() => resolve(null), openTimeoutMs + 2000));
    const all = Promise.all(driveFolders.map(openDrive)).then((dbs) => {
      if (dbs.some((db) => !db)) {
        dbs.forEach((db) => db && db.close());
        return null;
      }
      return Promise.all(dbs.map((db, i) => readDrive(driveFolders[i], db))).then((drives) => {
        dbs.forEach((db, i) => (databases[driveFolders[i]] = db));
        return drives;
      });
    }).catch(() => null);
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

  // Begun as soon as the page's script runs, while the WebAssembly is still
  // on its way: the drives' entries and the disk's files, put into memory
  // before the program starts.
  const loading = Promise.all([loadDrives(), fetchDisk()]);
  loading.catch(() => {});  // answered before the program starts
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    addRunDependency('drives');
    driveFolders.forEach((d) => FS.mkdir(d));
    loading.then(([drives, files]) => {
      const kept = drives !== null;
      if (drives) drives.forEach(putEntries);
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
      // Nothing the program did: the screen need not wait for these.
      if (renewed.length) store(renewed, [], false);
      if (kept) askPersistence();
      queue.changed();
      removeRunDependency('drives');
    }).catch((error) => {
      showFailure('Die Dateien der Diskette fehlen auf dem Server (' + error.message + ').');
    });
  });

  // Writes begin at the change itself; leaving the page only retries what failed.
  const flush = () => {
    if (queue.unsaved().length) store([]);
  };
  window.addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && flush());

  return {
    exists, store, writeFile, removeFile,
    barrier: queue.barrier, why: queue.why, forget: queue.forget, changed: queue.changed, onChange: queue.onChange,
  };
})();
