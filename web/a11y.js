// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as the page's accessible layer (compiled into
// zechomat.js and install.js after web/host/): real elements with roles
// and the programs' own names, laid transparently over the canvas at the
// nodes' rectangles, in reading order, so that a screen reader reads the
// screen and Tab reaches every control. Activating a control sends the PC a
// click at its middle; text mode, which has no mouse, gets the keys instead.
// src/host/web/meaning.cpp calls tree() when the meaning changed and
// announce() for each announcement; the picture itself is never touched.
Module.zmMeaning = (function () {
  'use strict';
  const zm = Module.zm;
  const layer = document.getElementById('meaning');
  const none = { tree() {}, announce() {}, due() {} };
  if (!zm || !layer || !zm.push) return none;

  // The layer's look is in page.css: the page's policy takes no inline styles.

  // The live regions: announcements politely, errors and questions at once.
  function liveRegion(role, live) {
    const region = document.createElement('div');
    region.className = 'live';
    region.setAttribute('role', role);
    region.setAttribute('aria-live', live);
    region.setAttribute('aria-label', live === 'assertive' ? 'Dringende Meldungen' : 'Meldungen');
    return region;
  }
  const polite = liveRegion('log', 'polite');
  const assertive = liveRegion('alert', 'assertive');
  const screen = document.createElement('div');
  screen.style.cssText = 'left:0;top:0;width:100%;height:100%';
  // Nothing of the layer is drawn (the browser skips what is wholly
  // transparent) but the frame round the focused control, for whoever sees.
  screen.className = 'screen';
  // The layer lies over the canvas, and its controls take the pointer, so
  // that the browser's accessibility hit test (explore by touch, a screen
  // reader's mouse review), which looks where the pointer would land,
  // finds a control at its place; the pointer's events go on to the canvas.
  const ring = document.createElement('div');
  ring.id = 'meaning-ring';
  ring.hidden = true;
  ring.setAttribute('aria-hidden', 'true');
  layer.after(ring);
  // Holds the focus while a screen has no control (INSTALL's manual), so
  // that it goes on to the next screen's.
  screen.tabIndex = -1;
  layer.replaceChildren(screen, polite, assertive);

  function showRing(seen) {
    if (ring.hidden === seen) ring.hidden = !seen;  // an unchanged page is not touched
  }
  function frame() {
    const e = document.activeElement;
    const seen = !!e && e !== screen && screen.contains(e) && e.matches(':focus-visible');
    showRing(seen);
    if (!seen) return;
    const a = ring.offsetParent.getBoundingClientRect(), b = e.getBoundingClientRect();
    ring.style.cssText = `left:${b.left - a.left}px;top:${b.top - a.top}px;width:${b.width}px;height:${b.height}px`;
  }
  // The control last focused in the layer, and the one last worked without
  // the focus (a screen reader's browse mode clicks what it reads): where
  // the focus goes back to. A key since then opened whatever opened.
  let lastFocused = null, lastWorked = null;
  document.addEventListener('keydown', () => (lastWorked = null), true);
  layer.addEventListener('focusin', (e) => {
    if (e.target !== screen && screen.contains(e.target)) lastFocused = e.target;
    frame();
  });
  layer.addEventListener('focusout', () => showRing(false));

  // The layer covers the canvas exactly, however the page scales it.
  const canvas = document.getElementById('screen');
  function place() {
    layer.style.left = canvas.offsetLeft + 'px';
    layer.style.top = canvas.offsetTop + 'px';
    layer.style.width = canvas.offsetWidth + 'px';
    layer.style.height = canvas.offsetHeight + 'px';
    frame();
  }
  if (window.ResizeObserver) new ResizeObserver(place).observe(canvas);
  window.addEventListener('resize', place);
  place();
  // The magnifier enlarges the picture: the layer, and so the frame, with it.
  new MutationObserver(() => {
    layer.style.transformOrigin = canvas.style.transformOrigin;
    layer.style.transform = canvas.style.transform;
    frame();
  }).observe(canvas, { attributes: true, attributeFilter: ['style'] });

  let text = false;                            // text mode: keys, not clicks
  let shown = new Map();                       // key -> element, of the tree shown
  const nodes = new Map();                     // element -> node
  let byId = new Map();                        // node id -> element
  let serial = 0;                              // for the elements' own ids

  // Inclusive rectangle -> percentages of the rectangle `within`.
  function position(element, rect, within) {
    const key = rect.join() + '/' + within.join();
    if (element.placed === key) return;
    element.placed = key;
    const w = within[2] - within[0] + 1, h = within[3] - within[1] + 1;
    const s = element.style;
    s.left = ((100 * (rect[0] - within[0])) / w).toFixed(3) + '%';
    s.top = ((100 * (rect[1] - within[1])) / h).toFixed(3) + '%';
    s.width = ((100 * (rect[2] - rect[0] + 1)) / w).toFixed(3) + '%';
    s.height = ((100 * (rect[3] - rect[1] + 1)) / h).toFixed(3) + '%';
  }

  // Reading order: top to bottom by lines, left to right within a line (a
  // node whose middle lies within the line's first node's height).
  function readingOrder(list) {
    const sorted = list.slice().sort((a, b) => a.rect[1] - b.rect[1] || a.rect[0] - b.rect[0]);
    const out = [];
    for (let i = 0; i < sorted.length;) {
      const first = sorted[i];
      let j = i + 1;
      while (j < sorted.length && (sorted[j].rect[1] + sorted[j].rect[3]) / 2 <= first.rect[3]) j++;
      out.push(...sorted.slice(i, j).sort((a, b) => a.rect[0] - b.rect[0]));
      i = j;
    }
    return out;
  }

  // An element stands for what lies at one place of the screen, not for one
  // node of the PC's: the program draws a row, a value, a button again (and
  // the PC numbers it anew), and a screen reader keeps its place on it.
  // `key` is the node's role and rectangle within its parent's key.
  let used = new Map();  // the elements of the tree being built, by key
  // Elements of places the screen does not show for now (a dialog covers
  // them): what the dialog covered comes back as it was.
  const retired = new Map();
  const kRetiredLimit = 2000;
  function retire(before) {
    before.forEach((e, key) => {
      if (used.has(key)) return;
      retired.delete(key);
      retired.set(key, e);
    });
    for (const key of retired.keys()) {
      if (retired.size <= kRetiredLimit) break;
      retired.delete(key);
    }
  }
  function element(key, tag, fresh) {
    let e = shown.get(key) || retired.get(key);
    retired.delete(key);
    if (!e || e.tagName !== tag.toUpperCase()) {
      e = document.createElement(tag);
      e.id = 'zm' + ++serial;
      if (fresh) fresh(e);
    }
    used.set(key, e);
    return e;
  }
  const keyOf = (parent, node) => parent + '>' + node.role + '@' + node.rect.join(',');
  function attr(e, name, value) {
    if (value === null || value === undefined || value === false) {
      if (e.hasAttribute(name)) e.removeAttribute(name);
    } else if (e.getAttribute(name) !== String(value)) {
      e.setAttribute(name, value);
    }
  }
  function setText(e, t) {
    if (e.textContent !== t) e.textContent = t;
  }
  // `parent`'s children become `kids`, moving only what is out of place (a
  // moved element would lose the focus).
  function arrange(parent, kids) {
    kids.forEach((kid, i) => {
      if (parent.children[i] !== kid) parent.insertBefore(kid, parent.children[i] || null);
    });
    while (parent.children.length > kids.length) parent.lastElementChild.remove();
  }
  // A description read after the name (a button's job, a question's answers).
  function describe(e, t) {
    let d = e.querySelector(':scope > .desc');
    if (!t) {
      if (d) d.remove();
      attr(e, 'aria-describedby', null);
      return [];
    }
    if (!d) {
      d = document.createElement('span');
      d.className = 'desc';
      d.hidden = true;
      d.id = e.id + '-desc';
    }
    setText(d, t);
    attr(e, 'aria-describedby', d.id);
    return [d];
  }
  // What a value or a text says, its name first: read in browse mode as in
  // focus mode, words apart from whatever lies beside it.
  const spoken = (node) => (node.name && node.value ? node.name + ': ' + node.value : node.name || node.value);
  // INSTALL's question takes J or N, and its answer field blinks between
  // "[J/N]" and "[ / ]": the layer says the answer field as it is meant.
  const kAnswers = '[J/N]';

  // A field: a real text input, so that typing and the caret are echoed.
  // The program owns its text: whatever the browser would change in it
  // goes back to what the program shows.
  function field(key, name, value, cursor) {
    const f = element(key, 'input', (n) => {
      n.type = 'text';
      n.autocomplete = 'off';
      n.spellcheck = false;
      n.addEventListener('input', () => (n.value = n.dataset.value || ''));
    });
    attr(f, 'aria-label', name || 'Eingabe');
    f.dataset.value = value;
    if (f.value !== value) f.value = value;
    if (cursor >= 0 && (f.selectionStart !== cursor || f.selectionEnd !== cursor)) f.setSelectionRange(cursor, cursor);
    return f;
  }

  const clickable = (n) => n.addEventListener('click', onClick);

  function build(node, within, parent) {
    const id = node.id, key = keyOf(parent, node);
    let e;
    switch (node.role) {
      case 'dialog': {
        e = element(key, 'div');
        const question = !!node.question;
        attr(e, 'role', question ? 'alertdialog' : 'dialog');
        attr(e, 'aria-label', node.name);
        attr(e, 'tabindex', '-1');
        const answers = question && text && !node.children.length;
        const said = answers ? kAnswers : question && node.question !== node.name ? node.question : '';
        const kids = describe(e, said);
        const children = readingOrder(node.children).map((c) => build(c, node.rect, key));
        // INSTALL asks in text mode and takes J or N: two buttons for them.
        if (answers)
          ['Ja', 'Nein'].forEach((answer, i) => {
            const b = element(key + '/' + answer, 'button', (n) => {
              n.type = 'button';
              clickable(n);
            });
            setText(b, answer);
            b.dataset.key = answer[0];
            position(b, [node.rect[0] + i, node.rect[1], node.rect[0] + i, node.rect[3]], node.rect);
            children.push(b);
          });
        arrange(e, kids.concat(children));
        break;
      }
      case 'button': {
        e = element(key, 'button', (n) => {
          n.type = 'button';
          n.append(document.createElement('span'));
          clickable(n);
        });
        const name = e.firstElementChild;
        setText(name, node.name);
        arrange(e, [name].concat(describe(e, node.action && node.action !== node.name ? node.action : '')));
        break;
      }
      case 'textbox':
        e = field(key, node.name, node.value, node.editing ? node.cursor : -1);
        break;
      case 'list': {
        if (!node.children.length) {
          e = element(key, 'div');
          attr(e, 'role', 'group');
          attr(e, 'aria-label', node.name);
          setText(e, 'leer');
          break;
        }
        e = element(key, 'div');
        attr(e, 'role', 'listbox');
        attr(e, 'aria-label', node.name);
        const anySelected = node.children.some((o) => o.selected);
        arrange(e, node.children.map((o, i) => {
          // A row is its place in the list: the list scrolled, it shows another file.
          const opt = element(key + '/' + i, 'div', clickable);
          attr(opt, 'role', 'option');
          attr(opt, 'aria-selected', o.selected ? 'true' : 'false');
          attr(opt, 'tabindex', o.selected || (!anySelected && i === 0) ? '0' : '-1');
          setText(opt, o.name);
          opt.dataset.id = o.id;
          byId.set(o.id, opt);
          position(opt, o.rect, node.rect);
          nodes.set(opt, Object.assign({ list: node, index: i }, o));
          return opt;
        }));
        break;
      }
      case 'table': {
        e = element(key, 'table', (t) => {
          t.append(document.createElement('thead'), document.createElement('tbody'));
          t.tHead.append(document.createElement('tr'));
        });
        attr(e, 'aria-label', node.name);
        arrange(e.tHead.rows[0], (node.columns || []).map((c, i) => {
          const th = element(key + '/c' + i, 'th', (n) => n.setAttribute('scope', 'col'));
          setText(th, c);
          return th;
        }));
        arrange(e.tBodies[0], node.children.map((r, j) => {
          const tr = element(key + '/r' + j, 'tr');
          arrange(tr, (r.cells || []).map((c, i) => {
            const td = element(key + '/r' + j + '/' + i, i === 0 ? 'th' : 'td', (n) => i === 0 && n.setAttribute('scope', 'row'));
            setText(td, c);
            return td;
          }));
          return tr;
        }));
        break;
      }
      case 'status':
        e = element(key, 'div');
        attr(e, 'role', 'status');
        // The announcements speak; the line itself is only read.
        attr(e, 'aria-live', 'off');
        attr(e, 'aria-label', 'Meldung');
        setText(e, node.value);
        break;
      default: {
        // A value, a text: its name and what it shows, as one line.
        e = element(key, 'div');
        setText(e, spoken(node));
        break;
      }
    }
    e.dataset.id = id;
    byId.set(id, e);
    nodes.set(e, node);
    position(e, node.rect, within);
    return e;
  }

  // Text mode: the screen's rows as lines (but those of a question, which
  // its dialog says), and the field being edited when no described field
  // holds it.
  function textRows(tree, question) {
    const box = element('rows', 'div');
    attr(box, 'role', 'group');
    attr(box, 'aria-label', 'Bildschirmtext');
    box.style.cssText = 'left:0;top:0;width:100%;height:100%';
    const lines = [];
    (tree.rows || []).forEach((row, i) => {
      if (!row.trim()) return;
      if (question && i + 1 >= question.rect[1] && i + 1 <= question.rect[3]) return;
      const line = element('row' + i, 'div');
      setText(line, row);
      position(line, [1, i + 1, 80, i + 1], [1, 1, 80, 25]);
      lines.push(line);
    });
    arrange(box, lines);
    return box;
  }

  function walk(list, visit) {
    list.forEach((n) => {
      visit(n);
      walk(n.children || [], visit);
    });
  }

  // The trees of one turn are shown once, the newest, after the picture,
  // and the announcements after them.
  let pending = null, timer = 0, coming = false, waiters = [];
  function settled() {
    if (timer || coming) return;
    const w = waiters;
    waiters = [];
    w.forEach((resolve) => resolve());
  }
  // The layer changes once a turn, for the tree and the announcements
  // together: every change costs the browser style, layout and paint.
  let heard = [];  // announcements not yet in the live regions: [live, text, kind]
  function flush() {
    timer = 0;
    const json = pending;
    pending = null;
    const seen = json !== null ? show(json) : { intoDialog: false, changes: [] };
    const lines = heard;
    heard = [];
    // A dialog the focus goes into is said by the screen reader as it
    // takes the focus: its announcement would say it twice.
    const kept = lines.filter(([, , kind]) => !(seen.intoDialog && (kind === 'dialog' || kind === 'question')));
    // A change the program's own message tells already is not said again.
    const changes = seen.changes.filter((c) => !lines.some(([, t]) => t.includes(c.value)));
    say(kept.map(([live, t, kind]) => [live, kind === 'question' && text ? t + ' ' + kAnswers : t])
      .concat(changes.map((c) => ['polite', c.said])));
    settled();
  }
  function later() {
    if (!timer) timer = setTimeout(flush, 0);
  }
  function tree(json) {
    pending = json;
    applyBlink();
    later();
  }
  // The host holds a tree back for a moment (1), or no longer (0).
  function due(on) {
    coming = !!on;
    settled();
  }
  // Resolves when the layer shows the newest tree and has said what came
  // with it (for tests).
  zm.whenMeaning = () => (timer || coming ? new Promise((resolve) => waiters.push(resolve)) : Promise.resolve());

  // --- The focus ---------------------------------------------------------------

  // Quitting the program is never where the focus lands by itself.
  const quits = (e) => {
    const node = nodes.get(e);
    return !!node && node.role === 'button' && /beenden/i.test(node.action || '');
  };
  function firstControl(within) {
    return [...within.querySelectorAll('button, input, [tabindex="0"]')].find((e) => !quits(e) && !e.closest('[inert]')) || null;
  }
  // Whether the focus is the layer's to move: it is in the layer, or
  // nowhere (a screen reader's browse mode left it on the document).
  function focusFree() {
    const a = document.activeElement;
    return !zm.ended && (!a || a === document.body || a === document.documentElement || layer.contains(a));
  }
  const usable = (e) => !!e && e.isConnected && screen.contains(e) && !e.closest('[inert]');

  zm.meaning = null;  // the tree last shown (for tests)
  let lastTarget = null;         // the element of the program's focus then
  let dialogs = new Map();       // key -> element of each dialog shown
  const openers = new Map();     // dialog key -> the control focused when it opened
  let values = new Map();        // key -> what each value and field said, and whether edited
  function show(json) {
    const t = JSON.parse(json);
    text = t.mode === 'text';
    const active = document.activeElement;
    used = new Map();
    byId = new Map();
    nodes.clear();
    // The newest dialog is modal, as it is to the program: the windows
    // behind it and the screen's controls are inert until it closes; the
    // screen's own lines (the status, the keys, the file's name, the
    // editor's counter) still read.
    const modal = t.children.filter((n) => n.role === 'dialog').pop() || null;
    const question = text && modal && modal.question ? modal : null;
    const kids = [];
    if (text) kids.push(textRows(t, question));
    kids.push(...readingOrder(t.children).map((n) => build(n, t.rect, '')));
    let editing = false;
    walk(t.children, (n) => (editing = editing || (n.role === 'textbox' && n.editing)));
    if (text && t.field && !editing) {
      const f = field('field', 'Eingabe', t.field.value, -1);
      position(f, [t.field.col1, t.field.row, t.field.col2, t.field.row], t.rect);
      kids.push(f);
    }
    const modalElement = modal ? byId.get(modal.id) : null;
    const screenLine = (k) => nodes.get(k) && /^(status|value|text)$/.test(nodes.get(k).role);
    kids.forEach((k) => {
      attr(k, 'inert', modalElement && k !== modalElement && !screenLine(k) ? '' : null);
      attr(k, 'aria-modal', k === modalElement ? 'true' : null);
    });
    arrange(screen, kids);
    attr(layer, 'aria-label', 'Bildschirm: ' + (t.name || zm.program));
    const first = zm.meaning === null;
    zm.meaning = t;
    retire(shown);
    shown = used;

    // Dialogs opened and closed: who opened each, where the focus goes back.
    const nowDialogs = new Map();
    used.forEach((e, key) => {
      if (e.getAttribute('role') === 'dialog' || e.getAttribute('role') === 'alertdialog') nowDialogs.set(key, e);
    });
    let back = null;
    dialogs.forEach((e, key) => {
      if (nowDialogs.has(key)) return;
      const opener = openers.get(key);
      openers.delete(key);
      const named = [...screen.querySelectorAll('button')].find((b) => usable(b) &&
        b.firstElementChild && b.firstElementChild.textContent.toUpperCase() === (e.getAttribute('aria-label') || '').toUpperCase());
      back = (usable(opener) && opener) || named || back;
    });
    nowDialogs.forEach((e, key) => {
      if (!dialogs.has(key)) openers.set(key, active && layer.contains(active) && active !== screen ? active : lastWorked);
    });
    dialogs = nowDialogs;

    // The focus follows the program's (the dialog that opened, the selected
    // row, the field being edited) while it is the layer's: in the layer or
    // left on the document by a screen reader's browse mode.
    const target = t.focus !== null && t.focus !== undefined ? byId.get(t.focus) || null : null;
    const lost = !active || !active.isConnected || active === document.body || active === screen ||
      !layer.contains(document.activeElement) || !!active.closest('[inert]');
    // The page as it opens keeps the focus where the browser puts it.
    let next = null;
    if (focusFree() && !first) {
      if (target && target !== lastTarget) {
        // Back in the window a dialog was opened from: on its opener.
        next = back && target.contains(back) && target.getAttribute('tabindex') === '-1' ? back : target;
      } else if (lost && (back || usable(lastFocused) || layer.contains(active))) {
        next = back || target || (usable(lastFocused) ? lastFocused : null) || firstControl(modalElement || screen);
      }
      if (next && next !== document.activeElement) next.focus({ preventScroll: true });
    }
    const intoDialog = !!next && !!next.closest('[role="dialog"], [role="alertdialog"]') && target !== lastTarget;

    // What changed under the user's hands: a value of the dialog being
    // worked, a field the program set anew, the row a list shows now.
    const changes = [];
    const nowValues = new Map();
    used.forEach((e, key) => {
      const node = nodes.get(e);
      if (!node || !(node.role === 'value' || node.role === 'textbox')) return;
      const said = node.role === 'value' ? spoken(node) : (node.name || 'Eingabe') + ': ' + node.value;
      const now = { said, editing: !!node.editing };
      nowValues.set(key, now);
      const was = values.get(key);
      if (!was || was.said === said || !node.value || e.closest('[inert]')) return;
      // While a text is edited the typing is echoed and the counter says
      // nothing; a field the program fills as an edit starts is said.
      if (node.role === 'value' ? editing : node.editing && was.editing) return;
      changes.push({ said, value: node.value });
    });
    if (target && target === lastTarget && target === document.activeElement && nodes.get(target) &&
        nodes.get(target).role === 'option' && target.dataset.said !== target.textContent)
      changes.push({ said: target.textContent, value: target.textContent });
    if (target) target.dataset.said = target.textContent;
    values = nowValues;
    lastTarget = target;
    frame();
    offer();
    return { intoDialog, changes };
  }

  // --- What is said --------------------------------------------------------

  // Messages close together are said together, one line in the program's
  // order (a screen reader says the newest of two lines at once, or drops
  // one): what comes within a moment of the line's last part joins it, and
  // the reader says what was added. Said at once, in the turn of the tree
  // they came with: each change of the page costs the browser a round of
  // style, layout and paint.
  const kTogetherMs = 150, kLongestMs = 600;
  let line = null, lineSince = 0, lineLast = 0;
  zm.announcements = [];  // every announcement so far (for tests)
  zm.spoken = [];         // every line the live regions said (for tests)
  function announce(live, t, kind) {
    zm.announcements.push({ live, text: t });
    heard.push([live, t, kind || '']);
    later();
  }
  function say(lines) {
    if (!lines.length) return;
    const now = performance.now();
    if (!line || now - lineLast > kTogetherMs || now - lineSince > kLongestMs) {
      const region = lines.some(([live]) => live === 'assertive') ? assertive : polite;
      line = document.createElement('p');
      lineSince = now;
      region.append(line);
      while (region.childElementCount > 20) region.firstElementChild.remove();
      zm.spoken.push({ live: region === assertive ? 'assertive' : 'polite', text: '' });
    }
    lineLast = now;
    for (const said of lines) {
      const part = document.createElement('span');
      part.textContent = said[1];
      line.append(...(line.childNodes.length ? [' ', part] : [part]));
    }
    zm.spoken[zm.spoken.length - 1].text = line.textContent;
  }
  // The end is said as well as shown.
  const ended = document.getElementById('ended');
  if (ended) {
    new MutationObserver(() => {
      if (ended.hidden) return;
      heard.push(['polite', 'Das Programm ist beendet.', 'end']);  // after the program's last words
      later();
    }).observe(ended, { attributes: true, attributeFilter: ['hidden'] });
  }

  // --- Blinking: steady on request ---------------------------------------------

  // "Blinken aus", or a browser that prefers reduced motion: the picture
  // shows blinking characters and the cursor steady (the PC's memory is as
  // ever; the layer says the answer field always as "[J/N]").
  const blinkButton = document.getElementById('blink');
  const reduced = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  let steadyChoice = null;  // the user's, over the browser's preference
  const steady = () => (steadyChoice !== null ? steadyChoice : !!(reduced && reduced.matches));
  let blinkApplied = null;
  function applyBlink() {
    const s = steady();
    if (blinkButton) attr(blinkButton, 'aria-pressed', s ? 'true' : 'false');
    if (s === blinkApplied || typeof Module._web_steady_blink !== 'function') return;
    blinkApplied = s;
    Module._web_steady_blink(s ? 1 : 0);
  }
  zm.steadyBlink = steady;
  if (reduced && reduced.addEventListener) reduced.addEventListener('change', applyBlink);
  if (blinkButton) {
    blinkButton.addEventListener('click', () => {
      steadyChoice = !steady();
      applyBlink();
    });
  }
  applyBlink();

  // What the pointer does over a control is the canvas's, as if the layer
  // were not there (the canvas takes the pointer once it is pressed).
  ['pointermove', 'pointerdown', 'pointerup', 'pointercancel'].forEach((type) => {
    screen.addEventListener(type, (e) => {
      // Only what the canvas reads: a copy is made at every move.
      const copy = new PointerEvent(e.type, {
        bubbles: true, cancelable: true, clientX: e.clientX, clientY: e.clientY, button: e.button,
        buttons: e.buttons, pointerId: e.pointerId, pointerType: e.pointerType, isPrimary: e.isPrimary,
      });
      canvas.dispatchEvent(copy);
      if (copy.defaultPrevented) e.preventDefault();
    });
  });
  screen.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- Working the controls --------------------------------------------------

  function activate(e) {
    if (e.dataset.key) {
      zm.push(3, e.dataset.key.codePointAt(0), 0);
      return;
    }
    const node = nodes.get(e);
    if (!node || node.role === 'dialog' || node.role === 'list') return;
    if (text) {
      // The menu: the arrow keys to the row, then Enter.
      if (node.role === 'option' && node.list) {
        const from = node.list.children.findIndex((o) => o.selected);
        for (let i = Math.max(from, 0); i < node.index; i++) zm.pressKey('ArrowDown');
        for (let i = from; i > node.index; i--) zm.pressKey('ArrowUp');
        zm.pressKey('Enter');
      }
      return;
    }
    const r = node.rect;
    const x = Math.floor((r[0] + r[2]) / 2), y = Math.floor((r[1] + r[3]) / 2);
    // The button goes up once the program has seen it down: a list takes
    // its row while the button is held.
    zm.push(4, x, y);
    zm.push(5, 0, 1);
    zm.whenIdle().then(() => zm.push(5, 0, 0));
  }

  // Only the controls listen for clicks: a screen reader calls whatever
  // lies in a listening element "clickable".
  function onClick(e) {
    e.preventDefault();
    if (e.detail > 0) return;  // the pointer's, which the canvas has had
    lastWorked = e.currentTarget;
    activate(e.currentTarget);
  }

  // The keys the layer takes before the PC: Tab and Shift-Tab move through
  // the controls; Enter and Space work a button, a row that is not the
  // selected one, a field not yet being edited. Everything else goes to the
  // program as ever.
  zm.ownsKey = function (e) {
    if (e.key === 'Tab' && !e.ctrlKey && !e.altKey) return true;
    const target = e.target;
    if (!target || !target.closest || !layer.contains(target)) return false;
    if (e.key !== 'Enter' && e.key !== ' ') return false;
    if (target.tagName === 'BUTTON') return true;  // the browser clicks it
    const node = nodes.get(target);
    if (!node) return false;
    const own = (node.role === 'option' && !node.selected && !text) ||
      (node.role === 'textbox' && !node.editing && !text);
    if (own) {
      e.preventDefault();
      if (!e.repeat) activate(target);
    }
    return own;
  };

  // --- Big targets on a phone ------------------------------------------------

  // Beside the magnifier: the screen's controls folded out as buttons big
  // enough for a finger, each working the layer's control.
  const targets = document.getElementById('targets');
  const targetsButton = document.getElementById('targets-toggle');
  function offer() {
    if (!targets || targets.hidden) return;
    const kids = [];
    shown.forEach((e) => {
      const node = nodes.get(e);
      const control = e.tagName === 'BUTTON' || (node && node.role === 'option');
      if (!control || !usable(e)) return;
      const b = targets.querySelector(`[data-for="${e.id}"]`) || document.createElement('button');
      b.type = 'button';
      b.dataset.for = e.id;
      setText(b, e.tagName === 'BUTTON' ? e.firstChild.textContent : e.textContent);
      kids.push(b);
    });
    arrange(targets, kids);
  }
  if (targets && targetsButton) {
    targetsButton.addEventListener('click', () => {
      targets.hidden = !targets.hidden;
      targetsButton.setAttribute('aria-expanded', targets.hidden ? 'false' : 'true');
      offer();
      window.dispatchEvent(new Event('resize'));
    });
    targets.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-for]');
      const control = b && document.getElementById(b.dataset.for);
      if (control && usable(control)) activate(control);
    });
  }
  return { tree, announce, due };
})();
