// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// The storage queue: the drives' writes, each begun at once as a transaction
// of its own, what failed retried along with the next write, and the barrier
// the screen asks before it shows a frame (a module without the page's
// objects, tested by node).
const hostQueue = (function () {
  'use strict';

  /**
   * @typedef {object} Storage
   * @property {(drive: string, puts: string[], deletes: string[], answer: (error: any) => void) => boolean} transact
   *   begins one transaction (false when the drive has no database); answers once, null or the error
   * @property {(path: string) => string | undefined} driveOf  the drive folder of a path, if any
   * @property {(path: string) => boolean} exists  whether memory has the path now
   * @property {() => boolean} kept  whether the drives are meant to be in the browser's storage
   * @property {(error: any) => string} reason  the user's words for a failed write
   */

  /** @param {Storage} storage */
  function create(storage) {
    /** @type {Map<string, string>} path -> why its last write failed */
    const unsaved = new Map();
    let pending = 0;  // transactions begun and not yet answered
    let holding = 0;  // those of them the screen waits for
    /** @type {((error: Error | null) => void)[]} */
    let syncWaiters = [];
    /** @type {{ passed: Promise<void>, pass: () => void } | null} */
    let barrier = null;
    /** @type {(() => void)[]} told when what is unsaved or written may have changed */
    const changeListeners = [];
    const changed = () => changeListeners.forEach((listener) => listener());

    /** @param {string} drive @param {string[]} puts @param {string[]} deletes @param {boolean} holds */
    function write(drive, puts, deletes, holds) {
      return new Promise((resolve) => {
        let answered = false;
        /** @param {any} error */
        const finish = (error) => {
          if (answered) return;
          answered = true;
          pending--;
          if (holds) holding--;
          if (error) {
            const why = storage.reason(error);
            puts.forEach((p) => unsaved.set(p, why));
          } else {
            puts.concat(deletes).forEach((p) => unsaved.delete(p));
          }
          changed();
          resolve(error || null);
          if (!holding && barrier) barrier.pass();
          if (!pending) settled();
        };
        pending++;
        if (holds) holding++;
        if (storage.transact(drive, puts, deletes, finish)) return;
        // Memory mode, or the storage went away: the files live in memory only.
        pending--;
        if (holds) holding--;
        answered = true;
        if (storage.kept()) {
          puts.forEach((p) => unsaved.set(p, 'Der Speicher des Browsers ist nicht mehr da.'));
          changed();
        }
        resolve(storage.kept() ? new Error('no database') : null);
      });
    }

    // Writes `puts` as memory has them now and deletes `deletes` (with all
    // below them), one transaction per drive; retries what failed before.
    // `holds`: the screen waits for it (the program's changes; not the
    // page's own renewal of the disk). Resolves to null or an error.
    /** @param {string[]} puts @param {string[]} [deletes] @param {boolean} [holds] @returns {Promise<Error | null>} */
    function store(puts, deletes = [], holds = true) {
      /** @type {Map<string, { puts: string[], deletes: string[] }>} */
      const byDrive = new Map();
      /** @param {string} p @param {'puts' | 'deletes'} kind */
      const add = (p, kind) => {
        const d = storage.driveOf(p);
        if (!d) return;
        let writes = byDrive.get(d);
        if (!writes) byDrive.set(d, (writes = { puts: [], deletes: [] }));
        writes[kind].push(p);
      };
      unsaved.forEach((why, p) => {
        if (!puts.includes(p) && !deletes.includes(p)) add(p, storage.exists(p) ? 'puts' : 'deletes');
      });
      puts.forEach((p) => add(p, 'puts'));
      deletes.forEach((p) => add(p, 'deletes'));
      const all = Array.from(byDrive, ([d, w]) => write(d, w.puts, w.deletes, holds));
      changed();
      return Promise.all(all).then((errors) => errors.find((e) => e) || null);
    }

    function settled() {
      changed();
      const waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach((w) => w(unsaved.size ? new Error('unsaved') : null));
    }

    return {
      store,
      /** Resolves when every write begun has been answered: null, or an
       * error when some file is not in the browser's storage.
       * @returns {Promise<Error | null>} */
      whenSynced: () =>
        pending ? new Promise((resolve) => syncWaiters.push(resolve)) : Promise.resolve(unsaved.size ? new Error('unsaved') : null),
      /** Null when no write the screen waits for is under way; else the
       * promise that every such write begun so far has been answered.
       * @returns {Promise<void> | null} */
      barrier: () => {
        if (!holding) return null;
        if (!barrier) {
          /** @type {() => void} */
          let pass = () => {};
          /** @type {Promise<void>} */
          const passed = new Promise((resolve) => (pass = () => resolve()));
          barrier = {
            passed,
            pass: () => {
              barrier = null;
              pass();
            },
          };
        }
        return barrier.passed;
      },
      /** Why the last write of `path` failed, if it did. @param {string} path */
      why: (path) => unsaved.get(path),
      /** Forgets the failure of `path` (its change was undone). @param {string} path */
      forget: (path) => {
        unsaved.delete(path);
      },
      /** @returns {[string, string][]} every path not in storage and why, in the order of failing */
      unsaved: () => Array.from(unsaved),
      /** Tells the listeners that what memory holds changed otherwise (the drives loaded). */
      changed,
      /** @param {() => void} listener */
      onChange: (listener) => {
        changeListeners.push(listener);
      },
    };
  }

  return { create };
})();
