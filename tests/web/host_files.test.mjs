// The web host's files: songs from the file picker beside the songs panel and from a drop on
// the page, kept in the browser's storage over a reload; a MIDI file from the picker beside the
// recordings panel made a recording; recordings downloaded as WAV and MIDI files.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, openKit, serve, sleep, tempProfile, touch} from './harness.mjs';
import {drumMidi, host, menu, sineWav} from './host_support.mjs';

async function waitFor(what, condition, timeout = 15000) {
  const end = Date.now() + timeout;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout} ms`);
    await sleep(100);
  }
}

const visible = (page, selector) =>
    page.$eval(selector, (node) => node.getClientRects().length > 0).catch(() => false);

describe('the web host\'s files', () => {
  let server, profile, browser, work;
  before(async () => {
    server = await serve();
    profile = tempProfile();
    browser = await launchBrowser({userDataDir: profile.dir});
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-host-files-'));
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    profile?.remove();
    fs.rmSync(work, {recursive: true, force: true});
  });

  test('songs picked or dropped are kept in the browser and there after a reload', async () => {
    const page = await openKit(browser, server.url);
    assert.equal(await visible(page, '#drumkit-add-songs'), false);  // only by the songs panel
    await sleep(2000);
    await touch(page).tap([menu.music]);
    await waitFor('the songs panel', async () => (await host.openPanel(page)) === 1);
    await waitFor('the picker\'s button', () => visible(page, '#drumkit-add-songs'));

    const picked = path.join(work, 'picked tune.wav');
    fs.writeFileSync(picked, sineWav(0.5));
    await (await page.$('#drumkit-song-picker')).uploadFile(picked);
    const dropped = sineWav(0.3).toString('base64');
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const drop = new DataTransfer();
      drop.items.add(new File([bytes], 'dropped.wav', {type: 'audio/wav'}));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: drop, bubbles: true}));
      // Not a song: refused, and nothing of it kept.
      const words = new DataTransfer();
      words.items.add(new File(['just words'], 'words.mp3', {type: 'audio/mpeg'}));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: words, bubbles: true}));
    }, dropped);
    await waitFor('both songs in the songs folder', async () =>
        (await host.files(page, '/drumkit/songs')).length === 2);
    assert.deepEqual((await host.files(page, '/drumkit/songs')).sort(),
                     ['dropped.wav', 'picked tune.wav']);
    await host.writtenBack(page);
    // Hiding the page writes everything back at once (and the settings held in memory first).
    const before = (await host.storage(page)).writeBacks;
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
    await host.writtenBack(page);
    assert.equal((await host.storage(page)).writeBacks, before + 1);

    await page.reload({waitUntil: 'load'});
    await waitFor('the kit after the reload',
                  () => page.evaluate(() => !!window.Module?.drumkitHost?.kitShown()), 60000);
    assert.deepEqual((await host.files(page, '/drumkit/songs')).sort(),
                     ['dropped.wav', 'picked tune.wav']);
    await page.close();
  });

  test('a MIDI file comes in as a recording and recordings go out as WAV and MIDI files',
       async () => {
         const page = await openKit(browser, server.url);
         await sleep(2000);
         await touch(page).tap([menu.records]);
         await waitFor('the recordings panel', async () => (await host.openPanel(page)) === 2);
         await waitFor('the import button', () => visible(page, '#drumkit-import-midi'));
         const midi = path.join(work, 'groove.mid');
         fs.writeFileSync(midi, drumMidi());
         await (await page.$('#drumkit-midi-picker')).uploadFile(midi);
         await waitFor('the imported recording',
                       async () => (await host.recordings(page)).includes('groove'));
         const recording = await host.text(page, '/drumkit/groove.plist');
         assert.equal(recording.split('<key>drumTag</key>').length - 1, 3);  // 60 plays no pad

         const downloads = path.join(work, 'downloads');
         fs.mkdirSync(downloads);
         const cdp = await page.createCDPSession();
         await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
         await page.click('#drumkit-export');
         await waitFor('the export list', () => visible(page, '#drumkit-host-exports'));
         const row = await page.evaluateHandle(() => Array.from(
             document.querySelectorAll('#drumkit-host-exports div'))
             .find((r) => r.querySelector('span')?.textContent === 'groove'));
         assert.ok(await row.evaluate((r) => !!r), 'a row for the recording');
         for (const [label, file, magic] of [['WAV', 'groove.wav', 'RIFF'],
                                             ['MIDI', 'groove.mid', 'MThd']]) {
           await row.evaluate((r, label) => Array.from(r.querySelectorAll('button'))
                                                .find((b) => b.textContent === label).click(),
                              label);
           const target = path.join(downloads, file);
           await waitFor(`${file} downloaded`, () => fs.existsSync(target) &&
                                                   fs.statSync(target).size > 44);
           await sleep(200);
           assert.equal(fs.readFileSync(target).subarray(0, 4).toString('latin1'), magic);
         }
         const wav = fs.readFileSync(path.join(downloads, 'groove.wav'));
         assert.equal(wav.subarray(8, 12).toString('latin1'), 'WAVE');
         assert.ok(wav.length > 48000 * 6 * 1.5, `${wav.length} bytes: the take and its ring-out`);
         // Nothing of the downloads is left in the program's files.
         assert.deepEqual(await host.files(page, '/tmp/drumkit-host'), []);
         await page.close();
       });

  test('the back key closes what is on top, and on the bare kit does nothing', async () => {
    const page = await openKit(browser, server.url);
    await sleep(2000);
    for (const key of ['Escape', 'Backspace']) {
      await page.keyboard.press(key);
      await sleep(300);
      assert.equal(await host.onTop(page), '', `${key} on the bare kit`);
    }
    await touch(page).tap([menu.music]);
    await waitFor('the songs panel', async () => (await host.onTop(page)) === 'panel');
    await page.keyboard.press('Escape');
    await waitFor('the panel gone', async () => (await host.onTop(page)) === '', 3000);
    await touch(page).tap([menu.gift]);
    await waitFor('the About box', async () => (await host.onTop(page)) === 'about');
    await page.keyboard.press('Backspace');
    await waitFor('the About box gone', async () => (await host.onTop(page)) === '', 3000);
    assert.ok(await page.evaluate(() => Module.drumkitHost.kitShown()));
    await page.close();
  });
});
