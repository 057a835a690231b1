// The page as a phone app: the turn screen, no browser gestures on the kit, installable with its
// icons, the first load's size, and offline play from the service worker, a new build replacing
// the old one.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {decodePng} from './png.mjs';
import {kKitUp, launchBrowser, openKit, pageDir, repo, serve, sleep, tempProfile, viewports,
        waitForLog} from './harness.mjs';

const kFirstLoadLimitBytes = 15 * 1000 * 1000;

describe('the page', () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('held upright a phone shows the turn screen over a landscape kit; turned, the kit',
       async () => {
    const upright = {...viewports.phone, width: viewports.phone.height,
                     height: viewports.phone.width, isLandscape: false};
    const page = await openKit(browser, server.url, {viewport: upright});
    const seen = () => page.evaluate(() => {
      const turn = document.getElementById('turn');
      const box = turn.getBoundingClientRect();
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return {shown: getComputedStyle(turn).display !== 'none',
              covers: box.width >= innerWidth && box.height >= innerHeight,
              onTop: turn.contains(top), text: turn.innerText,
              canvas: {width: canvas.width, height: canvas.height}};
    });
    const held = await seen();
    assert.ok(held.shown && held.covers && held.onTop, JSON.stringify(held));
    assert.match(held.text, /Turn your phone/);
    assert.ok(held.canvas.width > held.canvas.height, 'the canvas stays landscape');

    await page.emulate({viewport: viewports.phone, userAgent: await browser.userAgent()});
    const turned = await seen();
    assert.ok(!turned.shown, 'turn screen still shown in landscape');
    assert.deepEqual(turned.canvas, {width: viewports.phone.width, height: viewports.phone.height});
    await page.close();
  });

  test('the kit neither scrolls, zooms, selects nor opens a menu under a finger', async () => {
    const page = await openKit(browser, server.url, {viewport: viewports.phone});
    await page.evaluate(() => {
      window.gestures = {menus: [], moves: []};
      document.addEventListener('contextmenu', (e) => gestures.menus.push(e), true);
      document.addEventListener('touchmove', (e) => gestures.moves.push(e), true);
    });
    const cdp = await page.createCDPSession();
    const {width, height} = viewports.phone;
    await cdp.send('Input.synthesizePinchGesture',
                   {x: width / 2, y: height / 2, scaleFactor: 2.5, gestureSourceType: 'touch'});
    await cdp.send('Input.synthesizeScrollGesture',
                   {x: width / 2, y: height / 2, yDistance: -300, xDistance: -200,
                    gestureSourceType: 'touch', speed: 2000});
    // A long press: a finger held still for a second and a half.
    await cdp.send('Input.dispatchTouchEvent',
                   {type: 'touchStart', touchPoints: [{x: width / 2, y: height / 3}]});
    await sleep(1500);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    // What opens a menu where a long press does not reach (headless chromium gives a held CDP
    // touch no menu), and a drag that would select.
    await page.mouse.click(width / 2, height / 3, {button: 'right'});
    await page.mouse.move(10, 10);
    await page.mouse.down();
    await page.mouse.move(width - 10, height - 10, {steps: 5});
    await page.mouse.up();
    await sleep(300);
    const state = await page.evaluate(() => ({
      scale: visualViewport.scale,
      scroll: [scrollX, scrollY, visualViewport.offsetLeft, visualViewport.offsetTop],
      overflow: [document.documentElement.scrollWidth - innerWidth,
                 document.documentElement.scrollHeight - innerHeight],
      selection: String(getSelection()),
      menus: gestures.menus.length,
      menusLetThrough: gestures.menus.filter((e) => !e.defaultPrevented).length,
      movesLetThrough: gestures.moves.filter((e) => !e.defaultPrevented).length,
      moves: gestures.moves.length,
      touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
      userSelect: getComputedStyle(document.body).userSelect,
    }));
    assert.equal(state.scale, 1, 'pinch zoomed the page');
    assert.deepEqual(state.scroll, [0, 0, 0, 0], 'the page scrolled');
    assert.ok(state.overflow[0] <= 0 && state.overflow[1] <= 0, 'the page is larger than the screen');
    assert.equal(state.selection, '');
    assert.ok(state.menus > 0, 'no menu was asked for');
    assert.equal(state.menusLetThrough, 0, 'a context menu was let through');
    assert.ok(state.moves > 0, 'the drag sent no touch moves');
    assert.equal(state.movesLetThrough, 0, 'a touch move was let through to scroll');
    assert.equal(state.touchAction, 'none');
    assert.equal(state.userSelect, 'none');
    await page.close();
  });

  test('installs to a home screen: the manifest, its icons and the browser agree', async () => {
    const page = await openKit(browser, server.url, {viewport: viewports.phone});
    await page.evaluate(() => drumkitPage.offlineReady());
    const cdp = await page.createCDPSession();
    const {errors, data} = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, [], 'the browser reads the manifest with errors');
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'the browser would not install it');

    const purposes = new Set();
    for (const icon of manifest.icons) {
      if (icon.type !== 'image/png') continue;
      const file = path.join(pageDir, icon.src);
      const {width, height, rgba} = decodePng(fs.readFileSync(file));
      assert.equal(`${width}x${height}`, icon.sizes, icon.src);
      if (icon.purpose === 'maskable') {
        // Opaque to the corners: a launcher's mask cuts it, not the picture's own corners.
        assert.equal(rgba[3], 255, `${icon.src} has clear corners`);
      }
      purposes.add(`${icon.purpose} ${icon.sizes}`);
    }
    for (const needed of ['any 192x192', 'any 512x512', 'maskable 192x192', 'maskable 512x512']) {
      assert.ok(purposes.has(needed), `no ${needed} icon`);
    }
    await page.close();
  });
});

// The first load over the network, then the same page without one.
describe('offline', () => {
  test('the first load stays under 15 MB; later ones, and a closed browser reopened without ' +
       'a server, come from the service worker', async () => {
    const server = await serve();
    const profile = tempProfile();
    let browser = await launchBrowser({userDataDir: profile.dir});
    try {
      const page = await openKit(browser, server.url, {viewport: viewports.phone});
      // Ready once the worker has installed: its copies belong to the first load.
      await page.evaluate(() => drumkitPage.offlineReady());
      const firstLoad = [...server.sent];
      const total = firstLoad.reduce((sum, r) => sum + r.bytes, 0);
      const byFile = new Map();
      for (const r of firstLoad) byFile.set(r.path, (byFile.get(r.path) || 0) + r.bytes);
      const largest = [...byFile].sort((a, b) => b[1] - a[1]).slice(0, 6)
                          .map(([p, b]) => `${p} ${(b / 1e6).toFixed(2)} MB`);
      console.log(`first load: ${(total / 1e6).toFixed(2)} MB in ${firstLoad.length} ` +
                  `responses (${largest.join(', ')})`);
      assert.ok(total <= kFirstLoadLimitBytes, `first load ${total} bytes`);
      const repeated = firstLoad.filter((r) => r.status === 200)
                           .filter((r, i, all) => all.findIndex((o) => o.path === r.path) !== i);
      assert.deepEqual(repeated, [], 'files sent twice on the first load');

      // A reload: the files from the worker's cache; the server sees at most the worker's own
      // update check.
      server.sent.length = 0;
      await page.reload({waitUntil: 'load'});
      await waitForLog(page, kKitUp, {timeout: 90000});
      const again = server.sent.filter((r) => !r.path.startsWith('/sw.js'));
      assert.deepEqual(again, [], 'a reload fetched these again');
      await page.close();
      await browser.close();

      // No server at all: a browser opened again on the same profile still starts the kit.
      await server.stop();
      browser = await launchBrowser({userDataDir: profile.dir});
      const offline = await openKit(browser, server.url, {viewport: viewports.phone});
      assert.equal(await offline.evaluate(() => crossOriginIsolated), true);
      await offline.close();
    } finally {
      await browser.close();
      await server.stop();
      profile.remove();
    }
  });

  test('a new build is a new service worker that replaces the old cache', async () => {
    // A copy of the build, changed and finished again as a rebuild would.
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'drumkit-web-build-'));
    fs.cpSync(pageDir, copy, {recursive: true});
    const server = await serve(copy);
    const profile = tempProfile();
    const browser = await launchBrowser({userDataDir: profile.dir});
    try {
      const page = await openKit(browser, server.url, {viewport: viewports.phone});
      await page.evaluate(() => drumkitPage.offlineReady());
      const cached = () => page.evaluate(async () => {
        const names = await caches.keys();
        const program = await (await caches.match('index.js')).text();
        return {names, rebuilt: program.includes('rebuilt')};
      });
      const first = await cached();
      assert.equal(first.names.length, 1);
      assert.equal(first.rebuilt, false);

      // The program linked again, a little different.
      fs.appendFileSync(path.join(copy, 'index.js'), '\n// rebuilt\n');
      execFileSync('python3', [path.join(repo, 'web', 'page', 'finish_page.py'), copy,
                               '--icons', path.join(copy, 'icons')]);
      // The reload finds the new worker; it installs its cache and takes over.
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(async (old) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] !== old;
      }, {timeout: 60000, polling: 200}, first.names[0]);
      const second = await cached();
      assert.equal(second.rebuilt, true, 'the new cache holds the old program');
      await page.close();
    } finally {
      await browser.close();
      await server.stop();
      profile.remove();
      fs.rmSync(copy, {recursive: true, force: true});
    }
  });
});
