// SPDX-License-Identifier: GPL-2.0-or-later
// The page's accessible layer as a blind user and a keyboard user meet it:
// read through chromium's accessibility tree only, worked through the DOM
// (never at a canvas coordinate), every value against the headless host's
// `semantics` dump of the same steps, and axe-core's WCAG 2.1 A/AA rules on
// every screen of the walk.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const ts = require('./support');

const date = '1995-12-24';
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
let server, browser;
ts.serveForTests((s, b) => ([server, browser] = [s, b]));

async function freshPage(file = '') {
  const opened = await ts.freshPage(browser, server.url + file + '?date=' + date);
  opened.page.cdp = await opened.page.createCDPSession();
  return opened;
}

// Until the program waits again with everything taken, twice over (a
// control's button goes up once the program saw it down).
async function settle(page) {
  for (let i = 0; i < 3; i++) {
    await page.evaluate(() => zm.whenIdle());
    await new Promise((r) => setTimeout(r, 40));
  }
  await page.evaluate(() => zm.whenIdle());
  await page.evaluate(() => zm.whenMeaning());
}

// --- The accessibility tree ---------------------------------------------------

// Chromium's tree with the ignored nodes left out: {role, name, children, dom}.
async function axTree(page) {
  const { nodes } = await page.cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const make = (n) => {
    const kids = [];
    for (const id of n.childIds || []) {
      const c = byId.get(id);
      if (!c) continue;
      if (c.ignored) kids.push(...make(c).children);
      else kids.push(make(c));
    }
    return { role: n.role && n.role.value, name: (n.name && n.name.value) || '', children: kids, dom: n.backendDOMNodeId, raw: n };
  };
  return make(nodes[0]);
}
function all(node, test, out = []) {
  if (test(node)) out.push(node);
  node.children.forEach((c) => all(c, test, out));
  return out;
}
// The newest node of `role` named `name` (inside `within`).
function find(within, role, name) {
  const found = all(within, (n) => n.role === role && (name === undefined || n.name === name));
  return found.length ? found[found.length - 1] : null;
}
function must(within, role, name) {
  const n = find(within, role, name);
  assert.ok(n, `no ${role} "${name}" in the accessibility tree`);
  return n;
}
// What a node says: its text, or for a group what it holds.
function text(node) {
  if (node.role === 'StaticText') return node.name;
  return node.children.map(text).join('');
}
// A value is one line, its name first: "Höchstwert in Promille: 2,40".
function valueOf(within, name) {
  const found = all(within, (n) => n.role === 'StaticText' && n.name.startsWith(name + ': '));
  assert.ok(found.length, `no value "${name}: …" in the accessibility tree`);
  return found[found.length - 1].name.slice(name.length + 2);
}
const hasValue = (within, name) => all(within, (n) => n.role === 'StaticText' && n.name.startsWith(name + ': ')).length > 0;
// A field is a text input: its value.
const fieldValue = (node) => (node.raw.value ? String(node.raw.value.value) : '');
const property = (node, name) => {
  const p = (node.raw.properties || []).find((x) => x.name === name);
  return p ? p.value.value : undefined;
};
// A cell as read, without the comma that keeps it apart from the next.
const cell = (node) => text(node).replace(/, $/, '');
// The PC's screen: the region named "Bildschirm" (the page has regions of its own).
const screenOf = (tree) => {
  const n = all(tree, (x) => x.role === 'region' && x.name.startsWith('Bildschirm')).pop();
  assert.ok(n, 'no region "Bildschirm" in the accessibility tree');
  return n;
};

// Clicks the DOM element of an accessibility node as a screen reader does,
// with the focus on it.
async function activate(page, node) {
  const { object } = await page.cdp.send('DOM.resolveNode', { backendNodeId: node.dom });
  await page.cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.focus(); this.click(); }' });
  await settle(page);
}
async function focusNode(page, node) {
  const { object } = await page.cdp.send('DOM.resolveNode', { backendNodeId: node.dom });
  await page.cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.focus(); }' });
}
async function press(page, role, name, within) {
  const tree = within || screenOf(await axTree(page));
  await activate(page, must(tree, role, name));
}
async function typeText(page, t) {
  for (const c of t) {
    await page.keyboard.type(c);
    await settle(page);
  }
}
async function key(page, k) {
  await page.keyboard.press(k);
  await settle(page);
}
// What the live regions said, each line as a screen reader gets it (the
// messages of one moment are one line), in order.
const lines = async (page) => {
  await page.evaluate(() => zm.whenMeaning());
  return page.evaluate(() => zm.spoken.map((l) => l.text));
};
// Every message said, one by one (through the accessibility tree).
const messages = async (page) => {
  await page.evaluate(() => zm.whenMeaning());
  const tree = await axTree(page);
  const parts = (region) => all(region, (n) => n.role === 'paragraph')
    .flatMap((p) => all(p, (n) => n.role === 'StaticText').map((n) => n.name).filter((t) => t.trim()));
  return parts(must(tree, 'log', 'Meldungen')).concat(parts(must(tree, 'alert', 'Dringende Meldungen')));
};

// axe-core's WCAG 2.1 A and AA rules over the page as it stands.
async function noViolations(page, where) {
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(axeSource);
  const result = await page.evaluate(() =>
    axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepStrictEqual(found, [], where);
}

// --- The headless host's dump of the same steps ------------------------------

function headless(program, name, script) {
  const lines = script.filter((l) => l);
  const run = ts.runHeadless(program, name, lines.join('\n'), { RETROPC_DATE: date });
  assert.strictEqual(run.status, 3, run.stderr);
  return (n) => JSON.parse(fs.readFileSync(path.join(run.dir, n + '.json'), 'utf8'));
}
function dumpNode(dump, role, name) {
  let found = null;
  const walk = (n) => {
    if (n.role === role && (name === undefined || n.name === name)) found = n;
    (n.children || []).forEach(walk);
  };
  walk(dump);
  assert.ok(found, `no ${role} "${name}" in the headless dump`);
  return found;
}

const kLoad = ['key Ctrl-L', 'key Ctrl-E', 'type MUSTER1', 'key Enter'];

test('a blind user loads MUSTER1, reads the curve, changes the person, saves; every value as headless', async () => {
  const { context, page } = await freshPage();
  const dump = headless('ZECHOMAT.EXE', 'a11y_walk', [
    'semantics %D/main.json',
    'key Ctrl-L', 'semantics %D/list.json', 'key Esc',
    ...kLoad, 'semantics %D/loaded.json',
    'click 215 45', 'semantics %D/bac.json',
    'click 600 165', 'semantics %D/person.json',
    'click 220 255', 'click 220 255', 'semantics %D/lighter.json',
    'key Esc', 'semantics %D/closed.json',
    'key Esc', 'key Ctrl-S', 'semantics %D/save.json',
    'key Ctrl-E', 'key Ctrl-L', 'type ABEND', 'key Enter', 'key Enter', 'semantics %D/saved.json',
  ]);
  const value = (d, name) => dumpNode(d, 'value', name).value;

  let screen = screenOf(await axTree(page));
  assert.strictEqual(valueOf(screen, 'Datei'), value(dump('main'), 'Datei'));
  const buttons = all(screen, (n) => n.role === 'button').map((n) => n.name);
  const dumped = [];
  (function walk(n) { if (n.role === 'button') dumped.push(n.name); (n.children || []).forEach(walk); })(dump('main'));
  assert.deepStrictEqual(buttons.slice().sort(), dumped.slice().sort());
  await noViolations(page, 'main screen');

  // The file list: its rows are options; MUSTER1's row, then the dialog's Laden.
  await press(page, 'button', 'Laden');
  screen = screenOf(await axTree(page));
  const list = must(must(screen, 'dialog', 'LADEN'), 'listbox', 'Dateien');
  const rows = all(list, (n) => n.role === 'option').map((n) => n.name.trim());
  assert.deepStrictEqual(rows.slice().sort(), dumpNode(dump('list'), 'list', 'Dateien').children.map((o) => o.name.trim()).sort());
  await noViolations(page, 'file list');
  const muster1 = all(list, (n) => n.role === 'option' && /^MUSTER1\b/.test(n.name))[0];
  assert.ok(muster1, rows.join(', '));
  await activate(page, muster1);
  screen = screenOf(await axTree(page));
  assert.strictEqual(property(must(screen, 'option', muster1.name), 'selected'), true);
  await press(page, 'button', 'Laden', must(screen, 'dialog', 'LADEN'));
  screen = screenOf(await axTree(page));
  assert.strictEqual(find(screen, 'dialog', 'LADEN'), null);
  assert.strictEqual(valueOf(screen, 'Datei'), value(dump('loaded'), 'Datei'));
  assert.ok((await messages(page)).includes(dumpNode(dump('loaded'), 'status').value), (await messages(page)).join(' | '));

  // The blood-alcohol window: the peak, and the curve as a table.
  await press(page, 'button', 'Blutalkohol');
  screen = screenOf(await axTree(page));
  const bac = must(screen, 'dialog', 'BLUTALKOHOLKONZENTRATION / ZEIT');
  assert.strictEqual(valueOf(bac, 'Höchstwert in Promille'), '2,40');
  assert.strictEqual(value(dump('bac'), 'Höchstwert in Promille'), '2,40');
  const table = must(bac, 'table', 'Blutalkohol im Verlauf');
  const tableRows = all(table, (n) => n.role === 'row').map((r) => r.children.map(cell));
  const dumpTable = dumpNode(dump('bac'), 'table', 'Blutalkohol im Verlauf');
  assert.deepStrictEqual(tableRows[0], dumpTable.columns);
  assert.strictEqual(tableRows.length, 25);
  assert.deepStrictEqual(tableRows.slice(1), dumpTable.children.map((r) => r.cells));
  assert.strictEqual(tableRows[4][1], '2,40');
  await noViolations(page, 'blood-alcohol window');

  // The person: weight, height, sex; two steps lighter; closed, the new peak.
  await press(page, 'button', 'Person', bac);
  screen = screenOf(await axTree(page));
  const person = must(screen, 'dialog', 'PERSON');
  for (const name of ['Gewicht in kg', 'Größe in cm', 'Geschlecht'])
    assert.strictEqual(valueOf(person, name), value(dump('person'), name), name);
  assert.deepStrictEqual(['88', '182', 'männlich'], ['Gewicht in kg', 'Größe in cm', 'Geschlecht'].map((n) => valueOf(person, n)));
  await noViolations(page, 'person dialog');
  await press(page, 'button', 'Gewicht weniger', person);
  await press(page, 'button', 'Gewicht weniger');
  screen = screenOf(await axTree(page));
  assert.strictEqual(valueOf(must(screen, 'dialog', 'PERSON'), 'Gewicht in kg'), value(dump('lighter'), 'Gewicht in kg'));
  await press(page, 'button', 'Schließen', must(screen, 'dialog', 'PERSON'));
  screen = screenOf(await axTree(page));
  assert.strictEqual(find(screen, 'dialog', 'PERSON'), null);
  const peak = valueOf(screen, 'Höchstwert in Promille');
  assert.strictEqual(peak, value(dump('closed'), 'Höchstwert in Promille'));
  assert.notStrictEqual(peak, '2,40');
  assert.ok((await messages(page)).includes('Höchstwert ' + peak + ' Promille'));

  // Saved under a new name: the field takes the typing, the status tells.
  await press(page, 'button', 'Schließen', must(screen, 'dialog', 'BLUTALKOHOLKONZENTRATION / ZEIT'));
  await press(page, 'button', 'Speichern');
  screen = screenOf(await axTree(page));
  const field = must(must(screen, 'dialog', 'SPEICHERN'), 'textbox', 'Dateiname');
  assert.strictEqual(fieldValue(field), dumpNode(dump('save'), 'textbox', 'Dateiname').value);
  await noViolations(page, 'save dialog');
  await focusNode(page, field);
  await key(page, 'Enter');  // editing starts
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Control');
  await settle(page);
  await typeText(page, 'ABEND');
  screen = screenOf(await axTree(page));
  assert.strictEqual(fieldValue(must(screen, 'textbox', 'Dateiname')), 'ABEND');
  await key(page, 'Enter');
  await press(page, 'button', 'Speichern', must(screenOf(await axTree(page)), 'dialog', 'SPEICHERN'));
  screen = screenOf(await axTree(page));
  assert.strictEqual(valueOf(screen, 'Datei'), value(dump('saved'), 'Datei'));
  assert.ok((await lines(page)).pop().includes(dumpNode(dump('saved'), 'status').value), (await lines(page)).join(' | '));
  assert.ok((await page.evaluate(() => zm.names('/C'))).includes('ABEND.ZEC'));
  await noViolations(page, 'main screen after saving');
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('the other screens of ZECHOMAT break no WCAG 2.1 A/AA rule: info, lexicon, calculator, drink, hour, question', async () => {
  const { context, page } = await freshPage();
  const screens = [
    ['Info', 'PROGRAMM-INFO'], ['Lexikon', 'MINI-LEXIKON'], ['Rechner', 'Taschenrechner'],
  ];
  for (const [button, dialog] of screens) {
    await press(page, 'button', button);
    must(screenOf(await axTree(page)), 'dialog', dialog);
    await noViolations(page, dialog);
    await key(page, 'Escape');
  }
  await press(page, 'button', 'Blutalkohol');
  for (const [button, dialog, role] of [['Bier', 'GETRÄNKE SPEZIFIKATION', 'dialog'], ['Stunde 4', 'KONSUM STUNDE 4', 'dialog'], ['Zurücksetzen', 'ALLE DATEN ZURÜCKSETZEN', 'alertdialog']]) {
    await press(page, 'button', button);
    must(screenOf(await axTree(page)), role, dialog);
    await noViolations(page, dialog);
    await key(page, 'Escape');
  }
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('INSTALL read aloud: the menu, the manual\'s first lines, a typed path, the directory question', async () => {
  const { context, page } = await freshPage('install.html');
  const dump = headless('INSTALL.EXE', 'a11y_install', [
    'semantics %D/menu.json', 'key Down', 'key Enter', 'semantics %D/manual.json', 'key Esc',
    'key Up', 'key Enter', 'semantics %D/path.json', 'key Ctrl-L', 'type C:\\ABEND\\', 'key Enter', 'semantics %D/question.json',
  ]);
  let screen = screenOf(await axTree(page));
  const menu = must(screen, 'listbox', 'Menü');
  const options = all(menu, (n) => n.role === 'option');
  assert.deepStrictEqual(options.map((o) => o.name), dumpNode(dump('menu'), 'list', 'Menü').children.map((o) => o.name));
  assert.strictEqual(options.find((o) => property(o, 'selected')).name, 'Programm installieren');
  await noViolations(page, 'INSTALL menu');

  // The focus is on the selected line; Down moves the selection and the focus.
  await focusNode(page, options[0]);
  await key(page, 'ArrowDown');
  const focused = await page.evaluate(() => document.activeElement.textContent);
  assert.strictEqual(focused, 'Dokumentation anzeigen');
  await key(page, 'Enter');
  screen = screenOf(await axTree(page));
  const lines = all(must(screen, 'group', 'Bildschirmtext'), (n) => n.role === 'StaticText').map((n) => n.name);
  const rows = dump('manual').rows.filter((r) => r.trim());
  assert.deepStrictEqual(lines.slice(0, 5), rows.slice(0, 5));
  assert.match(lines.join('\n'), /Z E C H O M A T {3}1\.01 {3}- {3}HANDBUCH/);
  await noViolations(page, 'INSTALL manual');
  await key(page, 'Escape');

  // Back at the menu: Programm installieren, by a click on its row.
  screen = screenOf(await axTree(page));
  await activate(page, must(screen, 'option', 'Programm installieren'));
  screen = screenOf(await axTree(page));
  const target = must(screen, 'textbox', 'Zielverzeichnis');
  assert.strictEqual(fieldValue(target), dumpNode(dump('path'), 'textbox', 'Zielverzeichnis').value);
  assert.strictEqual(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Zielverzeichnis');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Control');
  await settle(page);
  await typeText(page, 'C:\\ABEND\\');
  assert.strictEqual(fieldValue(must(screenOf(await axTree(page)), 'textbox', 'Zielverzeichnis')), 'C:\\ABEND\\');
  await key(page, 'Enter');
  screen = screenOf(await axTree(page));
  const question = must(screen, 'alertdialog', dumpNode(dump('question'), 'dialog').name);
  // The focus goes into the question, which says its answers steadily.
  assert.strictEqual(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'VERZEICHNIS NEU ANLEGEN');
  assert.strictEqual(question.raw.description && question.raw.description.value, '[J/N]');
  await noViolations(page, 'INSTALL question');
  await activate(page, must(question, 'button', 'Ja'));
  await page.waitForFunction(() => zm.names('/C/ABEND').includes('ZECHOMAT.EXE'), { timeout: 30000 });
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('keyboard alone: Tab reaches every control in reading order, and a whole evening needs no pointer', async () => {
  const { context, page } = await freshPage();
  await page.evaluate(() => {
    window.pointer = 0;
    // What a screen reader calls the focused control of the layer.
    window.nameOf = (e) => !e.closest('#meaning') ? null
      : e.tagName === 'BUTTON' ? e.firstElementChild.textContent : e.getAttribute('aria-label') || e.textContent;
    ['pointerdown', 'pointermove', 'mousedown', 'mousemove'].forEach((t) => window.addEventListener(t, () => window.pointer++, true));
  });
  // Tab from the page's start runs through the screen's buttons as they lie.
  const tabs = async (n) => {
    const names = [];
    for (let i = 0; i < n; i++) {
      await page.keyboard.press('Tab');
      names.push(await page.evaluate(() => (window.nameOf(document.activeElement) || '-')));
    }
    return names;
  };
  assert.deepStrictEqual(await tabs(9), ['Schließen', 'Beenden', 'Laden', 'Speichern', 'Info', 'Lexikon', 'Blutalkohol', 'Rechner', '-']);
  const focusOn = async (name) => {
    for (let i = 0; i < 80; i++) {
      await page.keyboard.press('Tab');
      const here = await page.evaluate(() => window.nameOf(document.activeElement));
      if (here === name) return;
    }
    throw new Error('Tab never reached ' + name);
  };
  const enter = (name) => focusOn(name).then(() => key(page, 'Enter'));
  const read = (role, name) => page.evaluate((n) => {
    const e = [...document.querySelectorAll('#meaning .screen div')].filter((x) => !x.children.length && x.textContent.startsWith(n + ': ')).pop();
    return e ? e.textContent.slice(n.length + 2) : null;
  }, name);

  // Load: the file list's field takes the name.
  await enter('Laden');
  await enter('Dateiname');
  await typeText(page, 'MUSTER1');
  await key(page, 'Enter');
  assert.strictEqual(await read('group', 'Datei'), 'MUSTER1');
  // A drink: beer's glass one step smaller.
  await enter('Blutalkohol');
  assert.strictEqual(await read('group', 'Höchstwert in Promille'), '2,40');
  await enter('Bier');
  const glass = await read('group', 'Bier, Glasgröße in cl');
  await enter('Glasgröße weniger');
  assert.notStrictEqual(await read('group', 'Bier, Glasgröße in cl'), glass);
  await key(page, 'Escape');
  // The person, a woman now; the hour dialog of hour 4, a glass of wine more.
  await enter('Person');
  await enter('Frau');
  assert.strictEqual(await read('group', 'Geschlecht'), 'weiblich');
  await key(page, 'Escape');
  await enter('Stunde 4');
  await enter('Wein mehr');
  assert.strictEqual(await read('group', 'Wein, Gläser'), '1');
  await key(page, 'Escape');
  const peak = await read('group', 'Höchstwert in Promille');
  assert.notStrictEqual(peak, '2,40');
  await key(page, 'Escape');
  // Saved as ABEND.
  await enter('Speichern');
  await enter('Dateiname');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Control');
  await typeText(page, 'ABEND');
  await key(page, 'Enter');
  await enter('Speichern');
  assert.strictEqual(await read('group', 'Datei'), 'ABEND');
  assert.ok((await page.evaluate(() => zm.names('/C'))).includes('ABEND.ZEC'));
  assert.strictEqual(await page.evaluate(() => window.pointer), 0);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test('the layer leaves the picture as it is and costs nothing while the screen stands still', async () => {
  const { context, page } = await freshPage();
  await press(page, 'button', 'Blutalkohol');
  const trees = await page.evaluate(() => {
    window.treeCount = 0;
    const tree = Module.zmMeaning.tree;
    Module.zmMeaning.tree = function () { window.treeCount++; return tree.apply(this, arguments); };
    return window.treeCount;
  });
  // The pointer over the picture moves no node: no tree is handed over.
  const [x, y] = await ts.pagePoint(page, 320, 300);
  for (let i = 0; i < 20; i++) await page.mouse.move(x + i, y);
  await settle(page);
  assert.strictEqual(await page.evaluate(() => window.treeCount), trees);
  // The layer's elements draw nothing: every pixel of theirs is transparent.
  const seen = await page.evaluate(() => [...document.querySelectorAll('#meaning *')].map((e) => getComputedStyle(e))
    .filter((s) => s.color !== 'rgba(0, 0, 0, 0)' || (s.backgroundColor !== 'rgba(0, 0, 0, 0)')).length);
  assert.strictEqual(seen, 0);
  await context.close();
});

test('over the toolbar: a hover help drawn again hands over no tree, and the focus frame shows over the picture', async () => {
  const { context, page } = await freshPage();
  const node = await page.evaluate(() => zm.meaning.children.find((n) => n.role === 'button' && n.name === 'Speichern'));
  const [x1, y1] = await ts.pagePoint(page, node.rect[0] + 3, node.rect[1] + 3);
  const [x2, y2] = await ts.pagePoint(page, node.rect[2] - 3, node.rect[3] - 3);
  await page.mouse.move(x1, y1);
  await settle(page);
  const said = await page.evaluate(() => {
    window.treeCount = 0;
    const tree = Module.zmMeaning.tree;
    Module.zmMeaning.tree = function () { window.treeCount++; return tree.apply(this, arguments); };
    return zm.announcements.length;
  });
  for (let i = 1; i <= 10; i++) {
    await page.mouse.move(x1 + ((x2 - x1) * i) / 10, y1 + ((y2 - y1) * i) / 10);
    await settle(page);
  }
  assert.strictEqual(await page.evaluate(() => window.treeCount), 0);
  assert.strictEqual(await page.evaluate(() => zm.announcements.length), said);
  // The frame round the focused control lies over the picture.
  while (!(await page.evaluate(() => document.activeElement.textContent.startsWith('Speichern')))) await page.keyboard.press('Tab');
  const r = await page.evaluate(() => document.getElementById('meaning-ring').getBoundingClientRect().toJSON());
  const file = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'zechomat-ring-')), 'ring.png');
  await page.screenshot({ clip: { x: r.x, y: r.y, width: 1, height: 1 }, path: file });
  assert.deepStrictEqual([...ts.readPng(file).rgb], [255, 255, 0]);
  await context.close();
});

test('Tab and Shift-Tab reach every control of every screen of ZECHOMAT, line by line', async () => {
  const { context, page } = await freshPage();
  // The controls of the PC's tree: buttons, fields, one stop per list; of
  // the newest dialog alone while one is open (the rest is inert, as it is
  // to the program).
  const controls = () => page.evaluate(() => {
    const out = [];
    const walk = (n) => {
      if (n.role === 'button' || n.role === 'textbox') out.push(n.id);
      if (n.role === 'list' && n.children.length) out.push((n.children.find((o) => o.selected) || n.children[0]).id);
      if (n.role !== 'list') (n.children || []).forEach(walk);
    };
    const modal = zm.meaning.children.filter((n) => n.role === 'dialog').pop();
    walk(modal || zm.meaning);
    return out.sort((a, b) => a - b);
  });
  // Tab from the page's start until the focus leaves the layer: the ids
  // passed, each with its rectangle and the dialog it lies in.
  const cycle = async (backwards) => {
    // From a control put before the page's first line, or from the page's
    // first control after the layer.
    await page.evaluate(() => {
      const start = document.getElementById('start') || document.createElement('button');
      start.id = 'start';
      document.body.prepend(start);
      start.focus();
    });
    if (backwards) await page.focus('#fullscreen');
    const seen = [];
    for (let i = 0; i < 120; i++) {
      if (backwards) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (backwards) await page.keyboard.up('Shift');
      const here = await page.evaluate(() => {
        const e = document.activeElement;
        if (!e || !e.closest('#meaning') || !e.dataset.id) return null;
        const parent = e.parentElement.closest('[role="dialog"], [role="alertdialog"]');
        return { id: +e.dataset.id, parent: parent ? parent.dataset.id : 'screen' };
      });
      if (!here) {
        if (seen.length) break;
        continue;
      }
      seen.push(here);
    }
    return backwards ? seen.reverse() : seen;
  };
  const rects = () => page.evaluate(() => {
    const out = {};
    const walk = (n) => {
      if (n.id) out[n.id] = n.rect;
      (n.children || []).forEach(walk);
    };
    walk(zm.meaning);
    return out;
  });
  const screens = [
    ['main screen', []], ['file list', ['Laden']], ['program info', ['Info']], ['lexicon', ['Lexikon']],
    ['calculator', ['Rechner']], ['blood-alcohol window', ['Blutalkohol']], ['person', ['Blutalkohol', 'Person']],
    ['drink', ['Blutalkohol', 'Wein']], ['hour', ['Blutalkohol', 'Stunde 7']],
    ['question', ['Blutalkohol', 'Zurücksetzen']], ['save name', ['Speichern']],
  ];
  for (const [name, path] of screens) {
    await page.reload();
    await ts.settle(page);
    for (const button of path) await press(page, 'button', button);
    const forward = await cycle(false);
    const expected = await controls();
    assert.ok(expected.length > 0, name);
    assert.deepStrictEqual(forward.map((s) => s.id).sort((a, b) => a - b), expected, name);
    assert.deepStrictEqual((await cycle(true)).map((s) => s.id), forward.map((s) => s.id), name + ', backwards');
    // Within a dialog (or the screen) no control comes after one on a lower line.
    const r = await rects();
    for (let i = 1; i < forward.length; i++) {
      const a = forward[i - 1], b = forward[i];
      if (a.parent === b.parent)
        assert.ok(r[b.id][3] >= r[a.id][1], `${name}: ${JSON.stringify(r[b.id])} after ${JSON.stringify(r[a.id])}`);
    }
  }
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

// --- A whole evening as a screen reader meets it ------------------------------

// The focused node of the accessibility tree.
async function focused(page) {
  const found = all(await axTree(page), (n) => property(n, 'focused') === true);
  return found.length ? found[found.length - 1] : null;
}
// A screen reader's browse mode reads the document with the focus left on
// it: `blur` takes the focus away before each step, and a control is then
// worked as such a reader works it (a click, no focus).
async function work(page, node, blur) {
  if (!blur) return activate(page, node);
  const { object } = await page.cdp.send('DOM.resolveNode', { backendNodeId: node.dom });
  await page.cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.click(); }' });
  await settle(page);
}
const blurred = (page) => page.evaluate(() => document.activeElement && document.activeElement.blur());
async function ctrl(page, letter) {
  await page.keyboard.down('Control');
  await page.keyboard.press('Key' + letter);
  await page.keyboard.up('Control');
  await settle(page);
}

for (const blur of [false, true]) {
  test(`a whole evening through the accessibility tree${blur ? ', the focus taken away before each step' : ''}: load, read, change the weight, save, quit when asked`, async () => {
    const { context, page } = await freshPage();
    const step = async (what) => {
      if (blur) await blurred(page);
      await what();
      return screenOf(await axTree(page));
    };
    const focusIs = async (role, name, where) => {
      const f = await focused(page);
      assert.ok(f, where + ': nothing focused');
      assert.deepStrictEqual([f.role, f.role === 'option' ? f.name.trim() : f.name], [role, name], where);
    };
    const heardSince = async (n) => (await lines(page)).slice(n);
    let said = 0;

    // The file list: the focus on its selected row, the dialog not said twice.
    let screen = await step(() => press(page, 'button', 'Laden'));
    const list = must(must(screen, 'dialog', 'LADEN'), 'listbox', 'Dateien');
    await focusIs('option', 'MUSTER1.ZEC', 'the list opened');
    assert.ok(!(await heardSince(said)).some((l) => /(^| )LADEN( |$)/.test(l)), 'the dialog is said by the focus alone');
    screen = await step(() => work(page, all(list, (n) => n.role === 'option' && /^MUSTER1\b/.test(n.name))[0], blur));
    screen = await step(() => work(page, must(must(screen, 'dialog', 'LADEN'), 'button', 'Laden'), blur));
    assert.strictEqual(find(screen, 'dialog', 'LADEN'), null);
    await focusIs('button', 'Laden', 'loaded: back on the toolbar\'s Laden');
    assert.strictEqual(valueOf(screen, 'Datei'), 'MUSTER1');
    // Both messages of the load, in the program's order, in one line.
    let heard = await heardSince(said);
    assert.ok(heard.some((l) => /BITTE WARTEN, LADE DATEI\.\. OK - DATEN IM SPEICHER/.test(l)), heard.join(' | '));
    said += heard.length;

    // The peak with its name, the curve's header and rows read apart.
    screen = await step(() => work(page, must(screen, 'button', 'Blutalkohol'), blur));
    const bac = must(screen, 'dialog', 'BLUTALKOHOLKONZENTRATION / ZEIT');
    must(bac, 'StaticText', 'Höchstwert in Promille: 2,40');
    const rows = all(must(bac, 'table', 'Blutalkohol im Verlauf'), (n) => n.role === 'row').map((r) => r.children.map(text).join(''));
    assert.strictEqual(rows[0], 'Stunde, Promille, Bier, Wein, Klarer');
    assert.match(rows[4], /^4, 2,40, \d+, \d+, \d+$/);
    said = (await lines(page)).length;

    // Two steps heavier (2 kg each), each said.
    screen = await step(() => work(page, must(bac, 'button', 'Person'), blur));
    let person = must(screen, 'dialog', 'PERSON');
    const weight = Number(valueOf(person, 'Gewicht in kg'));
    for (const more of [1, 2]) {
      screen = await step(() => work(page, must(must(screen, 'dialog', 'PERSON'), 'button', 'Gewicht mehr'), blur));
      heard = await heardSince(said);
      assert.deepStrictEqual(heard, [`Gewicht in kg: ${weight + 2 * more}`]);
      said += heard.length;
    }
    // Esc: back in the window, on the button that opened the person; the new peak, said once.
    screen = await step(() => key(page, 'Escape'));
    assert.strictEqual(find(screen, 'dialog', 'PERSON'), null);
    await focusIs('button', 'Person', 'the person closed');
    const peak = valueOf(screen, 'Höchstwert in Promille');
    assert.notStrictEqual(peak, '2,40');
    heard = await heardSince(said);
    assert.strictEqual(heard.join(' ').split(peak).length - 1, 1, heard.join(' | '));
    said += heard.length;
    // Esc, Esc, Enter: the window closes, the focus is on what opened it, and
    // Enter opens it again: nothing quits.
    screen = await step(() => key(page, 'Escape'));
    await focusIs('button', 'Blutalkohol', 'the window closed');
    screen = await step(() => key(page, 'Escape'));
    if (!blur) {
      await key(page, 'Enter');
      screen = screenOf(await axTree(page));
      must(screen, 'dialog', 'BLUTALKOHOLKONZENTRATION / ZEIT');
      await key(page, 'Escape');
    }
    assert.strictEqual(await page.evaluate(() => zm.ended), false);

    // Saved under a new name: the field a text input with the focus while
    // it is edited, the free characters counted beside it.
    screen = await step(() => press(page, 'button', 'Speichern'));
    assert.strictEqual(fieldValue(must(must(screen, 'dialog', 'SPEICHERN'), 'textbox', 'Dateiname')), 'MUSTER1');
    screen = await step(() => ctrl(page, 'E'));
    await focusIs('textbox', 'Dateiname', 'editing');
    await step(() => ctrl(page, 'L'));
    await step(() => typeText(page, 'ABEND'));
    screen = screenOf(await axTree(page));
    assert.strictEqual(fieldValue(must(screen, 'textbox', 'Dateiname')), 'ABEND');
    assert.strictEqual(valueOf(screen, 'Freie Zeichen'), '3');
    screen = await step(() => key(page, 'Enter'));
    said = (await lines(page)).length;
    screen = await step(() => work(page, must(must(screen, 'dialog', 'SPEICHERN'), 'button', 'Speichern'), blur));
    assert.strictEqual(valueOf(screen, 'Datei'), 'ABEND');
    await focusIs('button', 'Speichern', 'saved: back on the toolbar\'s Speichern');
    assert.ok((await heardSince(said)).join(' ').includes('OK: DATEN GESPEICHERT'), (await heardSince(said)).join(' | '));
    assert.ok((await page.evaluate(() => zm.names('/C'))).includes('ABEND.ZEC'));

    // Quit, asked for: the end is said.
    if (blur) await blurred(page);
    const { object } = await page.cdp.send('DOM.resolveNode', { backendNodeId: must(screen, 'button', 'Beenden').dom });
    await page.cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.click(); }' });
    await page.waitForFunction(() => zm.ended && zm.spoken.some((l) => l.text.endsWith('Das Programm ist beendet.')), { timeout: 10000 });
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  });
}

// --- Stable elements, modal dialogs, the hit test, blinking ------------------

// Counts the elements the layer's screen gains and loses, and keeps every
// text it shows meanwhile.
const watchScreen = (page) => page.evaluate(() => {
  window.watched = { added: 0, removed: 0, texts: new Set() };
  const screen = document.querySelector('#meaning .screen');
  const note = () => screen.querySelectorAll('*').forEach((e) => e.children.length || watched.texts.add(e.textContent));
  note();
  new MutationObserver((changes) => {
    for (const c of changes) {
      watched.added += c.addedNodes.length;
      watched.removed += c.removedNodes.length;
    }
    note();
  }).observe(screen, { subtree: true, childList: true, characterData: true, attributes: true });
});
const watchedNow = (page) => page.evaluate(() => ({ added: watched.added, removed: watched.removed, texts: [...watched.texts] }));

test('a row, a value, a button drawn again keeps its element: the file list over moves, INSTALL over its blinking', async () => {
  const { context, page } = await freshPage();
  await press(page, 'button', 'Laden');
  const rows = () => page.evaluate(() => {
    const box = document.querySelector('#meaning [role="listbox"]');
    return { box: box.id, options: [...box.children].map((o) => o.id), focus: document.activeElement.id,
      selected: [...box.children].filter((o) => o.getAttribute('aria-selected') === 'true').map((o) => o.id) };
  });
  const first = await rows();
  assert.strictEqual(first.options.length, 3);
  assert.deepStrictEqual([first.focus], first.selected);
  for (const [k, at] of [['ArrowDown', 1], ['ArrowDown', 2], ['ArrowUp', 1]]) {
    await key(page, k);
    const now = await rows();
    assert.deepStrictEqual([now.box, now.options], [first.box, first.options], k);
    assert.deepStrictEqual([now.focus, now.selected], [first.options[at], [first.options[at]]], k);
    const list = must(screenOf(await axTree(page)), 'listbox', 'Dateien');
    assert.strictEqual(all(list, (n) => n.role === 'option').length, 3);
  }
  await context.close();

  // INSTALL: the menu's bar blinks, the question's answer field alternates.
  const install = await freshPage('install.html');
  const ipage = install.page;
  await watchScreen(ipage);
  const frames = await ipage.evaluate(() => zm.frames);
  await ipage.waitForFunction((n) => zm.frames >= n + 3, { timeout: 10000 }, frames);
  assert.deepStrictEqual(await watchedNow(ipage), { added: 0, removed: 0, texts: (await watchedNow(ipage)).texts });
  await key(ipage, 'Enter');
  await ipage.keyboard.down('Control');
  await ipage.keyboard.press('KeyL');
  await ipage.keyboard.up('Control');
  await typeText(ipage, 'C:\\ABEND\\');
  await key(ipage, 'Enter');
  await watchScreen(ipage);
  // Four rounds of "[J/N]" and "[ / ]" on the screen.
  const writes = await ipage.evaluate(() => zm.frames);
  await ipage.waitForFunction((n) => zm.frames >= n + 8, { timeout: 20000 }, writes);
  const seen = await watchedNow(ipage);
  assert.deepStrictEqual([seen.added, seen.removed], [0, 0], 'no element made or dropped');
  assert.ok(seen.texts.includes('[J/N]'), seen.texts.join(' | '));
  assert.ok(!seen.texts.some((t) => t.includes('[ / ]')), 'never the blank phase');
  assert.ok(!(await ipage.evaluate(() => zm.spoken.some((l) => l.text.includes('[ / ]')))));
  await install.context.close();
});

test('a dialog is modal to a screen reader: the window behind it inert, and back as it was when it closes', async () => {
  const { context, page } = await freshPage();
  await press(page, 'button', 'Blutalkohol');
  const ids = () => page.evaluate(() => [...document.querySelectorAll('#meaning .screen [data-id]')].filter((e) => !e.closest('[inert]')).map((e) => e.id));
  const behind = await ids();
  await press(page, 'button', 'Stunde 4');
  let screen = screenOf(await axTree(page));
  const hour = must(screen, 'dialog', 'KONSUM STUNDE 4');
  assert.strictEqual(property(hour, 'modal'), true);
  // Nothing of the blood-alcohol window, nor the toolbar, is in the tree;
  // the screen's lines (the keys, the status, the date) still are.
  assert.strictEqual(find(screen, 'dialog', 'BLUTALKOHOLKONZENTRATION / ZEIT'), null);
  assert.strictEqual(find(screen, 'table'), null);
  assert.strictEqual(find(screen, 'button', 'Laden'), null);
  assert.ok(hasValue(screen, 'Datum'));
  const outside = all(screen, (n) => n.role === 'button' && !all(hour, (m) => m === n).length);
  assert.deepStrictEqual(outside.map((n) => n.name), []);
  await noViolations(page, 'the hour over the window');
  await key(page, 'Escape');
  assert.deepStrictEqual(await ids(), behind);
  must(screenOf(await axTree(page)), 'table', 'Blutalkohol im Verlauf');
  await context.close();
});

test('the accessibility hit test at the middle of each toolbar button finds that button', async () => {
  const { context, page } = await freshPage();
  const buttons = await page.evaluate(() => zm.meaning.children.filter((n) => n.role === 'button'));
  assert.strictEqual(buttons.length, 8);
  for (const b of buttons) {
    const [x, y] = await ts.pagePoint(page, (b.rect[0] + b.rect[2]) / 2, (b.rect[1] + b.rect[3]) / 2);
    // As the browser's accessibility hit test looks (where the pointer would
    // land), then up to the nearest node a screen reader sees.
    const hit = await page.cdp.send('DOM.getNodeForLocation', { x: Math.round(x), y: Math.round(y) });
    const { nodes } = await page.cdp.send('Accessibility.getPartialAXTree', { backendNodeId: hit.backendNodeId, fetchRelatives: true });
    const seen = nodes.filter((n) => !n.ignored);
    const own = seen.find((n) => n.backendDOMNodeId === hit.backendNodeId) ||
      seen.find((n) => n.role && n.role.value === 'button');
    assert.ok(own, b.name);
    assert.deepStrictEqual([own.role.value, own.name.value], ['button', b.name], b.name);
  }
  // The pointer over a control is still the picture's: a click there is
  // one click of the PC's, at the pointer's place.
  const laden = buttons.find((b) => b.name === 'Laden');
  await page.evaluate(() => {
    window.presses = [];
    zm.onInput = (kind, a, b) => kind === 5 && presses.push([a, b, zm.pointer.slice()]);
  });
  const [x, y] = await ts.pagePoint(page, laden.rect[0] + 4, laden.rect[1] + 5);
  await page.mouse.click(x, y);
  await settle(page);
  assert.deepStrictEqual(await page.evaluate(() => presses), [[0, 1, [laden.rect[0] + 4, laden.rect[1] + 5]], [0, 0, [laden.rect[0] + 4, laden.rect[1] + 5]]]);
  must(screenOf(await axTree(page)), 'dialog', 'LADEN');
  await context.close();
});

test('blinking stops with reduced motion and with "Blinken aus"; the picture shows the shown phase', async () => {
  for (const how of ['reduced motion', 'switch']) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.cdp = await page.createCDPSession();
    if (how === 'reduced motion') await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(server.url + 'install.html?date=' + date);
    await ts.settle(page);
    // The menu's bar blinks on the picture: frames come by themselves.
    if (how === 'switch') {
      const n = await page.evaluate(() => zm.frames);
      await page.waitForFunction((f) => zm.frames >= f + 2, { timeout: 10000 }, n);
      await page.click('#blink');
    }
    assert.strictEqual(await page.$eval('#blink', (b) => b.getAttribute('aria-pressed')), 'true');
    // The bar shows its text (the phase with the characters) ...
    await page.waitForFunction(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(28 * 9, 9 * 16, 24 * 9, 16).data;
      const colours = new Set();
      for (let i = 0; i < d.length; i += 4) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return colours.size > 1;
    }, { timeout: 5000 });
    // ... and stays: within three blink periods not one frame more.
    const before = await page.evaluate(() => zm.frames);
    const shot = await ts.canvasPicture(page);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 1700)));
    assert.strictEqual(await page.evaluate(() => zm.frames), before, how);
    assert.strictEqual(ts.difference(await ts.canvasPicture(page), shot), null, how);
    await context.close();
  }
});

test('on a phone the screen\'s controls fold out as buttons a finger hits, and "Datei holen …" is in the Tab order', async () => {
  const context = await browser.createBrowserContext();
  const page = await ts.openPage(context, server.url + '?date=' + date);
  page.cdp = await page.createCDPSession();
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => !document.getElementById('keyrow').hidden, { timeout: 3000 });
  await ts.settle(page);
  const offered = async () => {
    await settle(page);
    return page.$$eval('#targets button', (bs) => bs.map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.textContent, width: r.width, height: r.height };
    }));
  };
  // The program's own icons are small on an upright phone.
  const icon = await page.evaluate(() => zm.meaning.children.find((n) => n.name === 'Laden').rect);
  const scale = await page.$eval('#screen', (c) => c.getBoundingClientRect().width / 640);
  assert.ok((icon[2] - icon[0] + 1) * scale < 24, 'the icons are small here');
  await page.tap('#targets-toggle');
  assert.strictEqual(await page.$eval('#targets-toggle', (b) => b.getAttribute('aria-expanded')), 'true');
  let buttons = await offered();
  assert.deepStrictEqual(buttons.map((b) => b.name), ['Schließen', 'Beenden', 'Laden', 'Speichern', 'Info', 'Lexikon', 'Blutalkohol', 'Rechner']);
  for (const b of buttons) assert.ok(b.width >= 44 && b.height >= 44, `${b.name}: ${b.width} x ${b.height}`);
  // A tap works the control; then the dialog's controls are offered, not the toolbar's behind it.
  const blood = (await page.$$('#targets button'))[6];
  const box = await blood.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => zm.meaning.children.some((n) => n.role === 'dialog'), { timeout: 10000 });
  buttons = await offered();
  assert.ok(buttons.some((b) => b.name === 'Person'), buttons.map((b) => b.name).join(', '));
  assert.ok(!buttons.some((b) => b.name === 'Laden'), buttons.map((b) => b.name).join(', '));
  await noViolations(page, 'the controls folded out');
  await context.close();

  // At a desk: Tab from the page's switches reaches the file chooser.
  const desk = await freshPage();
  await desk.page.focus('#blink');
  await desk.page.keyboard.press('Tab');
  assert.strictEqual(await desk.page.evaluate(() => document.activeElement.id), 'bring');
  const chooser = must(await axTree(desk.page), 'button', 'Datei holen …');
  assert.ok(chooser);
  await desk.context.close();
});

test('changes are said: an hour\'s new count, INSTALL\'s path set anew after a "Nein", each once', async () => {
  const { context, page } = await freshPage();
  await press(page, 'button', 'Blutalkohol');
  await press(page, 'button', 'Stunde 7');
  let said = (await lines(page)).length;
  for (const count of [1, 2]) {
    await press(page, 'button', 'Wein mehr');
    assert.deepStrictEqual((await lines(page)).slice(said), [`Wein, Gläser: ${count}`]);
    said++;
  }
  await context.close();

  const install = await freshPage('install.html');
  const ipage = install.page;
  await focusNode(ipage, must(screenOf(await axTree(ipage)), 'option', 'Programm installieren'));
  await key(ipage, 'Enter');
  await ipage.keyboard.down('Control');
  await ipage.keyboard.press('KeyL');
  await ipage.keyboard.up('Control');
  await typeText(ipage, 'C:\\ABEND\\');
  await key(ipage, 'Enter');
  const question = must(screenOf(await axTree(ipage)), 'alertdialog', 'VERZEICHNIS NEU ANLEGEN');
  said = (await lines(ipage)).length;
  await activate(ipage, must(question, 'button', 'Nein'));
  // The program asks for the path again, with its default in the field.
  const heard = (await lines(ipage)).slice(said);
  assert.ok(heard.some((l) => l.includes('Zielverzeichnis: C:\\ZECHOMAT\\')), heard.join(' | '));
  assert.strictEqual(heard.join(' ').split('Zielverzeichnis: C:\\ZECHOMAT\\').length, 2, 'once');
  assert.strictEqual(fieldValue(must(screenOf(await axTree(ipage)), 'textbox', 'Zielverzeichnis')), 'C:\\ZECHOMAT\\');
  assert.strictEqual(await ipage.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Zielverzeichnis');
  assert.deepStrictEqual(ipage.errors, []);
  await install.context.close();
});
