// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// The screen: the canvas the PC's picture is drawn on, scaled whole-number
// times into the stage, and the full screen.
const hostScreen = (function () {
  'use strict';
  const zm = hostBridge.zm;
  const $ = hostBridge.$;

  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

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
  // the screen keeps what it showed: it asks storage's barrier.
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

  // The screen is heldFrame until storage's barrier is passed (every write
  // begun has been answered), for at most holdLimitMs (a storage that takes
  // longer is shown as such, not as a frozen screen).
  let heldFrame = null;  // [rgba, width, height, x0, y0, x1, y1] of the frames not yet shown
  const holdLimitMs = 1500;  // the screen waits no longer than this for a commit
  let holdTimer = 0, holdGaveUp = false;
  function holdScreen(rgba, width, height, x, y, w, h) {
    if (!heldFrame) {
      heldFrame = [rgba, width, height, x, y, x + w, y + h];
      holdTimer = setTimeout(() => {
        holdGaveUp = true;
        releaseScreen();
      }, holdLimitMs);
      hostStorage.barrier().then(() => {
        holdGaveUp = false;
        releaseScreen();
      });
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
  zm.holding = () => hostStorage.barrier() !== null && !holdGaveUp;

  const full = $('fullscreen');
  if (full) full.addEventListener('click', () => {
    full.blur();
    toggleFullscreen();
  });

  return { canvas, fit, toggleFullscreen };
})();
