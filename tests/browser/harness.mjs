// What every browser check needs: the page served from 127.0.0.1 by the test itself, and
// Debian's Chromium, headless, in a fresh profile that is removed afterwards.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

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
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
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

// Waits for `condition` on the page; past the time, fails saying what did not happen and
// what the page shows.
export async function until(page, condition, what, timeoutMs, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: timeoutMs, polling: 50 }, ...args);
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify(window.novaGate));
    throw new Error(`${what} did not happen within ${timeoutMs} ms (page: ${state})`);
  }
}

// Runs the checks ({ name, run }) one after another, a line each and the count at the end;
// PAGE_CHECK=TEXT runs only those whose name holds TEXT. How many failed.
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
