// Texts in every script in the browser build: recording and song names in CJK, Arabic and with
// emoji are drawn from the bundled fonts with real glyphs (no missing-glyph box), in the faces
// the desktop falls back to, looking as the desktop draws them; and the credits of each build
// name the fonts it draws with.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webBuild = path.join(repo, 'build-web');
const nativeBuild = path.join(repo, 'build');

// [what it is, the text, the bundled face it is drawn in].
const kNames = [
  ['Japanese', '日本語のうた', 'NotoSansCJKjp-Regular-subset.otf'],
  ['Chinese', '中文歌曲', 'NotoSansCJKjp-Regular-subset.otf'],
  ['Korean', '한국어 노래', 'NotoSansCJKjp-Regular-subset.otf'],
  ['Arabic', 'أغنية عربية', 'NotoSansArabic-Regular.ttf'],
  ['Hebrew', 'שיר עברי', 'LiberationSans-Regular.ttf'],  // as on the desktop
  ['Devanagari', 'हिन्दी गीत', 'NotoSansDevanagari-Regular.ttf'],
  ['Thai', 'เพลงไทย', 'NotoSansThai-Regular.ttf'],
  ['Emoji', '🥁🎶👍🏽', 'NotoColorEmoji-subset.ttf'],
];
// A recording named in three scripts at once.
const kMixed = 'ドラム練習 تمرين 🥁';

function probe(program, args) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-text-'));
  const command = program.endsWith('.js') ? 'node' : program;
  const prefix = program.endsWith('.js') ? ['--no-experimental-fetch', program] : [];
  const stdout = execFileSync(command, [...prefix, out, ...args], {encoding: 'utf8'});
  return stdout.trim().split('\n').map((line) => JSON.parse(line));
}

function probeWeb(texts) {
  return probe(path.join(webBuild, 'drumkit-text-probe.js'),
               ['--fonts', path.join(webBuild, 'web-fonts'), ...texts]);
}

// The RGBA pixels of a PNG as the program's writer makes them (8-bit RGBA, not interlaced).
function decodePng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'depth');
      assert.equal(body[9], 6, 'RGBA');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const rgba = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 4 ? rgba[y * stride + x - 4] : 0;
      const b = y > 0 ? rgba[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? rgba[(y - 1) * stride + x - 4] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
          : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      rgba[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return {width, height, rgba};
}

// Opaque pixels that are not grey: a colour emoji drew.
function colouredPixels({rgba}) {
  let coloured = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] > 200 &&
        (Math.abs(rgba[i] - rgba[i + 1]) > 40 || Math.abs(rgba[i + 1] - rgba[i + 2]) > 40)) {
      ++coloured;
    }
  }
  return coloured;
}

// The mean coverage difference (0-255) of two pictures of the same size.
function meanAlphaDifference(a, b) {
  let sum = 0;
  for (let i = 3; i < a.rgba.length; i += 4) sum += Math.abs(a.rgba[i] - b.rgba[i]);
  return sum / (a.width * a.height);
}

test('every script is drawn from the bundled fonts without a missing-glyph box', () => {
  const lines = probeWeb([...kNames.map(([, text]) => text), kMixed]);
  for (const [i, [script, text, face]] of kNames.entries()) {
    const line = lines[i];
    assert.equal(line.text, text);
    assert.deepEqual(line.missing, [], `${script}: characters no bundled face has`);
    assert.equal(line.boxes, 0, `${script}: characters drawn as the box`);
    assert.ok(line.faces.includes(face), `${script} drawn in ${line.faces}, not ${face}`);
  }
  const emoji = decodePng(lines[kNames.findIndex(([s]) => s === 'Emoji')].picture);
  assert.ok(colouredPixels(emoji) > 500, 'the emoji are not in colour');
  const mixed = lines.at(-1);
  assert.deepEqual(mixed.missing, []);
  assert.equal(mixed.boxes, 0);
  for (const face of ['NotoSansCJKjp-Regular-subset.otf', 'NotoSansArabic-Regular.ttf',
                      'NotoColorEmoji-subset.ttf']) {
    assert.ok(mixed.faces.includes(face), `the mixed name lacks ${face}: ${mixed.faces}`);
  }
});

test('a character no bundled face has is reported, not hidden', () => {
  // A rare Han character outside the common sets cut into the CJK face, and a private-use one.
  const [line] = probeWeb(['a\u9F98\uE000']);
  assert.deepEqual(line.missing, [0x9F98, 0xE000]);
});

test('the browser draws the names as the desktop does', {
  skip: !fs.existsSync(path.join(nativeBuild, 'drumkit-text-probe')) && 'no native probe',
}, () => {
  // The same faces on both (the desktop's Japanese Han and hangul come from the same collection
  // face, its emoji from the same colour font), cut with their hints: the same pictures.
  const same = kNames.filter(([script]) => ['Japanese', 'Korean', 'Emoji'].includes(script));
  const texts = same.map(([, text]) => text);
  const web = probeWeb(texts);
  const native = probe(path.join(nativeBuild, 'drumkit-text-probe'), texts);
  for (const [i, [script]] of same.entries()) {
    const a = decodePng(web[i].picture), b = decodePng(native[i].picture);
    assert.deepEqual([a.width, a.height], [b.width, b.height], `${script}: size`);
    const difference = meanAlphaDifference(a, b);
    assert.ok(difference < 0.5, `${script}: mean coverage difference ${difference.toFixed(2)}`);
  }
});

test('the credits name the fonts each build draws with', () => {
  const web = execFileSync('node', ['--no-experimental-fetch',
                                    path.join(webBuild, 'drumkit-node.js'), '--help'],
                           {encoding: 'utf8'});
  assert.match(web, /Noto Sans CJK JP cut to/);
  assert.match(web, /bundled with the program/);
  assert.doesNotMatch(web, /fontconfig/);
  const nativeProgram = path.join(nativeBuild, 'drumkit');
  if (fs.existsSync(nativeProgram)) {
    const native = execFileSync(nativeProgram, ['--help'], {encoding: 'utf8'});
    assert.match(native, /fonts found through\s+fontconfig/);
    assert.doesNotMatch(native, /bundled with the program/);
  }
});
