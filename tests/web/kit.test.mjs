// The kit in the browser: it draws as the native program does (at one pixel per point, and
// sharp at two), and two or three fingers at once play their pads, heard after the program's
// output and told in its event log as the native program tells the same touches.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {comparePictures, decodePng, encodePng} from './png.mjs';
import {artifact, launchBrowser, listen, logLength, logLines, nativeLayout, openKit, runNative,
        saveLog, serve, sleep, soundsIn, touch, viewports} from './harness.mjs';

// The pads fly in and settle; the first run's key hints (desktop only) are gone by then.
const kSettleSeconds = 9;

// Mean difference per channel (0..255) and share of pixels off by more than 48 between the
// browser's WebGL drawing and the native software one: filtering and blending round
// differently, the pictures and the text are the same.
const kMeanDifferenceLimit = 4;
const kDifferingShareLimit = 0.01;

// Mean of |horizontal step| + |vertical step| of the grey picture: blur lowers it.
function sharpness({width, height, rgba}) {
  const grey = (i) => (rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 3;
  let sum = 0;
  for (let y = 0; y + 1 < height; ++y) {
    for (let x = 0; x + 1 < width; ++x) {
      const i = y * width + x;
      sum += Math.abs(grey(i + 1) - grey(i)) + Math.abs(grey(i + width) - grey(i));
    }
  }
  return sum / ((width - 1) * (height - 1));
}

async function nativeScreenshot(width, height) {
  const {work} = await runNative(`wait ${kSettleSeconds}\nscreenshot @WORK@/kit.png\nquit\n`,
                                 {size: `${width}x${height}`});
  const picture = decodePng(fs.readFileSync(path.join(work, 'kit.png')));
  fs.rmSync(work, {recursive: true, force: true});
  return picture;
}

describe('the kit', () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  for (const [name, viewport] of [['1280x720 at 1', viewports.desktop],
                                  ['the tablet, 1180x820 at 2', viewports.tablet]]) {
    test(`appears as the native program draws it (${name})`, async () => {
      const page = await openKit(browser, server.url, {viewport});
      await sleep(kSettleSeconds * 1000);
      const shot = decodePng(Buffer.from(await page.screenshot({type: 'png'})));
      const width = Math.round(viewport.width * viewport.deviceScaleFactor);
      const height = Math.round(viewport.height * viewport.deviceScaleFactor);
      assert.equal(`${shot.width}x${shot.height}`, `${width}x${height}`);
      const native = await nativeScreenshot(width, height);
      const {meanDifference, differingShare, diff} = comparePictures(shot, native);
      const stem = `kit-${width}x${height}`;
      fs.writeFileSync(artifact(`${stem}-web.png`), encodePng(shot));
      fs.writeFileSync(artifact(`${stem}-native.png`), encodePng(native));
      fs.writeFileSync(artifact(`${stem}-diff.png`), encodePng(diff));
      console.log(`${stem}: mean difference ${meanDifference.toFixed(2)}, ` +
                  `${(differingShare * 100).toFixed(2)} % of pixels differ, sharpness ` +
                  `${sharpness(shot).toFixed(2)} (native ${sharpness(native).toFixed(2)})`);
      assert.ok(meanDifference < kMeanDifferenceLimit, `mean difference ${meanDifference}`);
      assert.ok(differingShare < kDifferingShareLimit, `${differingShare} of the pixels differ`);
      // Drawn at the device's pixels, not at CSS pixels and scaled up.
      assert.ok(sharpness(shot) > 0.9 * sharpness(native), 'the browser drew it blurred');
      await page.close();
    });
  }

  test('two and three fingers at once play their pads, as on the desktop', async (t) => {
    const viewport = viewports.phone;
    const size = `${viewport.width}x${viewport.height}`;
    const centres = (await nativeLayout(size)).pads;
    const chords = [[6, 2], [0, 8, 7], [5, 1, 9]];
    const page = await openKit(browser, server.url, {viewport});
    await sleep(3000);  // the pads' fly-in

    // The same touches in the native program's script mode, a chord at a time.
    let script = 'wait 6\n';
    for (const chord of chords) {
      chord.forEach((pad, i) => (script += `down ${i + 1} ${centres.get(pad).join(' ')}\n`));
      script += 'wait 0.06\n';
      chord.forEach((pad, i) => (script += `up ${i + 1} ${centres.get(pad).join(' ')}\n`));
      script += 'wait 1\n';
    }
    const native = soundsIn((await runNative(script + 'quit\n', {size})).lines);

    // Sound may start only after a first touch: one on the bare menu bar plays nothing.
    await touch(page).tap([[640, 30]]);
    await sleep(500);
    const ear = await listen(page);
    // The bare bar again: nothing is heard, so what is heard below is the pads'.
    const quiet = await logLength(page);
    await touch(page).tap([[640, 30]]);
    await sleep(500);
    assert.deepEqual(await page.evaluate((ear) => ear.heard(), ear), []);
    assert.deepEqual(soundsIn(await logLines(page, quiet)), []);
    let nativeAt = 0;
    for (const chord of chords) {
      const from = await logLength(page);
      await page.evaluate((ear) => ear.clear(), ear);
      const touchedAt = await page.evaluate(() => performance.now());
      await touch(page).tap(chord.map((pad) => centres.get(pad)));
      await page.waitForFunction((ear) => ear.heard().length > 0, {timeout: 5000}, ear)
          .catch(async (e) => {
            await saveLog(page, 'kit-chords.log');
            throw new Error(`nothing heard for pads ${chord} (${e.message})`);
          });
      await sleep(300);
      const played = soundsIn(await logLines(page, from));
      const expected = native.slice(nativeAt, nativeAt + chord.length);
      nativeAt += chord.length;
      assert.deepEqual(played.map((s) => s.sound).sort(), expected.map((s) => s.sound).sort(),
                       `pads ${chord}`);
      assert.equal(new Set(played.map((s) => s.sound)).size, chord.length, `pads ${chord}`);
      const heard = await page.evaluate((ear) => ear.heard(), ear);
      assert.ok(heard.length >= 1 && heard[0] > touchedAt, `nothing heard for pads ${chord}`);
      t.diagnostic(`pads ${chord}: ${played.map((s) => s.sound).join(', ')}, heard ` +
                   `${(heard[0] - touchedAt).toFixed(0)} ms after the touch was sent`);
      await sleep(700);
    }
    await page.close();
  });
});
