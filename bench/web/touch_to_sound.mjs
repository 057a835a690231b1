// Touch -> sound in headless chromium, through each of the web program's sound paths.
//
//   node --no-experimental-fetch bench/web/touch_to_sound.mjs --url http://127.0.0.1:8000/ \
//        [--touches 40] [--paths worklet,sdl] [--point 910,585] [--gap-ms 1200]
//
// For each path the page is opened with ?audio=<path>; a CDP touch lands on a pad, the page
// notes the touch's own event time (performance.now()'s clock), and an audio tap after the
// program's output (web/js/audio.js) notes the first non-zero sample of the sound it makes,
// mapped onto the same clock by the context's getOutputTimestamp(): when the sample leaves the
// page for the device. Printed per path: touch -> sound, and its parts: touch -> the next
// browser frame, touch -> the program's event-log line of the sound it started (the page's time
// of the line: the touch handled), that line -> the tap's message of the sound's first sample
// (the program's live delay and its output's queue, plus the message's way back), and what the
// browser adds from the audio graph to its device (getOutputTimestamp; the context's base and
// output latency beside it); and the sounds broken by a silence inside them (a buffer not
// filled in time). The SDL path is the baseline.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const puppeteer = require('puppeteer-core');

function option(name, fallback) {
  const at = process.argv.indexOf('--' + name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const baseUrl = option('url', 'http://127.0.0.1:8000/');
const touches = Number(option('touches', '40'));
const paths = option('paths', 'worklet,sdl').split(',');
// The snare's centre on a 1280x720 page, in CSS pixels; a touch every gap, long enough for the
// snare to ring out, so that each sound's onset follows silence.
const [pointX, pointY] = option('point', '910,585').split(',').map(Number);
const gapMs = Number(option('gap-ms', '1200'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs in the page before its scripts: the touches' times and the browser's frames.
function recordTouchesAndFrames() {
  window.benchTouches = [];
  window.benchFrames = [];
  window.addEventListener('touchstart', (e) => window.benchTouches.push(e.timeStamp), true);
  const frame = (t) => {
    window.benchFrames.push(t);
    if (window.benchFrames.length > 4000) window.benchFrames.splice(0, 2000);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function quantiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { n: sorted.length, min: sorted[0], p50: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1] };
}

async function measure(browser, audioPath) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(recordTouchesAndFrames);
  const lines = [];
  page.on('console', (message) => { lines.push(message.text()); if (process.env.BENCH_ECHO) console.log(message.text()); });
  const url = new URL(baseUrl);
  url.searchParams.set('audio', audioPath);
  url.searchParams.set('log-events', '');
  await page.goto(url.href);
  await page.waitForFunction(() => window.Module && Module.drumkitAudio &&
                                     Module.drumkitAudio.playing, { timeout: 60000 });
  const cdp = await page.createCDPSession();
  const touch = async () => {
    await cdp.send('Input.dispatchTouchEvent',
                   { type: 'touchStart', touchPoints: [{ x: pointX, y: pointY }] });
    await sleep(40);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  await page.evaluate(async () => { window.benchTap = await Module.drumkitAudio.tap(); });
  // The kit takes touches once it is up: touch until one sounds.
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline) {
    await touch();
    await sleep(gapMs);
    if (await page.evaluate(() => benchTap.onsets.length > 0)) break;
  }
  await sleep(800);
  await page.evaluate(() => { benchTap.clear(); benchTouches.length = 0; });
  for (let i = 0; i < touches; i++) {
    await touch();
    // Apart enough for each sound to end, at a random phase of the browser's frames.
    await sleep(gapMs + Math.random() * 50);
  }
  await sleep(500);
  const data = await page.evaluate(() => {
    const context = Module.drumkitAudio.context();
    return {
      touches: benchTouches, onsets: benchTap.onsets, frames: benchFrames, gaps: benchTap.gaps,
      browserMs: 1000 * ((context.baseLatency || 0) + (context.outputLatency || 0)),
      baseMs: 1000 * (context.baseLatency || 0), outputMs: 1000 * (context.outputLatency || 0),
      stats: Module.drumkitAudio.stats(),
      // The program's event log: each sound it started, at the page time it told of it.
      told: (window.drumkitPage ? drumkitPage.log : [])
                .filter((l) => /sound \S+ gain .* at sample/.test(l.text)).map((l) => l.t),
    };
  });
  await page.close();
  const toSound = [];
  const toFrame = [];
  const toTold = [];
  const toldToRendered = [];
  for (const t of data.touches) {
    const told = data.told.find((when) => when >= t);
    const onset = data.onsets.find((o) => o.performanceTime > t);
    if (told !== undefined && told - t < gapMs) {
      toTold.push(told - t);
      if (onset) toldToRendered.push(onset.receivedTime - told);
    }
    if (onset && onset.performanceTime - t < gapMs) toSound.push(onset.performanceTime - t);
    const frame = data.frames.find((f) => f >= t);
    if (frame !== undefined) toFrame.push(frame - t);
  }
  return { audioPath, toSound: quantiles(toSound), toFrame: quantiles(toFrame),
           toTold: quantiles(toTold), toldToRendered: quantiles(toldToRendered), data,
           missed: data.touches.length - toSound.length, lines };
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const results = [];
try {
  for (const audioPath of paths) results.push(await measure(browser, audioPath));
} finally {
  await browser.close();
}
const ms = (v) => (v === undefined ? '   -  ' : v.toFixed(1).padStart(6));
console.log('touch -> sound in headless chromium, ms (median / p90 / max over the touches)');
for (const r of results) {
  const s = r.toSound;
  console.log(`${r.audioPath.padEnd(8)} touch->sound ${ms(s.p50)} ${ms(s.p90)} ${ms(s.max)}` +
              `  (${s.n} sounds, ${r.missed} touches without one)`);
  console.log(`${''.padEnd(8)} touch->next frame ${ms(r.toFrame.p50)} ${ms(r.toFrame.p90)}` +
              `  browser device: base ${ms(r.data.baseMs)} + output ${ms(r.data.outputMs)}`);
  const rendered = quantiles(r.data.onsets.map((o) => o.performanceTime - o.receivedTime));
  console.log(`${''.padEnd(8)} touch -> the program's log line ${ms(r.toTold.p50)}` +
              `, line -> sound rendered (tap's message) ${ms(r.toldToRendered.p50)}` +
              `, rendered -> out at least ${ms(rendered.p50)}`);
  console.log(`${''.padEnd(8)} sounds broken by a silence inside: ${r.data.gaps.length}`);
  console.log(`${''.padEnd(8)} output: ${JSON.stringify(r.data.stats)}`);
}
if (results.length === 2) {
  const [a, b] = results;
  console.log(`${a.audioPath} - ${b.audioPath} (baseline): median ${ms(a.toSound.p50 - b.toSound.p50)} ms`);
}
