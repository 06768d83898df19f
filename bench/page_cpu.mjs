// The page's processor time for a demo watched to its end: headless Chromium on
// ?mute&demo=..., every process of it counted (the browser, its renderer, its GPU and
// utility processes), from a blank tab to the end of the demo: the page's loading (its
// download, compiling its WebAssembly, its offline copy) is counted. Then the same browser's
// floor: a page without the game that changes one cell's pixels of a canvas as many times
// a second as the page painted, for as long.
//   node bench/page_cpu.mjs PAGE_DIR DEMO
// Prints: page CPU-s, seconds, canvas calls, pixels put, frames painted, floor CPU-s; then
// where each run's time went, by kind of process, and what the browser costs when idle.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, serve } from '../tests/browser/harness.mjs';

const [pageDir, demo] = process.argv.slice(2).map((p) => path.resolve(p));
const kTicksPerSecond = 100; // Linux's USER_HZ, the unit of /proc/PID/stat's times

// The processes under `root`, itself included, from each process's parent in /proc.
function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ');
      parents.set(Number(entry), { pid: Number(entry), parent: Number(fields[1]), fields });
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; ++i)
    for (const [pid, info] of parents) if (info.parent === tree[i]) tree.push(pid);
  return tree.map((pid) => parents.get(pid)).filter(Boolean);
}

// The kind of a browser's process, from its command line: "browser" for the browser
// itself, else its --type (renderer, gpu-process, utility, zygote).
function kindOf(pid) {
  try {
    const kind = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
    return kind ? kind[1] : 'browser';
  } catch {
    return 'gone';
  }
}

// User and system seconds of the tree by kind of process: those alive, and the children
// they have reaped; `total` is the sum.
function treeSeconds(root) {
  const seconds = { total: 0 };
  // After ") ": state, ppid, ..., utime (12th), stime, cutime, cstime.
  for (const { pid, fields } of processTree(root)) {
    const spent = [11, 12, 13, 14].reduce((sum, i) => sum + Number(fields[i]), 0) / kTicksPerSecond;
    const kind = kindOf(pid);
    seconds[kind] = (seconds[kind] || 0) + spent;
    seconds.total += spent;
  }
  return seconds;
}

// Seconds spent between two looks, per minute of `wall`, by kind: "renderer 5.10, ...".
function spentByKind(before, after, wall) {
  return Object.keys(after).filter((kind) => kind !== 'total')
    .map((kind) => [kind, ((after[kind] - (before[kind] || 0)) * 60) / wall])
    .filter(([, perMinute]) => perMinute >= 0.005)
    .sort((a, b) => b[1] - a[1])
    .map(([kind, perMinute]) => `${kind} ${perMinute.toFixed(2)}`).join(', ');
}

// The browser's time while a page is shown for `wall` seconds.
async function costOf(page, url, wall) {
  await page.goto('about:blank'); // else a new #fragment would keep the page as it is
  // The last page's renderer is gone by then, so its time is not counted as its parent's.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.goto(url);
  const before = treeSeconds(root);
  await new Promise((resolve) => setTimeout(resolve, wall * 1000));
  return { before, after: treeSeconds(root) };
}

const kFloorPage = `<!DOCTYPE html><canvas width="720" height="400"></canvas><script>
const context = document.querySelector('canvas').getContext('2d');
const image = context.createImageData(720, 400);
const every = 1000 / Number(location.hash.slice(1));
let frame = 0;
if (every !== Infinity) setInterval(() => requestAnimationFrame(() => context.putImageData(image, 0, 0, (frame++ % 80) * 9, 0, 9, 16)), every);
</script>`;
const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-floor-'));
fs.writeFileSync(path.join(floorDir, 'index.html'), kFloorPage);

const server = await serve({ '/demos/': path.dirname(demo) + '/', '/floor/': floorDir + '/', '/': pageDir + '/' });
const chromium = await launchChromium();
const root = chromium.browser.process().pid;
const page = await chromium.browser.newPage();
// Counts what reaches the canvas: calls, pixels put, and the display frames they were in.
await page.evaluateOnNewDocument(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.novaPuts = { calls: 0, pixels: 0, frames: 0, lastFrame: null };
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
    const puts = window.novaPuts;
    puts.calls += 1;
    puts.pixels += dirty.length === 4 ? dirty[2] * dirty[3] : image.width * image.height;
    if (puts.lastFrame !== document.timeline.currentTime) puts.frames += 1;
    puts.lastFrame = document.timeline.currentTime;
    return put.call(this, image, x, y, ...dirty);
  };
});
// A browser's first visit anywhere starts its network service and caches, which a
// player's browser has long done: a still page of the same server is visited first.
await page.goto(`${server.origin}/floor/index.html#0`);
await new Promise((resolve) => setTimeout(resolve, 2000));
await page.goto('about:blank');
await new Promise((resolve) => setTimeout(resolve, 2000));
const before = treeSeconds(root);
const started = performance.now();
await page.goto(`${server.origin}/index.html?mute&demo=/demos/${path.basename(demo)}`);
await page.waitForFunction(() => window.novaGate.phase === 'ended' || window.novaGate.phase === 'failed',
  { timeout: 600000, polling: 1000 });
const after = treeSeconds(root);
const seconds = after.total - before.total;
const wall = (performance.now() - started) / 1000;
const puts = await page.evaluate(() => window.novaPuts);
const phase = await page.evaluate(() => window.novaGate.phase);
await page.goto('about:blank');

// The floor is measured from its first frame on; the idle browser over a third of the
// demo's length, with the same canvas standing still.
const floor = await costOf(page, `${server.origin}/floor/index.html#${puts.frames / wall}`, wall);
const idle = await costOf(page, `${server.origin}/floor/index.html#0`, wall / 3);
await chromium.close();
server.close();
fs.rmSync(floorDir, { recursive: true, force: true });
if (phase !== 'ended') {
  console.error('nova-gate: the page did not play the demo to its end');
  process.exit(1);
}
const floorSeconds = floor.after.total - floor.before.total;
console.log(`${seconds.toFixed(3)} ${wall.toFixed(1)} ${puts.calls} ${puts.pixels} ${puts.frames} ${floorSeconds.toFixed(3)}`);
console.log(`  page, CPU-s a minute by process: ${spentByKind(before, after, wall)}`);
console.log(`  floor, CPU-s a minute by process: ${spentByKind(floor.before, floor.after, wall)}`);
console.log(`  idle (the floor's canvas standing still): ${(((idle.after.total - idle.before.total) * 60) / (wall / 3)).toFixed(2)} CPU-s a minute: ${spentByKind(idle.before, idle.after, wall / 3)}`);
