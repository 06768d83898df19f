// The page paints its canvas only where the picture changed, once a display frame: a
// screen standing still costs nothing but its blinking cells.
//
//   node painting_test.mjs PAGE_DIR NATIVE_BINARY DEMO_DIR
import path from 'node:path';
import { assert, launchChromium, runChecks, serve, until } from './harness.mjs';

const [pageDir] = process.argv.slice(2).map((p) => path.resolve(p));
const kScreenPixels = 720 * 400;

const server = await serve({ '/': pageDir + '/' });
const chromium = await launchChromium();
const failed = await runChecks([{
  name: 'a title standing still is painted again only where it blinks',
  async run() {
    const page = await chromium.browser.newPage();
    // Every pixel put on the canvas is counted.
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      window.paintedPixels = 0;
      CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
        window.paintedPixels += dirty.length === 4 ? dirty[2] * dirty[3] : image.width * image.height;
        return put.call(this, image, x, y, ...dirty);
      };
    });
    await page.goto(`${server.origin}/index.html?mute`);
    await until(page, () => window.novaGate.phase === 'running' && window.novaGate.screenHash, 'the title', 10000);
    await new Promise((resolve) => setTimeout(resolve, 500)); // the first picture, whole, is painted
    const before = await page.evaluate(() => window.paintedPixels);
    await new Promise((resolve) => setTimeout(resolve, 1500)); // several blink flips of the title
    const still = (await page.evaluate(() => window.paintedPixels)) - before;
    assert(before >= kScreenPixels && still < kScreenPixels / 4,
      `${before} pixels for the first picture, then ${still} in 1.5 s`);
    await page.close();
  },
}]);
await chromium.close();
server.close();
process.exit(failed === 0 ? 0 : 1);
