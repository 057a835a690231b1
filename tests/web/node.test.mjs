// The web build's headless script mode under node against the native program: the example
// scripts the desktop suite runs give the same touches and sounds on the same samples, and the
// same pictures (prompts and panels in them). Both run a second time on their data folder: the
// desktop's first run puts key hints on the pads, which a touch screen has no use for.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {promisify} from 'node:util';

import {artifact, repo, runNative} from './harness.mjs';
import {comparePictures, decodePng, encodePng} from './png.mjs';

const nodeProgram =
    process.env.DRUMKIT_WEB_NODE || path.join(repo, 'build-web', 'drumkit-node.js');

// Both builds draw with the same software renderer and the same font file; a recording's name
// is the time it began, a few digits apart between the two runs.
const kMeanDifferenceLimit = 1;
const kDifferingShareLimit = 0.005;

const kFirstRun = 'wait 5\nquit\n';

async function runUnderNode(script, size) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-node-'));
  let stderr = '';
  for (const [name, text] of [['first.txt', kFirstRun], ['script.txt', script]]) {
    fs.writeFileSync(path.join(work, name), text);
    ({stderr} = await promisify(execFile)(
        'node', ['--no-experimental-fetch', nodeProgram, '--headless', '--size', size,
                 '--data-dir', path.join(work, 'data'), '--log-events', '--script', name],
        {cwd: work, timeout: 300000, maxBuffer: 64 << 20}));
  }
  return {work, lines: stderr.split('\n')};
}

async function runNativeAgain(script, size) {
  const first = await runNative(kFirstRun, {size});
  const again = await runNative(script, {size, dataDir: path.join(first.work, 'data')});
  fs.rmSync(first.work, {recursive: true, force: true});
  return again;
}

// Touches and sounds, each with its sample (touch lines carry no time headless).
const told = (lines) => lines.filter((l) => /^drumkit: (sound|touch) /.test(l));

for (const [example, pictures] of [['groove', ['groove-kit.png', 'groove-end.png']],
                                   ['record-and-replay', ['record-clock.png', 'record-end.png',
                                                          'library.png', 'replay.png']]]) {
  test(`examples/${example}.txt under node says and draws what the native program does`,
       async (t) => {
    const script = fs.readFileSync(path.join(repo, 'examples', `${example}.txt`), 'utf8');
    const size = '1280x720';
    const web = await runUnderNode(script, size);
    const native = await runNativeAgain(script, size);
    try {
      assert.deepEqual(told(web.lines), told(native.lines));
      assert.ok(told(web.lines).some((l) => l.includes(' sound ')), 'no sound was played');
      for (const name of pictures) {
        const a = decodePng(fs.readFileSync(path.join(web.work, name)));
        const b = decodePng(fs.readFileSync(path.join(native.work, name)));
        const {meanDifference, differingShare, diff} = comparePictures(a, b);
        if (meanDifference > 0) {
          fs.writeFileSync(artifact(`node-${example}-${name}`), encodePng(a));
          fs.writeFileSync(artifact(`node-${example}-diff-${name}`), encodePng(diff));
        }
        t.diagnostic(`${name}: mean difference ${meanDifference.toFixed(3)}, ` +
                     `${(100 * differingShare).toFixed(3)} % of the pixels differ`);
        assert.ok(meanDifference < kMeanDifferenceLimit, `${name}: ${meanDifference}`);
        assert.ok(differingShare < kDifferingShareLimit, `${name}: ${differingShare}`);
      }
    } finally {
      fs.rmSync(web.work, {recursive: true, force: true});
      fs.rmSync(native.work, {recursive: true, force: true});
    }
  });
}
