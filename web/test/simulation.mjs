// The browser build's simulation against the native program: the same seeded headless autoplay
// runs, over every arena and the whole road from the menu, must print the same lines and dump the
// same state byte for byte; and a recording made by either replays in the other.
//
//   node web/test/simulation.mjs NATIVE_PROGRAM NODE_PROGRAM.js
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';

const [nativeProgram, nodeProgram] = process.argv.slice(2);
if (!nativeProgram || !nodeProgram) {
  console.error('usage: simulation.mjs NATIVE_PROGRAM NODE_PROGRAM.js');
  process.exit(2);
}

const scenes = [null, 'MAP_1', 'MAP_2', 'MAP_3', 'MAP_4'];   // null: the road, from the menu
const seeds = [1, 2, 3, 4, 5];
const scratch = mkdtempSync(join(tmpdir(), 'ta-web-sim-'));

function run(kind, args) {
  const [file, argv] = kind === 'native' ? [nativeProgram, args] : [process.execPath, ['--no-experimental-fetch', nodeProgram, ...args]];
  return new Promise((resolve) => {
    execFile(file, argv, { maxBuffer: 64 << 20, encoding: 'buffer' }, (error, stdout, stderr) => {
      resolve({ code: error ? (error.code ?? -1) : 0, stdout, stderr: stderr.toString() });
    });
  });
}

let folders = 0;
function folder() {
  const dir = join(scratch, `run-${++folders}`);
  return dir;
}

// One autoplay run of each program; the data folders are fresh and the dumps read back.
async function autoplay(scene, seed) {
  const runs = {};
  for (const kind of ['native', 'node']) {
    const dir = folder();
    const dump = `${dir}.json`;
    const args = ['--headless', '--autoplay', '--seed', String(seed), '--data-dir', dir, '--dump-state', dump];
    if (scene) args.push('--scene', scene);
    const r = await run(kind, args);
    runs[kind] = { ...r, dump: (() => { try { return readFileSync(dump); } catch { return null; } })() };
  }
  return runs;
}

async function pool(jobs, width) {
  const results = new Array(jobs.length);
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

const failures = [];
const cases = scenes.flatMap((scene) => seeds.map((seed) => ({ scene, seed })));
const width = Math.max(1, Math.min(cpus().length, 6));
const outcomes = await pool(cases.map((c) => () => autoplay(c.scene, c.seed)), width);
cases.forEach(({ scene, seed }, i) => {
  const { native, node } = outcomes[i];
  const name = `${scene ?? 'road'} seed ${seed}`;
  if (native.code !== 0) failures.push(`${name}: the native program exited ${native.code}: ${native.stderr}`);
  if (node.code !== native.code) failures.push(`${name}: exit ${node.code} under node, ${native.code} natively: ${node.stderr}`);
  if (!native.stdout.includes('standings:')) failures.push(`${name}: the native program printed no result`);
  if (!node.stdout.equals(native.stdout)) failures.push(`${name}: printed lines differ:\n--- native\n${native.stdout}\n--- node\n${node.stdout}`);
  if (!native.dump || !node.dump) failures.push(`${name}: a state dump is missing`);
  else if (!node.dump.equals(native.dump)) failures.push(`${name}: --dump-state differs`);
});

// Recordings cross over: made natively, replayed under node, and the other way round.
for (const [maker, player] of [['native', 'node'], ['node', 'native']]) {
  const recording = join(scratch, `${maker}.rec`);
  const made = await run(maker, ['--headless', '--autoplay', '--seed', '7', '--data-dir', folder(), '--record', recording]);
  const played = await run(player, ['--headless', '--replay', recording]);
  const name = `a recording made by the ${maker} program, replayed by the ${player} one`;
  if (made.code !== 0) failures.push(`${name}: recording exited ${made.code}: ${made.stderr}`);
  else if (played.code !== 0) failures.push(`${name}: replay exited ${played.code}: ${played.stderr}`);
  else if (!played.stdout.equals(made.stdout)) failures.push(`${name}: the replay printed other lines`);
}

rmSync(scratch, { recursive: true, force: true });
if (failures.length) {
  for (const f of failures) console.error(`FAIL ${f}`);
  process.exit(1);
}
console.log(`simulation: ${cases.length} seeded runs and 2 crossed replays agree with the native program`);
