// SPDX-License-Identifier: GPL-2.0-or-later
// @ts-check
// DOS names for the files brought onto C: (a module without the page's
// objects, tested by node).
const hostNames = (function () {
  'use strict';

  const dosChars = /^[A-Z0-9!#$%&'()\-@^_`{}~]{1,8}$/;
  // Names DOS opens as devices in any folder and with any extension.
  const deviceNames = /^(CON|PRN|AUX|NUL|CLOCK\$|COM[1-9]|LPT[1-9])$/;
  // The DOS name of a file brought in, or a reason why it cannot be one.
  function dosName(name) {
    const upper = name.toUpperCase();
    const dot = upper.lastIndexOf('.');
    const base = dot < 0 ? upper : upper.slice(0, dot), ext = dot < 0 ? '' : upper.slice(dot + 1);
    if (!dosChars.test(base) || ext !== 'ZEC')
      return { refused: '„' + name + '“ ist kein DOS-Name NAME.ZEC (bis 8 Zeichen A–Z, 0–9): nicht übernommen.' };
    if (deviceNames.test(base))
      return { refused: '„' + name + '“: ' + base + ' ist unter DOS ein Gerät, kein Dateiname: nicht übernommen.' };
    return { name: base + '.ZEC' };
  }

  // A name beside `name` that C: does not have yet (ABEND.ZEC -> ABEND2.ZEC):
  // neither `taken` nor on C: (`onDrive`).
  function freeName(name, taken, onDrive) {
    const base = name.slice(0, -4);
    for (let n = 2; n < 1000000; n++) {
      const digits = String(n);
      const candidate = base.slice(0, 8 - digits.length) + digits + '.ZEC';
      if (!onDrive(candidate) && !taken.has(candidate)) return candidate;
    }
    return null;
  }

  return { dosName, freeName };
})();
