// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Printing: each job the program prints on LPT1 an entry beside the screen.
(function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;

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
})();
