// The web build's first load and start-up against the desktop program's start-up, measured in
// the same run.
//
//   node --no-experimental-fetch bench/web/start_and_size.mjs [--rounds N]
//
// Bytes: every response of a first visit (fresh browser profile) as it went over the wire
// (web/serve.py's gzip), by file, beside the file's own size; then what a second visit fetches.
// Start-up: seconds until the kit is on stage and takes touches ("scene GameScene ... on stage"
// in the program's log): the desktop program from exec, its window under Xvfb; the page from
// its navigation (performance.now()'s zero), on a first visit (everything over the network)
// and a later one (from the service worker's cache). The goal: the page at most 0.5 s after
// the desktop.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import {kKitUp, launchBrowser, nativeProgram, openKit, pageDir, serve, tempProfile,
        viewports, waitForLog} from '../../tests/web/harness.mjs';

const at = process.argv.indexOf('--rounds');
const rounds = at > 0 ? Number(process.argv[at + 1]) : 5;
const kBudgetBytes = 15e6;
const kBudgetSeconds = 0.5;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);

// An X server of our own on a free display; its number and a stop function.
async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x720x24', '-nolisten',
                               'tcp'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    readline.createInterface({input: child.stdio[3]}).once('line', resolve);
  });
  return {display: `:${display.trim()}`, stop: () => child.kill('SIGTERM')};
}

// Seconds from exec to each scene on stage, the desktop program in a window on the wall clock;
// resolves once the kit is: [[scene, seconds], ...].
async function desktopStart(display) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-bench-'));
  const startedAt = process.hrtime.bigint();  // CLOCK_MONOTONIC, as the program's steady_clock
  const child = spawn(nativeProgram, ['--log-events', '--data-dir', data],
                      {env: {...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy'},
                       stdio: ['ignore', 'ignore', 'pipe']});
  try {
    return await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the desktop kit never came up')), 60000);
      child.once('exit', (code) => reject(new Error(`the desktop program ended (${code})`)));
      const stages = [];
      readline.createInterface({input: child.stderr}).on('line', (line) => {
        const m = /scene (\w+) \(\w+\) on stage t=([\d.]+)/.exec(line);
        if (!m) return;
        stages.push([`${m[1]} on stage`, Number(m[2]) - Number(startedAt) / 1e9]);
        if (m[1] !== 'GameScene') return;
        clearTimeout(timer);
        resolve(stages);
      });
    });
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(data, {recursive: true, force: true});
  }
}

async function pageStart(page) {
  const line = await waitForLog(page, kKitUp, {timeout: 120000});
  return line.t / 1000;
}

// Where a page's start went: its files' arrival and the program's scenes, seconds from the
// navigation.
async function pageSteps(page) {
  return page.evaluate(() => {
    const steps = [];
    for (const entry of performance.getEntriesByType('resource')) {
      const name = entry.name.split('/').pop();
      if (/^index\.(js|wasm|data)$/.test(name)) steps.push([`${name} arrived`, entry.responseEnd]);
    }
    const first = drumkitPage.log[0];
    if (first) steps.push(['the program\'s first line', first.t]);
    for (const line of drumkitPage.log) {
      const m = /scene (\w+) \((\w+)\) on stage/.exec(line.text);
      if (m) steps.push([`${m[1]} on stage`, line.t]);
    }
    return steps.sort((a, b) => a[1] - b[1]).map(([what, t]) => [what, t / 1000]);
  });
}

const loadBefore = os.loadavg();
const xvfb = await startXvfb();
const server = await serve();
const desktop = [], cold = [], warm = [];
let desktopSteps = null;
let firstVisit = null, secondVisit = null, coldSteps = null, warmSteps = null;
try {
  for (let round = 0; round < rounds; ++round) {
    const stages = await desktopStart(xvfb.display);
    desktopSteps = desktopSteps || stages;
    desktop.push(stages[stages.length - 1][1]);

    const profile = tempProfile();
    const browser = await launchBrowser({userDataDir: profile.dir});
    try {
      server.sent.length = 0;
      const page = await openKit(browser, server.url, {viewport: viewports.phone,
                                                       waitForKit: false});
      cold.push(await pageStart(page));
      coldSteps = coldSteps || await pageSteps(page);
      await page.evaluate(() => drumkitPage.offlineReady());
      firstVisit = firstVisit || [...server.sent];
      server.sent.length = 0;
      await page.reload({waitUntil: 'load'});
      warm.push(await pageStart(page));
      warmSteps = warmSteps || await pageSteps(page);
      secondVisit = secondVisit || [...server.sent];
    } finally {
      await browser.close();
      profile.remove();
    }
  }
} finally {
  await server.stop();
  xvfb.stop();
}

const byFile = new Map();
for (const r of firstVisit) {
  const entry = byFile.get(r.path) || {sent: 0, count: 0, unchanged: 0};
  entry.sent += r.bytes;
  entry.count += 1;
  if (r.status === 304) entry.unchanged += 1;
  byFile.set(r.path, entry);
}
const total = firstVisit.reduce((sum, r) => sum + r.bytes, 0);
console.log(`first visit: ${mb(total)} MB over the wire in ${firstVisit.length} responses ` +
            `(budget ${mb(kBudgetBytes)} MB: ${total <= kBudgetBytes ? 'within' : 'OVER'})`);
console.log(`  ${'file'.padEnd(34)} ${'sent MB'.padStart(10)} ${'file MB'.padStart(10)}`);
for (const [file, {sent, count, unchanged}] of [...byFile].sort((a, b) => b[1].sent - a[1].sent)) {
  const local = path.join(pageDir, decodeURIComponent(file.split('?')[0]));
  const size = fs.existsSync(local) && fs.statSync(local).isFile() ? fs.statSync(local).size : 0;
  if (sent < 10000 && size < 10000) continue;
  console.log(`  ${file.padEnd(34)} ${mb(sent).padStart(10)} ${mb(size).padStart(10)}` +
              (count > 1 ? ` (${count} responses, ${unchanged} of them 304)` : ''));
}
const later = secondVisit.reduce((sum, r) => sum + r.bytes, 0);
console.log(`second visit: ${secondVisit.length} responses from the server, ${later} bytes ` +
            `(${secondVisit.map((r) => `${r.status} ${r.path}`).join(', ') || 'none'})`);

const d = median(desktop);
const loads = (l) => l.map((v) => v.toFixed(1)).join(' ');
console.log(`start-up to the kit taking touches, seconds (median of ${rounds}; load average ` +
            `${loads(loadBefore)} before, ${loads(os.loadavg())} after):`);
console.log(`  desktop, exec to kit (Xvfb)        ${d.toFixed(3)}   all: ${desktop.map((v) => v.toFixed(3)).join(' ')}`);
for (const [name, values] of [['page, first visit (network)', cold],
                              ['page, later visit (cache)', warm]]) {
  const m = median(values);
  console.log(`  ${name.padEnd(34)} ${m.toFixed(3)}   all: ${values.map((v) => v.toFixed(3)).join(' ')}` +
              `   desktop ${m - d >= 0 ? '+' : ''}${(m - d).toFixed(3)} s ` +
              `(budget +${kBudgetSeconds}: ${m - d <= kBudgetSeconds ? 'within' : 'OVER'})`);
}
for (const [name, steps] of [['the desktop, from exec', desktopSteps],
                             ['the page\'s first visit, from the navigation', coldSteps],
                             ['the page\'s later visit, from the navigation', warmSteps]]) {
  console.log(`where the start went (${name}, round 1), seconds:`);
  for (const [what, t] of steps) console.log(`  ${what.padEnd(34)} ${t.toFixed(3)}`);
}
