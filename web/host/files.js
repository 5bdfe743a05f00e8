// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Files: .ZEC files brought onto C: (chosen, dropped, given to the installed
// app, or out of a zip), the list of C:'s files to take, the backup zip.
(function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;
  const exists = hostStorage.exists;
  const writeFile = hostStorage.writeFile;
  const removeFile = hostStorage.removeFile;
  const dosName = hostNames.dosName;
  const zip = hostZip.zip;
  const unzip = hostZip.unzip;

  const freeName = (name, taken) => hostNames.freeName(name, taken, (n) => exists('/C/' + n));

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
    writeFile(path, bytes);
    await zm.whenSynced();
    const why = hostStorage.why(path);
    if (!why) return name + ' liegt jetzt auf C:.';
    // Storage refused it: the drive stays as it was.
    hostStorage.forget(path);
    if (before) writeFile(path, before);
    else removeFile(path);
    await zm.whenSynced();
    hostStorage.forget(path);
    hostStorage.changed();
    listFiles();
    return '„' + original + '“ nicht übernommen: ' + why;
  }

  function bring(fileList) {
    const files = Array.from(fileList);
    const zips = files.filter((f) => /\.zip$/i.test(f.name));
    const plain = files.filter((f) => !/\.zip$/i.test(f.name));
    // Told in the one notice of the whole drop, with what the rest gave.
    const unreadable = [];
    zm.bringing = Promise.all(zips.map((z) => z.arrayBuffer().then((b) => unzip(new Uint8Array(b), 65536)).catch(() => {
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
      if (hostStorage.why('/C/' + n)) item.append(' (nicht gesichert)');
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
  hostStorage.onChange(listFiles);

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
})();
