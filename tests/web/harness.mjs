// What the browser tests share: the served build, headless chromium, the kit's page with the
// program's log, CDP touches in design points, and the native program to compare with.
//
//   const server = await serve();              // web/serve.py on a free port
//   const browser = await launchBrowser();
//   const page = await openKit(browser, server.url, {viewport: viewports.phone});
//   await touch(page).tap([[x, y]]);           // design points, origin bottom left
//   await waitForLog(page, /sound snare/);
//
// Environment: DRUMKIT_WEB_PAGE (the page folder, default build-web/www), DRUMKIT_NATIVE (the
// native program, default build/drumkit), CHROMIUM (default /usr/bin/chromium),
// DRUMKIT_WEB_ARTIFACTS (where tests write screenshots, default build-web/test-artifacts).
import {spawn, execFile} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';

import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.DRUMKIT_WEB_PAGE || path.join(repo, 'build-web', 'www');
export const nativeProgram = process.env.DRUMKIT_NATIVE || path.join(repo, 'build', 'drumkit');
export const artifacts =
    process.env.DRUMKIT_WEB_ARTIFACTS || path.join(repo, 'build-web', 'test-artifacts');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Screens the kit is tested on, in CSS pixels: a phone and a tablet held in landscape, and the
// desktop window's default size at one pixel per point.
export const viewports = {
  phone: {width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
          isLandscape: true},
  tablet: {width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
           isLandscape: true},
  desktop: {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: true,
            isLandscape: true},
};

// The program's log line when the kit is on stage and takes touches.
export const kKitUp = /scene GameScene \(\w+\) on stage/;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// web/serve.py on a free port; stop() ends it. `sent` lists every response: {status, path,
// bytes} (the body as it went over the wire).
export async function serve(dir = pageDir) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    throw new Error(`${dir} has no index.html: build it with scripts/web.sh --build-only`);
  }
  const child = spawn('python3', [path.join(repo, 'web', 'serve.py'), dir, '--port', '0', '--log'],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const lines = readline.createInterface({input: child.stdout});
  const url = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`web/serve.py ended (${code})`)));
    lines.once('line', (line) => {
      const m = /at (http:\/\/\S+)/.exec(line);
      m ? resolve(m[1]) : reject(new Error(`web/serve.py said: ${line}`));
    });
  });
  const sent = [];
  lines.on('line', (line) => {
    const m = /^sent (\d+) (\S+) (\d+)/.exec(line);
    if (m) sent.push({status: Number(m[1]), path: m[2], bytes: Number(m[3])});
  });
  return {
    url,
    dir,
    sent,
    async stop() {
      if (child.exitCode !== null) return;
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await gone;
    },
  };
}

// Headless chromium drawing WebGL in software. A userDataDir keeps storage across browsers.
export async function launchBrowser({userDataDir, args = []} = {}) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir,
    protocolTimeout: 120000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-gpu-rasterization', '--no-first-run', '--no-default-browser-check',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
           '--disable-backgrounding-occluded-windows', ...args],
  });
}

// A fresh profile folder for one test, removed by the returned function.
export function tempProfile() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-web-profile-'));
  return {dir, remove: () => fs.rmSync(dir, {recursive: true, force: true})};
}

// Opens the page at a screen size; resolves once the kit is on stage (unless waitForKit is
// false). `query` is the page's query text: the program's options ("log-events" by default).
export async function openKit(browser, url, {viewport = viewports.desktop, query = 'log-events',
                                             waitForKit = true, timeout = 90000,
                                             beforeLoad} = {}) {
  const page = await browser.newPage();
  page.drumkitConsole = [];
  page.on('console', (m) => page.drumkitConsole.push(m.text()));
  page.on('pageerror', (e) => page.drumkitConsole.push('pageerror: ' + e.message));
  await page.emulate({viewport, userAgent: await browser.userAgent()});
  await page.evaluateOnNewDocument(noteSpeakerInputs);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(query ? `${url}?${query}` : url, {waitUntil: 'load', timeout});
  if (waitForKit) await waitForLog(page, kKitUp, {timeout});
  return page;
}

// Runs in the page before its scripts: remembers every node the page connects to a speaker, so
// a test can listen after the program's sound output whichever way it plays.
function noteSpeakerInputs() {
  const connect = AudioNode.prototype.connect;
  window.drumkitSpeakerInputs = [];
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) drumkitSpeakerInputs.push(this);
    return connect.call(this, target, ...rest);
  };
}

// Listens after the program's sound output: a handle whose heard() lists the page times
// (performance.now()) at which the sound's level jumped (a hit's attack, also over a sound
// still ringing), clear() forgets them and peak() is the level of the last few milliseconds.
export async function listen(page) {
  return page.evaluateHandle(() => {
    const inputs = window.drumkitSpeakerInputs || [];
    if (!inputs.length) throw new Error('the page plays no sound');
    const analysers = inputs.map((node) => {
      const analyser = node.context.createAnalyser();
      analyser.fftSize = 256;
      node.connect(analyser);
      return analyser;
    });
    const samples = new Float32Array(256);
    let onsets = [], previous = 0;
    setInterval(() => {
      let peak = 0;
      for (const analyser of analysers) {
        analyser.getFloatTimeDomainData(samples);
        for (const v of samples) peak = Math.max(peak, Math.abs(v));
      }
      const now = performance.now();
      const last = onsets[onsets.length - 1] || -1e9;
      if (peak > 0.003 && peak > 1.6 * previous && now - last > 50) onsets.push(now);
      previous = peak;
    }, 4);
    return {heard: () => onsets.slice(), clear: () => (onsets = []), peak: () => previous};
  });
}

// The program's printed lines since `from` (an index into the page's log).
export async function logLines(page, from = 0) {
  return page.evaluate((from) => (window.drumkitPage ? drumkitPage.log.slice(from) : []), from);
}

export async function logLength(page) {
  return page.evaluate(() => (window.drumkitPage ? drumkitPage.log.length : 0));
}

// Waits for a printed line matching `pattern` at index `from` or later; the line {t, text}.
export async function waitForLog(page, pattern, {timeout = 30000, from = 0} = {}) {
  const handle = await page.waitForFunction((source, flags, from) => {
    const re = new RegExp(source, flags);
    if (!window.drumkitPage) return null;
    return drumkitPage.log.slice(from).find((l) => re.test(l.text)) || null;
  }, {timeout, polling: 50}, pattern.source, pattern.flags, from).catch(async (e) => {
    const tail = (await logLines(page).catch(() => [])).slice(-15).map((l) => l.text);
    throw new Error(`no line like ${pattern} within ${timeout} ms; the page said:\n  ` +
                    [...page.drumkitConsole.slice(-10), '--- log:', ...tail].join('\n  ') +
                    `\n(${e.message})`);
  });
  return handle.jsonValue();
}

// The CSS pixel of a design point (origin bottom left) on a screen of this size: the design
// resolution is the largest rectangle of the screen's shape inside 1280 by 720.
export function designToCss(viewport, x, y) {
  const {width, height} = viewport;
  const design = width / 1280 > height / 720 ? {w: 1280, h: (1280 * height) / width}
                                             : {w: (720 * width) / height, h: 720};
  return {x: (x * width) / design.w, y: height - (y * height) / design.h};
}

// Touches through CDP, as a touch screen sends them: several fingers in one event.
export function touch(page) {
  let cdp = null;
  const session = async () => (cdp = cdp || (await page.createCDPSession()));
  const points = (list) => list.map(([x, y], i) => {
    const p = designToCss(page.viewport(), x, y);
    return {x: p.x, y: p.y, id: i + 1};
  });
  return {
    async down(list) {
      await (await session()).send('Input.dispatchTouchEvent',
                                   {type: 'touchStart', touchPoints: points(list)});
    },
    async move(list) {
      await (await session()).send('Input.dispatchTouchEvent',
                                   {type: 'touchMove', touchPoints: points(list)});
    },
    async up() {
      await (await session()).send('Input.dispatchTouchEvent',
                                   {type: 'touchEnd', touchPoints: []});
    },
    // All fingers down at once, held, then all lifted.
    async tap(list, holdMs = 60) {
      await this.down(list);
      await sleep(holdMs);
      await this.up();
    },
  };
}

// Runs the native program's script mode at a size in a new folder (the script's relative file
// names land there; "@WORK@" in the script is that folder); the folder and the printed lines.
export async function runNative(script, {size = '1280x720', dataDir, args = []} = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-native-'));
  const scriptPath = path.join(work, 'script.txt');
  fs.writeFileSync(scriptPath, script.replaceAll('@WORK@', work));
  const data = dataDir || path.join(work, 'data');
  const {stderr} = await promisify(execFile)(
      nativeProgram,
      ['--headless', '--size', size, '--data-dir', data, '--log-events', '--script', scriptPath,
       ...args],
      {cwd: work, timeout: 120000, maxBuffer: 64 << 20});
  return {work, stderr, lines: stderr.split('\n')};
}

// Where things are at a screen size, from the node tree the native program dumps on its first
// run, the pads in place: where a finger plays each pad (by its tag, 0 to 9: the key hint's cap
// the first run puts on it, a spot of the pad no other covers) and each shown menu bar item's
// centre by its tag (100 music, 200 recordings, 300 record, 400 drum settings, 666 gift).
export async function nativeLayout(size = '1280x720') {
  const {work} = await runNative('wait 5\ndump @WORK@/tree.json\nquit\n', {size});
  const tree = JSON.parse(fs.readFileSync(path.join(work, 'tree.json'), 'utf8'));
  fs.rmSync(work, {recursive: true, force: true});
  const centre = (node) => [node.world[0] + node.world[2] / 2, node.world[1] + node.world[3] / 2];
  const pads = new Map();
  const items = new Map();
  (function walk(node, parent) {
    if (node.tag === 7700 && parent?.type === 'DrumSprite') pads.set(parent.tag, centre(node));
    if (node.type === 'MenuItem' && node.visible && node.tag > 0) items.set(node.tag, centre(node));
    for (const child of node.children || []) walk(child, node);
  })(tree);
  if (pads.size !== 10) throw new Error(`the native program's first run shows ${pads.size} key caps`);
  return {pads, items};
}

// Each "sound FILE gain G at sample N" line: the file, its pad's sound (the file's name without
// the velocity layer: "snare" for "snare_v127.ogg"), the gain and the sample.
export function soundsIn(lines) {
  const found = [];
  for (const line of lines) {
    const text = typeof line === 'string' ? line : line.text;
    const m = /sound ((\S+?)(?:_v\d+)?\.ogg) gain ([\d.]+) at sample (\d+)/.exec(text);
    if (m) found.push({file: m[1], sound: m[2], gain: Number(m[3]), sample: Number(m[4])});
  }
  return found;
}

// Writes what the page printed (the program's lines with their page times, then the console)
// to the artifacts folder, to read when a test fails.
export async function saveLog(page, name) {
  const lines = await logLines(page).catch(() => []);
  fs.writeFileSync(artifact(name), [...lines.map((l) => `${l.t.toFixed(1)} ${l.text}`),
                                    '--- console:', ...page.drumkitConsole].join('\n') + '\n');
}

// A file under the artifacts folder, its folders made.
export function artifact(name) {
  const file = path.join(artifacts, name);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  return file;
}
