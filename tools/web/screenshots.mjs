// Screenshots of the web build in headless chromium: the kit and each panel on a phone held in
// landscape (915 x 412 CSS pixels at 2.625) and a tablet (1180 x 820 at 2), the turn screen on
// the phone held upright, and the loading screen.
//
//   node --no-experimental-fetch tools/web/screenshots.mjs [--out DIR]
//
// DIR defaults to build-web/screenshots; the page folder is build-web/www (DRUMKIT_WEB_PAGE).
// The panels are opened from the menu bar where the native program lays its items out at that
// screen size, and closed with the back key.
import fs from 'node:fs';
import path from 'node:path';

import {launchBrowser, nativeLayout, openKit, repo, serve, sleep, touch,
        viewports} from '../../tests/web/harness.mjs';

const at = process.argv.indexOf('--out');
const out = at > 0 ? process.argv[at + 1] : path.join(repo, 'build-web', 'screenshots');

// The menu bar items by tag, and what each opens.
const kPanels = [[100, 'music'], [200, 'recordings'], [400, 'settings'], [666, 'about']];

fs.mkdirSync(out, {recursive: true});
const server = await serve();
const browser = await launchBrowser();
try {
  for (const name of ['phone', 'tablet']) {
    const viewport = viewports[name];
    const {items} = await nativeLayout(`${viewport.width}x${viewport.height}`);
    const loading = await openKit(browser, server.url, {viewport, waitForKit: false});
    await loading.screenshot({path: path.join(out, `${name}-loading.png`)});
    await loading.close();

    const page = await openKit(browser, server.url, {viewport});
    await sleep(5000);
    await page.screenshot({path: path.join(out, `${name}-kit.png`)});
    for (const [tag, panel] of kPanels) {
      await touch(page).tap([items.get(tag)]);
      await sleep(1000);
      await page.screenshot({path: path.join(out, `${name}-${panel}.png`)});
      await page.keyboard.press('Escape');
      await sleep(800);
    }
    await page.close();
  }
  const upright = {...viewports.phone, width: viewports.phone.height,
                   height: viewports.phone.width, isLandscape: false};
  const page = await openKit(browser, server.url, {viewport: upright});
  await page.screenshot({path: path.join(out, 'phone-upright.png')});
  await page.close();
  console.log(`screenshots in ${out}`);
} finally {
  await browser.close();
  await server.stop();
}
