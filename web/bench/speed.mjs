// The browser build's speed: the simulation under node against the native program (whole
// processes, paired, one seeded autoplay match each), and the page's frames in headless chromium
// with its software GL at 390x844.
//
//   node web/bench/speed.mjs NATIVE_PROGRAM NODE_PROGRAM.js SITE_FOLDER [CHROMIUM]
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../test/serve.mjs';

const [nativeProgram, nodeProgram, siteArg, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!nativeProgram || !nodeProgram || !siteArg) {
  console.error('usage: speed.mjs NATIVE_PROGRAM NODE_PROGRAM.js SITE_FOLDER [CHROMIUM]');
  process.exit(2);
}
const scratch = mkdtempSync(join(tmpdir(), 'ta-web-bench-'));
let folders = 0;

function timed(file, args) {
  return new Promise((done, fail) => {
    const t0 = process.hrtime.bigint();
    execFile(file, args, { maxBuffer: 64 << 20 }, (error) => {
      if (error) fail(error);
      else done(Number(process.hrtime.bigint() - t0) / 1e9);
    });
  });
}
const autoplay = (seed) => ['--headless', '--autoplay', '--scene', 'MAP_2', '--seed', String(seed), '--data-dir', join(scratch, `d${++folders}`)];

// Paired runs, one after the other on an otherwise idle core: match seconds per wall second.
const kMatchSeconds = 120;
const rows = [];
for (const seed of [1, 2, 3, 4, 5]) {
  const native = await timed(nativeProgram, autoplay(seed));
  const node = await timed(process.execPath, ['--no-experimental-fetch', nodeProgram, ...autoplay(seed)]);
  rows.push({ seed, native, node });
}
console.log('seed  native s  node s  native x real  node x real  node/native');
for (const r of rows)
  console.log(`${String(r.seed).padEnd(5)} ${r.native.toFixed(3).padStart(8)} ${r.node.toFixed(3).padStart(7)} ` +
    `${(kMatchSeconds / r.native).toFixed(0).padStart(14)} ${(kMatchSeconds / r.node).toFixed(0).padStart(12)} ${(r.native / r.node).toFixed(2).padStart(12)}`);
const sum = (k) => rows.reduce((a, r) => a + r[k], 0);
console.log(`all   ${sum('native').toFixed(3).padStart(8)} ${sum('node').toFixed(3).padStart(7)}   ratio of x real time (node/native): ${(sum('native') / sum('node')).toFixed(2)}`);

// The page: animation frames and game frames a second of a match, at a phone's size.
const site = await serve(resolve(siteArg));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  // How long each animation frame's callbacks hold the page's main thread: the game's frame, and
  // any wait in it for the browser's GPU process.
  await page.evaluateOnNewDocument(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.taRequestFrame = request;   // for the measuring below, which is not the page's work
    window.taFrameWork = [];
    window.requestAnimationFrame = (callback) => request((now) => {
      const t0 = performance.now();
      try {
        callback(now);
      } finally {
        window.taFrameWork.push(performance.now() - t0);
      }
    });
  });
  await page.goto(`${site.url}?autoplay&seed=3&scene=MAP_2`);   // the longest of the five here
  await page.evaluate(() => trailArena.ready);
  await new Promise((r) => setTimeout(r, 3000));   // into the match
  const frame0 = JSON.parse(await page.evaluate(() => trailArena.dumpState())).frame;
  await page.evaluate(() => { window.taFrameWork.length = 0; });
  const gaps = await page.evaluate(() => new Promise((done) => {
    const out = [];
    let last = performance.now();
    const end = last + 10000;
    // Until the run ends (a match lost early ends it): later frames would draw no game frame.
    const step = (now) => {
      out.push(now - last);
      last = now;
      if (now < end && trailArena.exitCode === undefined) taRequestFrame(step);
      else done(out);
    };
    taRequestFrame(step);
  }));
  const frame1 = JSON.parse(await page.evaluate(() => trailArena.dumpState())).frame;
  const work = (await page.evaluate(() => window.taFrameWork)).sort((a, b) => a - b);
  gaps.sort((a, b) => a - b);
  const q = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))];
  const seconds = gaps.reduce((a, b) => a + b, 0) / 1000;
  console.log(`page 390x844 (device pixels 780x1688), software GL: ${(gaps.length / seconds).toFixed(1)} animation frames/s, ` +
    `${((frame1 - frame0) / seconds).toFixed(1)} game frames/s; frame gap median ${q(0.5).toFixed(1)} ms, p95 ${q(0.95).toFixed(1)} ms, worst ${gaps[gaps.length - 1].toFixed(1)} ms; ` +
    `main thread per frame median ${work[work.length >> 1].toFixed(1)} ms, p95 ${work[Math.floor(0.95 * work.length)].toFixed(1)} ms`);
} finally {
  await browser.close();
  await site.close();
  rmSync(scratch, { recursive: true, force: true });
}
