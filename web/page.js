// The page around the game: URL parameters as the command line, the console as stdout and the
// log, and window.trailArena for scripts and tests.
'use strict';
(function () {
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const noticeButton = document.getElementById('notice-button');
  function say(text, button, onPress) {
    noticeText.textContent = text;
    noticeButton.hidden = !button;
    if (button) {
      noticeButton.textContent = button;
      noticeButton.onclick = onPress;
    }
    notice.classList.add('shown');
  }

  let resolveReady, resolveDone;
  const api = {
    ready: new Promise((r) => { resolveReady = r; }),
    done: new Promise((r) => { resolveDone = r; }),
    exitCode: undefined,
    dumpState() { return Module._ta_state ? Module.UTF8ToString(Module._ta_state()) : ''; },
    // Where a named widget is on screen, in CSS pixels of the page.
    widgetRect(name) {
      if (!Module._ta_widget_rect) return null;
      const at = Module.ccall('ta_widget_rect', 'number', ['string'], [name]);
      if (!at) return null;
      const [l, t, r, b] = Module.HEAPF32.subarray(at >> 2, (at >> 2) + 4);
      const box = Module.canvas.getBoundingClientRect();
      return { left: box.left + l, top: box.top + t, right: box.left + r, bottom: box.top + b };
    },
    // Its centre: what a finger would tap.
    widgetCentre(name) {
      const r = api.widgetRect(name);
      return r && { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    },
    recording() {
      if (!Module._ta_recording) return new Uint8Array(0);
      const at = Module._ta_recording();
      return Module.HEAPU8.slice(at, at + Module._ta_recording_size());
    },
  };
  window.trailArena = api;
  function ended(code) {
    if (api.exitCode !== undefined) return;
    api.exitCode = code;
    resolveDone(code);
  }

  // URL parameters, one for each flag of the program's command line.
  const flags = { autoplay: '--autoplay', bonus: '--bonus' };
  const values = { seed: '--seed', scene: '--scene', name: '--name' };
  function commandLine(params) {
    const args = [];
    let replayUrl = null;
    let fast = false;
    for (const [key, value] of params) {
      if (key in flags) {
        if (value !== '') throw new Error(`?${key} takes no value`);
        args.push(flags[key]);
      } else if (key in values) {
        if (value === '') throw new Error(`?${key} needs a value`);
        if (key === 'seed' && !/^[0-9]+$/.test(value)) throw new Error(`?seed must be a whole number, not "${value}"`);
        args.push(values[key], value);
      } else if (key === 'replay') {
        if (value === '') throw new Error('?replay needs the address of a recording');
        replayUrl = new URL(value, location.href).href;
      } else if (key === 'fast') {
        if (value !== '') throw new Error('?fast takes no value');
        fast = true;
      } else {
        throw new Error(`unknown parameter ?${key}`);
      }
    }
    return { args, replayUrl, fast };
  }

  let line;
  try {
    line = commandLine(new URLSearchParams(location.search));
  } catch (e) {
    say(`This address cannot start the game: ${e.message}.`);
    console.error(`trail-arena: ${e.message}`);
    ended(2);
    return;
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    say('This browser cannot show the game: it has no WebGL2. Try a current browser, or turn on hardware acceleration.');
    ended(5);
    return;
  }

  // The game's module throws WebAssembly's own exceptions: a browser without them could not load it.
  const tryBlock = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 3, 2, 1, 0,
    0x0a, 7, 1, 5, 0, 0x06, 0x40, 0x0b, 0x0b]);   // one function: an empty try block
  if (typeof WebAssembly !== 'object' || !WebAssembly.validate(tryBlock)) {
    say('This browser cannot run the game: its WebAssembly is too old. Try a current browser.');
    ended(5);
    return;
  }

  const Module = {
    canvas: document.getElementById('canvas'),
    arguments: line.args,
    print: (text) => console.log(text),
    printErr: (text) => console.info(text),
    taFastFrames: line.fast ? 8 : 0,
    taReady: () => resolveReady(),
    taEnded: (code, closed) => {
      ended(code);
      if (closed) say('The game was closed.', 'Start again', () => location.reload());
    },
    onExit: (code) => ended(code),
    onAbort: (what) => {
      console.error(`trail-arena: stopped: ${what}`);
      say('The game stopped because of an error.', 'Start again', () => location.reload());
      ended(1);
    },
    preRun: [],
  };
  window.Module = Module;
  phoneKeyboard(Module);
  soundAndPicture(Module);

  // The phone's own keyboard and input method type into a hidden input; the game turns each of
  // its values into keys (engine/gfx/page_keys.h). Keys typed there are the input's alone: the
  // game's own key handling on the window never sees them twice.
  function phoneKeyboard(M) {
    const keys = document.getElementById('keys');
    let composing = false;
    const feed = () => { if (M._ta_keys_text) M.ccall('ta_keys_text', null, ['string'], [keys.value]); };
    keys.addEventListener('compositionstart', () => { composing = true; });
    keys.addEventListener('compositionend', () => { composing = false; feed(); });
    keys.addEventListener('input', feed);
    for (const type of ['keyup', 'keypress']) keys.addEventListener(type, (e) => e.stopPropagation());
    keys.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.isComposing || e.keyCode === 229) return;   // the input method's own Enter
      if (e.key === 'Enter' || e.key === 'Escape') {
        e.preventDefault();
        if (M._ta_keys_press) M._ta_keys_press(e.key === 'Enter' ? 0 : 1);
      } else if (e.key === 'Tab') {
        e.preventDefault();
      }
    });
    const focusKeys = () => { if (document.activeElement !== keys) keys.focus({ preventScroll: true }); };
    M.taEditStart = (text) => {
      keys.value = text;
      focusKeys();
      keys.select();   // as in the field, the first key replaces the whole text
    };
    M.taEditEnd = () => {
      composing = false;
      if (document.activeElement === keys) keys.blur();
      M.canvas.focus({ preventScroll: true });
    };
    M.taEditSync = (text) => {
      if (composing) return false;
      keys.value = text;
      return true;
    };
    // A phone opens its keyboard only for a focus given within the tap itself, before the game's
    // next frame sees the tap.
    const tapped = (x, y) => {
      const box = M.canvas.getBoundingClientRect();
      if (M._ta_field_at && M._ta_field_at(x - box.left, y - box.top)) focusKeys();
    };
    M.canvas.addEventListener('touchend', (e) => {
      const t = e.changedTouches[0];
      if (t && e.touches.length === 0) tapped(t.clientX, t.clientY);
    });
    M.canvas.addEventListener('mouseup', (e) => { if (e.button === 0) tapped(e.clientX, e.clientY); });
  }

  // The sound stops while the page is hidden and comes back when it is shown again (a phone also
  // suspends it on its own, after a call for one); a lost WebGL context reloads the page once the
  // profile is stored, which brings the game back at its menu with nothing of the profile lost.
  function soundAndPicture(M) {
    const audio = () => M.SDL2 && M.SDL2.audioContext;
    const resume = () => {
      const context = audio();
      if (context && context.state !== 'running' && !document.hidden) context.resume().catch(() => {});
    };
    document.addEventListener('visibilitychange', () => {
      const context = audio();
      if (!context) return;
      if (document.hidden) context.suspend().catch(() => {});
      else resume();
    });
    window.addEventListener('pageshow', resume);
    for (const type of ['touchend', 'mousedown', 'keydown']) window.addEventListener(type, resume, true);

    let reloading = false;
    const reload = () => {
      if (reloading) return;
      reloading = true;
      console.info('the WebGL context was lost: the page starts the game again');
      const stored = M.taDataSynced ? M.taDataSynced() : Promise.resolve();
      Promise.race([stored, new Promise((r) => setTimeout(r, 3000))]).then(() => location.reload());
    };
    M.canvas.addEventListener('webglcontextlost', (e) => {
      e.preventDefault();   // asks the browser for the context back
      // A context that does not come back soon is not waited for: the new page asks for its own.
      setTimeout(reload, 2000);
    });
    M.canvas.addEventListener('webglcontextrestored', reload);
  }

  function start() {
    const script = document.createElement('script');
    script.src = 'trail-arena.js';
    document.body.appendChild(script);
  }
  if (line.replayUrl) {
    fetch(line.replayUrl).then((r) => {
      if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    }).then((bytes) => {
      Module.preRun.push(() => Module.FS.writeFile('/tmp/replay.rec', new Uint8Array(bytes)));
      Module.arguments.push('--replay', '/tmp/replay.rec');
      start();
    }).catch((e) => {
      say(`The recording ${line.replayUrl} could not be fetched: ${e.message}.`);
      console.error(`trail-arena: cannot fetch the recording ${line.replayUrl}: ${e.message}`);
      ended(20);
    });
  } else {
    start();
  }
})();
