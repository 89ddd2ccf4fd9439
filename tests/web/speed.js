// speed.js -- Enter to the finished image: the page in a headless browser beside the native window
//
// Not a test: prints times (node tests/web/speed.js [--runs N] [--browser chromium|firefox]
// [--scenes granite,marble] [--native build/release/quelbor]). For each example scene and each run
// (a fresh stone each), one full render is timed three ways in the same run:
// - native: the program's window under an X server of our own, Enter from xdotool, until the
//   window's pixels last changed (native_enter.c, built here with cc);
// - isolated: the page served with the cross-origin isolation headers;
// - plain: the page served without them, as by any static host, on a first visit (a fresh browser
//   context: nothing cached, no service worker).
// Enter goes 0.3 s after the program is ready (the page idle, the window shown). In the browser the
// time is from the key event to the last frame put on the canvas, both read from the page's clock. Each figure is the median of the runs; ratios are to the native median.
'use strict';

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
const runs = Number(option('--runs', '5'));
const browserName = option('--browser', 'chromium');
const scenes = option('--scenes', 'granite,sandstone,marble,jade').split(',');
const nativeProgram = path.resolve(option('--native', path.join(top, 'build', 'release', 'quelbor')));
const site = path.resolve(option('--site', path.join(top, 'build', 'web', 'site')));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quelbor-speed-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Over WebDriver BiDi, Firefox takes the main Enter key by its WebDriver value.
const enterKey = browserName === 'firefox' ? '\uE006' : 'Enter';
// Between the program's start (the page idle, or the window shown) and Enter, for both alike.
const settleMs = 300;

function serve(plain) {
  return new Promise((resolve, reject) => {
    const args = [path.join(top, 'tools', 'serve-web.py'), '--port', '0', '--dir', site];
    if (plain) args.push('--plain');
    const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (data) => resolve({ server, base: String(data).trim() }));
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
}

async function launchBrowser() {
  if (browserName === 'firefox') {
    return puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true });
  }
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(scratch, 'profile')}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

// One render on the page: a fresh context (a first visit), the program idle, Enter, idle again.
async function pageTime(browser, base, scene, stone) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${base}?scene=${scene}&stone=${stone}`);
  await page.waitForFunction(() => window.quelborPage.running && window.quelborPage.settled,
    { polling: 10, timeout: 60000 });
  await sleep(settleMs);
  await page.keyboard.down(enterKey);
  await sleep(20);
  await page.keyboard.up(enterKey);
  await page.waitForFunction(() => window.quelborPage.settled, { polling: 10, timeout: 60000 });
  await sleep(50);
  const ms = await page.evaluate(() => window.quelborPage.frameAt - window.quelborPage.keyAt);
  await context.close();
  return ms;
}

// An X server of our own, on the display number it picks.
function startX() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp',
      '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    server.stdio[3].once('data', (data) => resolve({ server, display: `:${String(data).trim()}` }));
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

function buildNativeWatch() {
  const program = path.join(scratch, 'native_enter');
  execFileSync('cc', ['-O2', '-o', program, path.join(__dirname, 'native_enter.c'), '-lX11']);
  return program;
}

// One render in the native window: the scene in a folder of its own, the stone chosen.
async function nativeTime(display, watch, scene, stone) {
  const folder = fs.mkdtempSync(path.join(scratch, 'scene-'));
  for (const name of fs.readdirSync(path.join(top, 'examples', scene))) {
    fs.copyFileSync(path.join(top, 'examples', scene, name), path.join(folder, name));
  }
  const env = { ...process.env, DISPLAY: display, QUELBOR_STONE: String(stone) };
  const program = spawn(nativeProgram, ['STONE.TGA'], { cwd: folder, env, stdio: 'ignore' });
  const tool = (...args) => execFileSync('xdotool', args, { env, encoding: 'utf8' }).trim();
  let window = '';
  for (let i = 0; i < 400 && window === ''; ++i) {
    try {
      window = tool('search', '--name', '^quelbor( - |$)').split('\n')[0];
    } catch (error) {
      await sleep(25);
    }
  }
  if (window === '') throw new Error('no native window appeared');
  tool('windowfocus', '--sync', window);
  await sleep(settleMs);
  const ms = Number(execFileSync(watch, [window], { env, encoding: 'utf8' }));
  program.kill();
  await new Promise((resolve) => program.once('exit', resolve));
  fs.rmSync(folder, { recursive: true, force: true });
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

(async () => {
  const x = await startX();
  const watch = buildNativeWatch();
  const browser = await launchBrowser();
  const isolated = await serve(false);
  const plain = await serve(true);
  console.log(`${browserName}, ${runs} runs; medians in ms, ratios to the native window`);
  console.log('scene\tnative\tisolated\tplain (first visit)');
  for (const scene of scenes) {
    const times = { native: [], isolated: [], plain: [] };
    for (let i = 0; i < runs; ++i) {
      const stone = 1000 + i;
      times.native.push(await nativeTime(x.display, watch, scene, stone));
      times.isolated.push(await pageTime(browser, isolated.base, scene, stone));
      times.plain.push(await pageTime(browser, plain.base, scene, stone));
    }
    const native = median(times.native);
    const shown = (list) => `${median(list).toFixed(0)} (${(median(list) / native).toFixed(2)}x)`;
    console.log(`${scene}\t${native.toFixed(0)}\t${shown(times.isolated)}\t${shown(times.plain)}` +
      `\t[native ${times.native.map(Math.round).join(' ')}; isolated ${times.isolated.map(Math.round).join(' ')}` +
      `; plain ${times.plain.map(Math.round).join(' ')}]`);
  }
  await browser.close();
  isolated.server.kill();
  plain.server.kill();
  x.server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
})();
