// page_test.js -- the web page in headless Chromium or Firefox: keys, render, save, the address,
// bad input, phone screens, the touch pad and the wheel, and the page offline
//
// Run by test.sh, once per browser (or: node tests/web/page_test.js --site build/web/site --render
// build/release/quelbor-render [--browser firefox --firefox /usr/bin/firefox-esr]). The page is
// served twice by tools/serve-web.py: cross-origin isolated (the threaded module) and plain, as
// any static host (the one-thread module, whose full renders run on its row workers); every case
// runs on both. Downloads are compared, byte for byte, with the native renderer's image of the
// same stone and view. Chromium takes them through the DevTools protocol into a fresh folder per
// page; Firefox into one folder per run, named in its preferences, where each new file is told
// apart from the ones before it.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const top = path.resolve(__dirname, '..', '..');
function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
}
const site = path.resolve(option('--site', path.join(top, 'build', 'web', 'site')));
const renderer = path.resolve(option('--render', path.join(top, 'build', 'release', 'quelbor-render')));
const browserKind = option('--browser', 'chromium');
const chromium = option('--chromium', '/usr/bin/chromium');
const firefox = option('--firefox', '/usr/bin/firefox-esr');
const inFirefox = browserKind === 'firefox';
// What Firefox's remote protocol cannot do: emulate a touch screen, or tell a page's installability.
// There the pad is shown by its button and pressed with the mouse.
const noTouch = inFirefox ? 'Firefox emulates no touch screen over WebDriver BiDi' : false;
const noInstallCheck = inFirefox ? 'only Chromium reports whether a page can be installed' : false;
const examples = path.join(top, 'examples');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quelbor-web-'));
const patience = 120000; // ms: a generous bound for a slow machine, never a measure
// The comparisons with native images need the batch renderer; without it they are skipped, said so.
const nativeSkip = fs.existsSync(renderer) ? false : `no native renderer at ${renderer}`;

const servers = [];
let browser = null;
let browserSession = null;
let firefoxDownloads = null;
const filesSeen = new Set(); // Firefox: the downloads already taken

function serve(plain) {
  return serveFolder(site, plain);
}

function serveFolder(folder, plain, port = 0) {
  return new Promise((resolve, reject) => {
    const args = [path.join(top, 'tools', 'serve-web.py'), '--port', String(port), '--dir', folder];
    if (plain) args.push('--plain');
    const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
    servers.push(server);
    server.stdout.once('data', (data) => {
      server.address = String(data).trim();
      resolve(server.address);
    });
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
}

// The server at that address stopped, and its port closed.
function stopServer(address) {
  const server = servers.find((entry) => entry.address === address && entry.exitCode === null);
  return new Promise((resolve) => {
    server.once('exit', resolve);
    server.kill();
  });
}

async function launch() {
  if (inFirefox) {
    firefoxDownloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefox, headless: true,
      extraPrefsFirefox: {
        'browser.download.dir': firefoxDownloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'image/x-tga',
        'media.autoplay.default': 0,
      },
    });
    return;
  }
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  browserSession = await browser.target().createCDPSession();
}

// A page with its downloads going to a fresh folder (in Firefox, the run's folder); before it
// opens, `prepare` may set the page up (its screen, its cache).
async function openPage(url, prepare = null) {
  let downloads = firefoxDownloads;
  if (!inFirefox) {
    downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    await browserSession.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  }
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (prepare !== null) await prepare(page);
  await page.goto(url);
  return { page, downloads, errors };
}

async function waitFor(tab, predicate, ...args) {
  await tab.page.waitForFunction(predicate, { timeout: patience, polling: 20 }, ...args);
}

async function started(tab) {
  await waitFor(tab, () => window.quelborPage.running && window.quelborPage.settled);
}

// A key held for a moment and let go, then (unless the key ends the program) the program idle
// with both events seen.
// WebDriver's "Enter" is the keypad's Enter, its "Return" the main one (puppeteer gives the former).
async function tap(tab, key, settle = true) {
  const name = inFirefox && key === 'Enter' ? '\uE006' : key;
  await tab.page.keyboard.down(name);
  await new Promise((resolve) => setTimeout(resolve, 30));
  await tab.page.keyboard.up(name);
  if (settle) await waitFor(tab, () => window.quelborPage.settled);
}

// The download of that name, once complete. Firefox gives a name already in its folder a number
// ("STO00(1).TGA"): there the download is the one file of that name or such a form not taken yet.
function downloaded(tab, name) {
  const dot = name.lastIndexOf('.');
  const forms = new RegExp(`^${name.slice(0, dot)}(\\(\\d+\\))?${name.slice(dot).replace('.', '\\.')}$`);
  const pick = () => {
    if (!inFirefox) return path.join(tab.downloads, name);
    const entry = fs.readdirSync(tab.downloads).find((file) => forms.test(file) && !filesSeen.has(file));
    return entry === undefined ? null : path.join(tab.downloads, entry);
  };
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no download ${name}`)), patience);
    const look = () => {
      const file = pick();
      if (file !== null && fs.existsSync(file) && fs.statSync(file).size === 307986 &&
          !fs.readdirSync(tab.downloads).some((entry) => /\.(crdownload|part)$/.test(entry))) {
        clearTimeout(timer);
        filesSeen.add(path.basename(file));
        resolve(fs.readFileSync(file));
      } else {
        setTimeout(look, 20);
      }
    };
    look();
  });
}

function addressOf(url) {
  const query = new URL(url).searchParams;
  return { scene: query.get('scene'), stone: query.get('stone'), view: query.get('view') };
}

// The BIOS tick count of the local time now, as the page's PC reads it: 1573040 ticks a day.
function clockTicks() {
  const now = new Date();
  const ms = ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
    now.getMilliseconds();
  return Math.floor(ms * 1573040 / 86400000);
}

// The shortest decimal text that reads back to the single-precision number x.
function fewestDigits(x) {
  for (let digits = 1; digits <= 9; ++digits) {
    const text = String(Number(x.toPrecision(digits)));
    if (Math.fround(Number(text)) === x) return text;
  }
  return String(x);
}

function nativeImage(scene, stone, view, preview) {
  const out = path.join(fs.mkdtempSync(path.join(scratch, 'native-')), 'NATIVE.TGA');
  const args = ['--config', path.join(examples, scene, 'STONE.CFG'), '--stone', stone,
    '--view', view];
  if (preview) args.push('--preview');
  execFileSync(renderer, [...args, out], { stdio: 'pipe' });
  return fs.readFileSync(out);
}

// The canvas against the saved file: each pixel's index through the file's colour map, at the
// brightness the window gives a DAC level (level·4 + level/16).
async function canvasMatches(tab, image) {
  const rgba = Buffer.from(await tab.page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return btoa(text);
  }), 'base64');
  const map = image.subarray(18, 18 + 768);
  const shown = (byte) => (byte >> 2) * 4 + ((byte >> 2) >> 4);
  let differing = 0;
  for (let p = 0; p < 640 * 480; ++p) {
    const index = image[18 + 768 + p];
    const [b, g, r] = [map[3 * index], map[3 * index + 1], map[3 * index + 2]];
    if (rgba[4 * p] !== shown(r) || rgba[4 * p + 1] !== shown(g) || rgba[4 * p + 2] !== shown(b)) {
      ++differing;
    }
  }
  return differing;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no page in ${site}`);
  await launch();
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

for (const form of ['threads', 'one thread']) {
  describe(`the page on ${form}`, () => {
    let base = null;
    before(async () => {
      base = await serve(form === 'one thread');
    });

    // Said apart, so that a run without the batch renderer shows what it left out.
    test('downloads are compared with the native renderer\'s images', { skip: nativeSkip }, () => {});

    test('a stone flown, rendered and saved equals the native image, and its address brings it back', async () => {
      const tab = await openPage(`${base}?scene=granite&stone=424242`);
      await started(tab);
      assert.equal(await tab.page.evaluate(() => window.quelborPage.threaded), form === 'threads');
      await tap(tab, 'ArrowUp');
      await tap(tab, 'Enter');
      await tap(tab, 'F10');
      const saved = await downloaded(tab, 'STO00.TGA');
      const address = addressOf(tab.page.url());
      assert.equal(address.scene, 'granite');
      assert.equal(address.stone, '424242');
      assert.notEqual(address.view.split(',')[1], '0.5', 'the Up key moved the view');
      if (!nativeSkip) {
        assert.ok(saved.equals(nativeImage('granite', '424242', address.view, false)),
          'the download equals the native render of the same stone and view');
      }
      assert.equal(await canvasMatches(tab, saved), 0, 'canvas pixels differing from the save');
      if (form === 'one thread') {
        // Without shared memory the render's rows come from the row workers, by message.
        assert.ok(await tab.page.evaluate(() => window.quelborPage.workerRows) > 0,
          'rows computed by the row workers');
      }
      const title = await tab.page.title();
      assert.match(title, /stone 424242/);
      // The save's STONE.LOG line, on the page: the renderer's command for this very image.
      await waitFor(tab, () => window.quelborPage.logLine !== '');
      const logLine = await tab.page.evaluate(() => document.getElementById('log').textContent);
      assert.match(logLine, /quelbor-render .*--stone 424242 .*STO00\.TGA/);
      const logged = /--view ([^ ]+) /.exec(logLine)[1].split(',').map(Number);
      assert.deepEqual(logged.map(Math.fround), address.view.split(',').map(Number).map(Math.fround),
        logLine);

      // The address, opened anew, renders and saves the same bytes.
      const again = await openPage(tab.page.url());
      await started(again);
      await tap(again, 'Enter');
      await tap(again, 'F10');
      assert.ok((await downloaded(again, 'STO00.TGA')).equals(saved));
      assert.deepEqual(tab.errors.concat(again.errors), []);
      await tab.page.close();
      await again.page.close();
    });

    test('a bare address opens granite on the clock\'s stone and writes the view in fewest digits', async () => {
      const before = clockTicks();
      const tab = await openPage(`${base}`);
      await started(tab);
      const after = clockTicks();
      await tap(tab, 'ArrowUp');
      // The address follows the step once the page has it.
      await waitFor(tab, () => {
        const view = new URL(location.href).searchParams.get('view');
        return view !== null && view.split(',')[1] !== '0.5';
      });
      const address = addressOf(tab.page.url());
      assert.equal(address.scene, 'granite');
      const stone = Number(address.stone);
      assert.ok(Number.isInteger(stone) && (after >= before ? stone >= before && stone <= after
        : stone >= before || stone <= after), `stone ${address.stone}, the clock's ${before} to ${after}`);
      assert.match(await tab.page.title(), new RegExp(`stone ${stone} `));
      // Granite's STONE.CFG view, one step up: Y + Zoom * 0.15 in single precision.
      const view = address.view.split(',');
      assert.equal(Math.fround(Number(view[1])), Math.fround(0.5 + Math.fround(0.4) * 0.15), address.view);
      for (const text of view) assert.equal(text, fewestDigits(Math.fround(Number(text))), address.view);
      assert.deepEqual(tab.errors, []);
      await tab.page.close();
    });

    test('a preview saved equals the native preview; Esc ends and the page starts again', async () => {
      const tab = await openPage(`${base}?scene=marble&stone=7&view=0.25,0.75,0.5,1.5,0.25,0.2`);
      await started(tab);
      await tap(tab, 'ArrowLeft');
      await tap(tab, 'F10');
      const saved = await downloaded(tab, 'STO00.TGA');
      const address = addressOf(tab.page.url());
      if (!nativeSkip) assert.ok(saved.equals(nativeImage('marble', '7', address.view, true)));
      await tap(tab, 'Escape', false);
      await waitFor(tab, () => window.quelborPage.ended !== null);
      const end = await tab.page.evaluate(() => ({
        ended: window.quelborPage.ended,
        messages: document.getElementById('messages').textContent,
        again: !document.getElementById('again').hidden,
        screen: !document.getElementById('screen').hidden,
      }));
      assert.deepEqual(end.ended, { status: 0, throughDos: false });
      assert.match(end.messages, /quelbor 1\.00/);
      assert.ok(end.again, 'Start again is offered');
      assert.ok(!end.screen, 'the screen is closed');
      await tab.page.click('#again');
      await started(tab);
      assert.equal(addressOf(tab.page.url()).stone, '7');
      await tab.page.close();
    });

    test('a view that flew to infinity or NaN reads back and renders as natively', async () => {
      const tab = await openPage(`${base}?scene=sandstone&stone=3&view=nan,0.5,-inf,0.3,0,inf`);
      await started(tab);
      await tap(tab, 'Enter');
      await tap(tab, 'F10');
      const saved = await downloaded(tab, 'STO00.TGA');
      const address = addressOf(tab.page.url());
      assert.equal(address.view, 'nan,0.5,-inf,0.3,0,inf');
      if (!nativeSkip) assert.ok(saved.equals(nativeImage('sandstone', '3', address.view, false)));
      await tab.page.close();
    });

    test('Stop now leaves at once as Ctrl+Alt+Delete does: no banner', async () => {
      const tab = await openPage(`${base}?scene=jade&stone=1`);
      await started(tab);
      await tab.page.click('#stop');
      await waitFor(tab, () => window.quelborPage.ended !== null);
      const end = await tab.page.evaluate(() => ({
        ended: window.quelborPage.ended,
        messages: document.getElementById('messages').textContent,
      }));
      assert.deepEqual(end.ended, { status: 0, throughDos: true });
      assert.doesNotMatch(end.messages, /quelbor 1\.00/);
      await tab.page.close();
    });

    test('Stop now during a render: the title no longer says rendering', async () => {
      const tab = await openPage(`${base}?scene=granite&stone=5`);
      await started(tab);
      await tap(tab, 'Enter', false);
      await waitFor(tab, () => document.title.endsWith(' - rendering'));
      await tab.page.click('#stop');
      await waitFor(tab, () => window.quelborPage.ended !== null);
      // Long enough for any title the system thread had under way to arrive.
      await new Promise((resolve) => setTimeout(resolve, 200));
      const title = await tab.page.title();
      assert.match(title, /^quelbor - stone 5 - X=/);
      assert.doesNotMatch(title, /rendering/);
      await tab.page.close();
    });

    const badAddresses = [
      ['?scene=basalt', /Unknown scene "basalt"/],
      ['?stone=1573040', /Bad stone number "1573040"/],
      ['?stone=-1', /Bad stone number "-1"/],
      ['?stone=12a', /Bad stone number "12a"/],
      ['?stone=', /Bad stone number ""/],
      ['?view=1,2,3', /Bad view "1,2,3": six values/],
      ['?view=1,2,3,4,5,6,7', /six values/],
      ['?view=1,2,3,4,5,x', /not a number/],
      ['?view=1,2,3,4,5,', /not a number/],
      ['?view=1,2,3,4,5,1e39', /not a number/],
      ['?view=1,2,3,4,5,1e309', /not a number/],
      ['?view=1,2,3,4,5,-1e400', /not a number/],
      [`?view=1,2,3,4,5,${'9'.repeat(400)}`, /not a number/],
      ['?view=1,2,3,4,5,infinity', /not a number/],
      ['?view=1,2,3,4,5,INF', /not a number/],
      ['?view=1,2,3,4,5,nan(1)', /not a number/],
      ['?view=1,2,3,4,5,6%20', /not a number/],
      ['?view=1,2,%203,4,5,6', /not a number/],
      ['?zoom=2', /Unknown parameter "zoom"/],
      ['?scene=granite&scene=jade', /given twice/],
    ];
    test('bad addresses: each a message, and nothing runs', async () => {
      const tab = await openPage('about:blank');
      for (const [query, message] of badAddresses) {
        await tab.page.goto(base + query);
        await waitFor(tab, () => window.quelborPage.problem !== '');
        const seen = await tab.page.evaluate(() => ({
          problem: document.getElementById('problem').textContent,
          running: window.quelborPage.running,
          screen: !document.getElementById('screen').hidden,
        }));
        assert.match(seen.problem, message, query);
        assert.equal(seen.running, false, query);
        assert.equal(seen.screen, false, query);
      }
      await tab.page.close();
    });

    test('own scenes: both files run, and every bad choice is a message', async () => {
      const folder = fs.mkdtempSync(path.join(scratch, 'own-'));
      const config = fs.readFileSync(path.join(examples, 'granite', 'STONE.CFG'));
      const palette = fs.readFileSync(path.join(examples, 'granite', 'GRANITE.PAL'));
      const write = (name, bytes) => {
        const file = path.join(folder, name);
        fs.writeFileSync(file, bytes);
        return file;
      };
      const good = [write('STONE.CFG', config), write('GRANITE.PAL', palette)];
      const cases = [
        [[good[1]], /No STONE.CFG among the files/, null],
        [[good[0]], /Palette file "GRANITE.PAL" cannot be read/, 1],
      ];
      const tab = await openPage(`${base}?stone=99`);
      await started(tab);
      for (const [files, message, status] of cases) {
        const input = await tab.page.$('#files');
        await input.uploadFile(...files);
        await waitFor(tab, (expected) => new RegExp(expected).test(
          document.getElementById('problem').textContent +
          document.getElementById('messages').textContent), message.source);
        if (status !== null) {
          await waitFor(tab, () => window.quelborPage.ended !== null);
          assert.equal(await tab.page.evaluate(() => window.quelborPage.ended.status), status);
        } else {
          assert.equal(await tab.page.evaluate(() => window.quelborPage.running), false);
        }
      }
      const input = await tab.page.$('#files');
      await input.uploadFile(...good);
      await started(tab);
      assert.equal(await tab.page.evaluate(() => window.quelborPage.stone), 99);
      await tap(tab, 'Enter');
      await tap(tab, 'F10');
      const saved = await downloaded(tab, 'STO00.TGA');
      const address = addressOf(tab.page.url());
      if (!nativeSkip) assert.ok(saved.equals(nativeImage('granite', '99', address.view, false)));
      await tab.page.close();
    });
  });
}

// [SECTION] Phone screens, the touch pad and the wheel, the page offline

// Screens (CSS pixels, device pixels per CSS pixel, a touch screen): the image whole in the
// viewport, the page no wider than it, the pad shown on touch screens and its buttons within reach;
// where the viewport holds the image at its size, a whole number of device pixels a pixel.
const screens = [
  [390, 844, 1, true], [390, 844, 3, true], [844, 390, 1, true], [844, 390, 3, true],
  [1280, 800, 1, false], [1536, 864, 1.25, false],
];
const pageRoom = 24; // the page's padding around the image

describe('the page on screens of every size', () => {
  test('the image fits the viewport, the page is no wider than the screen, the pad is in reach', async () => {
    const base = await serve(true);
    for (const [width, height, ratio, touch] of screens) {
      const label = `${width}×${height} at ${ratio}`;
      const tab = await openPage(`${base}?scene=jade&stone=2`, (page) => page.setViewport(
        { width, height, deviceScaleFactor: ratio, isMobile: touch, hasTouch: touch }));
      await started(tab);
      const seen = await tab.page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect().toJSON();
        const pad = document.getElementById('pad');
        return {
          screen: box(document.getElementById('screen')),
          pageWidth: document.documentElement.scrollWidth,
          roomWidth: document.documentElement.clientWidth,
          viewHeight: window.innerHeight,
          ratio: window.devicePixelRatio,
          buttons: pad.hidden ? null : Array.from(pad.querySelectorAll('button'), box),
        };
      });
      assert.equal(seen.ratio, ratio, label);
      assert.ok(seen.pageWidth <= width, `${label}: the page is ${seen.pageWidth} px wide`);
      const { screen } = seen;
      assert.ok(screen.left >= 0 && screen.top >= 0 && screen.right <= seen.roomWidth &&
        screen.bottom <= seen.viewHeight, `${label}: the image at ${JSON.stringify(screen)}`);
      const roomWidth = seen.roomWidth - pageRoom;
      const roomHeight = seen.viewHeight - pageRoom;
      const devicePixels = screen.width * ratio;
      if (roomWidth >= 640 && roomHeight >= 480) {
        const scale = Math.floor(Math.min(roomWidth * ratio / 640, roomHeight * ratio / 480));
        assert.equal(devicePixels, 640 * scale, `${label}: device pixels across the image`);
      } else {
        // Shrunk to the room, not to a whole number of device pixels (a third of it at 3).
        const room = Math.min(roomWidth, roomHeight * 4 / 3);
        assert.ok(screen.width > room - 4 / ratio - 1, `${label}: ${screen.width} px wide in ${room}`);
      }
      if (!noTouch) assert.equal(seen.buttons !== null, touch, `${label}: the pad shown`);
      for (const button of seen.buttons || []) {
        assert.ok(button.left >= 0 && button.right <= seen.roomWidth, `${label}: a button out of reach`);
      }
      await tab.page.close();
    }
    // Elsewhere the pad is shown and hidden on request, and the choice is kept.
    const tab = await openPage(`${base}?scene=jade&stone=2`);
    await started(tab);
    const padShown = () => tab.page.evaluate(() => !document.getElementById('pad').hidden);
    assert.equal(await padShown(), false);
    await tab.page.click('#pad-shown');
    assert.equal(await padShown(), true);
    await tab.page.reload();
    await started(tab);
    assert.equal(await padShown(), true, 'the choice is kept');
    await tab.page.click('#pad-shown');
    assert.equal(await padShown(), false);
    await tab.page.close();
  });
});

// The centre of a pad button, by the keys it presses.
async function padButton(tab, keys) {
  const box = await (await tab.page.$(`#pad button[data-keys="${keys}"]`)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The pad, shown by its button (the page keeps the choice for the next visit).
async function showPad(tab) {
  if (await tab.page.evaluate(() => document.getElementById('pad').hidden)) await tab.page.click('#pad-shown');
}

// A finger on the pad (in Firefox, the mouse), then lifted.
async function padDown(tab, at) {
  if (noTouch) {
    await tab.page.mouse.move(at.x, at.y);
    await tab.page.mouse.down();
  } else {
    await tab.page.touchscreen.touchStart(at.x, at.y);
  }
}
async function padUp(tab) {
  await (noTouch ? tab.page.mouse.up() : tab.page.touchscreen.touchEnd());
}

async function padTap(tab, keys) {
  await padDown(tab, await padButton(tab, keys));
  await padUp(tab);
  await waitFor(tab, () => window.quelborPage.settled);
}

async function wheelNotch(tab, deltaY) {
  const box = await (await tab.page.$('#screen')).boundingBox();
  await tab.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await tab.page.mouse.wheel({ deltaY });
  await waitFor(tab, () => window.quelborPage.settled);
}

const viewNames = ['X', 'Y', 'Z', 'PHI', 'THE', 'ZOOM'];
// The view in the address, which the page writes at its next frame.
async function viewOf(tab) {
  await tab.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return addressOf(tab.page.url()).view.split(',').map(Number);
}

// What is done, how it is saved, and the one view value that moves (a notch away zooms in:
// Zoom ÷ 1.311). Each save is the native preview of the view in the address.
const touchCases = [
  ['a tap on ↑ then on save', (tab) => padTap(tab, 'ArrowUp'), (tab) => padTap(tab, 'F10'), 'Y', null],
  ['a tap on tilt ↑ then on save', (tab) => padTap(tab, 'ControlLeft ArrowUp'),
    (tab) => padTap(tab, 'F10'), 'THE', null],
  ['a wheel notch away then F10', (tab) => wheelNotch(tab, -100), (tab) => tap(tab, 'F10'), 'ZOOM',
    (before, after) => Math.abs(after - before / 1.311) < 1e-6],
  ['a wheel notch towards then F10', (tab) => wheelNotch(tab, 100), (tab) => tap(tab, 'F10'), 'ZOOM',
    (before, after) => Math.abs(after - before * 1.311) < 1e-6],
];

for (const form of ['threads', 'one thread']) {
  describe(`the touch pad and the wheel on ${form}`, () => {
    let base = null;
    before(async () => {
      base = await serve(form === 'one thread');
    });
    const phone = (page) => page.setViewport(
      { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

    for (const [name, act, save, moved, check] of touchCases) {
      test(`${name}: the saved image equals the native one`, async () => {
        const tab = await openPage(`${base}?scene=granite&stone=2718&view=0.5,0.5,0.5,0.3,0.2,0.4`, phone);
        await started(tab);
        if (noTouch) await showPad(tab);
        const before = await viewOf(tab);
        await act(tab);
        const after = await viewOf(tab);
        await save(tab);
        const saved = await downloaded(tab, 'STO00.TGA');
        viewNames.forEach((value, i) => assert.equal(after[i] !== before[i], value === moved,
          `${value}: ${before[i]} then ${after[i]}`));
        const i = viewNames.indexOf(moved);
        if (check !== null) assert.ok(check(before[i], after[i]), `${moved}: ${before[i]} then ${after[i]}`);
        if (!nativeSkip) {
          assert.ok(saved.equals(nativeImage('granite', '2718', after.join(','), true)),
            'the download equals the native preview');
        }
        assert.deepEqual(tab.errors, []);
        await tab.page.close();
      });
    }

    test('a pad button held repeats at the keys\' pace and stops when let go', async () => {
      const tab = await openPage(`${base}?scene=granite&stone=2718`, phone);
      await started(tab);
      if (noTouch) await showPad(tab);
      const before = await viewOf(tab);
      const at = await padButton(tab, 'ArrowUp');
      await padDown(tab, at);
      await new Promise((resolve) => setTimeout(resolve, 1200));
      await padUp(tab);
      await waitFor(tab, () => window.quelborPage.settled);
      const after = await viewOf(tab);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.deepEqual(await viewOf(tab), after, 'no step after the button is let go');
      // A step is 15 % of Zoom; 1.2 s held makes about a dozen, at the pace of a held key.
      const steps = Math.abs(after[1] - before[1]) / (0.15 * before[5]);
      assert.ok(steps >= 3 && steps <= 16, `${steps} steps`);
      await tab.page.close();
    });
  });
}

// The server stopped after one visit: the page's service worker serves the whole site, and the page
// still renders and saves the native bytes. A new build of the site then replaces the old one.
describe('the page offline', () => {
  test('after one visit the page opens, renders and saves the same bytes with its server stopped; a new build replaces it', async () => {
    // A copy of the site, so that a new build of it can be made here.
    const copy = fs.mkdtempSync(path.join(scratch, 'site-'));
    fs.cpSync(site, copy, { recursive: true });
    const base = await serveFolder(copy, true);
    const first = await openPage(`${base}?scene=marble&stone=1618`);
    await started(first);
    await waitFor(first, () => window.quelborPage.offline);
    if (!noInstallCheck) {
      const session = await first.page.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'the page can be installed');
    }
    await first.page.close();
    await stopServer(base);

    const noCache = (page) => page.setCacheEnabled(false);
    const tab = await openPage(`${base}?scene=marble&stone=1618&view=0.5,0.5,0.5,0.3,0.1,0.35`, noCache);
    await started(tab);
    await tap(tab, 'ArrowRight');
    await tap(tab, 'Enter');
    await tap(tab, 'F10');
    const saved = await downloaded(tab, 'STO00.TGA');
    if (!nativeSkip) {
      assert.ok(saved.equals(nativeImage('marble', '1618', addressOf(tab.page.url()).view, false)),
        'the download offline equals the native render');
    }
    assert.deepEqual(tab.errors, []);

    // A new build: the page changed, the worker made anew from the site. The next visit fetches
    // it whole; the visit after is the new page, and the old copy is gone.
    const page = path.join(copy, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>', '<meta name="build" content="2">\n<title>'));
    execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(top, 'src', 'host', 'web', 'page', 'service-worker.js')}`,
      '-P', path.join(top, 'src', 'host', 'web', 'offline_cache.cmake')]);
    const version = /const version = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(copy, 'service-worker.js'), 'utf8'))[1];
    await serveFolder(copy, true, new URL(base).port);
    await tab.page.reload();
    await started(tab);
    await waitFor(tab, async (name) => (await caches.keys()).join() === name, `quelbor-${version}`);
    await tab.page.reload();
    await started(tab);
    assert.equal(await tab.page.evaluate(() => document.querySelector('meta[name="build"]')?.content), '2');
    await tab.page.close();
  });
});
