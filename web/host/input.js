// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Input: the page's key and pointer events for the PC (through the bridge),
// and the magnifier over the picture.
(function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;
  const push = hostBridge.push;
  const canvas = hostScreen.canvas;
  const toggleFullscreen = hostScreen.toggleFullscreen;
  const typing = hostTouch.typing;
  const takeTyped = hostTouch.takeTyped;
  const composing = hostTouch.composing;

  // Set-1 scan codes by KeyboardEvent.code, [scan, extended, types text,
  // shift or lock, row]: the hosts' one key table (ZM_HOST_KEYS, made by the
  // build). The page sends its keys as they are (the key's row, its repeat,
  // the layout's letter and text); what they become is the host's input policy.
  const keys = ZM_HOST_KEYS;
  // Keys of the main block whose character the user's layout decides.
  const textKey = (code) => !!(keys[code] && keys[code][2]);
  let locksSynced = false;
  zm.toggleFullscreen = toggleFullscreen;  // the host's answer to Alt+Enter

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
      if (composing() && textKey(e.code)) return;
      takeTyped(true);
    }
    if (!locksSynced && e.getModifierState) {
      locksSynced = true;
      push(ZM_EVENTS.locks, e.getModifierState('NumLock') ? 1 : 0,
        e.getModifierState('CapsLock') ? 1 : 0);
    }
    // Some on-screen keyboards name their Enter or Backspace but no place.
    const key = keys[e.code || e.key];
    if (!key) return;
    e.preventDefault();
    const altGr = e.key === 'AltGraph' || (e.getModifierState && e.getModifierState('AltGraph'));
    const letter = /^[a-z]$/i.test(e.key) ? e.key.toLowerCase().charCodeAt(0) : 0;
    const flags = (e.repeat ? ZM_KEY_REPEAT : 0) | (altGr ? ZM_KEY_ALTGR : 0) | (letter << 8);
    const chars = [...e.key];
    down.add(e.code || e.key);
    if (chars.length === 1)
      push(ZM_EVENTS.keyDown, key[4], flags, ZM_EVENTS.keyText, chars[0].codePointAt(0), 0);
    else push(ZM_EVENTS.keyDown, key[4], flags);
  });

  // Only the keys whose press went to the host go up there.
  const down = new Set();
  document.addEventListener('keyup', (e) => {
    const id = e.code || e.key;
    if (!down.delete(id) || zm.ended) return;
    e.preventDefault();
    push(ZM_EVENTS.keyUp, keys[id][4], 0);
  });

  function releaseAll() {
    down.clear();
    push(ZM_EVENTS.focusLost, 0, 0);
    locksSynced = false;
  }
  window.addEventListener('blur', releaseAll);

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
    push(ZM_EVENTS.move, p[0], p[1]);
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
    const active = /** @type {HTMLElement | null} */ (document.activeElement);
    if (active && active !== document.body && active !== typing) active.blur();
    canvas.setPointerCapture(e.pointerId);
    const p = pcPoint(e);
    push(ZM_EVENTS.move, p[0], p[1]);
    push(ZM_EVENTS.button, b, 1);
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
    push(ZM_EVENTS.move, p[0], p[1]);
    push(ZM_EVENTS.button, b, 0);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
})();
