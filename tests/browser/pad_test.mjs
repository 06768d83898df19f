// A gamepad on the page, in a real browser: the test stands in for the browser's gamepads
// (navigator.getGamepads and its gamepadconnected event) with a pad of the standard layout
// that it drives itself, and plays with it.
//
//   node pad_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import path from 'node:path';
import { assert, launchChromium, runChecks, serve, until } from './harness.mjs';

const [pageDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir) {
  console.error('usage: node pad_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR');
  process.exit(2);
}

// The browser's standard layout.
const kButtonA = 0;
const kButtonB = 1;
const kButtonStart = 9;
const kDpadLeft = 14;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Installed before the page's own scripts: window.testPad plugs the pad in and out, holds
// and lets go of its buttons and pushes its left stick.
function installTestPad() {
  const pad = {
    id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: false, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => [pad.connected ? pad : null, null, null, null] });
  const announce = (type) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  };
  window.testPad = {
    plug(connected) {
      pad.connected = connected;
      announce(connected ? 'gamepadconnected' : 'gamepaddisconnected');
    },
    hold(index, down) {
      Object.assign(pad.buttons[index], { pressed: down, touched: down, value: down ? 1 : 0 });
    },
    stick(x, y) {
      pad.axes[0] = x;
      pad.axes[1] = y;
    },
  };
}

const pressButton = async (page, index, ms = 80) => {
  await page.evaluate((i) => window.testPad.hold(i, true), index);
  await sleep(ms);
  await page.evaluate((i) => window.testPad.hold(i, false), index);
  await sleep(ms);
};
const pushStick = async (page, x, y, ms) => {
  await page.evaluate((a, b) => window.testPad.stick(a, b), x, y);
  await sleep(ms);
  await page.evaluate(() => window.testPad.stick(0, 0));
  await sleep(80);
};
const recorded = (page) => page.evaluate(() => window.novaGate.recordedDemo());
const message = (page) => page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));

// The presses a demo holds, in order ("8+8" is two).
function demoPresses(demo) {
  return demo.split('\n').filter((line) => !line.startsWith('#')).join(' ').split(/\s+/)
    .filter((token) => token && !/^(\.\d*|@\d+|WAIT:\d+|CUT:\d+)$/.test(token))
    .flatMap((token) => token.split('+'));
}

const server = await serve({ '/': pageDir + '/' });
const chromium = await launchChromium();
const failed = await runChecks([{
  name: 'a pad plays on the page: A answers the title, the d-pad and the stick steer, Start opens the menu',
  async run() {
    const page = await chromium.browser.newPage();
    page.on('pageerror', (error) => console.log('  page error:', error.message));
    await page.evaluateOnNewDocument(installTestPad);
    await page.goto(`${server.origin}/index.html`);
    await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
    await page.evaluate(() => window.testPad.plug(true));
    const taken = await message(page);
    assert(taken === 'pad taken: Test Pad (STANDARD GAMEPAD)', `plugged in, the page said "${taken}"`);

    const title = await page.evaluate(() => window.novaGate.screenHash);
    await pressButton(page, kButtonA); // speed 1
    await until(page, (before) => window.novaGate.screenHash !== before, 'a new screen after A', 5000, title);
    // Left until the meteor field takes it, after the stage's banners.
    let lefts = 0;
    for (let taps = 0; lefts === 0; ++taps) {
      assert(taps < 100, 'the meteor field never took the d-pad\'s left');
      await pressButton(page, kDpadLeft, 100);
      lefts = demoPresses(await recorded(page)).filter((press) => press === '4').length;
    }
    await pressButton(page, kDpadLeft);
    await pushStick(page, 0.9, 0.2, 100); // a push: right, once
    await pushStick(page, 0.2, 0.3, 200); // within the dead zone: nothing
    await pushStick(page, 0.1, -0.9, 800); // held: up, and again after the repeat's delay

    await pressButton(page, kButtonStart);
    await until(page, () => /^PAUSED/.test(document.getElementById('status').textContent), 'the pause menu after Start', 5000);
    await pressButton(page, kButtonB); // the menu's Esc: the game goes on
    await until(page, () => !/^PAUSED/.test(document.getElementById('status').textContent), 'the game going on after B', 5000);
    // B answers the game over with N, which ends the game and so its demo.
    for (let waited = 0; await page.evaluate(() => window.novaGate.phase !== 'ended'); waited += 300) {
      assert(waited < 60000, 'the game did not end');
      await pressButton(page, kButtonB, 150);
    }

    const presses = demoPresses(await recorded(page));
    const count = (key) => presses.filter((press) => press === key).length;
    const steering = presses.slice(1, presses.indexOf('N'));
    await page.evaluate(() => window.testPad.plug(false));
    const letGo = await message(page);
    await page.close();
    assert(presses[0] === '1' && steering.every((press) => ['8', '2', '4', '6'].includes(press)) &&
      presses.slice(1 + steering.length).every((press) => press === 'N'),
      `the demo holds other presses than the title's 1, the steering and the game over's N: ${presses.join(' ')}`);
    assert(count('4') === lefts + 1 && count('6') === 1 && count('8') >= 3,
      `the d-pad taps and the stick's pushes made ${presses.join(' ')}`);
    assert(letGo === 'pad let go: Test Pad (STANDARD GAMEPAD)', `pulled out, the page said "${letGo}"`);
  },
}]);

await chromium.close();
server.close();
process.exit(failed === 0 ? 0 : 1);
