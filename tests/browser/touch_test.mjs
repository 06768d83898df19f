// The page on a phone, in headless Chromium with touch emulated: the touch keys show
// beside or under the screen, which fits the phone either way up; a tap types its key as
// the keyboard does (the demo records it), a held key repeats, the first touch starts
// the sound; a desktop without touch shows no such keys.
//
//   node touch_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, launchChromium, nativeReplayEnd, runChecks, serve, until } from './harness.mjs';

const [pageDir, nativeBinary] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeBinary) {
  console.error('usage: node touch_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR');
  process.exit(2);
}

const kUpright = { width: 390, height: 844, isMobile: true, hasTouch: true };
const kSideways = { width: 844, height: 390, isMobile: true, hasTouch: true };
const kDesktop = { width: 1500, height: 1000 };
const kThumb = 44; // CSS pixels: the least a key may measure either way

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-touch-test-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await serve({ '/': pageDir + '/' });
const chromium = await launchChromium();

async function openAtTitle(viewport) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (error) => console.log('  page error:', error.message));
  await page.setViewport(viewport);
  await page.goto(`${server.origin}/index.html`);
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  return page;
}

// The touch key labelled `label` in the panel `panel` (touch-pad or touch-answers).
const touchKey = async (page, panel, label) => (await page.evaluateHandle((id, text) =>
  [...document.querySelectorAll(`#${id} button`)].find((button) => button.textContent === text), panel, label)).asElement();

async function tap(page, panel, label) {
  const box = await (await touchKey(page, panel, label)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

async function hold(page, panel, label, ms) {
  const box = await (await touchKey(page, panel, label)).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(ms);
  await page.touchscreen.touchEnd();
}

// How the page lays itself out: the keys, the screen and whether anything scrolls.
const layout = (page) => page.evaluate(() => {
  const rect = (element) => element.getBoundingClientRect().toJSON();
  const screen = document.getElementById('screen');
  return {
    keys: [...document.querySelectorAll('.touch-keys button')].filter((b) => b.offsetParent).map(rect),
    screen: rect(screen),
    room: window.novaTouch.screenRoom(),
    rendering: getComputedStyle(screen).imageRendering,
    scroll: { width: document.scrollingElement.scrollWidth, height: document.scrollingElement.scrollHeight },
    view: { width: innerWidth, height: innerHeight },
  };
});

const keysInDemo = (demo, key) => (demo.match(new RegExp(`(^|[\\s+])${key}(?=[\\s+]|$)`, 'gm')) || []).length;
const recordedDemo = (page) => page.evaluate(() => window.novaGate.recordedDemo());

const checks = [];
function check(name, run) {
  checks.push({ name, run });
}

check('on a phone upright and sideways the keys show, thumb-sized, and the screen fills the room left, smoothly', async () => {
  // A dense display has room for a whole step upright, but whole steps would leave much of it empty.
  for (const viewport of [kUpright, kSideways, { ...kUpright, deviceScaleFactor: 3 }]) {
    const page = await openAtTitle(viewport);
    const shown = await layout(page);
    const what = `${viewport.width} x ${viewport.height} (${viewport.deviceScaleFactor || 1}x)`;
    assert(shown.keys.length === 18, `${what}: ${shown.keys.length} touch keys shown`);
    const small = shown.keys.filter((key) => key.width < kThumb || key.height < kThumb);
    assert(small.length === 0, `${what}: keys smaller than a thumb: ${JSON.stringify(small)}`);
    const overlapping = shown.keys.filter((key) => key.left < shown.screen.right && key.right > shown.screen.left &&
      key.top < shown.screen.bottom && key.bottom > shown.screen.top);
    assert(overlapping.length === 0, `${what}: keys over the screen`);
    assert(shown.scroll.width <= shown.view.width && shown.scroll.height <= shown.view.height,
      `${what}: the page scrolls (${JSON.stringify(shown.scroll)})`);
    const filled = Math.max(shown.screen.width / shown.room.width, shown.screen.height / shown.room.height);
    assert(filled > 0.99 && filled <= 1 && Math.abs(shown.screen.height / shown.screen.width - 400 / 720) < 0.01 &&
      shown.rendering === 'auto', `${what}: the screen is ${shown.screen.width} x ${shown.screen.height} in a room of ` +
      `${shown.room.width} x ${shown.room.height}, drawn ${shown.rendering}`);
    // The game answers the touch keys either way up, and the keyboard beside them.
    const title = await page.evaluate(() => window.novaGate.screenHash);
    if (viewport === kSideways) await page.keyboard.press('9'); else await tap(page, 'touch-answers', '9');
    await until(page, (before) => window.novaGate.screenHash !== before, 'a new screen after the speed key', 5000, title);
    await page.close();
  }
});

check('on a desktop without touch no touch keys show, and the screen keeps its whole-number scale', async () => {
  const page = await openAtTitle(kDesktop);
  const shown = await layout(page);
  await page.close();
  assert(shown.keys.length === 0, `${shown.keys.length} touch keys shown`);
  assert(shown.screen.width === 1440 && shown.rendering === 'pixelated', `the screen is ${shown.screen.width} wide, ${shown.rendering}`);
});

// The columns the ship stood in, frame by frame of a native replay's --dump: the ship is
// the only "▄░▄" inside the playfield (columns 11-36; the spare ships are in the panel).
const kShip = '▄░▄';
const kStartColumn = 23;
function shipColumns(dump) {
  return dump.split('\n').map((line) => line.indexOf(kShip) + 1).filter((column) => column >= 11 && column <= 36);
}

check('taps play a game: a digit leaves the title, the pad steers, a held key repeats, the menu quits; the demo replays natively', async () => {
  const page = await openAtTitle(kUpright);
  const title = await page.evaluate(() => window.novaGate.screenHash);
  await tap(page, 'touch-answers', '1'); // the slowest speed: the ship lives long enough to steer
  await until(page, (before) => window.novaGate.screenHash !== before, 'a new screen after the speed key', 5000, title);
  await until(page, () => window.novaGate.audio === 'running', 'the sound started by the first touch', 5000);
  for (let i = 0; i < 8; ++i) {
    await tap(page, 'touch-pad', '4');
    await sleep(150);
  }
  await hold(page, 'touch-pad', '6', 1500);
  await sleep(300);
  const soFar = await recordedDemo(page);
  const lefts = keysInDemo(soFar, '4');
  const rights = keysInDemo(soFar, '6');
  // Held for 1.5 s: the press, then half a second, then about 30 a second.
  assert(lefts === 8 && rights >= 10 && rights <= 50, `the demo holds ${lefts} presses of 4 and ${rights} of 6:\n${soFar}`);

  // The menu's last item quits.
  const before = await page.evaluate(() => window.novaGate.screenHash);
  await tap(page, 'touch-answers', 'Menu');
  await until(page, (hash) => window.novaGate.screenHash !== hash, 'the menu', 5000, before);
  for (let i = 0; i < 4; ++i) await tap(page, 'touch-pad', '2');
  await tap(page, 'touch-pad', 'Space');
  await until(page, () => window.novaGate.phase === 'ended', 'the end of the game quit from the menu', 5000);
  const played = await page.evaluate(() => window.novaGate.finalHash);
  const demo = await recordedDemo(page);
  await page.close();

  const recorded = path.join(scratch, 'touched.demo');
  fs.writeFileSync(recorded, demo);
  const native = (args) => execFileSync(nativeBinary, ['--replay', recorded, '--headless', ...args], { encoding: 'utf8', maxBuffer: 256 << 20 });
  const columns = shipColumns(native(['--dump']));
  assert(columns.some((column) => column < kStartColumn) && columns.some((column) => column > kStartColumn),
    `the ship did not go both ways: columns ${[...new Set(columns)]}`);
  const end = nativeReplayEnd(nativeBinary, recorded).hash;
  assert(end === played, `the game played by touch ended on ${played}, its demo natively on ${end}:\n${demo}`);
});

const failed = await runChecks(checks);
await chromium.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(failed === 0 ? 0 : 1);
