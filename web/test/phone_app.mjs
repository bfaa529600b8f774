// The page as a phone app, in the system's chromium, served by scripts/web serve: the profile
// survives a reload, a second tab saves nothing and says so, export and import round-trip the
// files byte for byte (the desktop program reads the page's export and the page the program's),
// a damaged import changes nothing, and with the server gone a reload starts from the service
// worker. Prints the first visit's transferred size and its time to `ready`.
//
//   node web/test/phone_app.mjs SITE_FOLDER NATIVE_PROGRAM
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [site, nativeProgram] = process.argv.slice(2);
if (!site || !nativeProgram) {
  console.error('usage: phone_app.mjs SITE_FOLDER NATIVE_PROGRAM');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'ta-phone-app-'));
const FILES = ['selectplayer.dat', 'TobScore.dat', 'Total_Score.dat', 'PlayerName.dat'];
const DATA = '/persistent/trail-arena';

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}
const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// scripts/web serve's server, on a free port; resolves with its address once it listens.
function startServer() {
  const server = spawn('python3', [join(here, '..', 'serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  server.stderr.on('data', () => {});
  const exited = new Promise((r) => server.once('exit', r));
  const stop = () => { server.kill(); return exited; };
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ url: m[1], stop });
    });
    server.once('exit', (code) => reject(new Error(`the server stopped (${code}): ${out}`)));
  });
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: join(scratch, 'browser'),   // one browser profile: its IndexedDB and service worker persist
  // Chromium's sandbox refuses to start as root (CI containers); everyone else keeps it.
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});

// A tab on the page; console errors are counted, log lines kept.
async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  page.log = [];
  page.errors = [];
  page.on('console', (m) => (m.type() === 'error' ? page.errors : page.log).push(m.text()));
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(url);
  await page.evaluate(() => trailArena.ready);
  return page;
}
const state = (page) => page.evaluate(() => JSON.parse(trailArena.dumpState()));
const files = (page, names = FILES) =>
  page.evaluate((dir, names) => Object.fromEntries(names.map((n) => {
    try { return [n, Array.from(Module.FS.readFile(`${dir}/${n}`))]; } catch { return [n, null]; }
  })), DATA, names);
const synced = (page) => page.evaluate(() => Module.taDataSynced());
// Waits for the menu (the page shows its export and import buttons there).
const menu = (page) => page.waitForFunction(() => Module.calledRun && Module._ta_menu_shown() === 1, { timeout: 60000 });

function nativeExport(profile) {
  const dir = join(scratch, `native-${Math.random().toString(16).slice(2)}`);
  execFileSync(nativeProgram, ['--headless', '--frames', '2', '--data-dir', dir], { stdio: 'ignore' });   // makes the four files
  for (const [name, bytes] of Object.entries(profile)) writeFileSync(join(dir, name), bytes);
  const bundle = join(scratch, `${Math.random().toString(16).slice(2)}.taprofile`);
  execFileSync(nativeProgram, ['--data-dir', dir, '--export-profile', bundle]);
  return { dir, bundle: readFileSync(bundle) };
}
function intFile(value) {
  const head = Buffer.from('0001000000FFFFFFFF01000000000000000401000000' + '0C' +
    Buffer.from('System.Int32').toString('hex') + '01000000' + '07' + Buffer.from('m_value').toString('hex') + '0008', 'hex');
  const v = Buffer.alloc(4);
  v.writeInt32LE(value);
  return Buffer.concat([head, v, Buffer.from([0x0b])]);
}

const server = await startServer();
try {
  // The first visit: what it transfers, and how long until the game is ready.
  const first = await browser.newPage();
  await first.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  const cdp = await first.createCDPSession();
  await cdp.send('Network.enable');
  let transferred = 0;
  cdp.on('Network.loadingFinished', (e) => (transferred += e.encodedDataLength));
  await first.goto(server.url);
  const readyMs = await first.evaluate(async () => { await trailArena.ready; return performance.now(); });
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.close();
  let gzipped = 0;
  for (const name of readdirSync(site, { recursive: true })) {
    const path = join(site, name);
    if (statSync(path).isFile()) gzipped += gzipSync(readFileSync(path), { level: 9 }).length;
  }
  console.log(`first visit: ${(gzipped / 1e6).toFixed(2)} MB of gzip-compressed site files; ` +
    `${(transferred / 1e6).toFixed(2)} MB transferred; ready ${Math.round(readyMs)} ms after navigation start`);
  check(gzipped < 6e6, 'the site is under 6 MB compressed');

  // A whole autoplay match, then a reload: the score is still there. (A seed whose match scores
  // nothing would show nothing: the next one is played then.)
  let match, code, played;
  for (const seed of [1, 2, 4, 6, 7]) {
    match = await open(`${server.url}?autoplay&fast&seed=${seed}`);
    code = await match.evaluate(() => trailArena.done);
    await synced(match);
    played = (await state(match)).profile;
    if (played.Total_Score > 0) break;
    await match.close();
  }
  check(code === 0 && played.Total_Score > 0, `the autoplay match ends (exit ${code}) with a total of ${played.Total_Score}`);
  await match.goto(server.url);
  await match.evaluate(() => trailArena.ready);
  const reloaded = (await state(match)).profile;
  check(reloaded.Total_Score === played.Total_Score && reloaded.TopScore === played.TopScore,
    `a reload holds the total ${reloaded.Total_Score} and the best ${reloaded.TopScore}`);
  check(match.errors.length === 0, `no console error (${match.errors.join(' | ')})`);

  // A second tab: it plays, but saves nothing and says so. Once the first tab is closed, the
  // second, started again, saves.
  const before = await files(match);
  let second = await open(`${server.url}?autoplay&fast&seed=4`);
  const secondCode = await second.evaluate(() => trailArena.done);
  const notice = async (page) => ((await state(page)).window || {}).notice;
  check(await notice(second) === 'Progress cannot be saved right now.', `the second tab shows the notice (${JSON.stringify(await notice(second))})`);
  check(secondCode === 7, `its autoplay ends with the code of a save that failed (${secondCode})`);
  check(second.log.some((l) => l.includes('open in another tab')), 'its log says why');
  await match.close();
  await second.goto(server.url);
  await second.evaluate(() => trailArena.ready);
  check(JSON.stringify(await files(second)) === JSON.stringify(before), 'the second tab changed no file');
  check(await notice(second) === '', `started again after the first closed, it can save (notice ${JSON.stringify(await notice(second))})`);
  const tab = second;

  // Export and import, with the desktop program on the other side.
  await menu(tab);
  const exported = Buffer.from(await tab.evaluate(() => Array.from(trailArena.exportProfile())));
  const fromPage = join(scratch, 'from-page.taprofile');
  writeFileSync(fromPage, exported);
  const desktop = join(scratch, 'desktop');
  execFileSync(nativeProgram, ['--data-dir', desktop, '--import-profile', fromPage]);
  const pageFiles = await files(tab);
  check(FILES.every((n) => same(readFileSync(join(desktop, n)), pageFiles[n])), 'the desktop imports the page\'s export byte for byte');

  const other = nativeExport({ 'selectplayer.dat': intFile(3), 'TobScore.dat': intFile(777), 'Total_Score.dat': intFile(123456) });
  await tab.evaluate((bytes) => trailArena.importProfile(new Uint8Array(bytes)), Array.from(other.bundle));
  // The menu is entered again and reads the imported files.
  await tab.waitForFunction(() => JSON.parse(trailArena.dumpState()).profile.Total_Score === 123456, { timeout: 30000 })
    .catch(() => {});
  await menu(tab);
  const imported = await files(tab, [...FILES, ...FILES.map((n) => `${n}.bak`)]);
  check(FILES.every((n) => same(imported[n], readFileSync(join(other.dir, n)))), 'the page imports the desktop\'s export byte for byte');
  check(FILES.every((n) => same(imported[`${n}.bak`], pageFiles[n])), 'the replaced files are kept as .bak');
  const shown = (await state(tab)).profile;
  check(shown.Total_Score === 123456 && shown.TopScore === 777 && shown.SelectPlayer_num === 3,
    `the menu shows the imported profile (${JSON.stringify(shown)})`);
  const again = Buffer.from(await tab.evaluate(() => Array.from(trailArena.exportProfile())));
  check(same(again, other.bundle), 'exporting it again gives the same file');

  const damaged = Buffer.from(other.bundle);
  damaged[Math.floor(damaged.length / 2)] ^= 0x20;
  const refused = await tab.evaluate((bytes) => trailArena.importProfile(new Uint8Array(bytes)).then(() => '', (e) => e.message),
    Array.from(damaged));
  check(refused.includes('damaged'), `a damaged file is refused (${refused})`);
  const after = await files(tab, [...FILES, ...FILES.map((n) => `${n}.bak`)]);
  check(JSON.stringify(after) === JSON.stringify(imported), 'and every file is as it was');

  // The menu's own import button takes a file the same way.
  const chooser = tab.waitForFileChooser();
  await tab.click('#ta-import-profile');
  const picked = join(scratch, 'picked.taprofile');
  writeFileSync(picked, exported);
  await (await chooser).accept([picked]);
  await tab.waitForFunction(() => document.getElementById('ta-profile-message').textContent === 'Profile imported.');
  await tab.waitForFunction((total) => JSON.parse(trailArena.dumpState()).profile.Total_Score === total, { timeout: 30000 },
    played.Total_Score).catch(() => {});
  await menu(tab);
  check(JSON.stringify(await files(tab)) === JSON.stringify(pageFiles), 'the import button brings the first profile back');
  await synced(tab);

  // The server gone: a reload starts from the service worker.
  await server.stop();
  await tab.goto(server.url);
  await tab.evaluate(() => trailArena.ready);
  const offline = (await state(tab)).profile;
  const controlled = await tab.evaluate(() => !!navigator.serviceWorker.controller);
  check(controlled && offline.Total_Score === played.Total_Score, `offline, the page starts from the service worker with its profile (${offline.Total_Score})`);
  check(tab.errors.length === 0, `no console error (${tab.errors.join(' | ')})`);
} catch (err) {
  console.log(`FAIL ${err.stack || err}`);
  failures++;
} finally {
  await server.stop().catch(() => {});
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
