// speed.js -- Enter to the finished image on the canvas, in headless Chromium, per scene and form
//
// Not a test: prints the times of full renders (node tests/web/speed.js [--runs N]). Each run
// taps Enter on a fresh stone and waits until the program is idle again; the time is from the
// key event to the last frame put on the canvas, both read from the page's clock.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const top = path.resolve(__dirname, '..', '..');
const at = process.argv.indexOf('--runs');
const runs = at >= 0 ? Number(process.argv[at + 1]) : 5;
const scenes = ['granite', 'sandstone', 'marble', 'jade'];

function serve(plain) {
  return new Promise((resolve) => {
    const args = [path.join(top, 'tools', 'serve-web.py'), '--port', '0'];
    if (plain) args.push('--plain');
    const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (data) => resolve({ server, base: String(data).trim() }));
  });
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quelbor-speed-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  for (const plain of [false, true]) {
    const { server, base } = await serve(plain);
    for (const scene of scenes) {
      const times = [];
      for (let i = 0; i < runs; ++i) {
        const page = await browser.newPage();
        await page.goto(`${base}?scene=${scene}&stone=${1000 + i}`);
        await page.waitForFunction(() => window.quelborPage.running && window.quelborPage.settled,
          { polling: 10, timeout: 60000 });
        await page.keyboard.down('Enter');
        await new Promise((resolve) => setTimeout(resolve, 20));
        await page.keyboard.up('Enter');
        await page.waitForFunction(() => window.quelborPage.settled, { polling: 10, timeout: 60000 });
        await new Promise((resolve) => setTimeout(resolve, 50));
        times.push(await page.evaluate(() => window.quelborPage.frameAt - window.quelborPage.keyAt +
          0) );
        await page.close();
      }
      times.sort((a, b) => a - b);
      console.log(`${plain ? 'one thread' : 'all threads'}\t${scene}\tmedian ${times[runs >> 1].toFixed(0)} ms` +
        `\tbest ${times[0].toFixed(0)} ms\t(${times.map((t) => t.toFixed(0)).join(' ')})`);
    }
    server.kill();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
})();
