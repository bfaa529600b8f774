// The page in a real browser: the system's chromium, headless, through puppeteer-core (never a
// downloaded browser). A phone held upright (390x844, touch) and on its side (844x390): the menu,
// the store, a match and the result panel drawn, with no GL call the browser refuses; a name typed
// through the page's hidden input (Hangul composing in the input method); PLAY tapped; drags that
// steer; focus lost, the page hidden and shown again, its WebGL context lost; a whole autoplay
// match with its bonus video and recordings both ways against the native program; a bad
// parameter, no WebGL2 and no WebAssembly exceptions.
//
//   node web/test/page.mjs SITE_FOLDER NATIVE_PROGRAM [CHROMIUM]
// Screenshots go to $TA_WEB_SHOTS when set.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const [siteArg, nativeProgram, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteArg || !nativeProgram) {
  console.error('usage: page.mjs SITE_FOLDER NATIVE_PROGRAM [CHROMIUM]');
  process.exit(2);
}
const site = await serve(resolve(siteArg));
const scratch = mkdtempSync(join(tmpdir(), 'ta-web-page-'));
const shots = process.env.TA_WEB_SHOTS;
const portrait = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const landscape = { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const kSeed = 5;

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required'],
});

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

function native(args) {
  return new Promise((done) => {
    execFile(nativeProgram, args, { encoding: 'buffer', maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      done({ code: error ? (error.code ?? -1) : 0, stdout: stdout.toString(), stderr: stderr.toString() });
    });
  });
}
let folders = 0;
const folder = () => join(scratch, `data-${++folders}`);

// A page with its console collected: log lines (stdout), info lines (the log) and errors.
// Each in a context of its own: its own storage, so no run sees another's profile.
async function open(query, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.once('close', () => context.close().catch(() => {}));
  await page.setViewport(viewport);
  const console_ = { log: [], info: [], errors: [], webgl: [] };
  page.on('console', (m) => {
    // The browser reports a GL call it refuses as a warning, and the call does nothing.
    if (/webgl|gl_invalid|gl error/i.test(m.text()) && ['warn', 'warning', 'error'].includes(m.type())) console_.webgl.push(m.text());
    if (m.type() === 'log') console_.log.push(m.text());
    else if (m.type() === 'error') console_.errors.push(m.text());
    else console_.info.push(m.text());
  });
  page.on('pageerror', (e) => console_.errors.push(String(e)));
  await page.goto(site.url + query);
  return { page, console: console_ };
}
// A promise with a time limit; the timer goes with it, so it never holds the process open.
function within(promise, seconds, what) {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(`${what}: nothing after ${seconds} s`)), seconds * 1000); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
const ready = (page) => within(page.evaluate(() => trailArena.ready.then(() => true)), 60, 'ready');
const done = (page, seconds = 240) => within(page.evaluate(() => trailArena.done), seconds, 'done');
const state = async (page) => JSON.parse(await page.evaluate(() => trailArena.dumpState()));
const frames = (page, n) => page.evaluate((count) => new Promise((r) => {
  const step = () => (--count <= 0 ? r() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

// A picture is not blank when a good share of its pixels differ from a blank page's colour.
async function notBlank(page, name) {
  const shot = await page.screenshot({ encoding: 'base64' });
  if (shots) writeFileSync(join(shots, `${name}.png`), Buffer.from(shot, 'base64'));
  const share = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const blank = [px[0], px[1], px[2]];   // a blank frame is one colour all over
    let differ = 0;
    for (let i = 0; i < px.length; i += 4)
      if (Math.abs(px[i] - blank[0]) + Math.abs(px[i + 1] - blank[1]) + Math.abs(px[i + 2] - blank[2]) > 24) ++differ;
    return differ / (px.length / 4);
  }, shot);
  check(share > 0.05, `${name}: the picture is blank (${(share * 100).toFixed(1)} % of it drawn)`);
  return shot;
}
// The colours of a screenshot at points given in CSS pixels.
function colours(page, shot, points) {
  return page.evaluate(async (b64, at) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const g = new OffscreenCanvas(img.width, img.height).getContext('2d');
    g.drawImage(img, 0, 0);
    const scale = img.width / innerWidth;
    return at.map(([x, y]) => Array.from(g.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)));
  }, shot, points);
}

function objects(s, pred) { return s.objects.filter(pred); }
function human(s) {
  return objects(s, (o) => o.components?.Player_Control)[0];
}
function loadedScenes(s) { return (s.scenes ?? []).map((x) => (typeof x === 'string' ? x : x.name)); }

// Taps a widget by name, as a finger would.
async function tap(page, name) {
  const at = await page.evaluate((n) => trailArena.widgetCentre(n), name);
  if (!check(at, `no widget "${name}" on screen`)) return false;
  await page.touchscreen.tap(at.x, at.y);
  return true;
}

const field = async (page) => objects(await state(page), (o) => o.name === 'NameField')[0]?.components?.InputField;
const activeId = (page) => page.evaluate(() => document.activeElement?.id);

// Frames until `ok(state)` holds, or null after `limit` rounds.
async function until(page, ok, limit = 600) {
  for (let i = 0; i < limit; ++i) {
    const s = await state(page);
    if (ok(s)) return s;
    await frames(page, 2);
  }
  return null;
}

// Holds a finger down, drags it by (dx, dy) CSS pixels and holds it there: where the runner went
// meanwhile, in the ground's x and z.
async function drag(page, dx, dy) {
  const [x0, y0] = [195, 500];
  await page.touchscreen.touchStart(x0, y0);
  await frames(page, 2);
  for (let i = 1; i <= 3; ++i) {
    await page.touchscreen.touchMove(x0 + (dx * i) / 3, y0 + (dy * i) / 3);
    await frames(page, 1);
  }
  const from = human(await state(page)).position;
  await frames(page, 10);
  const to = human(await state(page)).position;
  await page.touchscreen.touchEnd();
  return [to[0] - from[0], to[2] - from[2]];
}

// Seconds each part took, for the summary line: the browser stage's share of CI is watched.
let lapAt = Date.now();
let lapName = null;
const laps = [];
function lap(next) {
  const now = Date.now();
  if (lapName) laps.push(`${lapName} ${((now - lapAt) / 1000).toFixed(0)} s`);
  [lapAt, lapName] = [now, next];
}
try {
  lap('1');
  // 1. Upright: the menu, a name typed through the phone's keyboard and input method, PLAY,
  //    drags that steer; the page going away and coming back, and its WebGL context lost.
  {
    // Frames in real time here: a drag lasts as many game frames as a finger's would.
    const { page, console: c } = await open(`?seed=${kSeed}`, portrait);
    await ready(page);
    await frames(page, 4);
    await notBlank(page, 'menu-portrait');
    // The store and back, in real time: each way shows the loading scene, whose frames draw no
    // mesh at all, and the GL calls of such a frame must all be ones the browser takes.
    const widget = (n) => (x) => objects(x, (o) => o.name === n && o.active_in_hierarchy).length > 0;
    if (await tap(page, 'StoreButton') && check(await until(page, widget('BackButton')), 'STORE did not open the store')) {
      await frames(page, 4);
      await notBlank(page, 'store-portrait');
      if (await tap(page, 'BackButton')) check(await until(page, widget('PlayButton')), 'BACK did not go back to the menu');
      await frames(page, 4);
    }
    check(c.webgl.length === 0, `WebGL refused calls on the way to the store and back: ${c.webgl.join(' | ')}`);
    const name = 'Web한글';
    if (await tap(page, 'NameField')) {
      await frames(page, 2);
      check(await activeId(page) === 'keys', 'a tap on the name field does not focus the page\'s text input');
      // The first key replaces the whole name, as in the game's own field.
      await page.keyboard.type('Web');
      // Hangul composes in the input method: each step shows in the field, then the syllable stays.
      const ime = await page.createCDPSession();
      for (const [steps, syllable] of [[['ㅎ', '하', '한'], '한'], [['ㄱ', '그', '글'], '글']]) {
        for (const step of steps) {
          await ime.send('Input.imeSetComposition', { text: step, selectionStart: 1, selectionEnd: 1 });
          await frames(page, 1);
        }
        const shown = (await field(page))?.text;
        check(shown?.endsWith(steps[2]), `while composing the field shows "${shown}"`);
        await ime.send('Input.insertText', { text: syllable });
      }
      await page.keyboard.type('x');
      await page.keyboard.press('Backspace');   // one whole syllable or letter, as the game's Backspace
      await frames(page, 2);
      check((await field(page))?.text === name, `the name field holds "${(await field(page))?.text}", not "${name}"`);
      await page.keyboard.press('Enter');
      await frames(page, 2);
      const ended = await field(page);
      check(ended && !ended.focused && ended.text === name, `Enter did not end the edit with the name kept (${JSON.stringify(ended)})`);
      check(await activeId(page) !== 'keys', 'the page\'s text input kept the focus after the edit ended');
    }
    if (await tap(page, 'PlayButton')) {
      const s = await until(page, (x) => human(x) && loadedScenes(x).some((n) => n.startsWith('MAP_')) && human(x).components.Player_Control.Let_go);
      if (check(s, 'PLAY did not start a match')) {
        check(s.statics['GAME_MENU.Player_Name'] === name, `the match runs as "${s.statics['GAME_MENU.Player_Name']}", not "${name}"`);
        // A finger dragged from where it went down sets the way the runner goes: up the screen
        // (ahead), right, left; at once, while the runner is still in the open.
        for (const [dx, dy, want, what] of [[0, -120, [0, 1], 'up'], [120, 0, [1, 0], 'right'], [-120, 0, [-1, 0], 'left']]) {
          const moved = await drag(page, dx, dy);
          const along = moved[0] * want[0] + moved[1] * want[1];
          const across = Math.abs(moved[0] * want[1] - moved[1] * want[0]);
          check(along > 0.5 && along > 2 * across, `a drag ${what} moved the runner by (${moved.map((v) => v.toFixed(2))}) on the ground`);
        }
        await notBlank(page, 'match-portrait');
        // The scissor box and the blend state the page keeps for the game's queries are the
        // context's own: after frames of the arena and the UI drawn over it, and after each call
        // that sets them (between two frames, the state put back after).
        const kept = await page.evaluate(() => {
          const gl = Module.canvas.getContext('webgl2');
          const at = Module._malloc(16);
          const names = [0x0C10, 0x80C8, 0x80C9, 0x80CA, 0x80CB, 0x8009, 0x883D];
          const ours = (name) => {
            _glGetIntegerv(name, at);
            return Array.from(Module.HEAP32.subarray(at >> 2, (at >> 2) + (name === 0x0C10 ? 4 : 1)));
          };
          const real = (name) => [gl.getParameter(name)].flatMap((v) => (typeof v === 'number' ? [v] : Array.from(v)));
          const differ = [];
          const compare = (after) => {
            for (const name of names)
              if (ours(name).join() !== real(name).join()) differ.push(`${after}: 0x${name.toString(16)} ${ours(name)}, not ${real(name)}`);
          };
          compare('frames');
          const before = Object.fromEntries(names.map((n) => [n, real(n)]));
          const [ONE, SRC_ALPHA, DST_COLOR, ZERO, ADD, SUBTRACT] = [1, 0x0302, 0x0306, 0, 0x8006, 0x800A];
          for (const [what, call] of [
            ['glScissor', () => _glScissor(1, 2, 30, 40)],
            ['glBlendFuncSeparate', () => _glBlendFuncSeparate(SRC_ALPHA, ONE, DST_COLOR, ZERO)],
            ['glBlendFunc', () => _glBlendFunc(DST_COLOR, SRC_ALPHA)],
            ['glBlendEquationSeparate', () => _glBlendEquationSeparate(SUBTRACT, ADD)],
            ['glBlendEquation', () => _glBlendEquation(SUBTRACT)],
          ]) {
            call();
            compare(what);
          }
          _glScissor(...before[0x0C10]);
          _glBlendFuncSeparate(before[0x80C9][0], before[0x80C8][0], before[0x80CB][0], before[0x80CA][0]);
          _glBlendEquationSeparate(before[0x8009][0], before[0x883D][0]);
          Module._free(at);
          return differ;
        });
        check(kept.length === 0, `the GL state the page keeps is not the context's: ${kept.join('; ')}`);
      }
    }
    // The window losing focus (another tab, another app) never stops the page for good.
    const before = (await state(page)).frame;
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await frames(page, 4);
    const after = await within(state(page), 10, 'a frame after the page lost focus').then((x) => x.frame, () => before);
    check(after > before, 'the game stopped when the page lost focus');
    // The sound stops while the page is hidden and comes back when it is shown again.
    const sound = await page.evaluate(async () => {
      const context = Module.SDL2?.audioContext;
      if (!context) return 'no sound';
      const seen = (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        document.dispatchEvent(new Event('visibilitychange'));
        return new Promise((r) => setTimeout(() => r(context.state), 300));
      };
      const away = await seen(true);
      const back = await seen(false);
      delete document.hidden;
      return `${away} ${back}`;
    });
    check(sound === 'suspended running', `the sound while hidden and shown again: ${sound}`);
    // A lost WebGL context: the page starts the game again, with the profile (the name) kept.
    const reloaded = page.waitForNavigation({ timeout: 30000 });
    await page.evaluate(() => Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
    await reloaded;
    await ready(page);
    const kept = await field(page);
    check(kept?.text === name, `after the lost context the menu shows the name "${kept?.text}", not "${name}"`);
    await frames(page, 4);
    await notBlank(page, 'menu-after-lost-context');
    check(c.errors.length === 0, `console errors upright: ${c.errors.join(' | ')}`);
    await page.close();
  }

  lap('2');
  // 2. On its side: the menu draws.
  {
    const { page, console: c } = await open(`?fast&seed=${kSeed}`, landscape);
    await ready(page);
    await frames(page, 4);
    await notBlank(page, 'menu-landscape');
    // QUIT closes the game: the page says so, alone, and starts it again at a tap.
    if (await tap(page, 'QuitButton')) {
      const code = await done(page, 30);
      await new Promise((r) => setTimeout(r, 700));   // the profile's buttons are looked at twice a second
      const shown = await page.evaluate(() => ({
        text: document.getElementById('notice-text').textContent,
        button: !document.getElementById('notice-button').hidden,
        others: [...document.querySelectorAll('#ta-profile-buttons')].some((e) => e.checkVisibility()),
      }));
      check(code === 0 && /closed/.test(shown.text) && shown.button && !shown.others,
        `after QUIT: exit ${code}, the page shows ${JSON.stringify(shown)}`);
      const again = page.waitForNavigation({ timeout: 30000 });
      await page.click('#notice-button');
      await again;
      await ready(page);
      check(await page.evaluate(() => trailArena.exitCode === undefined), 'Start again did not start the game again');
    }
    check(c.errors.length === 0, `console errors on its side: ${c.errors.join(' | ')}`);
    await page.close();
  }

  lap('3');
  // 3. A whole autoplay match, its bonus video watched, prints the native program's lines for the
  //    seed and leaves its result panel on the screen; its recording replays natively with the
  //    same result.
  const nativeRun = await native(['--headless', '--autoplay', '--bonus', '--seed', String(kSeed), '--data-dir', folder()]);
  check(nativeRun.code === 0, `the native autoplay run exited ${nativeRun.code}: ${nativeRun.stderr}`);
  {
    const { page, console: c } = await open(`?autoplay&bonus&fast&seed=${kSeed}`, portrait);
    await ready(page);
    const code = await done(page);
    check(code === 0, `the page's autoplay run ended with ${code}`);
    const shot = await notBlank(page, 'result-portrait');
    // The panel's own colour shows down its edge, inside the margin its texts leave.
    const panel = objects(await state(page), (o) => ['GaemOver_Pan', 'END_Pan'].includes(o.name) && o.active_in_hierarchy)[0];
    const rect = panel && await page.evaluate((n) => trailArena.widgetRect(n), panel.name);
    if (check(rect, 'the autoplay run ended with no result panel shown')) {
      const { left: l, top: t, right: r, bottom: b } = rect;
      const want = panel.components.Image.color.slice(0, 3).map((v) => v * 255);
      const seen = await colours(page, shot, [0.3, 0.5, 0.7].map((f) => [l + 0.025 * (r - l), t + f * (b - t)]));
      check(seen.every((px) => px.every((v, i) => Math.abs(v - want[i]) < 24)),
        `the result picture shows ${JSON.stringify(seen)} where the panel is, not its colour ${want.map(Math.round)}`);
    }
    const printed = c.log.map((l) => `${l}\n`).join('');
    check(printed === nativeRun.stdout, `the page printed other lines than the native program:\n--- native\n${nativeRun.stdout}--- page\n${printed}`);
    check(c.errors.length === 0, `console errors in the autoplay run: ${c.errors.join(' | ')}`);
    const bytes = Buffer.from(await page.evaluate(() => Array.from(trailArena.recording())));
    const recording = join(scratch, 'page.rec');
    writeFileSync(recording, bytes);
    const replayed = await native(['--headless', '--replay', recording]);
    check(replayed.code === 0, `the page's recording does not replay natively (exit ${replayed.code}): ${replayed.stderr}`);
    check(replayed.stdout === nativeRun.stdout, 'the page\'s recording replayed natively prints other lines');
    await page.close();
  }

  lap('4');
  // 4. A native recording replays in the page.
  {
    const recording = join(scratch, 'native.rec');
    const made = await native(['--headless', '--autoplay', '--seed', '11', '--data-dir', folder(), '--record', recording]);
    check(made.code === 0, `the native recording run exited ${made.code}`);
    site.extra.set('/native.rec', await import('node:fs').then((fs) => fs.readFileSync(recording)));
    const { page, console: c } = await open('?replay=native.rec&fast', portrait);
    await ready(page);
    const code = await done(page);
    check(code === 0, `the native recording replayed in the page ended with ${code}: ${c.info.slice(-3).join(' | ')}`);
    const printed = c.log.map((l) => `${l}\n`).join('');
    check(printed === made.stdout, `the replay in the page printed other lines:\n--- native\n${made.stdout}--- page\n${printed}`);
    await page.close();
  }

  lap('5');
  // 5. A page that cannot start says why in plain words and sets the exit code: a bad parameter,
  //    a browser without WebGL2, one whose WebAssembly has no exceptions.
  for (const [query, code, words, without] of [
    ['?seed=five', 2, /seed/, null],
    ['', 5, /WebGL2/, () => { HTMLCanvasElement.prototype.getContext = () => null; }],
    ['', 5, /WebAssembly/, () => { WebAssembly.validate = () => false; }],
  ]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (without) await page.evaluateOnNewDocument(without);
    await page.goto(site.url + query);
    const ended = await done(page, 30);
    const said = await page.evaluate(() => document.getElementById('notice-text').textContent);
    check(ended === code && words.test(said), `"${query}" ${without ?? ''}: ended with ${ended} (not ${code}), saying "${said}"`);
    await context.close();
  }
  lap('end');
} catch (e) {
  failures.push(String(e?.stack ?? e));
} finally {
  await browser.close();
  await site.close();
  rmSync(scratch, { recursive: true, force: true });
}

if (failures.length) {
  for (const f of failures) console.error(`FAIL ${f}`);
  process.exit(1);
}
console.log(`page (${laps.join(', ')}): menu, name, match, drag, autoplay, recordings both ways and a bad parameter behave in chromium`);
