// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// Typing on a phone or tablet: the hidden field that brings up the on-screen
// keyboard, the words it composes, and the row of keys a phone has not.
const hostTouch = (function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;
  const push = hostBridge.push;
  const fit = hostScreen.fit;

  const keys = ZM_HOST_KEYS;
  // The hidden field that brings up a phone's or tablet's on-screen keyboard:
  // it is the program's, not a form control of the page.
  const typing = $('typing');

  function pressKey(code) {
    const key = keys[code];
    push(ZM_EVENTS.pcKeyDown, key[0], key[1] || 0);
    push(ZM_EVENTS.pcKeyUp, key[0], key[1] || 0);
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
    for (let i = same; i < now.length; i++) push(ZM_EVENTS.character, now[i].codePointAt(0), 0);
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
    /** @param {Event} e @returns {HTMLButtonElement | null} the key's button of the row */
    const keyButton = (e) => /** @type {Element} */ (e.target).closest('button[data-key]');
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
    /** @param {Event} e @returns {HTMLButtonElement | null} the key's button of the row */
    const keyButton = (e) => /** @type {Element} */ (e.target).closest('button[data-key]');
    // A key of the row held down repeats as a held key does: made again
    // after half a second, then 20 times a second, released when let go.
    let rowKey = null;  // {key, timer} of the key held
    const rowRelease = () => {
      if (!rowKey) return;
      clearTimeout(rowKey.timer);
      push(ZM_EVENTS.pcKeyUp, rowKey.key[0], rowKey.key[1] || 0);
      rowKey = null;
    };
    keyRow.addEventListener('pointerdown', (e) => {
      const button = keyButton(e);
      if (!button || !keys[button.dataset.key] || e.button !== 0) return;
      rowRelease();
      takeTyped(true);
      const key = keys[button.dataset.key];
      push(ZM_EVENTS.pcKeyDown, key[0], key[1] || 0);
      const again = () => {
        push(ZM_EVENTS.pcKeyDown, key[0], key[1] || 0);
        rowKey.timer = setTimeout(again, 50);
      };
      rowKey = { key, timer: setTimeout(again, 500) };
      button.setPointerCapture(e.pointerId);
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach((type) => keyRow.addEventListener(type, rowRelease));
    // A press without a pointer (the keyboard, a screen reader) is one key.
    keyRow.addEventListener('click', (e) => {
      const button = keyButton(e);
      if (!button || !keys[button.dataset.key] || e.detail !== 0) return;
      takeTyped(true);
      pressKey(button.dataset.key);
    });
  }
  if (coarse) coarse.addEventListener('change', showTyping);
  showTyping();

  return { typing, pressKey, takeTyped, composing: () => composing };
})();
