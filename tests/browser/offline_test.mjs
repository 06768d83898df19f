// The page as an installable app that plays offline, in headless Chromium: its manifest
// and icons as the browser reads them, the page and a committed demo with the network off
// after one visit, the page without its worker, and a new version taking the old one's place.
//
//   node offline_test.mjs PAGE_DIR NATIVE_BINARY
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { assert, launchChromium, nativeReplayEnd, runChecks, serve, until } from './harness.mjs';

const [pageDir, nativeBinary] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeBinary) {
  console.error('usage: node offline_test.mjs PAGE_DIR NATIVE_BINARY');
  process.exit(2);
}
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-offline-test-'));
const chromium = await launchChromium();

// The page at `url`; its script errors are logged, and put in `problems` if given.
async function openPage(url, problems = []) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (error) => {
    console.log('  page error:', error.message);
    problems.push(error.message);
  });
  await page.setViewport({ width: 1500, height: 1000 });
  await page.goto(url);
  return page;
}

const titleShown = () => window.novaGate && window.novaGate.phase === 'running' && window.novaGate.screenHash;
const workerControls = () => navigator.serviceWorker.controller !== null;
const cacheNames = (page) => page.evaluate(() => caches.keys());

const checks = [];
function check(name, run) {
  checks.push({ name, run });
}

check('the manifest is one the browser installs from, and its icons load at the sizes it names', async () => {
  const server = await serve({ '/': pageDir + '/' });
  const page = await openPage(`${server.origin}/index.html`);
  await until(page, workerControls, 'the service worker taking the page', 20000);
  const session = await page.createCDPSession();
  const { errors, data } = await session.send('Page.getAppManifest');
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  await session.detach();
  assert(errors.length === 0, 'the manifest has errors: ' + JSON.stringify(errors));
  assert(installabilityErrors.length === 0, 'the page is not installable: ' + JSON.stringify(installabilityErrors));
  const manifest = JSON.parse(data);
  assert(manifest.name === 'NOVA-GATE' && manifest.short_name && manifest.start_url && manifest.display,
    'the manifest lacks a field: ' + data);
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
    const picture = new Image();
    picture.src = new URL(icon.src, document.querySelector('link[rel=manifest]').href).href;
    await picture.decode();
    return { ...icon, loaded: `${picture.naturalWidth}x${picture.naturalHeight}` };
  })), manifest.icons);
  const favicon = await page.evaluate(async () => {
    const picture = new Image();
    picture.src = document.querySelector('link[rel=icon]').href;
    await picture.decode();
    return picture.naturalWidth;
  });
  await page.close();
  server.close();
  for (const icon of icons) assert(icon.loaded === icon.sizes, `${icon.src} is ${icon.loaded}, the manifest says ${icon.sizes}`);
  for (const size of ['192x192', '512x512']) assert(icons.some((icon) => icon.sizes === size), `no icon of ${size}`);
  assert(icons.some((icon) => icon.purpose === 'maskable'), 'no maskable icon');
  assert(favicon > 0, 'the favicon does not load');
});

check('after one visit the page plays with the network off: the title, and a committed demo to the native end', async () => {
  const server = await serve({ '/': pageDir + '/' });
  const page = await openPage(`${server.origin}/index.html`);
  await until(page, workerControls, 'the service worker taking the page', 20000);
  await until(page, titleShown, 'the title', 10000);
  const title = await page.evaluate(() => window.novaGate.screenHash);

  server.close();
  await page.setOfflineMode(true);
  await page.reload();
  const network = await page.evaluate(() => fetch('no-such-file').then((response) => `answered ${response.status}`, () => 'off'));
  assert(network === 'off', `the network is not off: the server ${network}`);
  await until(page, titleShown, 'the title offline', 10000);
  const offlineTitle = await page.evaluate(() => window.novaGate.screenHash);
  assert(offlineTitle === title, `offline the page shows ${offlineTitle}, online ${title}`);

  const demo = 'game_over_meteor.demo';
  await page.goto(`${server.origin}/index.html?demo=demos/${demo}`);
  await until(page, () => window.novaGate.mode === 'replay' && window.novaGate.phase === 'ended', 'the end of the demo offline', 60000);
  const result = await page.evaluate(() => ({ status: window.novaGate.exitStatus, hash: window.novaGate.finalHash }));
  await page.close();
  const expected = nativeReplayEnd(nativeBinary, path.join(pageDir, 'demos', demo));
  assert(result.hash === expected.hash && result.status === expected.status,
    `${demo} offline ended ${result.status} ${result.hash}, native ${expected.status} ${expected.hash}`);
});

check('a service worker that cannot be had leaves the page playing as before', async () => {
  const server = await serve({ '/service-worker.js': path.join(scratch, 'nothing') + '/', '/': pageDir + '/' });
  const problems = [];
  const page = await openPage(`${server.origin}/index.html`, problems);
  await until(page, titleShown, 'the title', 10000);
  await page.keyboard.press('9');
  await until(page, (title) => window.novaGate.screenHash !== title, 'the game after the speed key', 5000,
    await page.evaluate(() => window.novaGate.screenHash));
  const registered = await page.evaluate(async () => Boolean(await navigator.serviceWorker.getRegistration()));
  await page.close();
  server.close();
  assert(!registered && problems.length === 0, `registered: ${registered}, page errors: ${problems}`);
});

check('a new build of the page takes the old one\'s place at the next visit, and the old copy is deleted', async () => {
  const copy = path.join(scratch, 'page');
  fs.cpSync(pageDir, copy, { recursive: true });
  const server = await serve({ '/': copy + '/' });
  const visit = () => openPage(`${server.origin}/index.html`);
  const first = await visit();
  await until(first, workerControls, 'the service worker taking the page', 20000);
  const [before] = await cacheNames(first);
  await first.close();

  const marker = '/* a new build */';
  fs.appendFileSync(path.join(copy, 'page.css'), marker + '\n');
  execFileSync('cmake', [`-DPAGE_DIR=${copy}`, `-DWORKER=${path.join(sourceDir, 'web/service-worker.js')}`,
    '-P', path.join(sourceDir, 'web/offline_stamp.cmake')]);
  // The visit that finds the new version still runs on the old one, to its end.
  const second = await visit();
  await until(second, async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting), 'the new version installed', 20000);
  const secondServed = await second.evaluate(async () => (await fetch('page.css')).text());
  await second.close();

  const third = await visit();
  await until(third, async (old) => navigator.serviceWorker.controller !== null && !(await caches.keys()).includes(old),
    'the old version gone', 20000, before);
  const after = await cacheNames(third);
  const thirdServed = await third.evaluate(async () => (await fetch('page.css')).text());
  await third.close();
  server.close();
  assert(!secondServed.includes(marker), 'the visit that found the new version was served some of it');
  assert(after.length === 1 && after[0] !== before, `the caches were ${before}, now ${after}`);
  assert(thirdServed.includes(marker), 'the next visit is not served the new version');
});

const failed = await runChecks(checks);
await chromium.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(failed === 0 ? 0 : 1);
