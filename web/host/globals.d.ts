// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's modules find around them: Emscripten's runtime (the
// modules come ahead of it in one script) and the build's key table.
declare var Module: any;
declare var FS: any;
declare var PATH_FS: any;
declare var HEAPU8: Uint8Array<ArrayBuffer>;
declare var HEAP32: Int32Array;
declare function addRunDependency(id: string): void;
declare function removeRunDependency(id: string): void;
declare function abort(what: any): never;
/** KeyboardEvent.code -> [scan code, extended, types text, shift or lock] */
declare var ZM_HOST_KEYS: Record<string, number[]>;
declare var ZM_EVENTS: Record<string, number>;
declare var ZM_KEY_REPEAT: number;
declare var ZM_KEY_ALTGR: number;
interface Window {
  zm: any;
  launchQueue?: any;
}
