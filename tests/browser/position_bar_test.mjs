// The position bar of a watched demo: shown with a tick at each wait for the player, and
// a click or a drag on it jumps to the screen the native game has at that poll, from where
// the demo plays on to the native end.
//
//   node position_bar_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, launchChromium, nativeReplayEnd, runChecks, serve, until } from './harness.mjs';

const [pageDir, nativeBinary, demoDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeBinary || !demoDir) {
  console.error('usage: node position_bar_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR');
  process.exit(2);
}

const kDemo = 'game_full.demo'; // it records its waits for the player
const demoFile = path.join(demoDir, kDemo);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-position-test-'));

// The demo's tokens, comments left out.
const tokens = fs.readFileSync(demoFile, 'utf8').replace(/#[^\r\n]*/g, '').split(/\s+/).filter(Boolean);
const isPoll = (token) => !/^(@|WAIT:|CUT:)/.test(token);
const pollsOf = (token) => (/^\.\d+$/.test(token) ? Number(token.slice(1)) : 1);

// The poll before each wait held on the page (a WAIT of more than nothing): the waiting screen's.
function waitingPolls() {
  const polls = [];
  let made = 0;
  for (const token of tokens) {
    if (isPoll(token)) made += pollsOf(token);
    if (/^WAIT:\d+$/.test(token) && Number(token.slice(5)) > 0) polls.push(made);
  }
  return polls;
}

// The screen hash the native game has as it makes poll `poll`: the end of a headless run of
// the demo cut before that poll's token (a WAIT left with no poll after it goes too).
function nativeHashAtPoll(poll) {
  const kept = [];
  let made = 0;
  for (const token of tokens) {
    if (token.startsWith('CUT:') || (isPoll(token) && made === poll - 1)) break;
    if (!isPoll(token)) {
      kept.push(token);
      continue;
    }
    const taken = Math.min(pollsOf(token), poll - 1 - made);
    kept.push(/^\.\d+$/.test(token) ? `.${taken}` : token);
    made += taken;
  }
  while (kept.length > 0 && !isPoll(kept[kept.length - 1])) kept.pop();
  const file = path.join(scratch, `to-${poll}.demo`);
  fs.writeFileSync(file, kept.join(' ') + '\n');
  return nativeReplayEnd(nativeBinary, file).hash;
}

const server = await serve({ '/demos/': demoDir + '/', '/': pageDir + '/' });
const chromium = await launchChromium();

async function watch() {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (error) => console.log('  page error:', error.message));
  await page.setViewport({ width: 1500, height: 1000 });
  await page.goto(`${server.origin}/index.html?demo=/demos/${kDemo}&mute`);
  await until(page, () => !document.getElementById('position').hidden &&
    /poll [1-9]\d{2,}\//.test(document.getElementById('status').textContent), 'the bar and a hundred polls', 30000);
  return page;
}

const status = (page) => page.$eval('#status', (element) => element.textContent);
const pollIn = (text) => Number(/poll (\d+)\//.exec(text)[1]);

// Where the screen is after a jump asked by `act` while the demo is held: the status told
// as it landed, and the screen hash then.
async function landing(page, act) {
  const before = await status(page);
  await act();
  await until(page, (was) => document.getElementById('status').textContent !== was, 'the landing', 30000, before);
  const landed = await page.evaluate(() => ({ status: document.getElementById('status').textContent, hash: window.novaGate.screenHash }));
  assert(/^PAUSED/.test(landed.status), `held when asked, the demo landed going on: "${landed.status}"`);
  const expected = nativeHashAtPoll(pollIn(landed.status));
  assert(landed.hash === expected, `landed at "${landed.status}" on ${landed.hash}, natively ${expected}`);
  return pollIn(landed.status);
}

const checks = [];
const check = (name, run) => checks.push({ name, run });

check('a watched demo shows the bar with its time and a tick at each wait; a game played hides it', async () => {
  const page = await watch();
  const shown = await page.evaluate(() => ({
    ticks: [...document.querySelectorAll('#position-ticks span')].map((tick) => parseFloat(tick.style.left)),
    time: document.getElementById('position-time').textContent,
    status: document.getElementById('status').textContent,
  }));
  const expected = waitingPolls().length;
  assert(shown.ticks.length === expected, `${shown.ticks.length} ticks, the demo has ${expected} waits`);
  assert(shown.ticks.every((left, i) => left > 0 && left < 100 && (i === 0 || left > shown.ticks[i - 1])),
    `the ticks are not in order within the bar: ${shown.ticks}`);
  assert(shown.status.includes(` ${shown.time} `), `the bar shows ${shown.time}, the status "${shown.status}"`);
  await page.click('#play');
  await until(page, () => window.novaGate.mode === 'play' && window.novaGate.phase === 'running', 'the game played', 10000);
  assert(await page.$eval('#position', (bar) => bar.hidden), 'the bar stays while a game is played');
  await page.close();
});

check('a click on a tick and a drag land on the native screens of their polls; the demo plays on to the native end', async () => {
  const page = await watch();
  await page.keyboard.press('Space');
  await until(page, () => /^PAUSED/.test(document.getElementById('status').textContent), 'the pause', 5000);
  const track = await page.$eval('#position-slider', (slider) => {
    const box = slider.getBoundingClientRect();
    return { left: box.left, width: box.width, y: box.top + box.height / 2 };
  });

  const tick = 4;
  const tickX = await page.$$eval('#position-ticks span', (spans, i) => {
    const box = spans[i].getBoundingClientRect();
    return box.left + box.width / 2;
  }, tick);
  const onTick = await landing(page, () => page.mouse.click(tickX, track.y));
  assert(onTick === waitingPolls()[tick], `the tick's jump landed at poll ${onTick}, its wait is at ${waitingPolls()[tick]}`);

  // Near the end, where no tick is: the time asked for is shown while dragging, not jumped to.
  const fromX = track.left + track.width * 0.5;
  const toX = track.left + track.width * 0.985;
  const dragged = await landing(page, async () => {
    await page.mouse.move(fromX, track.y);
    await page.mouse.down();
    await page.mouse.move(toX, track.y, { steps: 8 });
    const during = await page.evaluate(() => ({
      time: document.getElementById('position-time').textContent,
      status: document.getElementById('status').textContent,
    }));
    assert(/^→ \d+:\d\d\//.test(during.time), `dragging shows "${during.time}"`);
    assert(pollIn(during.status) === onTick, `dragging jumped already: "${during.status}"`);
    await page.mouse.up();
  });
  assert(dragged > onTick, `the drag to the end landed at poll ${dragged}, before the tick's ${onTick}`);

  const expected = nativeReplayEnd(nativeBinary, demoFile);
  for (const key of ['Equal', 'Equal', 'Equal', 'Equal', 'Space']) await page.keyboard.press(key); // on at 16x
  await until(page, () => window.novaGate.phase === 'ended', 'the end of the demo', 60000);
  const ended = await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash,
    hidden: document.getElementById('position').hidden }));
  await page.close();
  assert(ended.hash === expected.hash && ended.status === expected.status,
    `after the jumps the page ended ${ended.status} ${ended.hash}, native ${expected.status} ${expected.hash}`);
  assert(ended.hidden, 'the bar stays after the demo ended');
});

const failed = await runChecks(checks);
await chromium.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(failed === 0 ? 0 : 1);
