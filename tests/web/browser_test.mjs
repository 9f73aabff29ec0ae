// The browser test of the web build: headless Chromium (Debian's) on a phone-sized portrait page with
// touch, driven by puppeteer-core, loading build-web/ from a local server on 127.0.0.1.
//
//   node tests/web/browser_test.mjs [--build DIR] [--shots DIR] [--measure SECONDS] [--dpr N]
//                                   [--only NAME,NAME...] [--list]
//
// The cases (below, in `cases`; --list prints their names, --only runs some of them) play the real
// game: the main screen draws and fits the page; a touch on play starts a run in fullscreen with
// the screen kept on, a drag between two lines draws a slope, collected stars are stored at once;
// a hidden page lets the screen go, and shown again the run waits in its pause dialog; a reload
// keeps the balance; the browser's back walks the screens and finally leaves the page; a desktop
// window gets a portrait column and the mouse plays; the store is closed; storage the browser
// refuses or switches off; the app installs (manifest, icons), starts offline and takes a new
// build at its next start; the layout keeps to the safe area.
// --measure also plays the autoplay for that many seconds and prints the frame times, the load
// time and the download size (nothing is asserted about them).
//
// More cases come from modules: a module listed in `caseModules` exports
// `cases(harness)`, returning a list of { name, run } like the ones below (harness: the helpers and
// the browser this file sets up).
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no web build or no Chromium: the reason is printed).
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const SKIP = 77;
const here = dirname(fileURLToPath(import.meta.url));
const sourceDir = resolve(here, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = resolve(option('--build', join(sourceDir, 'build-web')));
const shotsDir = option('--shots', '');
const measureSeconds = Number(option('--measure', '0'));
// The measurement's devicePixelRatio (the checks always run at 2).
const measureDpr = Number(option('--dpr', '2'));
const only = option('--only', '').split(',').filter(Boolean);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// Modules of further cases (paths relative to this file).
const caseModules = [];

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
// It serves `served.dir` (the build, or a copy standing for a newer one), can be stopped and started
// again on the same port (the page's origin, which owns its storage and service worker), and has a
// plain page of its own, /before.html, that stands for where a player came from.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };
const served = { dir: buildDir, requests: 0 };
function serve(req, res) {
  served.requests++;
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (path === '/before.html') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><title>before</title><p>Where the player came from.</p>');
    return;
  }
  const root = served.dir;
  const file = normalize(join(root, path === '/' ? 'index.html' : path));
  if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  // No HTTP caching: what a page gets is the server's file or the service worker's copy.
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-store' });
  res.end(readFileSync(file));
}
let server = null, port = 0;
async function startServer() {
  server = createServer(serve);
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(port, '127.0.0.1', ok); });
  port = server.address().port;
}
async function stopServer() {
  const s = server;
  server = null;
  s.closeAllConnections();
  await new Promise((ok) => s.close(ok));
}
await startServer();
const base = `http://127.0.0.1:${port}/`;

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
  // The page reaches nothing but the test's own server.
  args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
         '--ignore-gpu-blocklist', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A phone in portrait: 360 x 640 CSS pixels at devicePixelRatio 2, touch events.
const phone = { viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                           'Chrome/124.0 Mobile Safari/537.36' };
const desktop = { viewport: { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
                  userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0' };

// Set up in the page before its own scripts run.
function pageSetUp(setUp) {
  // A first run would open with the tutorial, which waits for its own gestures: marked as played.
  if (setUp.tutorialPlayed !== false && localStorage.getItem('zigwalk:zigwalk.tutorialPlayed') === null)
    localStorage.setItem('zigwalk:zigwalk.tutorialPlayed', 'i:1');
  // The Wake Lock API, observed: each request and release is logged, the lock granted.
  if (setUp.wakeLock) {
    const log = (window.zwWakeLog = []);
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async (type) => {
        log.push('request ' + type);
        const listeners = [];
        return { type, released: false,
                 addEventListener: (name, fn) => name === 'release' && listeners.push(fn),
                 release: async function () { if (this.released) return; this.released = true;
                                              log.push('release'); listeners.forEach((fn) => fn()); } };
      } } });
  }
  // Writes of the game's keys the browser refuses while window.zwRefuse(key) says so (a full quota).
  if (setUp.refusableStorage) {
    const setItem = Storage.prototype.setItem;
    window.zwRefused = [];
    Storage.prototype.setItem = function (key, value) {
      if (window.zwRefuse && String(key).startsWith('zigwalk:') && window.zwRefuse(String(key))) {
        window.zwRefused.push(String(key));
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      return setItem.call(this, key, value);
    };
  }
  // Storage switched off altogether (reading localStorage throws, as with cookies blocked).
  if (setUp.noStorage)
    Object.defineProperty(window, 'localStorage', { configurable: true,
                                                    get() { throw new DOMException('denied', 'SecurityError'); } });
}

// A page of the game: query (e.g. "?open-screen=shop"), in `context` (the case's own unless given), on the phone unless `device` says otherwise, with pageSetUp's `setUp` options.
// Each case plays in a browser context of its own (storage, service worker), so what one stores
// never meets the next.
const current = { context: null };
async function openPage(query = '', { dpr = 2, context = current.context || browser, device = phone, setUp = {},
                                      path = '' } = {}) {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  page.zwLog = log;
  // Every request that leaves the test's own server (there should be none).
  page.zwElsewhere = [];
  page.on('request', (r) => { if (!r.url().startsWith(base) && !/^(data|blob):/.test(r.url())) page.zwElsewhere.push(r.url()); });
  await page.emulate({ ...device, viewport: { ...device.viewport, deviceScaleFactor: dpr } });
  await page.evaluateOnNewDocument(pageSetUp, setUp);
  if (path) await page.goto(base + path);
  await page.goto(base + query);
  await waitForGame(page);
  return page;
}
async function waitForGame(page) {
  // A page that starts again on its own (a new build taking over) loses the first wait's context.
  for (let attempt = 0; ; attempt++) {
    try {
      await page.waitForFunction(() => window.zigwalk && (window.zigwalk.firstFrameMs || window.zigwalk.errors.length),
                                 { timeout: 30000 });
      break;
    } catch (e) {
      if (attempt >= 2 || !/context was destroyed|navigation/i.test(String(e))) throw e;
    }
  }
  const errors = await page.evaluate(() => window.zigwalk.errors);
  if (errors.length) throw new Error('the page failed: ' + errors.join('; ') + '\n' + page.zwLog.slice(-20).join('\n'));
}
async function reload(page) {
  await page.reload();
  await waitForGame(page);
}

// Game hooks (platform/web/WebPlatform.cpp).
const nodeRect = (page, name) => page.evaluate((n) => {
  const p = Module.ccall('zw_web_node_rect', 'number', ['string'], [n]) >> 2;
  const r = Array.from(HEAPF32.subarray(p, p + 4));
  return r[2] < 0 ? null : { x: r[0], y: r[1], w: r[2], h: r[3] };
}, name);
const nodeText = (page, name) => page.evaluate((n) => Module.ccall('zw_web_node_text', 'string', ['string'], [n]), name);
const findText = (page, prefix) => page.evaluate((p) => Module.ccall('zw_web_find_text', 'string', ['string'], [p]), prefix);
const stored = (page, key) => page.evaluate((k) => localStorage.getItem('zigwalk:' + k), key);
const storedStars = async (page) => {
  const v = await stored(page, 'zigwalk.totalCoin');
  return v && v.startsWith('i:') ? Number(v.slice(2)) : null;
};
async function waitFor(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let last;
  while (Date.now() < until) {
    last = await test();
    if (last) return last;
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
// The canvas's top left on the page (node rects are relative to it).
const canvasAt = (page) => page.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect();
                                                 return { x: b.left, y: b.top, w: b.width, h: b.height }; });
async function tapNode(page, name) {
  const r = await nodeRect(page, name);
  if (!r) throw new Error(`no ${name} to tap`);
  const c = await canvasAt(page);
  await page.touchscreen.tap(c.x + centre(r).x, c.y + centre(r).y);
}
// Taps the named node until `done()` says it took (a screen's buttons ignore a tap that comes
// within a few frames of the last one, and a loaded machine draws few frames a second).
async function tapUntil(page, name, done, what, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (await nodeRect(page, name)) await tapNode(page, name);
    const wait = Date.now() + 1500;
    while (Date.now() < wait) {
      const value = await done();
      if (value) return value;
      await sleep(100);
    }
  }
  console.log(page.zwLog.slice(-15).join('\n'));
  throw new Error(`timed out waiting for ${what}`);
}
const waitForNode = (page, name, timeoutMs = 30000) => waitFor(page, name, () => nodeRect(page, name), timeoutMs);
// Design points (320 wide, y up) to CSS pixels of the page.
const designToCss = (page, x, y) => page.evaluate((dx, dy) => {
  const b = document.getElementById('canvas').getBoundingClientRect();
  const s = b.width / 320;
  return { x: b.left + dx * s, y: b.top + b.height - dy * s };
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
// The game screen's energy ("N / most" in the HUD's "energyText"; the drawn line's cost floats
// up in another "energyText").
const energy = async (page) => Number(((await nodeText(page, 'uiPanel/energyText')).match(/\d+/) || ['NaN'])[0]);
// Hides the page behind another tab and shows it again.
async function hideAndShow(page, whileHidden = async () => {}) {
  const running = () => page.evaluate(() => Module.ccall('zw_web_is_running', 'number', [], []));
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await waitFor(page, 'the background', async () => (await running()) === 0, 10000);
  await whileHidden();
  await page.bringToFront();
  await waitFor(page, 'the foreground', async () => (await running()) === 1, 10000);
  await other.close();
}

const harness = { browser, current, base, served, buildDir, sourceDir, shotsDir, check, sleep, openPage, reload, waitFor,
                  waitForGame, nodeRect, nodeText, findText, stored, storedStars, probe, shot, centre, canvasAt,
                  tapNode, tapUntil, waitForNode, designToCss, drag, energy, hideAndShow, phone, desktop };

// --- the cases -----------------------------------------------------------------------------------

const cases = [];
const add = (name, run) => cases.push({ name, run });

add('main screen', async () => {
  // The main screen draws: its purple sky, the green play button, the star total.
  const page = await openPage();
  console.log(`first frame ${await page.evaluate(() => window.zigwalk.firstFrameMs.toFixed(0))} ms after navigation`);
  const play = await waitForNode(page, 'playButton');
  // The drawing buffer: CSS size times its scale (devicePixelRatio, lowered when frames come late).
  // (Read in one go: the scale may step between two reads.)
  const [size, scale] = await page.evaluate(() => [[innerWidth, innerHeight, document.getElementById('canvas').width,
                                                    document.getElementById('canvas').height],
                                                   Module.ccall('zw_web_buffer_scale', 'number', [], [])]);
  check(scale > 0 && scale <= 2 && size[2] === Math.round(size[0] * scale) && size[3] === Math.round(size[1] * scale),
        'the canvas fills the page at devicePixelRatio 2', `${size.join(' ')}, buffer scale ${scale}`);
  // The screen's entrance animates: the colours are polled until they are there.
  const [sky, button] = await waitFor(page, 'the sky and the play button drawn', async () => {
    const px = await probe(page, [[20, 300], [centre(play).x - play.w / 4, centre(play).y]]);
    const [s, b] = px;
    return s[2] > s[1] + 20 && s[2] > 40 && b[1] > b[0] + 40 && b[1] > b[2] + 40 && px;
  }, 10000).catch(async () => probe(page, [[20, 300], [centre(play).x - play.w / 4, centre(play).y]]));
  check(sky[2] > sky[1] + 20 && sky[2] > 40, 'the main screen shows its sky', `rgba ${sky}`);
  check(button[1] > button[0] + 40 && button[1] > button[2] + 40, 'the play button is drawn green', `rgba ${button}`);
  await shot(page, 'main.png');
  // A larger phone, then the first again: the drawing buffer follows the page, and the screen
  // keeps its play button on the page (the height is what the fixed width leaves).
  for (const [w, h, dpr] of [[412, 915, 2.625], [360, 640, 2]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    const got = await waitFor(page, 'the canvas to follow the page', () => page.evaluate((ww, wh) => {
      const c = document.getElementById('canvas'), s = Module.ccall('zw_web_buffer_scale', 'number', [], []);
      return c.width === Math.round(ww * s) && c.height === Math.round(wh * s) && [c.width, c.height];
    }, w, h), 10000);
    const fits = (r) => r && r.y > h / 2 && r.y + r.h <= h;
    const r = await waitFor(page, 'the screen laid out again', async () => {
      const rect = await nodeRect(page, 'playButton');
      return fits(rect) && rect;
    }, 5000).catch(() => nodeRect(page, 'playButton'));
    check(fits(r), `the screen fits a ${w} x ${h} page at ${dpr}x`,
          `canvas ${got.join(' x ')}, play button at ${r && r.y.toFixed(0)}..${r && (r.y + r.h).toFixed(0)}`);
  }
  const balance = Number(await nodeText(page, 'totalCoinText'));
  check(Number.isFinite(balance), 'the star total is shown', String(balance));
  // With no server configured the update check asks nobody: no request elsewhere, no failed one.
  const failed = page.zwLog.filter((l) => /Failed to load resource|HttpClient|ERR_NAME_NOT_RESOLVED/.test(l));
  check(page.zwElsewhere.length === 0 && failed.length === 0, 'no request goes anywhere but the page\'s server',
        [...page.zwElsewhere, ...failed].join(' | '));

  // A game, not a document: nothing selects, zooms, scrolls or refreshes under a finger.
  const css = await page.evaluate(() => {
    const c = getComputedStyle(document.getElementById('canvas'));
    const b = getComputedStyle(document.body);
    const h = getComputedStyle(document.documentElement);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(menu);
    return { canvasTouch: c.touchAction, bodyTouch: b.touchAction, select: b.userSelect || b.webkitUserSelect,
             overscroll: h.overscrollBehaviorY, bodyOverscroll: b.overscrollBehaviorY, menuPrevented: menu.defaultPrevented,
             viewport: document.querySelector('meta[name=viewport]').content };
  });
  check(css.canvasTouch === 'none' && css.bodyTouch === 'none' && /user-scalable=no/.test(css.viewport),
        'no zoom and no scrolling by touch (a double tap does not zoom)', JSON.stringify(css));
  check(css.select === 'none' && css.menuPrevented, 'no text selection and no long-press menu');
  check(css.overscroll === 'none' && css.bodyOverscroll === 'none', 'no pull-to-refresh while dragging');
  await page.close();
});

add('a run', async () => {
  const page = await openPage('', { setUp: { wakeLock: true } });
  const play = await waitForNode(page, 'playButton');
  const balance = Number(await nodeText(page, 'totalCoinText'));
  const wakeLog = () => page.evaluate(() => window.zwWakeLog.join(','));

  // A touch on play starts a run, in fullscreen, with the screen kept on.
  await page.touchscreen.tap(centre(play).x, centre(play).y);
  await waitFor(page, 'the run to start', async () => !(await nodeRect(page, 'playButton')) &&
                (await nodeText(page, 'uiPanel/energyText')), 30000);
  check(true, 'a touch on the play button starts a run');
  const fullscreen = await page.evaluate(() => ({ asked: window.zigwalk.fullscreenRequests || 0,
                                                  element: !!document.fullscreenElement }));
  check(fullscreen.asked === 1, 'the play tap asks for fullscreen', JSON.stringify(fullscreen));
  const asked = await waitFor(page, 'a wake lock', async () => { const l = await wakeLog(); return l.includes('request screen') && l; }, 5000);
  check(asked === 'request screen', 'the run asks to keep the screen on (a screen wake lock)', asked);
  // Sound starts with the first touch (browsers keep it off until then).
  const sound = await waitFor(page, 'sound', () => page.evaluate(() => {
    const a = window.zigwalk.audio;
    return a && a.ctx.state === 'running' && Object.keys(a.buffers).length > 0 &&
        { state: a.ctx.state, decoded: Object.keys(a.buffers).map((p) => p.split('/').pop()),
          music: a.music ? !a.music.element.paused : false };
  }), 15000);
  check(true, 'sound runs after the first touch, effects decoded', JSON.stringify(sound));
  await shot(page, 'run.png');

  // A drag between the second and third line, above the dog, draws a slope: it costs energy.
  const before = await waitFor(page, 'full energy', async () => { const e = await energy(page); return e >= 40 && e; }, 30000);
  await drag(page, await designToCss(page, 119, 240), await designToCss(page, 205, 300));
  const after = await waitFor(page, 'the slope', async () => { const e = await energy(page); return e < before && e + 1; }, 15000) - 1;
  check(after < before, 'a drag between two lines draws a slope', `energy ${before} -> ${after}`);
  await shot(page, 'slope.png');

  // Stars the dog collects are stored at once (the run's line above leads it through some).
  const got = await waitFor(page, 'stars in storage', async () => {
    const s = await storedStars(page);
    return s !== null && s > balance && s;
  }, 90000);
  check(got > balance, 'collected stars are in the browser storage', `${balance} -> ${got}`);

  // Another tab in front hides the page: the run freezes and the screen is let go; back in front,
  // the run waits in its pause dialog (and the screen may turn off meanwhile); resumed, it is kept
  // on again.
  const running = await page.evaluate(() => Module.ccall('zw_web_is_running', 'number', [], []));
  let hiddenLog = '';
  await hideAndShow(page, async () => { hiddenLog = await wakeLog(); });
  check(running === 1 && hiddenLog === 'request screen,release', 'a hidden page lets the screen go', hiddenLog);
  await waitForNode(page, 'resumeButton', 5000);
  check(true, 'back in front, the run waits in its pause dialog');
  await sleep(600);  // the page would take the lock again 250 ms after it is shown, were the run going
  check(await wakeLog() === 'request screen,release', 'the paused run leaves the screen to the phone', await wakeLog());
  await tapNode(page, 'resumeButton');
  const again = await waitFor(page, 'the lock again', async () => { const l = await wakeLog(); return l.split(',').length >= 3 && l; }, 10000);
  check(again === 'request screen,release,request screen', 'the resumed run keeps the screen on again', again);
  await page.close();
});

add('replays kept', async () => {
  // A run's replay (the last run; each planet's best, which the ghost plays) outlasts the page:
  // the replays folder is kept in IndexedDB and is back in place before the game starts again.
  const page = await openPage();
  await tapNode(page, 'playButton');
  await waitFor(page, 'the run to start', async () => !(await nodeRect(page, 'playButton')) &&
                (await nodeText(page, 'uiPanel/energyText')), 30000);
  await sleep(1500);
  // Given up from its pause dialog: the run ends and is written as the last run.
  await page.evaluate(() => history.back());
  await waitForNode(page, 'homeButton', 10000);
  await tapNode(page, 'homeButton');
  await waitForNode(page, 'playButton', 15000);
  const readLast = () => page.evaluate(() => {
    try {
      return Array.from(FS.readFile('/data/replays/last.zwr')).join(',');
    } catch (e) {
      return null;
    }
  });
  const written = await waitFor(page, 'the last run written', readLast, 10000).catch(() => null);
  check(written && written.startsWith('90,87,82,80'), 'the run given up is written as the last run ("ZWRP")',
        written ? written.slice(0, 40) : 'no file');
  // Stored a moment after it is written; then the page is opened again.
  await sleep(1000);
  await reload(page);
  await waitForNode(page, 'playButton');
  const again = await readLast();
  check(again !== null && again === written, 'after a reload the last run is still there, byte for byte',
        again ? `${again.split(',').length} bytes` : 'gone');
  await page.close();
});

add('back button', () => backButton(current.context));
async function backButton(context) {
  // The player came from another page; the game keeps one history entry of its own on top.
  const page = await openPage('', { context, path: 'before.html' });
  await waitForNode(page, 'playButton');
  const length = await page.evaluate(() => history.length);
  // A reload shows the stored balance on the main screen, and adds no history entry.
  await page.evaluate(() => localStorage.setItem('zigwalk:zigwalk.totalCoin', 'i:321'));
  await reload(page);
  await waitForNode(page, 'playButton');
  const shown = Number(await nodeText(page, 'totalCoinText'));
  check(shown === 321, 'a reload shows the stored star balance', String(shown));
  check(await page.evaluate(() => history.length) === length, 'a reload adds no history entry', String(length));

  // Back walks the screens: from the shop to the main screen, the page stays.
  await tapNode(page, 'addStarButton');
  await waitForNode(page, 'err_msg', 10000);
  await page.evaluate(() => history.back());
  await waitForNode(page, 'playButton', 10000);
  const url = page.url();
  check(!(await nodeRect(page, 'err_msg')) && url === base && await page.evaluate(() => history.length) === length,
        "the browser's back closes the shop, and the page stays", `${url}, history ${length}`);
  // On the main screen a first back warns (a phone taps), a second one leaves the page.
  await page.evaluate(() => history.back());
  const warning = await waitFor(page, 'the exit warning', () => findText(page, 'Tap back again'), 10000);
  check(warning === 'Tap back again to exit', 'the first back on the main screen warns', warning);
  // On a dark backing of its own and on one line (bare, it broke before "exit" and was lost where
  // the drifting moon passed behind it).
  const backing = await nodeRect(page, 'noticeBacking');
  const points = (await canvasAt(page)).w / 320;
  check(backing && backing.h / points < 30, 'the warning shows on its backing, on one line', JSON.stringify(backing));
  check(await page.evaluate(() => history.length) === length && page.url() === base, '... and the page stays');
  await page.evaluate(() => history.back());
  await waitFor(page, 'the page left', () => page.url() === base + 'before.html', 10000).catch(() => {});
  check(page.url() === base + 'before.html', 'the second back leaves the page for where the player came from',
        page.url());

  // A game closed by its own back (Escape twice): the next browser back leaves.
  await page.goto(base);
  await waitForGame(page);
  await waitForNode(page, 'playButton');
  await page.keyboard.press('Escape');
  await waitFor(page, 'the exit warning', () => findText(page, 'Tap back again'), 10000);
  await page.keyboard.press('Escape');
  await waitFor(page, 'the game to close', () => page.evaluate(() => window.zigwalk.ended), 10000);
  check(true, 'Escape as a second back closes the game, the page offers to start again');
  await page.evaluate(() => history.back());
  await waitFor(page, 'the page left', () => page.url() === base + 'before.html', 10000).catch(() => {});
  check(page.url() === base + 'before.html', "after the game closed, the browser's back leaves the page", page.url());
  await page.close();
}

add('desktop window', async () => {
  // A wide window shows a portrait column, the mouse plays, and the exit warning says "Click".
  const p = await openPage('', { device: desktop, dpr: 1 });
  const r = await waitForNode(p, 'playButton');
  const box = await canvasAt(p);
  check(Math.abs(box.w - 480) < 2 && Math.abs(box.x - 400) < 2 && box.h === 720,
        'a wide window shows a portrait column in its middle', [box.x, box.w, box.h].map((v) => v.toFixed(0)).join(' '));
  await p.evaluate(() => history.back());
  const warning = await waitFor(p, 'the exit warning', () => findText(p, 'Click back again'), 10000);
  check(warning === 'Click back again to exit', 'with a mouse the exit warning says click', warning);
  // Pressed on play, moved a little (heard on the page), released on it: a click.
  await p.mouse.move(box.x + r.x + r.w / 2, r.y + r.h / 2);
  await p.mouse.down();
  await p.mouse.move(box.x + r.x + r.w / 2 + 4, r.y + r.h / 2, { steps: 2 });
  await p.mouse.up();
  await waitFor(p, 'the run to start', async () => !(await nodeRect(p, 'playButton')), 30000);
  check(true, 'a mouse click on play starts a run');
  check(await p.evaluate(() => !window.zigwalk.fullscreenRequests), 'a desktop window is left as it is (no fullscreen)');
  await p.close();
});

add('stored values', async () => {
  // Saved values are read for what they say (a balance stored as text), and one that cannot be
  // read is kept aside before anything overwrites it.
  for (const [value, shows, keptAside] of [['t:250', '250', null], ['t:lots', null, 't:lots']]) {
    const p = await openPage();
    await p.evaluate((v) => {
      localStorage.removeItem('zigwalk:zigwalk.totalCoin.unreadable');
      localStorage.setItem('zigwalk:zigwalk.totalCoin', v);
    }, value);
    await reload(p);
    await waitForNode(p, 'playButton');
    const text = await nodeText(p, 'totalCoinText');
    const aside = await stored(p, 'zigwalk.totalCoin.unreadable');
    if (shows) check(text === shows, `a balance stored as ${value} reads as ${shows}`, text);
    if (keptAside) check(aside === keptAside, `an unreadable balance (${value}) is kept aside`, `${aside}, shows ${text}`);
    await p.close();
  }
});

add('storage refused', () => storageRefused(current.context));
async function storageRefused(context) {
  // A write the browser refuses (a full quota) is kept: the game goes on with it, and it is
  // stored with the next write the browser takes.
  const p = await openPage('?open-screen=settings', { context, setUp: { refusableStorage: true } });
  await waitForNode(p, 'SEPanel/ONBtn');
  await p.evaluate(() => { window.zwRefuse = () => true; });
  await tapUntil(p, 'SEPanel/ONBtn', () => nodeRect(p, 'SEPanel/OFFBtn'), 'the effects switched off');
  const refused = await p.evaluate(() => window.zwRefused.join(' '));
  check(/zigwalk\.SEisOn/.test(refused) && (await stored(p, 'zigwalk.SEisOn')) !== 'i:0',
        'a refused write is not in the storage, and the game shows what was asked', refused);
  await p.evaluate(() => { window.zwRefuse = null; });
  await tapUntil(p, 'musicPanel/ONBtn', () => nodeRect(p, 'musicPanel/OFFBtn'), 'the music switched off');
  const written = [await stored(p, 'zigwalk.SEisOn'), await stored(p, 'zigwalk.BGMisOn')];
  check(written[0] === 'i:0' && written[1] === 'i:0', 'the refused value is stored with the next write taken',
        written.join(' '));
  await p.close();

  // Buying a dog stores the payment and the dog together, or neither: the browser refusing the
  // second of the two writes leaves both as they were, and a later purchase stores both.
  const d = await openPage('?open-screen=dogs', { context, setUp: { refusableStorage: true } });
  await d.evaluate(() => { localStorage.setItem('zigwalk:zigwalk.totalCoin', 'i:100000'); });
  await reload(d);
  await waitForNode(d, 'unlockBtn');
  const dogsBefore = await stored(d, 'zigwalk.unlockDog');
  // The payment is written first (the keys go in order), then the dog's unlock, which is refused.
  await d.evaluate(() => { window.zwRefuse = (key) => key === 'zigwalk:zigwalk.unlockDog'; });
  await tapUntil(d, 'unlockBtn', () => d.evaluate(() => window.zwRefused.length > 0), 'the refused purchase');
  await sleep(300);
  const afterRefusal = [await storedStars(d), await stored(d, 'zigwalk.unlockDog')];
  check(afterRefusal[0] === 100000 && afterRefusal[1] === dogsBefore,
        'a purchase the browser half refuses stores neither the payment nor the dog', afterRefusal.join(' '));
  check(await nodeRect(d, 'unlockBtn') !== null, '... and the dog is still for sale');
  await d.evaluate(() => { window.zwRefuse = null; });
  const bought = await tapUntil(d, 'unlockBtn', async () => {
    const s = await storedStars(d);
    return s !== null && s < 100000 && [s, await stored(d, 'zigwalk.unlockDog')];
  }, 'the purchase');
  check(bought[1] !== dogsBefore, 'taken whole, the purchase stores both', bought.join(' '));
  await d.close();

  // Storage switched off altogether: the game starts and plays without it.
  const n = await openPage('', { context, setUp: { noStorage: true, tutorialPlayed: false } });
  await waitForNode(n, 'playButton');
  check(n.zwLog.some((l) => /storage cannot be used/.test(l)), 'without storage the game starts (the store is unavailable)',
        n.zwLog.filter((l) => /KeyValueStore/.test(l)).slice(0, 2).join(' | '));
  await n.close();
}

add('store closed', async () => {
  // The shop shows that it is not available; no price is offered; a tap where the packs would be
  // grants nothing and stores nothing, before and after a reload.
  const p = await openPage('?open-screen=shop');
  const keys = () => p.evaluate(() => Object.keys(localStorage).filter((k) => /iap|order|ledger/i.test(k)).join(' '));
  for (const when of ['first visit', 'after a reload']) {
    if (when !== 'first visit') await reload(p);
    const stars = await storedStars(p);
    await waitForNode(p, 'err_msg', 10000);
    const message = await nodeText(p, 'err_msg');
    check(message === 'Sorry, shop\nis not\navailable now.', `the shop says it is not available (${when})`,
          JSON.stringify(message));
    check(!(await nodeRect(p, 'purchaseBtn')), `no price is offered (${when})`);
    // On a dark backing that covers it: bare, the starfield's sparkles pass behind the letters.
    const [text, backing] = [await nodeRect(p, 'err_msg'), await nodeRect(p, 'errBacking')];
    check(text && backing && backing.x <= text.x && backing.y <= text.y && backing.x + backing.w >= text.x + text.w &&
          backing.y + backing.h >= text.y + text.h, `the message lies on its backing (${when})`,
          JSON.stringify({ text, backing }));
    const list = await nodeRect(p, 'subPanel');
    if (list) {
      const c = await canvasAt(p);
      await p.touchscreen.tap(c.x + list.x + list.w * 0.8, c.y + list.y + 40);
    }
    await sleep(500);
    check(!(await findText(p, 'Purchase')) && (await storedStars(p)) === stars && (await keys()) === '',
          `a tap in the shop grants and stores nothing (${when})`, `stars ${stars}, keys "${await keys()}"`);
  }
  await shot(p, 'shop.png');
  await p.close();
});

add('no video without fill', async () => {
  // No provider fills in the browser: the continue offer shows its other choices and no video button.
  const p = await openPage('?open-screen=game-continue');
  await waitForNode(p, 'noButton', 15000);
  await waitForNode(p, 'useStarButton', 10000);
  const video = await nodeRect(p, 'useAdButton');
  check(!video, 'the continue offer shows no video button without fill', JSON.stringify(video));
  await shot(p, 'continue.png');
  await p.close();
});

add('web app', async () => {
  // The manifest parses, says what a home-screen app needs, and its icons are there at their sizes.
  const page = await openPage();
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const r = await fetch(new URL(icon.src, link.href));
      const bmp = r.ok ? await createImageBitmap(await r.blob()) : null;
      icons.push({ ...icon, ok: r.ok, got: bmp ? `${bmp.width}x${bmp.height}` : null });
    }
    return { manifest, icons };
  });
  const m = found.manifest;
  check(m.name === 'Zigwalk' && m.short_name && m.display === 'fullscreen' && m.orientation === 'portrait' &&
        /^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color) && m.start_url,
        'the manifest names the app, fullscreen, portrait, its colours', JSON.stringify({ ...m, icons: undefined }));
  const icon = (size, purpose) => found.icons.find((i) => i.sizes === size && (i.purpose || 'any').includes(purpose));
  for (const [size, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
    const i = icon(size, purpose);
    check(i && i.ok && i.got === size, `the ${purpose} icon ${size} is there`, JSON.stringify(i));
  }
  await page.close();

  // Offline: a first visit installs the build; with the server stopped, a reload starts the game
  // from the phone: the main screen draws and a run starts. In a context of its own, so that the
  // manifest's page above has installed nothing there.
  const context = await browser.createBrowserContext();
  try {
    const p = await openPage('', { context });
    const version = await waitForNode(p, 'versionText').then(() => nodeText(p, 'versionText'));
    await waitFor(p, 'the build installed', () => p.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && navigator.serviceWorker.controller);
    }), 30000);
    await stopServer();
    try {
      await reload(p);
      const play = await waitForNode(p, 'playButton');
      await p.touchscreen.tap(centre(play).x, centre(play).y);
      await waitFor(p, 'the run to start', async () => !(await nodeRect(p, 'playButton')) &&
                    (await nodeText(p, 'uiPanel/energyText')), 30000);
      check(true, 'with the server stopped, a reload starts the game and a run', version);
    } finally {
      await startServer();
    }

    // A new build served (this one with another version, its service worker written again by the
    // build's own script): the visit that finds it still runs the old one whole; the next start
    // runs the new one.
    const next = mkdtempSync(join(tmpdir(), 'zigwalk-next-build-'));
    try {
      cpSync(buildDir, next, { recursive: true });
      const wasm = readFileSync(join(next, 'zigwalk.wasm'));
      const old = Buffer.from(version.split(' ')[0] + '\0');
      const at = wasm.indexOf(old);
      if (at < 0 || wasm.indexOf(old, at + 1) >= 0) throw new Error(`the version ${version} is not once in the wasm`);
      const newVersion = version.replace(/\d+(?=\s|$)/, (n) => String((Number(n) + 1) % 10));
      wasm.write(newVersion.split(' ')[0], at, 'latin1');
      writeFileSync(join(next, 'zigwalk.wasm'), wasm);
      execFileSync(process.env.CMAKE || 'cmake', [`-DZW_WEB_DIR=${next}`, '-DZW_WEB_VERSION=next',
                                                  '-P', join(sourceDir, 'platform/web/offline.cmake')]);
      served.dir = next;
      await reload(p);
      await waitForNode(p, 'versionText');
      const during = await nodeText(p, 'versionText');
      await waitFor(p, 'the new build installed', () => p.evaluate(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return !!(reg && reg.waiting);
      }), 30000);
      check(during === version, 'the visit that finds a new build runs the old one', during);
      await p.close();
      const q = await openPage('', { context });
      await waitForNode(q, 'versionText');
      await waitFor(q, 'the new version', async () => (await nodeText(q, 'versionText')) === newVersion, 10000)
        .catch(() => {});
      const shownVersion = await nodeText(q, 'versionText');
      const caches = await q.evaluate(async () => (await window.caches.keys()).filter((k) => k.startsWith('zigwalk-')));
      check(shownVersion === newVersion && caches.length === 1, 'the next start shows the new version, one build kept',
            `${version} -> ${shownVersion}, caches ${caches.join(' ')}`);
      await q.close();
    } finally {
      served.dir = buildDir;
      rmSync(next, { recursive: true, force: true });
    }
  } finally {
    await context.close();
  }
});

add('safe area', async () => {
  // A phone with a notch and a home bar (390 x 844 at 3x, insets 47 and 34): the game keeps to the
  // safe area, so the main screen's buttons are clear of both.
  const page = await openPage('', { dpr: 3, device: { ...phone, viewport: { ...phone.viewport, width: 390, height: 844 } } });
  const cdp = await page.createCDPSession();
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  } catch (e) {
    check(true, 'the safe area (skipped: this Chromium cannot emulate insets)', e.message);
    await page.close();
    return;
  }
  const box = await waitFor(page, 'the canvas inside the safe area', async () => {
    const c = await canvasAt(page);
    return Math.abs(c.y - insets.top) < 1 && Math.abs(c.y + c.h - (844 - insets.bottom)) < 1 && c;
  }, 10000).catch(() => canvasAt(page));
  check(Math.abs(box.y - insets.top) < 1 && Math.abs(box.y + box.h - (844 - insets.bottom)) < 1,
        'the canvas keeps clear of the notch and the home bar', JSON.stringify(box));
  // The screen lays itself out again for the smaller canvas within a few frames.
  const clear = (buttons) => Object.values(buttons).every(([top, bottom]) => top >= insets.top &&
                                                                             bottom <= 844 - insets.bottom);
  const measureButtons = async () => {
    const buttons = {};
    for (const name of ['playButton', 'addStarButton', 'dogButton']) {
      const r = await waitForNode(page, name, 10000);
      buttons[name] = [box.y + r.y, box.y + r.y + r.h].map((v) => Math.round(v));
    }
    return buttons;
  };
  const buttons = await waitFor(page, 'the buttons clear of the insets', async () => {
    const b = await measureButtons();
    return clear(b) && b;
  }, 10000).catch(measureButtons);
  check(clear(buttons), 'no button sits under them', JSON.stringify(buttons));
  await shot(page, 'main-390x844@3-insets.png');
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, bottom: 0, left: 0, right: 0 } });
  await shot(page, 'main-390x844@3.png');
  await page.close();
});

// Text sharpness at 2x and 3x; the frame benchmark with --bench or ZW_WEB_BENCH=1 (render_checks.mjs).
add('render checks', async () => {
  await (await import('./render_checks.mjs')).runInBrowserTest({ browser, base, check, args });
});

// --- running them --------------------------------------------------------------------------------

for (const m of caseModules) cases.push(...(await import(new URL(m, import.meta.url))).cases(harness));
if (args.includes('--list')) {
  for (const c of cases) console.log(c.name);
  await browser.close();
  await stopServer();
  process.exit(0);
}
try {
  for (const c of cases) {
    if (only.length && !only.includes(c.name)) continue;
    console.log(`--- ${c.name}`);
    const started = Date.now();
    current.context = await browser.createBrowserContext();
    try {
      await c.run();
    } catch (e) {
      check(false, c.name, e.stack || String(e));
    } finally {
      await current.context.close();
      current.context = null;
    }
    console.log(`    (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  }
  if (measureSeconds > 0) await measure(measureSeconds);
} catch (e) {
  check(false, 'the browser test', e.stack || String(e));
} finally {
  await browser.close();
  if (server) await stopServer();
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
    const p = await openPage('', { dpr: measureDpr });
    loads.push(await p.evaluate(() => window.zigwalk.firstFrameMs));
    await p.close();
  }
  console.log(`load to first main-screen frame: ${loads.map((v) => v.toFixed(0)).join(', ')} ms`);
  const page = await openPage('?autoplay', { dpr: measureDpr });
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
