// The page in a real browser: Debian's Chromium, headless, against the page served from
// 127.0.0.1 by this script. The native game is the reference: what the page ends on, what
// it records and what it plays must agree with `nova-gate --replay FILE --headless`.
//
//   node page_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, launchChromium, nativeReplayEnd, runChecks, serve, until } from './harness.mjs';
import { toneRuns } from './tones.mjs';

const [pageDir, nativeBinary, demoDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeBinary || !demoDir) {
  console.error('usage: node page_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR');
  process.exit(2);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-page-test-'));
fs.writeFileSync(path.join(scratch, 'malformed.demo'), '@11 . 9\n. ZZZ .\n');

function native(args) {
  return execFileSync(nativeBinary, args, { encoding: 'utf8', maxBuffer: 256 << 20 });
}

const nativeEnd = (demoFile) => nativeReplayEnd(nativeBinary, demoFile);

function nativeTones(demoFile) {
  return native(['--replay', demoFile, '--headless', '--trace']).split('\n')
    .filter((line) => line.startsWith('tone ')).map((line) => Number(line.split(' ')[1]));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await serve({ '/demos/': demoDir + '/', '/scratch/': scratch + '/', '/': pageDir + '/' });
const chromium = await launchChromium();

async function openPage(query = '', beforeLoad = null) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (error) => console.log('  page error:', error.message));
  await page.setViewport({ width: 1500, height: 1000 });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(`${server.origin}/index.html${query}`);
  return page;
}

async function replayOnPage(demoUrl, timeoutMs, beforeEnd = null) {
  const page = await openPage('?demo=' + encodeURIComponent(demoUrl));
  if (beforeEnd) await beforeEnd(page);
  await until(page, () => window.novaGate.phase === 'ended', 'the end of the demo', timeoutMs);
  const result = await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash }));
  return { page, result };
}

// The poll a watched demo is at, from the status line ("REPLAY 1x  poll 12/345 ...").
async function replayPosition(page) {
  const status = await page.$eval('#status', (element) => element.textContent);
  const poll = /poll (\d+)\//.exec(status);
  return { status, poll: poll ? Number(poll[1]) : null };
}

// The tab hidden or shown as the browser tells it when the player switches tabs.
async function setHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// A demo file dropped on the page, as from the player's file manager.
async function dropDemo(page, demoUrl) {
  await page.evaluate(async (url) => {
    const text = await (await fetch(url)).text();
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], url.split('/').pop(), { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, demoUrl);
}

// What the page's Save demo button downloads.
async function savedDemo(page) {
  const folder = fs.mkdtempSync(path.join(scratch, 'download-'));
  const session = await chromium.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await page.click('#save');
  const file = path.join(folder, 'nova-gate.demo');
  for (let waited = 0; !fs.existsSync(file); waited += 50) {
    assert(waited < 5000, 'Save demo downloaded nothing');
    await sleep(50);
  }
  await session.detach();
  return fs.readFileSync(file, 'utf8');
}

const checks = [];
function check(name, run) {
  checks.push({ name, run });
}

check('the title on the canvas is the renderer\'s picture of it, pixel for pixel', async () => {
  native(['--replay', path.join(demoDir, 'title_to_stage.demo'), '--screenshot', '1', path.join(scratch, 'title.png')]);
  const page = await openPage();
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  // Blinking cells are in the picture with their glyphs: one of the frames over a whole
  // blink period shows them so too.
  const differing = await page.evaluate(async () => {
    const picture = new Image();
    picture.src = '/scratch/title.png';
    await picture.decode();
    const scratchCanvas = document.createElement('canvas');
    scratchCanvas.width = picture.width;
    scratchCanvas.height = picture.height;
    scratchCanvas.getContext('2d').drawImage(picture, 0, 0);
    const expected = scratchCanvas.getContext('2d').getImageData(0, 0, picture.width, picture.height).data;
    const screen = document.getElementById('screen');
    let fewest = Infinity;
    for (let frame = 0; frame < 8; ++frame) {
      const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      let differ = shown.length === expected.length ? 0 : Infinity;
      for (let i = 0; i < shown.length && differ !== Infinity; ++i) differ += shown[i] !== expected[i] ? 1 : 0;
      fewest = Math.min(fewest, differ);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return fewest;
  });
  await page.close();
  assert(differing === 0, `${differing} bytes of the canvas differ from the renderer's picture`);
});

check('committed demos, named in the address or dropped on the page, end on the native final screen', async () => {
  const named = async (name) => replayOnPage('/demos/' + name, 60000);
  const dropped = async (name) => {
    const page = await openPage();
    await until(page, () => window.novaGate.phase === 'running', 'the start', 10000);
    await dropDemo(page, '/demos/' + name);
    await until(page, () => window.novaGate.mode === 'replay' && window.novaGate.phase === 'ended', 'the end of the demo', 60000);
    return { page, result: await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash })) };
  };
  for (const [name, watch] of [['title_to_stage.demo', named], ['game_over_meteor.demo', named], ['king_stage2.demo', dropped]]) {
    const expected = nativeEnd(path.join(demoDir, name));
    const { page, result } = await watch(name);
    await page.close();
    assert(result.hash === expected.hash && result.status === expected.status,
      `${name}: page ended ${result.status} ${result.hash}, native ${expected.status} ${expected.hash}`);
  }
});

// Every screen the page shows, in a list of the state's own (window.novaGate.screensShown).
function listScreensShown() {
  Object.defineProperty(window, 'novaGate', {
    configurable: true,
    set(state) {
      let hash = null;
      const shown = [];
      Object.defineProperty(state, 'screenHash', {
        enumerable: true,
        get: () => hash,
        set: (value) => {
          hash = value;
          if (value && !shown.includes(value)) shown.push(value);
        },
      });
      Object.defineProperty(state, 'screensShown', { value: shown });
      Object.defineProperty(window, 'novaGate', { value: state, writable: true, configurable: true });
    },
  });
}

check('?nohold shows a picture drawn and wiped at once only for that moment, as --no-hold does', async () => {
  const shown = {};
  for (const hold of ['', '&nohold']) {
    const page = await openPage('?demo=/demos/game_over_meteor.demo&pace=25' + hold, listScreensShown);
    await until(page, () => window.novaGate.phase === 'ended', 'the end of the demo', 60000);
    shown[hold] = await page.evaluate(() => window.novaGate.screensShown);
    await page.close();
  }
  const unheld = shown['&nohold'];
  const held = shown[''];
  assert(unheld.every((hash) => held.includes(hash)) && held.length > unheld.length,
    `screens held ${held.length}, with ?nohold ${unheld.length}: the held ones should be more, and all the others among them`);
});

check('a watched demo obeys the replay controls: space pauses, . steps, + speeds up, q quits', async () => {
  const page = await openPage('?demo=/demos/game_full.demo');
  await until(page, () => /poll [1-9]\d{2,}\//.test(document.getElementById('status').textContent), 'a hundred polls', 30000);
  await page.keyboard.press('Space');
  await until(page, () => /^PAUSED/.test(document.getElementById('status').textContent), 'the pause', 5000);
  const paused = await replayPosition(page);
  const pausedHash = await page.evaluate(() => window.novaGate.screenHash);
  await sleep(600);
  const still = await replayPosition(page);
  assert(still.poll === paused.poll && await page.evaluate(() => window.novaGate.screenHash) === pausedHash,
    `the paused replay went on: "${paused.status}", then "${still.status}"`);
  await page.keyboard.press('Period');
  await until(page, (poll) => /^PAUSED/.test(document.getElementById('status').textContent) &&
    document.getElementById('status').textContent.includes(`poll ${poll + 1}/`), 'one step', 5000, paused.poll);
  await page.keyboard.press('NumpadAdd');
  await until(page, () => /^PAUSED 2x /.test(document.getElementById('status').textContent), 'the speed 2x', 5000);
  await page.keyboard.press('q');
  await until(page, () => window.novaGate.phase === 'ended', 'the end of watching', 5000);
  const status = await page.evaluate(() => window.novaGate.exitStatus);
  await page.close();
  assert(status === 0, `watching ended with status ${status}`);
});

check('a hidden tab stands still, silent, and goes on to the native end when shown', async () => {
  const name = 'game_over_meteor.demo';
  const expected = nativeEnd(path.join(demoDir, name));
  const page = await openPage();
  await until(page, () => window.novaGate.phase === 'running', 'the start', 10000);
  await page.mouse.click(100, 100);
  await until(page, () => window.novaGate.audio === 'running', 'the start of the sound', 5000);
  await (await page.$('#open')).uploadFile(path.join(demoDir, name));
  await until(page, () => window.novaGate.mode === 'replay' && /poll [1-9]\d{2,}\//.test(document.getElementById('status').textContent),
    'a hundred polls', 30000);
  await setHidden(page, true);
  await page.evaluate(() => { window.novaGate.audioTap = []; });
  const hidden = await replayPosition(page);
  await sleep(1000);
  const later = await replayPosition(page);
  const heard = await page.evaluate(() => window.novaGate.audioTap.filter((buffer) => buffer.some((sample) => sample !== 0)).length);
  assert(later.poll === hidden.poll, `the hidden tab went on: "${hidden.status}", then "${later.status}"`);
  assert(heard === 0, `the hidden tab played ${heard} buffers of sound`);
  await setHidden(page, false);
  await until(page, () => window.novaGate.phase === 'ended', 'the end of the demo', 60000);
  const result = await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash }));
  await page.close();
  assert(result.hash === expected.hash && result.status === expected.status,
    `after the hidden tab the page ended ${result.status} ${result.hash}, native ${expected.status} ${expected.hash}`);
});

check('the sound graph receives the tones of the trace, in order', async () => {
  const name = 'flight_continue.demo';
  const expected = nativeTones(path.join(demoDir, name));
  assert(expected.length > 0, 'the demo has no tones');
  // The sound is started (by a click, as browsers want) before the demo is chosen, so
  // none of its tones can come before the sound does.
  const page = await openPage();
  await until(page, () => window.novaGate.phase === 'running', 'the start', 10000);
  await page.mouse.click(100, 100);
  await until(page, () => window.novaGate.audio === 'running', 'the start of the sound', 5000);
  await page.evaluate(() => { window.novaGate.audioTap = []; });
  const picker = await page.$('#open');
  await picker.uploadFile(path.join(demoDir, name));
  await until(page, () => window.novaGate.mode === 'replay' && window.novaGate.phase === 'ended', 'the end of the demo', 120000);
  // The tap has what the audio thread played; the last blocks rendered are still queued there.
  await sleep(300);
  const { rate, samples } = await page.evaluate(() => {
    const tap = window.novaGate.audioTap;
    const all = new Float32Array(tap.reduce((n, buffer) => n + buffer.length, 0));
    let at = 0;
    for (const buffer of tap) {
      all.set(buffer, at);
      at += buffer.length;
    }
    return { rate: window.novaGate.audioRate, samples: Array.from(all) };
  });
  await page.close();
  const heard = toneRuns(Float32Array.from(samples), rate).map((run) => run.frequency);
  assert(heard.length === expected.length, `heard ${heard.length} tones (${heard.map(Math.round)}), expected ${expected}`);
  heard.forEach((frequency, i) => assert(Math.abs(frequency - expected[i]) / expected[i] < 0.03,
    `tone ${i + 1}: heard ${frequency.toFixed(1)} Hz, expected ${expected[i]} Hz`));
});

check('keys play a game on the page; its saved demo replays natively and on the page to the screen it ended on', async () => {
  const page = await openPage();
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  const title = await page.evaluate(() => window.novaGate.screenHash);
  await page.keyboard.press('9'); // the fastest speed starts the game
  await until(page, (before) => window.novaGate.screenHash !== before, 'a new screen after the speed key', 5000, title);
  await sleep(2500); // the stage banners
  // The keypad's 4 with Num Lock on (puppeteer's own keypad has it off: its 4 is the left arrow).
  for (let i = 0; i < 6; ++i) {
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: '4', code: 'Numpad4' })));
    await sleep(60);
  }
  await sleep(300);
  const soFar = await savedDemo(page); // the game so far, while it goes on
  assert(/(^|\s)9(\s|$)/.test(soFar) && (soFar.match(/(^|[\s+])4(?=[\s+]|$)/g) || []).length === 6,
    'the demo saved while playing lacks the keys pressed:\n' + soFar);
  // At the fastest speed the ship is soon lost; N at the game over ends the game.
  for (let waited = 0; await page.evaluate(() => window.novaGate.phase !== 'ended'); waited += 300) {
    assert(waited < 60000, 'the game did not end');
    await page.keyboard.press('n');
    await sleep(300);
  }
  const played = await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash }));
  const demo = await savedDemo(page);
  await page.close();
  assert(demo.startsWith(soFar), 'the demo saved at the end does not go on from the one saved while playing');

  const recorded = path.join(scratch, 'recorded.demo');
  fs.writeFileSync(recorded, demo);
  const dumps = native(['--replay', recorded, '--headless', '--dump']);
  const shipColumns = dumps.split('\n').map((line) => line.indexOf('▄░▄')).filter((column) => column >= 0);
  const start = shipColumns[0];
  assert(shipColumns.some((column) => column < start), `the ship never moved left of column ${start + 1}`);

  const expected = nativeEnd(recorded);
  assert(played.hash === expected.hash && played.status === expected.status,
    `the game played on the page ended ${played.status} ${played.hash}, its demo natively ${expected.status} ${expected.hash}`);
  const { page: replay, result } = await replayOnPage('/scratch/recorded.demo', 60000);
  await replay.close();
  assert(result.hash === expected.hash && result.status === expected.status,
    `the demo ended ${result.status} ${result.hash} on the page, ${expected.status} ${expected.hash} natively`);
});

check('Esc and F1 open the menu of a played game, never reaching the game, and Esc stops watching a demo', async () => {
  const page = await openPage();
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  for (const key of ['Escape', 'Escape', 'F1', 'F1', 'Digit9']) { // each menu key opens the menu, then closes it
    await page.keyboard.press(key);
    await sleep(250);
  }
  const demo = await savedDemo(page);
  await page.goto(page.url().replace(/\?.*/, '') + '?demo=/demos/game_full.demo');
  await until(page, () => /poll [1-9]\d*\//.test(document.getElementById('status').textContent), 'the demo watched', 30000);
  await page.keyboard.press('Escape');
  await until(page, () => window.novaGate.phase === 'ended', 'the end of watching', 5000);
  const status = await page.evaluate(() => window.novaGate.exitStatus);
  await page.close();
  assert(/(^|\s)9(\s|$)/.test(demo) && !/ESC|F1/.test(demo), 'the game received a menu key:\n' + demo);
  assert(status === 0, `watching ended with status ${status}`);
});

// What the page keeps in the browser's storage (one origin: every check's pages share it).
const kSettingsKey = 'nova-gate.settings';
const kRunsKey = 'nova-gate.runs';
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const startedRun = (page) => until(page, () => window.novaGate.phase === 'running' && window.novaGate.commandLine, 'the start', 10000);
const commandLine = (page) => page.evaluate(() => window.novaGate.commandLine.join(' '));

check('settings last: the menu\'s changes and the 4:3 shape are stored, the address wins for its visit only', async () => {
  const page = await openPage();
  await page.evaluate(() => localStorage.clear());
  await page.goto(page.url() + '?volume=70');
  await startedRun(page);
  // The menu tells all three choices at every change: only the changed one is stored.
  await page.evaluate(() => window.novaGate.game.nova.menuChanged(false, 70, 150));
  assert(await stored(page, kSettingsKey) === '{"pace":150}', `after the pace: ${await stored(page, kSettingsKey)}`);
  await page.evaluate(() => window.novaGate.game.nova.menuChanged(true, 70, 150));
  await page.click('#shape');
  const entry = JSON.parse(await stored(page, kSettingsKey));
  assert(entry.mute === true && entry.monitor_shape === true && !('volume' in entry), `stored: ${JSON.stringify(entry)}`);
  await page.goto(page.url().replace(/\?.*/, '?pace=300'));
  await startedRun(page);
  const line = await commandLine(page);
  const shape = await page.$eval('#shape', (box) => box.checked);
  await page.close();
  assert(/--mute/.test(line) && /--pace 300/.test(line) && /--volume 100/.test(line) && shape,
    `after a reload the game started with "${line}", 4:3 ${shape}`);
});

check('a broken stored entry is named in one line, the defaults played and the entry left as it was', async () => {
  const broken = [['{"mute": true, "volume": 4', /no JSON/], ['{"mute": true, "volume": 400}', /volume is 400/],
    ['["mute"]', /no JSON object/]];
  for (const [text, named] of broken) {
    const page = await openPage();
    await page.evaluate((key, value) => localStorage.setItem(key, value), kSettingsKey, text);
    await page.reload();
    await startedRun(page);
    const shown = await page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
    const line = await commandLine(page);
    const left = await stored(page, kSettingsKey);
    await page.evaluate(() => localStorage.clear());
    await page.close();
    assert(named.test(shown) && /nova-gate.settings/.test(shown) && /defaults/.test(shown) && !shown.includes('\n'),
      `${text}: the message was "${shown}"`);
    assert(!/--mute/.test(line) && left === text, `${text}: the game started with "${line}", the entry is now ${left}`);
  }
});

check('every game played is kept, listed after a reload as --runs lists it, and watched from the list', async () => {
  const page = await openPage();
  await page.evaluate(() => localStorage.clear());
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  await page.keyboard.press('9');
  await sleep(2500);
  for (let waited = 0; await page.evaluate(() => window.novaGate.phase !== 'ended'); waited += 300) {
    assert(waited < 60000, 'the game did not end');
    await page.keyboard.press('n');
    await sleep(300);
  }
  const played = await page.evaluate(() => window.novaGate.finalHash);
  await page.reload();
  await until(page, () => document.getElementById('runs').options.length === 2, 'the list of one run', 10000);
  const runs = JSON.parse(await stored(page, kRunsKey));
  const listed = await page.$eval('#runs', (list) => list.options[1].textContent);

  const data = fs.mkdtempSync(path.join(scratch, 'data-'));
  fs.mkdirSync(path.join(data, 'nova-gate', 'runs'), { recursive: true });
  fs.writeFileSync(path.join(data, 'nova-gate', 'runs', '2026-12-18T10-04-05.demo'), runs[0].demo);
  const nativeLine = execFileSync(nativeBinary, ['--runs'], { encoding: 'utf8', env: { ...process.env, XDG_DATA_HOME: data } })
    .split('\n').find((line) => line.includes('2026-12-18 10:04:05'));
  const [, length, reached] = /10:04:05\s+(\S+)\s+(.*)$/.exec(nativeLine);
  assert(runs.length === 1 && listed.endsWith(`${length}, ${reached}`),
    `the page lists "${listed}", --runs "${nativeLine}" (${runs.length} runs kept)`);

  await page.select('#runs', runs[0].started);
  await until(page, () => window.novaGate.mode === 'replay' && window.novaGate.phase === 'ended', 'the end of the run watched', 60000);
  const watched = await page.evaluate(() => window.novaGate.finalHash);
  const kept = JSON.parse(await stored(page, kRunsKey)).length;
  await page.evaluate(() => localStorage.clear());
  await page.close();
  assert(watched === played && kept === 1, `the run ended on ${played}, watched on ${watched}; ${kept} runs kept after watching`);
});

check('a game left by leaving the page is kept as far as it went; one left at the title is not', async () => {
  const page = await openPage();
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  await page.reload(); // a game that never left the title screen
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  await page.keyboard.press('9');
  await sleep(2500);
  await page.goto('about:blank');
  await page.goto(server.origin + '/index.html?demo=/demos/title_to_stage.demo');
  const runs = JSON.parse(await stored(page, kRunsKey) || '[]');
  await page.evaluate(() => localStorage.clear());
  await page.close();
  assert(runs.length === 1 && /, stage 1, /.test(runs[0].summary), `kept: ${runs.map((run) => run.summary)}`);
});

check('a full storage drops the oldest runs first, and a run it cannot take is named in one line', async () => {
  const page = await openPage('?demo=/demos/title_to_stage.demo');
  await until(page, () => window.novaGate.phase === 'ended', 'the end of the demo', 30000);
  // The storage takes runs entries of 2000 characters at most.
  const outcome = await page.evaluate((key) => {
    const old = (n) => ({ started: `2026-12-0${n}T10:00:00.000Z`, summary: '0:01, title screen', demo: '@11 . 9\n'.padEnd(550, ' ') });
    localStorage.setItem(key, JSON.stringify([old(3), old(2), old(1)]));
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name === key && value.length > 2000) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, name, value);
    };
    const fits = novaStore.keepRun({ started: '2026-12-18T10:00:00.000Z', summary: 's', demo: 'x'.repeat(500) }, 200);
    const left = JSON.parse(localStorage.getItem(key)).map((run) => run.started.slice(0, 10));
    const refused = novaStore.keepRun({ started: '2026-12-19T10:00:00.000Z', summary: 's', demo: 'x'.repeat(3000) }, 200);
    Storage.prototype.setItem = setItem;
    localStorage.clear();
    return { fits, left, refused };
  }, kRunsKey);
  await page.close();
  assert(outcome.fits === null && outcome.left.join(' ') === '2026-12-18 2026-12-03 2026-12-02',
    `kept after a full storage: ${outcome.left} (${outcome.fits})`);
  assert(/^This run was not kept: .*quota/.test(outcome.refused), `the run too large: "${outcome.refused}"`);
});

check('a sound that cannot start is named on the page, and the game goes on silently', async () => {
  const page = await openPage('', () => {
    window.AudioContext = function () { throw new Error('no audio device'); };
  });
  await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  const title = await page.evaluate(() => window.novaGate.screenHash);
  await page.keyboard.press('9');
  await until(page, (before) => window.novaGate.screenHash !== before, 'a new screen after the speed key', 5000, title);
  const shown = await page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
  const audio = await page.evaluate(() => window.novaGate.audio);
  await page.close();
  assert(audio === 'failed' && /sound could not start/.test(shown) && /no audio device/.test(shown),
    `the sound is "${audio}", the message was: "${shown}"`);
});

check('the screen is scaled by whole display pixels, crisp, 4:3 on request', async () => {
  const page = await openPage();
  const sizes = [
    { width: 1500, height: 1000, deviceScaleFactor: 1 },
    { width: 1500, height: 1000, deviceScaleFactor: 1.5 },
    { width: 800, height: 700, deviceScaleFactor: 1.25 },
    { width: 500, height: 400, deviceScaleFactor: 2 },
  ];
  for (const size of sizes) {
    await page.setViewport(size);
    for (const monitorShape of [false, true]) {
      const shown = await page.evaluate(async (shape) => {
        const box = document.getElementById('shape');
        if (box.checked !== shape) box.click();
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const screen = document.getElementById('screen');
        const box2 = screen.getBoundingClientRect();
        return { width: box2.width * devicePixelRatio, height: box2.height * devicePixelRatio,
          rendering: getComputedStyle(screen).imageRendering };
      }, monitorShape);
      const scale = shown.width / 720;
      const rows = monitorShape ? 540 : 400;
      const what = `${JSON.stringify(size)}${monitorShape ? ' 4:3' : ''}: ${shown.width} x ${shown.height} display pixels`;
      assert(Math.abs(scale - Math.round(scale)) < 0.01 && scale >= 1, `${what} is no whole scale of 720`);
      assert(Math.abs(shown.height - rows * Math.round(scale)) < 0.01, `${what} is not ${rows} rows scaled alike`);
      assert(shown.rendering === 'pixelated', `${what} is drawn ${shown.rendering}`);
    }
  }
  await page.close();
});

check('a malformed demo is named on the page', async () => {
  const page = await openPage('?demo=/scratch/malformed.demo');
  await until(page, () => window.novaGate.phase === 'failed', 'the failure', 10000);
  const shown = await page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
  await page.close();
  assert(/line 2/.test(shown) && /ZZZ/.test(shown), `the message was: "${shown}"`);
});

check('?demo= takes a path on this server only, and says so of any other address', async () => {
  const otherOrigin = server.origin.replace('127.0.0.1', 'localhost');
  const refused = ['data:text/plain,@11%209', 'blob:' + server.origin + '/0b6a4c52-9a3e-4c39-8c0e-7d4a5e1f2b3c',
    otherOrigin + '/demos/title_to_stage.demo', otherOrigin.replace('http:', '') + '/demos/title_to_stage.demo',
    '/\\' + otherOrigin.replace('http://', '') + '/demos/title_to_stage.demo'];
  for (const address of refused) {
    const page = await openPage('?demo=' + encodeURIComponent(address));
    await until(page, () => window.novaGate.phase === 'failed', `the refusal of ${address}`, 10000);
    const shown = await page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
    const mode = await page.evaluate(() => window.novaGate.mode);
    await page.close();
    assert(/takes a path on this server/.test(shown) && mode !== 'replay', `${address}: the message was "${shown}", mode ${mode}`);
  }
  const expected = nativeEnd(path.join(demoDir, 'title_to_stage.demo'));
  const { page, result } = await replayOnPage('demos/title_to_stage.demo', 60000);
  await page.close();
  assert(result.hash === expected.hash, `the relative path demos/title_to_stage.demo ended on ${result.hash}, not ${expected.hash}`);
});

check('a browser without WebAssembly is told so', async () => {
  const page = await openPage('', () => { delete window.WebAssembly; });
  const shown = await page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
  await page.close();
  assert(/WebAssembly/.test(shown), `the message was: "${shown}"`);
});

const failed = await runChecks(checks);
await chromium.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(failed === 0 ? 0 : 1);
