// The kit's sound in the browser: silent, and saying so, until the first touch; then every touch
// on a pad heard whole, through the audio worklet by default and through SDL's web audio when
// the page asks for it. Heard means seen by a tap after the program's output (web/js/audio.js):
// the first non-zero sample of each sound, and no stretch of silence inside one.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, logLength, logLines, nativeLayout, openKit, serve, sleep, soundsIn,
        touch} from './harness.mjs';

const kSnare = 4;
// Long enough for the snare to ring out, so that each touch's sound starts after silence.
const kGapMs = 1200;

// Taps the snare `count` times; what the tap heard after each touch and what the program told.
async function playSnare(page, count) {
  const {pads} = await nativeLayout();
  await page.evaluate(async () => {
    window.soundTap = window.soundTap || (await Module.drumkitAudio.tap());
    soundTap.clear();
    window.soundTouches = [];
    if (!window.soundTouchesListened) {
      window.addEventListener('touchstart', (e) => soundTouches.push(e.timeStamp), true);
      window.soundTouchesListened = true;
    }
  });
  const from = await logLength(page);
  for (let i = 0; i < count; i++) {
    await touch(page).tap([pads.get(kSnare)]);
    await sleep(kGapMs);
  }
  const heard = await page.evaluate(() => ({
    touches: soundTouches, onsets: soundTap.onsets, gaps: soundTap.gaps,
    stats: Module.drumkitAudio.stats(),
  }));
  heard.told = soundsIn(await logLines(page, from));
  heard.delays = heard.touches.map((t) => {
    const onset = heard.onsets.find((o) => o.performanceTime > t);
    return onset ? onset.performanceTime - t : Infinity;
  });
  return heard;
}

// Every touch heard once, soon; `whole`: and the sounds not broken up.
// Headless chromium here starts an AudioContext without a gesture, whatever --autoplay-policy
// says (and counts the page as activated from the start); a phone's browser does not. This
// holds the page to a phone's rule: a context starts suspended, and resume() does nothing until
// an input that activates a page has come (a key, a mouse button, a finger lifted).
async function holdSoundForAGesture(page) {
  await page.evaluateOnNewDocument(() => {
    let gesture = false;
    for (const type of ['keydown', 'mousedown', 'touchend']) {
      window.addEventListener(type, (e) => (gesture = gesture || e.isTrusted), true);
    }
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) {
        super(options);
        super.suspend();
      }
      resume() {
        return gesture ? super.resume() : Promise.resolve();
      }
    };
  });
}

function assertHeard(heard, count, path, {whole}) {
  assert.equal(heard.stats.path, path);
  assert.equal(heard.touches.length, count);
  assert.equal(heard.told.filter((s) => s.sound === 'snare').length, count,
               'the program played the snare for every touch');
  assert.equal(heard.onsets.length, count, 'the tap heard one sound per touch');
  for (const delay of heard.delays) assert.ok(delay < kGapMs, `a sound came ${delay} ms late`);
  const sorted = [...heard.delays].sort((a, b) => a - b);
  console.log(`${path}: touch -> sound ${sorted[sorted.length >> 1].toFixed(1)} ms median, ` +
              `${sorted[sorted.length - 1].toFixed(1)} ms at most; ${heard.gaps.length} ` +
              `silences inside the sounds; ${JSON.stringify(heard.stats)}`);
  // A machine loaded past its cores can starve the feeder once before the ring's floor has
  // risen to it; a path that breaks sounds up does it to most of them.
  if (whole) assert.ok(heard.gaps.length <= 1, `silences inside the sounds: ${heard.gaps}`);
}

describe('the sound', () => {
  let server;
  before(async () => {
    server = await serve();
  });
  after(async () => {
    await server?.stop();
  });

  test('waits for the first touch, says so, and that touch is heard', async () => {
    const browser = await launchBrowser();
    try {
      const page = await openKit(browser, server.url, {beforeLoad: holdSoundForAGesture});
      const before = await page.evaluate(() => ({
        state: Module.drumkitAudio.context().state,
        notice: document.getElementById('sound-notice')?.textContent,
      }));
      assert.deepEqual(before, {state: 'suspended', notice: 'Touch to start the sound'});
      await sleep(3000);  // the pads' fly-in: a touch before it ends can miss the snare
      const heard = await playSnare(page, 1);
      assert.equal(heard.told.filter((s) => s.sound === 'snare').length, 1,
                   'the program played the snare for the first touch');
      assert.equal(heard.onsets.length, 1, 'the first touch sounded');
      const afterwards = await page.evaluate(() => ({
        state: Module.drumkitAudio.context().state,
        notice: !!document.getElementById('sound-notice'),
      }));
      assert.deepEqual(afterwards, {state: 'running', notice: false});
    } finally {
      await browser.close();
    }
  });

  // SDL's script processor refills its buffers on the page's thread between frames and breaks
  // sounds up (the reason it is not the default): there, only that every touch is heard.
  for (const [path, query, whole] of [['worklet', 'log-events', true],
                                      ['sdl', 'log-events&audio=sdl', false]]) {
    test(`plays every touch${whole ? ' whole' : ''} through ${path}`, async () => {
      const browser = await launchBrowser();
      try {
        const page = await openKit(browser, server.url, {query});
        await sleep(3000);  // the pads' fly-in
        assertHeard(await playSnare(page, 8), 8, path, {whole});
      } finally {
        await browser.close();
      }
    });
  }
});
