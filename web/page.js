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
