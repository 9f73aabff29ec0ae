// The browser test of the web build: headless Chromium (Debian's) on a phone-sized portrait page with
// touch, driven by puppeteer-core, loading build-web/ from a local server on 127.0.0.1.
//
//   node tests/web/browser_test.mjs [--build DIR] [--shots DIR] [--measure SECONDS]
//
// It checks that the main screen draws (pixel probes on a screenshot), that a touch on the play
// button starts a run, that a drag between two lines draws a slope (it costs energy), that stars
// collected in the run are in the browser's storage at once, and that a reload of the page shows
// the same star balance. --measure also plays the autoplay for that many seconds and prints the
// frame times, the load time and the download size (nothing is asserted about them).
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no web build or no Chromium: the reason is printed).
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { extname, join, resolve, normalize, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const SKIP = 77;
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = resolve(option('--build', 'build-web'));
const shotsDir = option('--shots', '');
const measureSeconds = Number(option('--measure', '0'));
// The measurement's devicePixelRatio (the checks always run at 2).
const measureDpr = Number(option('--dpr', '2'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}
if (!existsSync(join(buildDir, 'index.html')) || !existsSync(join(buildDir, 'zigwalk.wasm')))
  skip(`no web build in ${buildDir} (make web builds it; it needs Debian's emscripten)`);
if (!existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (apt-get install chromium)`);
let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  skip('puppeteer-core is not installed (tools/ensure-web-deps.sh runs npm ci in tests/web)');
}

// --- a static server for the build ---------------------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = normalize(join(buildDir, path === '/' ? 'index.html' : path));
  if (!file.startsWith(buildDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}/`;

let failures = 0, passes = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (ok) passes++;
  else failures++;
  return ok;
}

const browser = await puppeteer.launch({
  executablePath: chromiumPath,
  headless: true,
  // The page reaches nothing but the test's own server (the game's update check goes nowhere).
  args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
         '--ignore-gpu-blocklist', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A phone in portrait: 360 x 640 CSS pixels at devicePixelRatio 2, touch events.
const phone = { viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                           'Chrome/124.0 Mobile Safari/537.36' };

async function openPage(query = '', dpr = 2) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.emulate({ ...phone, viewport: { ...phone.viewport, deviceScaleFactor: dpr } });
  // A first run would open with the tutorial, which waits for its own gestures: marked as played.
  await page.evaluateOnNewDocument(() => {
    if (localStorage.getItem('zigwalk:zigwalk.tutorialPlayed') === null)
      localStorage.setItem('zigwalk:zigwalk.tutorialPlayed', 'i:1');
  });
  await page.goto(base + query);
  await page.waitForFunction(() => window.zigwalk && (window.zigwalk.firstFrameMs || window.zigwalk.errors.length),
                             { timeout: 30000 });
  const errors = await page.evaluate(() => window.zigwalk.errors);
  if (errors.length) throw new Error('the page failed: ' + errors.join('; ') + '\n' + log.slice(-20).join('\n'));
  page.zwLog = log;
  return page;
}

// Game hooks (platform/web/WebPlatform.cpp).
const nodeRect = (page, name) => page.evaluate((n) => {
  const p = Module.ccall('zw_web_node_rect', 'number', ['string'], [n]) >> 2;
  const r = Array.from(HEAPF32.subarray(p, p + 4));
  return r[2] < 0 ? null : { x: r[0], y: r[1], w: r[2], h: r[3] };
}, name);
const nodeText = (page, name) => page.evaluate((n) => Module.ccall('zw_web_node_text', 'string', ['string'], [n]), name);
const findText = (page, prefix) => page.evaluate((p) => Module.ccall('zw_web_find_text', 'string', ['string'], [p]), prefix);
const storedStars = (page) => page.evaluate(() => {
  const v = localStorage.getItem('zigwalk:zigwalk.totalCoin');
  return v && v.startsWith('i:') ? Number(v.slice(2)) : null;
});
async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const value = await test();
    if (value) return value;
    await sleep(100);
  }
  console.log(page.zwLog.slice(-15).join('\n'));
  throw new Error(`timed out waiting for ${what}`);
}

// RGBA of screenshot pixels (CSS coordinates), decoded by the page itself.
async function probe(page, points) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, pts) => {
    const blob = await (await fetch('data:image/png;base64,' + data)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const k = bmp.width / window.innerWidth;
    return pts.map(([x, y]) => Array.from(g.getImageData(Math.floor(x * k), Math.floor(y * k), 1, 1).data));
  }, png, points);
}
async function shot(page, name) {
  if (!shotsDir) return;
  mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: join(shotsDir, name) });
}
const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
// Design points (320 wide, y up) to CSS pixels of the page.
const designToCss = (page, x, y) => page.evaluate((dx, dy) => {
  const s = window.innerWidth / 320;
  return { x: dx * s, y: window.innerHeight - dy * s };
}, x, y);
async function drag(page, from, to, steps = 8) {
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; i++) {
    await sleep(20);
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  await sleep(20);
  await page.touchscreen.touchEnd();
}

try {
  // The main screen draws: its purple sky, the green play button, the star total.
  const page = await openPage();
  console.log(`first frame ${page.zwFirst = await page.evaluate(() => window.zigwalk.firstFrameMs.toFixed(0))} ms after navigation`);
  const play = await waitFor(page, 'the play button', () => nodeRect(page, 'playButton'), 30000);
  await sleep(500);  // the screen's entrance
  await shot(page, 'main.png');
  // The drawing buffer: CSS size times its scale (devicePixelRatio, lowered when frames come late).
  const [size, scale] = await page.evaluate(() => [[innerWidth, innerHeight, document.getElementById('canvas').width,
                                                    document.getElementById('canvas').height],
                                                   Module.ccall('zw_web_buffer_scale', 'number', [], [])]);
  check(scale > 0 && scale <= 2 && size[2] === Math.round(size[0] * scale) && size[3] === Math.round(size[1] * scale),
        'the canvas fills the page at devicePixelRatio 2', `${size.join(' ')}, buffer scale ${scale}`);
  const [sky, button] = await probe(page, [[20, 300], [centre(play).x - play.w / 4, centre(play).y]]);
  check(sky[2] > sky[1] + 20 && sky[2] > 40, 'the main screen shows its sky', `rgba ${sky}`);
  check(button[1] > button[0] + 40 && button[1] > button[2] + 40, 'the play button is drawn green', `rgba ${button}`);
  // A larger phone, then the first again: the drawing buffer follows the page, and the screen
  // keeps its play button on the page (the height is what the fixed width leaves).
  for (const [w, h, dpr] of [[412, 915, 2.625], [360, 640, 2]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    const got = await waitFor(page, 'the canvas to follow the page', () => page.evaluate((ww, wh) => {
      const c = document.getElementById('canvas'), s = Module.ccall('zw_web_buffer_scale', 'number', [], []);
      return c.width === Math.round(ww * s) && c.height === Math.round(wh * s) && [c.width, c.height];
    }, w, h), 10000);
    await sleep(200);
    const r = await nodeRect(page, 'playButton');
    check(r && r.y > h / 2 && r.y + r.h <= h, `the screen fits a ${w} x ${h} page at ${dpr}x`,
          `canvas ${got.join(' x ')}, play button at ${r && r.y.toFixed(0)}..${r && (r.y + r.h).toFixed(0)}`);
  }
  const balance = Number(await nodeText(page, 'totalCoinText'));
  check(Number.isFinite(balance), 'the star total is shown', String(balance));

  // A touch on play starts a run. Its energy: the game screen's "energyText" ("N / most") in its
  // HUD (the drawn line's cost floats up in another "energyText"), or the development run
  // screen's "Energy: N".
  const energyText = async () => (await nodeText(page, 'uiPanel/energyText')) || (await findText(page, 'Energy:'));
  await page.touchscreen.tap(centre(play).x, centre(play).y);
  await waitFor(page, 'the run to start', async () => !(await nodeRect(page, 'playButton')) &&
                (await energyText()), 30000);
  check(true, 'a touch on the play button starts a run');
  // Sound starts with the first touch (browsers keep it off until then).
  const sound = await waitFor(page, 'sound', () => page.evaluate(() => {
    const a = window.zigwalk.audio;
    return a && a.ctx.state === 'running' && Object.keys(a.buffers).length > 0 &&
        { state: a.ctx.state, decoded: Object.keys(a.buffers).map((p) => p.split('/').pop()),
          music: a.music ? !a.music.element.paused : false };
  }), 15000);
  check(true, 'sound runs after the first touch, effects decoded', JSON.stringify(sound));
  await sleep(300);
  await shot(page, 'run.png');

  // A drag between the second and third line, above the dog, draws a slope: it costs energy.
  const energy = async () => Number(((await energyText()).match(/\d+/) || ['NaN'])[0]);
  const before = await waitFor(page, 'full energy', async () => { const e = await energy(); return e >= 40 && e; }, 30000);
  await drag(page, await designToCss(page, 119, 240), await designToCss(page, 205, 300));
  const after = await waitFor(page, 'the slope', async () => { const e = await energy(); return e < before && e + 1; }, 15000) - 1;
  check(after < before, 'a drag between two lines draws a slope', `energy ${before} -> ${after}`);
  await shot(page, 'slope.png');

  // Stars the dog collects are stored at once (the run's line above leads it through some).
  const stored = await waitFor(page, 'stars in storage', async () => {
    // A monster may end the run first: this screen's revive is free (its R key).
    if (await findText(page, 'Hurt!')) await page.keyboard.press('KeyR');
    const s = await storedStars(page);
    return s !== null && s > balance && s;
  }, 90000);
  check(stored > balance, 'collected stars are in the browser storage', `${balance} -> ${stored}`);

  // Another tab in front hides the page: the game goes to the background, and comes back with it.
  const running = () => page.evaluate(() => Module.ccall('zw_web_is_running', 'number', [], []));
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor(page, 'the background', async () => (await running()) === 0, 10000);
  await page.bringToFront();
  await waitFor(page, 'the foreground', async () => (await running()) === 1, 10000);
  await other.close();
  check(true, 'a hidden page is the background, shown again the foreground');

  // A reload shows the stored balance on the main screen.
  await page.reload();
  await page.waitForFunction(() => window.zigwalk && window.zigwalk.firstFrameMs, { timeout: 30000 });
  await waitFor(page, 'the main screen again', () => nodeRect(page, 'playButton'), 30000);
  const reloaded = await storedStars(page);
  const shown = Number(await nodeText(page, 'totalCoinText'));
  check(shown === reloaded && shown >= stored, 'a reload shows the same star balance', `${shown} (stored ${reloaded})`);

  // The browser's back is the back key: on the main screen a first one warns, a second one quits
  // (the page then offers to start again).
  await page.evaluate(() => history.back());
  const warning = await waitFor(page, 'the exit warning', () => findText(page, 'Click back again'), 10000);
  check(true, "the browser's back is the game's back key", warning);
  await page.keyboard.press('Escape');
  await waitFor(page, 'the game to close', () => page.evaluate(() => window.zigwalk.ended), 10000);
  check(true, 'Escape as a second back closes the game, the page offers to start again');
  await page.close();

  // A desktop browser: a wide window shows a portrait column, and the mouse plays.
  {
    const p = await openPage();
    await p.emulate({ viewport: { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
                      userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0' });
    await p.reload();
    await p.waitForFunction(() => window.zigwalk && window.zigwalk.firstFrameMs, { timeout: 30000 });
    const r = await waitFor(p, 'the main screen', () => nodeRect(p, 'playButton'), 30000);
    const box = await p.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect();
                                         return [b.left, b.width, b.height]; });
    check(Math.abs(box[1] - 480) < 2 && Math.abs(box[0] - 400) < 2 && box[2] === 720,
          'a wide window shows a portrait column in its middle', box.map((v) => v.toFixed(0)).join(' '));
    // Pressed on play, moved a little (heard on the page), released on it: a click.
    await p.mouse.move(box[0] + r.x + r.w / 2, r.y + r.h / 2);
    await p.mouse.down();
    await p.mouse.move(box[0] + r.x + r.w / 2 + 4, r.y + r.h / 2, { steps: 2 });
    await p.mouse.up();
    await waitFor(p, 'the run to start', async () => !(await nodeRect(p, 'playButton')), 30000);
    check(true, 'a mouse click on play starts a run');
    await p.close();
  }

  // Saved values are read for what they say (a balance stored as text), and one that cannot be
  // read is kept aside before anything overwrites it.
  for (const [stored, shows, keptAside] of [['t:250', '250', null], ['t:lots', null, 't:lots']]) {
    const p = await openPage();
    await p.evaluate((v) => {
      localStorage.removeItem('zigwalk:zigwalk.totalCoin.unreadable');
      localStorage.setItem('zigwalk:zigwalk.totalCoin', v);
    }, stored);
    await p.reload();
    await p.waitForFunction(() => window.zigwalk && window.zigwalk.firstFrameMs, { timeout: 30000 });
    await waitFor(p, 'the main screen', () => nodeRect(p, 'playButton'), 30000);
    const text = await nodeText(p, 'totalCoinText');
    const aside = await p.evaluate(() => localStorage.getItem('zigwalk:zigwalk.totalCoin.unreadable'));
    if (shows) check(text === shows, `a balance stored as ${stored} reads as ${shows}`, text);
    if (keptAside) check(aside === keptAside, `an unreadable balance (${stored}) is kept aside`, `${aside}, shows ${text}`);
    await p.close();
  }

  // Text sharpness at 2x and 3x; the frame benchmark with --bench or ZW_WEB_BENCH=1 (render_checks.mjs).
  await (await import('./render_checks.mjs')).runInBrowserTest({ browser, base, check, args });

  if (measureSeconds > 0) await measure(measureSeconds);
} catch (e) {
  check(false, 'the browser test', e.stack || String(e));
} finally {
  await browser.close();
  server.close();
}

async function measure(seconds) {
  const files = ['index.html', 'zigwalk.js', 'zigwalk.wasm', 'zigwalk.data'];
  let raw = 0, packed = 0;
  for (const f of files) {
    const bytes = readFileSync(join(buildDir, f));
    raw += bytes.length;
    packed += gzipSync(bytes, { level: 9 }).length;
    console.log(`size ${f}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
  console.log(`size total: ${(raw / 1048576).toFixed(2)} MiB, ${(packed / 1048576).toFixed(2)} MiB gzipped`);
  const loads = [];
  for (let i = 0; i < 3; i++) {
    const p = await openPage('', measureDpr);
    loads.push(await p.evaluate(() => window.zigwalk.firstFrameMs));
    await p.close();
  }
  console.log(`load to first main-screen frame: ${loads.map((v) => v.toFixed(0)).join(', ')} ms`);
  const page = await openPage('?autoplay', measureDpr);
  await sleep(2000);
  await page.evaluate(() => {
    Module.ccall('zw_web_frame_reset', null, [], []);
    window.zwIntervals = [];
    let last = performance.now();
    const tick = (t) => { window.zwIntervals.push(t - last); last = t; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await sleep(seconds * 1000);
  const r = await page.evaluate(() => {
    const n = Module.ccall('zw_web_frame_count', 'number', [], []);
    const p = Module.ccall('zw_web_frame_times', 'number', [], []) >> 2;
    return { work: Array.from(HEAPF32.subarray(p, p + n)), intervals: window.zwIntervals };
  });
  const pct = (a, q) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };
  console.log(`autoplay ${seconds} s at ${measureDpr}x: ${r.work.length} frames; frame work p50 ${pct(r.work, 0.5).toFixed(2)} ms, ` +
              `p99 ${pct(r.work, 0.99).toFixed(2)} ms, max ${Math.max(...r.work).toFixed(2)} ms; ` +
              `frame interval p50 ${pct(r.intervals, 0.5).toFixed(2)} ms, p99 ${pct(r.intervals, 0.99).toFixed(2)} ms`);
  await shot(page, 'autoplay.png');
  await page.close();
}

console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
