// A song picked through the page's file input, chosen in the music library, plays: heard after
// the program's sound output as a steady tone for as long as it lasts, with no pad struck.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

import {artifact, launchBrowser, listen, logLength, logLines, openKit, runNative, saveLog, serve, sleep,
        soundsIn, tempProfile, touch, viewports, waitForLog} from './harness.mjs';

// The music button, in design points on the 1280 x 720 screen.
const kMusicButton = [55, 55];

// Where the native program, given the same song, lists it in the music library: the centre of
// the row's title (the bundled songs come first in both).
async function nativeSongRow(folder, title) {
  const {work} = await runNative(
      `wait 5\ntap ${kMusicButton.join(' ')}\nwait 1\ndump @WORK@/tree.json\nquit\n`,
      {args: ['--music-dir', folder]});
  const tree = JSON.parse(fs.readFileSync(path.join(work, 'tree.json'), 'utf8'));
  fs.rmSync(work, {recursive: true, force: true});
  let row = null;
  (function walk(node) {
    if (node.type === 'Label' && node.text === title && node.visible) {
      row = [node.world[0] + node.world[2] / 2, node.world[1] + node.world[3] / 2];
    }
    for (const child of node.children || []) walk(child);
  })(tree);
  if (!row) throw new Error(`the native program lists no song "${title}"`);
  return row;
}

// A stereo 16-bit WAV file of a 330 Hz tone at half scale.
function toneWav(seconds, rate = 48000) {
  const frames = Math.round(seconds * rate);
  const bytes = Buffer.alloc(44 + frames * 4);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + frames * 4, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(2, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 4, 28);
  bytes.writeUInt16LE(4, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames * 4, 40);
  for (let i = 0; i < frames; ++i) {
    const v = Math.round(16000 * Math.sin((2 * Math.PI * 330 * i) / rate));
    bytes.writeInt16LE(v, 44 + i * 4);
    bytes.writeInt16LE(v, 46 + i * 4);
  }
  return bytes;
}

test('a song picked through the file input plays from the music library', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-song-'));
  const song = path.join(work, 'Picked Tone.wav');
  fs.writeFileSync(song, toneWav(6));
  const row = await nativeSongRow(work, 'Picked Tone');
  const server = await serve();
  const profile = tempProfile();
  const browser = await launchBrowser({userDataDir: profile.dir});
  let page;
  try {
    page = await openKit(browser, server.url, {viewport: viewports.desktop});
    await sleep(4000);
    await touch(page).tap([kMusicButton]);
    await waitForLog(page, /panel 700 opened/);
    const picker = await page.waitForSelector('input[type=file][accept*="audio"]',
                                              {timeout: 10000});
    const from = await logLength(page);
    await picker.uploadFile(song);
    await waitForLog(page, /added "Picked Tone.wav"|prompt "Song added"/, {from, timeout: 20000});

    const ear = await listen(page);
    await sleep(500);
    const mark = await logLength(page);
    await touch(page).tap([row]);
    await page.waitForFunction((ear) => ear.heard().length > 0, {timeout: 10000}, ear)
        .catch(async (e) => {
          await page.screenshot({path: artifact('song-not-heard.png')});
          throw new Error(`the song was not heard (${e.message})`);
        });
    // A tone, not a hit: it keeps sounding.
    const levels = [];
    for (let i = 0; i < 10; ++i) {
      await sleep(150);
      levels.push(await page.evaluate((ear) => ear.peak(), ear));
    }
    assert.ok(levels.every((level) => level > 0.1), `the song's level: ${levels.join(' ')}`);
    assert.deepEqual(soundsIn(await logLines(page, mark)), [], 'a pad played');
  } finally {
    if (page) await saveLog(page, 'song.log');
    await browser.close();
    await server.stop();
    profile.remove();
    fs.rmSync(work, {recursive: true, force: true});
  }
});
