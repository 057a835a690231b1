// A take recorded with the record button and replayed from the recording library lands every
// hit on its sample, as on the desktop; a reload of the page keeps the recording and a volume
// set in the drum settings.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, logLength, logLines, openKit, saveLog, serve, sleep, soundsIn,
        tempProfile, touch, viewports} from './harness.mjs';

// Design points on the 1280 x 720 screen (the native examples use the same).
const kRecordButton = [895, 55];
const kLibraryButton = [1005, 55];
const kSettingsButton = [1115, 55];
const kFirstRowPlay = [166, 482];
const kKick = [640, 255];
const kSnare = [910, 135];
// The snare's fader in the drum settings, dragged from full to a quarter.
const kSnareFaderFrom = [1085, 335];
const kSnareFaderTo = [1085, 272];
const kPanelSlideMs = 800;

let server, profile, browser;
before(async () => {
  server = await serve();
  profile = tempProfile();
  browser = await launchBrowser({userDataDir: profile.dir});
});
after(async () => {
  await browser?.close();
  await server?.stop();
  profile?.remove();
});

async function tapAt(page, point) {
  await touch(page).tap([point]);
}

// Waits until `count` sounds have started since log index `from`; their lines.
async function soundsSince(page, from, count, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const sounds = soundsIn(await logLines(page, from));
    if (sounds.length >= count || Date.now() > deadline) return sounds;
    await sleep(100);
  }
}

function gaps(sounds) {
  return sounds.map((s) => s.sample - sounds[0].sample);
}

// Opens the library, replays its newest recording to the end and closes the library; the
// sounds of the whole replay.
async function replayNewest(page, count) {
  await tapAt(page, kLibraryButton);
  await sleep(kPanelSlideMs);
  const from = await logLength(page);
  await tapAt(page, kFirstRowPlay);
  const sounds = await soundsSince(page, from, count);
  await sleep(1500);
  await tapAt(page, kLibraryButton);
  await sleep(kPanelSlideMs);
  return sounds;
}

test('a recorded take replays on its samples; a reload keeps it and a set volume', async () => {
  let page = await openKit(browser, server.url, {viewport: viewports.desktop});
  await sleep(4000);
  // A single snare hit after a rest, at full volume.
  let mark = await logLength(page);
  await tapAt(page, kSnare);
  const [full] = await soundsSince(page, mark, 1);
  await saveLog(page, 'record-1.log');
  await sleep(1500);

  await tapAt(page, kRecordButton);
  await sleep(400);
  const from = await logLength(page);
  const pattern = [kKick, kSnare, kKick, kKick, kSnare, kKick, kSnare];
  for (const [i, pad] of pattern.entries()) {
    await tapAt(page, pad);
    await sleep(180 + 60 * (i % 3));  // an uneven groove
  }
  const recorded = await soundsSince(page, from, pattern.length);
  assert.equal(recorded.length, pattern.length, 'a touch played nothing');
  await tapAt(page, kRecordButton);
  await sleep(1000);

  // The snare at a quarter of its volume.
  await tapAt(page, kSettingsButton);
  await sleep(kPanelSlideMs);
  const fader = touch(page);
  await fader.down([kSnareFaderFrom]);
  await sleep(100);
  await fader.move([kSnareFaderTo]);
  await sleep(100);
  await fader.up();
  await sleep(300);
  await tapAt(page, kSettingsButton);
  await sleep(kPanelSlideMs);

  const replayed = await replayNewest(page, pattern.length);
  assert.deepEqual(replayed.map((s) => s.sound), recorded.map((s) => s.sound));
  assert.deepEqual(gaps(replayed), gaps(recorded), 'the replay moved hits off their samples');

  // The same hit at its stored volume.
  mark = await logLength(page);
  await tapAt(page, kSnare);
  const [before] = await soundsSince(page, mark, 1);

  // Saved, closed and opened again.
  await sleep(1500);
  await saveLog(page, 'record-1.log');
  await page.close();
  page = await openKit(browser, server.url, {viewport: viewports.desktop});
  await sleep(4000);
  const again = await replayNewest(page, pattern.length);
  assert.deepEqual(again.map((s) => s.sound), recorded.map((s) => s.sound),
                   'the recording is gone after a reload');
  assert.deepEqual(gaps(again), gaps(recorded));
  mark = await logLength(page);
  await tapAt(page, kSnare);
  const [after] = await soundsSince(page, mark, 1);
  await saveLog(page, 'record-2.log');
  assert.ok(full, 'the snare played nothing at first');
  assert.ok(before, 'the snare played nothing after the volume was set');
  assert.ok(after, 'the snare played nothing after the reload');
  // The snare's takes take turns, each with a gain of its own: the volume is a hit's gain over
  // its take's gain at full volume.
  const fullGain = new Map([full, ...recorded].map((s) => [s.file, s.gain]));
  const volume = (hit) => hit.gain / fullGain.get(hit.file);
  assert.ok(Math.abs(volume(before) - 0.25) < 0.02,
            `the fader left the snare at volume ${volume(before)}`);
  assert.ok(Math.abs(volume(after) - volume(before)) < 0.01,
            `the snare's volume is ${volume(after)} after a reload, ${volume(before)} before`);
  await page.close();
});
