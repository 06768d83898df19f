// What every browser check needs: the page served from 127.0.0.1 by the test itself,
// Debian's Chromium, headless, in a fresh profile that is removed afterwards, waits and
// assertions, and how the native game ends a demo.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves `routes` (URL prefix -> folder) on a free port of the loopback address only.
export async function serve(routes) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const prefix = Object.keys(routes).find((p) => url.pathname.startsWith(p));
    const file = prefix && path.join(routes[prefix], path.normalize(url.pathname.slice(prefix.length)));
    if (!file || !file.startsWith(routes[prefix]) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'text/plain' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Closed, it drops the connections kept alive too, so the page finds no server at all.
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => {
    server.close();
    server.closeAllConnections();
  } };
}

export async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export async function until(page, condition, what, timeoutMs, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: timeoutMs, polling: 50 }, ...args);
  } catch (error) {
    const state = await page.evaluate(() => `${JSON.stringify(window.novaGate)}, status "${document.getElementById('status')?.textContent}"`);
    throw new Error(`${what} did not happen within ${timeoutMs} ms (page: ${state})`);
  }
}

// How a native headless replay of `demoFile` ends: the exit status a live run of it has,
// and the screen hash.
export function nativeReplayEnd(nativeBinary, demoFile) {
  const trace = execFileSync(nativeBinary, ['--replay', demoFile, '--headless', '--trace'], { encoding: 'utf8', maxBuffer: 256 << 20 });
  const [, reason, hash] = trace.split('\n').find((line) => line.startsWith('end ')).split(' ');
  return { status: reason === 'error' ? 1 : 0, hash };
}

// Runs each check ({ name, run }) and says how it went; the number that failed.
// PAGE_CHECK=TEXT runs only the checks whose name holds TEXT.
export async function runChecks(checks) {
  let passed = 0;
  let failed = 0;
  for (const { name, run } of checks.filter((c) => c.name.includes(process.env.PAGE_CHECK || ''))) {
    const started = Date.now();
    try {
      await run();
      ++passed;
      console.log(`ok     ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}\n  ${error.message}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed;
}
