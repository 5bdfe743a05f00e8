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
  // The layer lies under the canvas, where the pointer's moves never have
  // the browser look through it for what they hit; the frame lies over it.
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
  layer.addEventListener('focusin', frame);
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
  let lastFocus = null;                        // the program's focus then
  const shown = new Map();                     // node id -> element
  const nodes = new Map();                     // element -> node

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

  let used = new Map();  // the elements of the tree being built, by id
  function element(id, tag, fresh) {
    let e = shown.get(id);
    if (!e || e.tagName !== tag.toUpperCase()) {
      e = document.createElement(tag);
      if (fresh) fresh(e);
    }
    used.set(id, e);
    return e;
  }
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
  // A description read after the name (a button's job, a question).
  function describe(e, id, t) {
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
      d.id = 'meaning-desc-' + id;
    }
    setText(d, t);
    attr(e, 'aria-describedby', d.id);
    return [d];
  }

  function build(node, within) {
    const id = node.id;
    let e;
    switch (node.role) {
      case 'dialog': {
        e = element(id, 'div');
        const question = !!node.question;
        attr(e, 'role', question ? 'alertdialog' : 'dialog');
        attr(e, 'aria-label', node.name);
        attr(e, 'tabindex', '-1');
        const kids = describe(e, id, question ? node.question : '');
        const children = readingOrder(node.children).map((c) => build(c, node.rect));
        // INSTALL asks in text mode and takes J or N: two buttons for them.
        if (question && text && !node.children.length)
          ['Ja', 'Nein'].forEach((answer, i) => {
            const b = element(id + '/' + answer, 'button', (n) => (n.type = 'button'));
            setText(b, answer);
            b.dataset.key = answer[0];
            position(b, [node.rect[0] + i, node.rect[1], node.rect[0] + i, node.rect[3]], node.rect);
            children.push(b);
          });
        arrange(e, kids.concat(children));
        break;
      }
      case 'button': {
        e = element(id, 'button', (n) => {
          n.type = 'button';
          n.append(document.createElement('span'));
        });
        const name = e.firstElementChild.classList.contains('desc') ? null : e.firstElementChild;
        setText(name, node.name);
        arrange(e, [name].concat(describe(e, id, node.action && node.action !== node.name ? node.action : '')));
        break;
      }
      case 'textbox':
        e = element(id, 'div');
        attr(e, 'role', 'textbox');
        attr(e, 'tabindex', '0');
        attr(e, 'aria-label', node.name || 'Eingabe');
        setText(e, node.value);
        break;
      case 'list': {
        if (!node.children.length) {
          e = element(id, 'div');
          attr(e, 'role', 'group');
          attr(e, 'aria-label', node.name);
          setText(e, 'leer');
          break;
        }
        e = element(id, 'div');
        attr(e, 'role', 'listbox');
        attr(e, 'aria-label', node.name);
        const anySelected = node.children.some((o) => o.selected);
        arrange(e, node.children.map((o, i) => {
          const opt = element(o.id, 'div');
          attr(opt, 'role', 'option');
          attr(opt, 'aria-selected', o.selected ? 'true' : 'false');
          attr(opt, 'tabindex', o.selected || (!anySelected && i === 0) ? '0' : '-1');
          setText(opt, o.name);
          opt.dataset.id = o.id;
          position(opt, o.rect, node.rect);
          nodes.set(opt, Object.assign({ list: node, index: i }, o));
          return opt;
        }));
        break;
      }
      case 'table': {
        e = element(id, 'table', (t) => {
          t.append(document.createElement('thead'), document.createElement('tbody'));
          t.tHead.append(document.createElement('tr'));
        });
        attr(e, 'aria-label', node.name);
        arrange(e.tHead.rows[0], (node.columns || []).map((c, i) => {
          const th = element(id + '/c' + i, 'th', (n) => n.setAttribute('scope', 'col'));
          setText(th, c);
          return th;
        }));
        arrange(e.tBodies[0], node.children.map((r) => {
          const tr = element(r.id, 'tr');
          arrange(tr, (r.cells || []).map((c, i) => {
            const td = element(r.id + '/' + i, i === 0 ? 'th' : 'td', (n) => i === 0 && n.setAttribute('scope', 'row'));
            setText(td, c);
            return td;
          }));
          return tr;
        }));
        break;
      }
      case 'status':
        e = element('status ' + node.rect.join(), 'div');
        attr(e, 'role', 'status');
        // The announcements speak; the line itself is only read.
        attr(e, 'aria-live', 'off');
        attr(e, 'aria-label', 'Meldung');
        setText(e, node.value);
        break;
      default: {
        // A value, a text: its name and what it shows.
        e = element(id, 'div');
        attr(e, 'role', 'group');
        attr(e, 'aria-label', node.name || (node.role === 'value' ? 'Wert' : 'Text'));
        setText(e, node.value);
        break;
      }
    }
    e.dataset.id = id;
    nodes.set(e, node);
    position(e, node.rect, within);
    return e;
  }

  // Text mode: the screen's rows as lines, and the field being edited when
  // no described field holds it.
  function textRows(tree) {
    const box = element('rows', 'div');
    attr(box, 'role', 'group');
    attr(box, 'aria-label', 'Bildschirmtext');
    box.style.cssText = 'left:0;top:0;width:100%;height:100%';
    const lines = [];
    (tree.rows || []).forEach((row, i) => {
      if (!row.trim()) return;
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
  let heard = [];  // announcements not yet in the live regions
  function flush() {
    timer = 0;
    const json = pending;
    pending = null;
    if (json !== null) show(json);
    const lines = heard;
    heard = [];
    lines.forEach(([live, t]) => say(live, t));
    settled();
  }
  function later() {
    if (!timer) timer = setTimeout(flush, 0);
  }
  function tree(json) {
    pending = json;
    later();
  }
  // The host holds a tree back for a moment (1), or no longer (0).
  function due(on) {
    coming = !!on;
    settled();
  }
  // Resolves when the layer shows the newest tree (for tests).
  zm.whenMeaning = () => (timer || coming ? new Promise((resolve) => waiters.push(resolve)) : Promise.resolve());

  zm.meaning = null;  // the tree last shown (for tests)
  function show(json) {
    const t = JSON.parse(json);
    zm.meaning = t;
    text = t.mode === 'text';
    const active = document.activeElement;
    const hadFocus = active && layer.contains(active);
    used = new Map();
    nodes.clear();
    const kids = [];
    if (text) kids.push(textRows(t));
    kids.push(...readingOrder(t.children).map((n) => build(n, t.rect)));
    if (text && t.field) {
      let edited = false;
      walk(t.children, (n) => (edited = edited || (n.role === 'textbox' && n.editing)));
      if (!edited) {
        const f = element('field', 'div');
        attr(f, 'role', 'textbox');
        attr(f, 'tabindex', '0');
        attr(f, 'aria-label', 'Eingabe');
        setText(f, t.field.value);
        position(f, [t.field.col1, t.field.row, t.field.col2, t.field.row], t.rect);
        kids.push(f);
      }
    }
    arrange(screen, kids);
    attr(layer, 'aria-label', 'Bildschirm: ' + (t.name || zm.program));
    shown.clear();
    used.forEach((e, id) => shown.set(id, e));

    // The focus follows the program's while the user is in the layer: the
    // dialog that opened, the selected row, the field being edited.
    const target = t.focus !== null && t.focus !== undefined ? shown.get(t.focus) : null;
    if (hadFocus) {
      if (target && (t.focus !== lastFocus || active === screen)) target.focus({ preventScroll: true });
      else if (document.activeElement === screen) {
        const next = target || firstControl();
        if (next) next.focus({ preventScroll: true });
      } else if (!layer.contains(document.activeElement)) {
        const back = active && active.isConnected && layer.contains(active) ? active : target || firstControl() || screen;
        if (back) back.focus({ preventScroll: true });
      }
    }
    lastFocus = t.focus;
    frame();
  }

  function firstControl() {
    return screen.querySelector('button, [tabindex="0"]');
  }

  zm.announcements = [];  // every announcement so far (for tests)
  function announce(live, t) {
    zm.announcements.push({ live, text: t });
    heard.push([live, t]);
    later();
  }
  function say(live, t) {
    const region = live === 'assertive' ? assertive : polite;
    const line = document.createElement('p');
    line.textContent = t;
    region.append(line);
    while (region.childElementCount > 20) region.firstElementChild.remove();
  }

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

  layer.addEventListener('click', (e) => {
    const target = e.target.closest('#meaning [data-id], #meaning [data-key]');
    if (!target) return;
    e.preventDefault();
    activate(target);
  });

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
  return { tree, announce, due };
})();
