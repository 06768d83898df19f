// A run in a link, on the page in a real browser: the links `nova-gate --share-link` makes
// end on the native final screen with nothing fetched but the page, a damaged link gets
// the page's message, and the Share button links the same demo as the native program.
//
//   node share_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { assert, launchChromium, nativeReplayEnd, runChecks, serve, until } from './harness.mjs';

const [pageDir, nativeBinary, demoDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeBinary || !demoDir) {
  console.error('usage: node share_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR');
  process.exit(2);
}

const native = (args) => execFileSync(nativeBinary, args, { encoding: 'utf8', maxBuffer: 256 << 20 });

const nativeEnd = (demoFile) => nativeReplayEnd(nativeBinary, demoFile);

// The demo a link holds, as zlib reads it.
const demoOf = (link) => zlib.inflateSync(Buffer.from(link.slice(link.indexOf('#run=') + 5), 'base64url')).toString('utf8');

// The page alone is served: a demo reaches it only in its link.
const server = await serve({ '/': pageDir + '/' });
const chromium = await launchChromium();
const page = `${server.origin}/index.html`;
const demos = fs.readdirSync(demoDir).filter((name) => name.endsWith('.demo')).sort();

// The page opened on `link`, and every address it asked the server for.
async function openLink(link) {
  const tab = await chromium.browser.newPage();
  const requested = [];
  tab.on('request', (request) => requested.push(request.url()));
  tab.on('pageerror', (error) => console.log('  page error:', error.message));
  await tab.goto(link);
  return { tab, requested };
}

const messageShown = (tab) => tab.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
const ending = (tab) => tab.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash }));

const checks = [];
function check(name, run) {
  checks.push({ name, run });
}

check('the native link of every committed demo ends on the native final screen, nothing fetched but the page', async () => {
  const links = demos.map((name) => native(['--share-link', path.join(demoDir, name), '--base', page + '?pace=10']).trim());
  const { tab, requested } = await openLink(links[0]);
  // The first opens the page; each other is pasted into the same tab, as a player would.
  for (const [index, name] of demos.entries()) {
    if (index > 0) await tab.evaluate((link) => { window.novaGate.phase = 'next'; location.href = link; }, links[index]);
    await until(tab, () => window.novaGate.phase === 'ended' || window.novaGate.phase === 'failed', `the end of ${name}`, 90000);
    const expected = nativeEnd(path.join(demoDir, name));
    const result = await ending(tab);
    assert(result.hash === expected.hash && result.status === expected.status,
      `${name}: the page ended ${result.status} ${result.hash} (${await messageShown(tab)}), native ${expected.status} ${expected.hash}`);
  }
  await tab.close();
  // The page's own files only: nothing from elsewhere, nothing it does not ship.
  const pageFile = (url) => url.startsWith(server.origin + '/') && fs.existsSync(path.join(pageDir, new URL(url).pathname));
  const others = requested.filter((url) => !url.startsWith('data:') && !pageFile(url));
  assert(others.length === 0, `the page fetched ${others.join(' ')}`);
});

check('a damaged link, or one to a malformed demo, gets the page\'s message', async () => {
  const good = native(['--share-link', path.join(demoDir, 'game_full.demo'), '--base', page]).trim();
  const malformed = zlib.deflateSync('@11 . 9\n. ZZZ .\n').toString('base64url');
  const cases = [
    [good.replace('#run=', '#run=*'), /cannot be watched: it holds characters that no such link has/],
    [good.slice(0, good.length / 2), /cannot be watched: it is cut short or damaged/],
    [page + '#run=', /cannot be watched: it is cut short or damaged/],
    [page + '#run=' + malformed, /line 2.*ZZZ/],
  ];
  for (const [link, expected] of cases) {
    const { tab } = await openLink(link);
    await until(tab, () => window.novaGate.phase === 'failed', `the failure of ${link.slice(0, 80)}`, 10000);
    const shown = await messageShown(tab);
    await tab.close();
    assert(expected.test(shown) && !shown.includes('\n'), `${link.slice(0, 80)}…: the message was "${shown}"`);
  }
});

check('Share links the demo watched as --share-link does, and the game played so far', async () => {
  await chromium.browser.defaultBrowserContext().overridePermissions(server.origin,
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const demoFile = path.join(demoDir, 'title_to_stage.demo');
  const { tab } = await openLink(native(['--share-link', demoFile, '--base', page + '?mute']).trim());
  await tab.bringToFront(); // the clipboard is the focused page's
  await until(tab, () => window.novaGate.phase === 'ended', 'the end of the demo', 30000);
  assert(await tab.$eval('#shared', (box) => getComputedStyle(box).display === 'none'), 'the link\'s field shows before Share');
  const shared = async () => {
    await tab.$eval('#share-link', (field) => { field.value = ''; });
    await tab.click('#share');
    await until(tab, () => document.getElementById('share-link').value !== '' && document.getElementById('share-note').textContent, 'the link', 5000);
    return tab.evaluate(async () => ({ link: document.getElementById('share-link').value,
      copied: await navigator.clipboard.readText(), note: document.getElementById('share-note').textContent }));
  };
  const watched = await shared();
  // The browser compresses at zlib's default level, the program at its best: the links
  // may differ in their bytes, never in the demo they hold.
  const nativeLink = native(['--share-link', demoFile, '--base', page]).trim();
  assert(demoOf(watched.link) === demoOf(nativeLink) && demoOf(nativeLink) === fs.readFileSync(demoFile, 'utf8') &&
    watched.link.startsWith(page + '#run='), `Share made ${watched.link}, --share-link ${nativeLink}`);
  assert(watched.copied === watched.link && /^Copied/.test(watched.note), `copied "${watched.copied}", said "${watched.note}"`);

  await tab.click('#play');
  await until(tab, () => window.novaGate.mode === 'play' && window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
  await tab.keyboard.press('9');
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const played = await shared();
  const recorded = await tab.evaluate(() => window.novaGate.recordedDemo()); // the game has gone on since
  await tab.close();
  const linked = demoOf(played.link);
  assert(/(^|\s)9(\s|$)/.test(linked) && recorded.startsWith(linked), `Share of the game played holds:\n${linked}\nnot the start of:\n${recorded}`);
});

const failed = await runChecks(checks);
await chromium.close();
server.close();
process.exit(failed === 0 ? 0 : 1);
