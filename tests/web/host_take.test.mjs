// The take journal in the browser's storage: a tab closed at random moments during a take, and
// opened again, gets the take back with every hit but those of the last moment, as the journal
// promises on the desktop (its lines are on disk within a quarter of a second). Prints the
// figure: the hits lost at each close and how long before the close the first of them was made.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, openKit, serve, sleep, tempProfile, touch} from './harness.mjs';
import {host, menu} from './host_support.mjs';

// More with DRUMKIT_TAKE_ROUNDS, for a firmer figure.
const kRounds = Number(process.env.DRUMKIT_TAKE_ROUNDS || 6);
// The journal's flush interval, one write and the write-back to the browser's storage, with
// room for a machine under load.
const kPromiseMs = 1000;
// Two pads far apart, struck in turn.
const kPads = [[910, 135], [640, 510]];

// The hits of the recording `name`: its entries with a pad.
async function hitsIn(page, name) {
  return (await host.text(page, `/drumkit/${name}.plist`)).split('<key>drumTag</key>').length - 1;
}

describe('a take in the browser', () => {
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

  test('survives the tab closing at random moments, but for its last fraction of a second',
       async () => {
         const rounds = [];
         let known = new Set();
         for (let round = 0; round <= kRounds; ++round) {
           const page = await openKit(browser, server.url);
           const files = await host.recordings(page);
           if (round > 0) {
             // The start recovered the take the closed tab left behind.
             const recovered = files.filter((f) => !known.has(f));
             assert.equal(recovered.length, 1, `round ${round}: recovered ${recovered}`);
             const last = rounds[round - 1];
             last.kept = await hitsIn(page, recovered[0]);
             assert.ok(last.kept <= last.sent.length, JSON.stringify(last));
             const lost = last.sent.slice(last.kept);
             last.lost = lost.length;
             last.lostMs = lost.length ? last.closedAt - lost[0] : 0;
             console.log(`close ${round}: ${last.sent.length} hits, ${last.kept} kept, ` +
                         `${last.lost} lost, made in the last ${last.lostMs.toFixed(0)} ms`);
           }
           known = new Set(files);
           if (round === kRounds) {
             await page.close();
             break;
           }
           await sleep(2500);  // the pads have flown in
           const fingers = touch(page);
           await fingers.tap([menu.record]);
           await sleep(300);
           const sent = [];
           const closeAfter = 500 + Math.random() * 3500;
           const start = Date.now();
           for (let i = 0; Date.now() - start < closeAfter; ++i) {
             await fingers.down([kPads[i % 2]]);
             sent.push(Date.now());
             await sleep(25);
             await fingers.up();
             await sleep(35);
           }
           const closedAt = Date.now();
           await page.close({runBeforeUnload: false});
           rounds.push({sent, closedAt});
         }
         const worst = Math.max(...rounds.map((r) => r.lostMs));
         const lost = rounds.reduce((n, r) => n + r.lost, 0);
         const made = rounds.reduce((n, r) => n + r.sent.length, 0);
         console.log(`tab closed ${kRounds} times mid-take: ${lost} of ${made} hits lost, ` +
                     `none made more than ${worst.toFixed(0)} ms before the close`);
         for (const r of rounds) {
           assert.ok(r.lostMs <= kPromiseMs, `hits of ${r.lostMs} ms before the close lost`);
         }
       });

  test('a saved take is in the storage as soon as it is saved', async () => {
    const page = await openKit(browser, server.url);
    const before = new Set(await host.recordings(page));
    await sleep(2500);
    const fingers = touch(page);
    await fingers.tap([menu.record]);
    await sleep(300);
    for (let i = 0; i < 6; ++i) {
      await fingers.tap([kPads[i % 2]], 25);
      await sleep(60);
    }
    await fingers.tap([menu.record]);  // the end: the take is saved
    await sleep(300);
    await page.close({runBeforeUnload: false});
    const again = await openKit(browser, server.url);
    const saved = (await host.recordings(again)).filter((name) => !before.has(name));
    assert.equal(saved.length, 1, `new recordings: ${saved}`);
    assert.equal(await hitsIn(again, saved[0]), 6);
    await again.close();
  });
});
