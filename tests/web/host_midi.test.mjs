// Web MIDI through the program's MIDI filter and note map: headless chromium here cannot open
// MIDI, so the page gets a stand-in of navigator.requestMIDIAccess with one input, and the
// test plays notes on it stamped at their own moments and handed over later.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, logLength, logLines, openKit, serve, sleep, soundsIn} from './harness.mjs';

function fakeMidi() {
  const input = {id: 'drums', name: 'Stand-in Drums', type: 'input', state: 'connected',
                 onmidimessage: null};
  const access = {inputs: new Map([[input.id, input]]), outputs: new Map(),
                  onstatechange: null, sysexEnabled: false};
  navigator.requestMIDIAccess = () => Promise.resolve(access);
  window.standInMidi = {
    play(messages) {
      for (const [bytes, timeStamp] of messages) {
        input.onmidimessage?.({data: Uint8Array.from(bytes), timeStamp});
      }
    },
    listened: () => typeof input.onmidimessage === 'function',
  };
}

describe('Web MIDI', () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('drum notes play their pads at the gaps of their timestamps', async () => {
    const page = await openKit(browser, server.url,
                               {beforeLoad: (p) => p.evaluateOnNewDocument(fakeMidi)});
    await sleep(2000);
    assert.ok(await page.evaluate(() => window.standInMidi.listened()), 'the input is listened to');
    const from = await logLength(page);
    // Each message handed over later than it was stamped, the later ones by more (30 and 60 ms
    // and what the timers add): the gaps of the stamps count, not those of the arrivals.
    const hits = await page.evaluate(async () => {
      const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
      Module.drumkitHost.midiHits();
      const t = performance.now();
      window.standInMidi.play([[[0x99, 38, 100], t], [[0x89, 38, 0], t + 10]]);  // snare
      await wait(155);
      window.standInMidi.play([
        [[0x99, 36, 64, 0x99, 42, 127], t + 125],  // kick and closed hi-hat together
        [[0x90, 38, 100], t + 130],                // channel 1: not the drums
        [[0x99, 60, 100], t + 135],                // no pad plays it
      ]);
      await wait(155);
      window.standInMidi.play([[[0x99, 51, 30], t + 250]]);  // ride
      return Module.drumkitHost.midiHits();
    });
    assert.deepEqual(hits.map((h) => h.pad), [4, 0, 6, 7]);
    assert.deepEqual(hits.map((h) => h.velocity), [100, 64, 127, 30]);
    const gaps = hits.map((h) => h.sample - hits[0].sample);
    // 125 ms and 250 ms at 48 kHz, to the sample the mapping rounds to.
    for (const [i, want] of [[1, 6000], [2, 6000], [3, 12000]]) {
      assert.ok(Math.abs(gaps[i] - want) <= 1, `gap ${i}: ${gaps[i]} samples, not ${want}`);
    }
    // The mixer started all four (the late ones as soon as it could).
    await sleep(500);
    const started = soundsIn(await logLines(page, from));
    assert.equal(started.length, 4, JSON.stringify(started));
    const asked = hits.map((h) => h.sample).sort((a, b) => a - b);
    const heard = started.map((s) => s.sample).sort((a, b) => a - b);
    assert.ok(heard.every((sample, i) => sample >= asked[i]), JSON.stringify({asked, heard}));
    await page.close();
  });
});
