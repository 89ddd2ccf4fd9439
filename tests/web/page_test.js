// page_test.js -- the web page in headless Chromium: keys, render, save, the address, bad input
//
// Run by test.sh (or: node tests/web/page_test.js --site build/web/site --render
// build/release/quelbor-render). The page is served twice by tools/serve-web.py: cross-origin
// isolated (the threaded module) and plain, as any static host (the one-thread module, whose
// full renders run on its row workers); every case runs on both.
// Downloads are taken through the DevTools protocol into a fresh folder per case and compared,
// byte for byte, with the native renderer's image of the same stone and view.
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
const chromium = option('--chromium', '/usr/bin/chromium');
const examples = path.join(top, 'examples');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quelbor-web-'));
const patience = 120000; // ms: a generous bound for a slow machine, never a measure
// The comparisons with native images need the batch renderer; without it they are skipped, said so.
const nativeSkip = fs.existsSync(renderer) ? false : `no native renderer at ${renderer}`;

const servers = [];
let browser = null;
let browserSession = null;

function serve(plain) {
  return new Promise((resolve, reject) => {
    const args = [path.join(top, 'tools', 'serve-web.py'), '--port', '0', '--dir', site];
    if (plain) args.push('--plain');
    const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
    servers.push(server);
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  browserSession = await browser.target().createCDPSession();
}

// A page with its downloads going to a fresh folder; resolves downloads by name once complete.
async function openPage(url) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  await browserSession.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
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
async function tap(tab, key, settle = true) {
  await tab.page.keyboard.down(key);
  await new Promise((resolve) => setTimeout(resolve, 30));
  await tab.page.keyboard.up(key);
  if (settle) await waitFor(tab, () => window.quelborPage.settled);
}

function downloaded(tab, name) {
  const file = path.join(tab.downloads, name);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no download ${name}`)), patience);
    const look = () => {
      if (fs.existsSync(file) && fs.statSync(file).size === 307986 &&
          !fs.readdirSync(tab.downloads).some((entry) => entry.endsWith('.crdownload'))) {
        clearTimeout(timer);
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
      for (const [query, message] of badAddresses) {
        const tab = await openPage(base + query);
        await waitFor(tab, () => window.quelborPage.problem !== '');
        const seen = await tab.page.evaluate(() => ({
          problem: document.getElementById('problem').textContent,
          running: window.quelborPage.running,
          screen: !document.getElementById('screen').hidden,
        }));
        assert.match(seen.problem, message, query);
        assert.equal(seen.running, false, query);
        assert.equal(seen.screen, false, query);
        await tab.page.close();
      }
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
