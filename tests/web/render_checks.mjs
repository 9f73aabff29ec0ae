// Text sharpness and frame rate of the web build in the browser.
//
// The sharpness probe: on the main screen of a 360 x 640 page at 2x and a 390 x 844 page at 3x,
// the edges of a label's glyphs are found on a real screenshot (device pixels) and the width of
// each edge's ramp (from 10 % to 90 % of the step) measured along pixel rows. A text rasterised at
// the drawing buffer's scale has ramps of about one pixel of that buffer; a text rasterised at its
// design size and scaled up has ramps as wide as the scale. The limit is 2 buffer pixels, in
// device pixels: 2 * devicePixelRatio / the drawing buffer's scale.
//
// The frame benchmark: the autoplay (?autoplay) plays for a while on each page size, and the
// intervals between animation frames give p50 and p99, against goals. It is meant to run with
// Chromium on two cores, a stand-in for a low-end phone:
//
//   taskset -c 13,14 node tests/web/render_checks.mjs --bench [--build DIR]... [--seconds N] [--repeat N]
//
// Several --build directories are measured interleaved (each case of each build in turn, repeated),
// so a shared machine's load falls on all of them alike; the table gives the range over the
// repetitions. Without --bench the standalone run is the sharpness probe alone. The browser test
// (browser_test.mjs) runs the probe always and the benchmark with --bench or ZW_WEB_BENCH=1.
//
// Exit codes of the standalone run: 0 passed, 1 failed, 77 skipped (no build, no Chromium).
import { createServer } from 'node:http';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

export const chromiumArgs = ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                             '--ignore-gpu-blocklist', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];

// The pages measured: a common phone at 2x, a large one at 3x, and the first at 1x for reference.
export const frameCases = [
  { name: '360x640@2', width: 360, height: 640, dpr: 2, goals: { p50: 16.7, p99: 33 } },
  { name: '390x844@3', width: 390, height: 844, dpr: 3, goals: { p50: 20 } },
  { name: '360x640@1', width: 360, height: 640, dpr: 1, goals: {} },
];
// rAF timestamps of a 60 Hz display jitter by a few tenths of a millisecond around 16.67.
const kTimerSlackMs = 0.3;
// A frame is late when its interval is over one and a half vsyncs of a 60 Hz display: it missed
// (at least) one refresh.
const kLateIntervalMs = 1.5 * (1000 / 60);

async function openGamePage(browser, base, { width, height, dpr, query = '', init = null }) {
  const page = await browser.newPage();
  if (init) await page.evaluateOnNewDocument(init);
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.emulate({
    viewport: { width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
               'Chrome/124.0 Mobile Safari/537.36',
  });
  // The tutorial would open the first run and wait for its gestures.
  await page.evaluateOnNewDocument(() => {
    if (localStorage.getItem('zigwalk:zigwalk.tutorialPlayed') === null)
      localStorage.setItem('zigwalk:zigwalk.tutorialPlayed', 'i:1');
  });
  await page.goto(base + query);
  await page.waitForFunction(() => window.zigwalk && (window.zigwalk.firstFrameMs || window.zigwalk.errors.length),
                             { timeout: 60000 });
  const errors = await page.evaluate(() => window.zigwalk.errors);
  if (errors.length) throw new Error('the page failed: ' + errors.join('; ') + '\n' + log.slice(-20).join('\n'));
  page.zwLog = log;
  return page;
}

// The drawing buffer's pixels per CSS pixel (read from the canvas: builds without the hook too).
const bufferScale = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  return c.width / c.getBoundingClientRect().width;
});

const nodeRect = (page, name) => page.evaluate((n) => {
  const p = Module.ccall('zw_web_node_rect', 'number', ['string'], [n]) >> 2;
  const r = Array.from(HEAPF32.subarray(p, p + 4));
  return r[2] < 0 ? null : { x: r[0], y: r[1], w: r[2], h: r[3] };
}, name);

// Ramp widths (device pixels) of the strong edges along the pixel rows of the given CSS rectangles
// of a screenshot. A row is cut into runs that only rise or only fall; a run whose step is at least
// half the box's contrast is an edge, and its ramp runs from where it crosses 10 % of its step to
// where it crosses 90 % (linear between pixels).
async function edgeRamps(page, rects) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, boxes) => {
    const bmp = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const k = bmp.width / window.innerWidth;
    const ramps = [];
    for (const r of boxes) {
      const x0 = Math.max(0, Math.floor(r.x * k)), y0 = Math.max(0, Math.floor(r.y * k));
      const x1 = Math.min(bmp.width, Math.ceil((r.x + r.w) * k)), y1 = Math.min(bmp.height, Math.ceil((r.y + r.h) * k));
      if (x1 - x0 < 3 || y1 - y0 < 1) continue;
      const px = g.getImageData(x0, y0, x1 - x0, y1 - y0).data;
      const w = x1 - x0, h = y1 - y0;
      const lum = new Float32Array(w * h);
      for (let i = 0; i < w * h; i++) lum[i] = 0.299 * px[i * 4] + 0.587 * px[i * 4 + 1] + 0.114 * px[i * 4 + 2];
      const sorted = Array.from(lum).sort((a, b) => a - b);
      const contrast = sorted[Math.floor(0.98 * (sorted.length - 1))] - sorted[Math.floor(0.02 * (sorted.length - 1))];
      if (contrast < 40) continue;
      const crossing = (row, a, b, level) => {
        for (let i = a; i < b; i++) {
          const u = row[i], v = row[i + 1];
          if ((u - level) * (v - level) <= 0 && u !== v) return i + (level - u) / (v - u);
        }
        return a;
      };
      for (let y = 0; y < h; y++) {
        const row = lum.subarray(y * w, y * w + w);
        let start = 0;
        while (start < w - 1) {
          let end = start, dir = 0;
          while (end < w - 1) {
            const d = Math.sign(row[end + 1] - row[end]);
            if (dir === 0) dir = d;
            else if (d !== 0 && d !== dir) break;
            end++;
          }
          const step = row[end] - row[start];
          if (Math.abs(step) >= contrast / 2)
            ramps.push(crossing(row, start, end, row[start] + 0.9 * step) - crossing(row, start, end, row[start] + 0.1 * step));
          start = end;
        }
      }
    }
    return ramps;
  }, png, rects);
}

const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const pct = (a, q) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

// The labels probed: the star total (yellow on the dark top bar) and the planet's info text.
const kProbedLabels = ['totalCoinText', 'infoText'];

export async function textSharpness({ browser, base, check }) {
  // The drawing buffer's scale is fixed (scale=S), so the dynamic resolution under a busy machine's
  // load does not move it: at the cap of 2 for both phones, and at a lowered 1.5.
  for (const c of [{ width: 360, height: 640, dpr: 2, scale: 2 }, { width: 390, height: 844, dpr: 3, scale: 2 },
                   { width: 360, height: 640, dpr: 2, scale: 1.5 }]) {
    const page = await openGamePage(browser, base, { ...c, query: `?scale=${c.scale}` });
    try {
      const until = Date.now() + 30000;
      while (!(await nodeRect(page, 'totalCoinText')) && Date.now() < until) await sleep(100);
      await sleep(1500);  // the screen's entrance
      // The dynamic resolution may change the scale meanwhile: measured again until it holds still.
      let ramps = [], scale = 0, rects = [];
      for (let attempt = 0; attempt < 4; attempt++) {
        scale = await bufferScale(page);
        rects = [];
        for (const n of kProbedLabels) {
          const r = await nodeRect(page, n);
          if (r && r.x >= 0 && r.x + r.w <= c.width && r.y >= 0 && r.y + r.h <= c.height) rects.push(r);
        }
        ramps = await edgeRamps(page, rects);
        if ((await bufferScale(page)) === scale) break;
      }
      const limit = (2 * c.dpr) / scale;
      const m = median(ramps);
      check(ramps.length >= 20 && m <= limit,
            `text is sharp at ${c.width} x ${c.height} ${c.dpr}x, asked for ${c.scale} (edge ramp in device pixels)`,
            `median ${m.toFixed(2)} over ${ramps.length} edges of ${rects.length} labels, limit ${limit.toFixed(2)} ` +
            `(drawing buffer at ${scale.toFixed(2)} pixels per CSS pixel)`);
    } finally {
      await page.close();
    }
  }
}

// The benchmark's trace (--trace): WebGL calls counted per animation frame, wrapped in the page before
// the game makes its context. tick() hands over the counts since the last call.
function installGlCounters() {
  const counts = { draws: 0, vertices: 0, uploads: 0, uploadPixels: 0, buffers: 0, bufferBytes: 0, clears: 0,
                   stencil: 0, programs: 0, resizes: 0 };
  const wrap = (name, count) => {
    const f = WebGLRenderingContext.prototype[name];
    if (!f) return;
    WebGLRenderingContext.prototype[name] = function (...a) { count(a); return f.apply(this, a); };
  };
  wrap('drawElements', (a) => { counts.draws++; counts.vertices += a[1]; });
  wrap('drawArrays', (a) => { counts.draws++; counts.vertices += a[2]; });
  // texImage2D(target, level, internalformat, width, height, ...) or (..., format, type, source).
  wrap('texImage2D', (a) => { counts.uploads++; counts.uploadPixels += a.length >= 8 ? a[3] * a[4] : (a[5] && a[5].width * a[5].height) || 0; });
  wrap('texSubImage2D', (a) => { counts.uploads++; counts.uploadPixels += a.length >= 8 ? a[4] * a[5] : 0; });
  wrap('bufferData', (a) => { counts.buffers++; counts.bufferBytes += a[1] && a[1].byteLength ? a[1].byteLength : Number(a[1]) || 0; });
  wrap('bufferSubData', (a) => { counts.buffers++; counts.bufferBytes += a[2] && a[2].byteLength ? a[2].byteLength : 0; });
  wrap('clear', () => { counts.clears++; });
  wrap('stencilFunc', () => { counts.stencil++; });
  wrap('useProgram', () => { counts.programs++; });
  const width = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'width');
  Object.defineProperty(HTMLCanvasElement.prototype, 'width', {
    get() { return width.get.call(this); },
    set(v) { if (v !== width.get.call(this)) counts.resizes++; width.set.call(this, v); },
  });
  window.zwGlCounts = () => { const c = { ...counts }; for (const k in counts) counts[k] = 0; return c; };
}

// CPU seconds used so far by each of the browser's processes (pid -> { kind, cpu }; kind is
// gpu-process, renderer, browser, ...), from /proc (Linux only; empty elsewhere). Software WebGL
// is drawn in the GPU process.
function browserCpu(browser) {
  const root = browser.process() && browser.process().pid;
  const all = new Map(), tree = new Map();
  if (!root || !existsSync('/proc/self/stat')) return tree;
  const tick = 100;  // USER_HZ on Linux
  for (const d of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tick });
    } catch (e) { /* gone meanwhile */ }
  }
  const inTree = (pid) => { for (let p = pid, n = 0; p > 1 && n < 10; p = all.get(p)?.ppid ?? 0, n++) if (p === root) return true; return false; };
  for (const [pid, info] of all) {
    if (!inTree(pid)) continue;
    try {
      const kind = (readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      tree.set(pid, { kind, cpu: info.cpu });
    } catch (e) { /* gone meanwhile */ }
  }
  return tree;
}

// CPU milliseconds a frame by kind of process between two browserCpu() readings (a process
// started meanwhile counts whole; one that ended meanwhile is left out).
function cpuPerFrame(before, after, frames) {
  const byKind = {};
  for (const [pid, a] of after) byKind[a.kind] = (byKind[a.kind] || 0) + a.cpu - (before.get(pid)?.cpu ?? 0);
  return Object.keys(byKind).sort().map((k) => `${k} ${((1000 * byKind[k]) / Math.max(1, frames)).toFixed(1)}`).join(', ');
}

// Lines each late interval up with what the page did in the animation frame before it (the frame
// whose drawing the browser could not finish in time) and prints how those frames differ from the
// others: a texture upload, a drawing buffer resized, a slow frame of the game, more draw calls.
function lateFrameReport(ticks, log) {
  const late = [], onTime = [];
  for (let i = 2; i < ticks.length; i++) (ticks[i].t - ticks[i - 1].t > kLateIntervalMs ? late : onTime).push(ticks[i - 1]);
  const share = (list, f) => (list.length ? (100 * list.filter(f).length / list.length).toFixed(1) : '-');
  const mean = (list, f) => (list.length ? (list.reduce((a, x) => a + f(x), 0) / list.length).toFixed(1) : '-');
  const rows = [
    ['a texture upload', (x) => x.gl.uploads > 0],
    ['the drawing buffer resized', (x) => x.gl.resizes > 0],
    ['game frame work over 4 ms', (x) => x.work > 4],
    ['texts rasterised for over 1 ms', (x) => x.text > 1],
    ['no game frame', (x) => x.work < 0],
  ];
  log(`    late frames: ${late.length} of ${ticks.length - 2}; in the frame before a late one / before one on time:`);
  for (const [what, f] of rows) log(`      ${what}: ${share(late, f)} % / ${share(onTime, f)} %`);
  for (const k of ['draws', 'vertices', 'programs', 'stencil', 'bufferBytes'])
    log(`      ${k} (mean): ${mean(late, (x) => x.gl[k])} / ${mean(onTime, (x) => x.gl[k])}`);
  log(`      game frame work ms (mean): ${mean(late, (x) => Math.max(0, x.work))} / ${mean(onTime, (x) => Math.max(0, x.work))}`);
  log(`      of it rasterising texts: ${mean(late, (x) => x.text || 0)} / ${mean(onTime, (x) => x.text || 0)}`);
  // Runs of late frames: one lone late frame is a hiccup, long runs are a buffer too large.
  const runs = [];
  let run = 0;
  for (let i = 2; i < ticks.length; i++) {
    if (ticks[i].t - ticks[i - 1].t > kLateIntervalMs) run++;
    else if (run) { runs.push(run); run = 0; }
  }
  if (run) runs.push(run);
  const hist = {};
  for (const r of runs) hist[Math.min(r, 5)] = (hist[Math.min(r, 5)] || 0) + 1;
  log(`      late frames in a row (1, 2, ..., 5+): ${[1, 2, 3, 4, 5].map((k) => hist[k] || 0).join(', ')}`);
}

// One benchmark run of a case: intervals between animation frames over `seconds` of the
// autoplay after `warmup` seconds, the frame work the game reports, and the drawing buffer scale.
export async function measureFrames(browser, base, c, { seconds = 20, warmup = 5, trace = false, query = '', log = console.log } = {}) {
  const page = await openGamePage(browser, base, { ...c, query: '?autoplay' + query, init: trace ? installGlCounters : null });
  try {
    await sleep(warmup * 1000);
    await page.evaluate(() => {
      Module.ccall('zw_web_frame_reset', null, [], []);
      window.zwIntervals = [];
      window.zwScales = [];
      let last = performance.now();
      const c = document.getElementById('canvas');
      window.zwTicks = [];
      const tick = (t) => {
        if (window.zwGlCounts) window.zwTicks.push({ t, gl: window.zwGlCounts() });
        window.zwIntervals.push(t - last);
        window.zwScales.push(c.width / c.getBoundingClientRect().width);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const cpuBefore = trace ? browserCpu(browser) : new Map();
    await sleep(seconds * 1000);
    const cpuAfter = trace ? browserCpu(browser) : new Map();
    const r = await page.evaluate(() => {
      const n = Module.ccall('zw_web_frame_count', 'number', [], []);
      const p = Module.ccall('zw_web_frame_times', 'number', [], []) >> 2;
      const q = Module._zw_web_frame_starts ? Module.ccall('zw_web_frame_starts', 'number', [], []) >> 3 : 0;
      const starts = q ? Array.from(HEAPF64.subarray(q, q + n)) : [];
      const x = Module._zw_web_frame_text_times ? Module.ccall('zw_web_frame_text_times', 'number', [], []) >> 2 : 0;
      const text = x ? Array.from(HEAPF32.subarray(x, x + n)) : [];
      return { work: Array.from(HEAPF32.subarray(p, p + n)), starts, text, intervals: window.zwIntervals,
               scales: window.zwScales, ticks: window.zwTicks };
    });
    if (trace && r.ticks.length) {
      // The game's frame that ran between a tick and the one before it (both are animation frame
      // callbacks), or -1 for none.
      let j = 0;
      for (let i = 0; i < r.ticks.length; i++) {
        const from = i ? r.ticks[i - 1].t : -Infinity;
        r.ticks[i].work = -1;
        while (j < r.starts.length && r.starts[j] < r.ticks[i].t + 1000 / 120) {
          if (r.starts[j] >= from + 1000 / 120 || i === 0) {
            r.ticks[i].work = r.work[j];
            r.ticks[i].text = r.text.length ? r.text[j] : 0;
          }
          j++;
        }
      }
      lateFrameReport(r.ticks, log);
      log('      CPU ms a frame by process: ' + cpuPerFrame(cpuBefore, cpuAfter, r.ticks.length));
    }
    const intervals = r.intervals.slice(1);  // the first runs from the evaluate call
    return {
      frames: intervals.length,
      p50: pct(intervals, 0.5), p99: pct(intervals, 0.99),
      late: intervals.filter((v) => v > kLateIntervalMs).length / Math.max(1, intervals.length),
      work: pct(r.work, 0.5),
      scaleMin: Math.min(...r.scales), scaleMax: Math.max(...r.scales), scale: median(r.scales),
    };
  } finally {
    await page.close();
  }
}

const range = (values, digits = 1) => {
  const lo = Math.min(...values), hi = Math.max(...values);
  return lo.toFixed(digits) === hi.toFixed(digits) ? lo.toFixed(digits) : `${lo.toFixed(digits)}-${hi.toFixed(digits)}`;
};

// Runs every case of every build `repeat` times, interleaved, and prints the table.
// builds: [{ label, base }].
export async function frameBenchmark({ browser, builds, seconds = 20, warmup = 5, repeat = 1, trace = false, cases = frameCases,
                                       query = '', log = console.log }) {
  const runs = new Map();
  const loadStart = loadavg().map((v) => v.toFixed(1)).join(' ');
  for (let i = 0; i < repeat; i++)
    for (const c of cases)
      for (const b of builds) {
        const r = await measureFrames(browser, b.base, c, { seconds, warmup, trace, query, log });
        log(`  run ${i + 1}/${repeat} ${b.label} ${c.name}: p50 ${r.p50.toFixed(1)} ms, p99 ${r.p99.toFixed(1)} ms, ` +
            `late ${(100 * r.late).toFixed(2)} %, ` +
            `${r.frames} frames, work p50 ${r.work.toFixed(2)} ms, buffer scale ${r.scaleMin.toFixed(2)}-${r.scaleMax.toFixed(2)}`);
        const key = `${b.label}\u0000${c.name}`;
        if (!runs.has(key)) runs.set(key, []);
        runs.get(key).push(r);
      }
  const rows = [['build', 'page', 'runs', 'interval p50 ms', 'interval p99 ms', 'late % (>25 ms)', 'frame work p50 ms', 'buffer scale', 'goal', 'met']];
  let allMet = true;
  for (const b of builds)
    for (const c of cases) {
      const rs = runs.get(`${b.label}\u0000${c.name}`);
      const goals = [];
      let met = true;
      if (c.goals.p50) { goals.push(`p50 <= ${c.goals.p50}`); met = met && median(rs.map((r) => r.p50)) <= c.goals.p50 + kTimerSlackMs; }
      if (c.goals.p99) { goals.push(`p99 <= ${c.goals.p99}`); met = met && median(rs.map((r) => r.p99)) <= c.goals.p99; }
      if (goals.length) allMet = allMet && met;
      rows.push([b.label, c.name, String(rs.length), range(rs.map((r) => r.p50)), range(rs.map((r) => r.p99)),
                 range(rs.map((r) => 100 * r.late), 2), range(rs.map((r) => r.work), 2), `${Math.min(...rs.map((r) => r.scaleMin)).toFixed(2)}-${Math.max(...rs.map((r) => r.scaleMax)).toFixed(2)}`,
                 goals.join(', ') || '(reference)', goals.length ? (met ? 'met' : 'missed') : '']);
    }
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  // A shared machine's load moves every figure: it is printed with them.
  const load = loadavg().map((v) => v.toFixed(1)).join(' ');
  log(`frame intervals of the autoplay (${seconds} s after ${warmup} s, ${repeat} run(s) each; goals on the median run; ` +
      `load average ${loadStart} at the start, ${load} at the end, ${cpus().length} CPUs):`);
  for (const [i, r] of rows.entries()) {
    log('  ' + r.map((v, j) => v.padEnd(widths[j])).join(' | '));
    if (i === 0) log('  ' + widths.map((w) => '-'.repeat(w)).join('-|-'));
  }
  return { rows, allMet };
}

// The browser test's hook: the sharpness probe, and the benchmark when asked for.
export async function runInBrowserTest({ browser, base, check, args }) {
  await textSharpness({ browser, base, check });
  if (args.includes('--bench') || process.env.ZW_WEB_BENCH === '1') {
    const opt = (n, d) => { const i = args.indexOf(n); return i >= 0 && i + 1 < args.length ? Number(args[i + 1]) : d; };
    await frameBenchmark({ browser, builds: [{ label: 'this build', base }],
                           seconds: opt('--bench-seconds', 20), repeat: opt('--bench-repeat', 1) });
  }
}

// --- standalone ----------------------------------------------------------------------------------
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

async function main() {
  const args = process.argv.slice(2);
  const values = (name) => args.flatMap((a, i) => (a === name && i + 1 < args.length ? [args[i + 1]] : []));
  const number = (name, fallback) => (values(name).length ? Number(values(name)[0]) : fallback);
  const dirs = (values('--build').length ? values('--build') : ['build-web']).map((d) => resolve(d));
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  const skip = (why) => { console.log(`SKIPPED: ${why}`); process.exit(77); };
  for (const d of dirs) if (!existsSync(join(d, 'zigwalk.wasm'))) skip(`no web build in ${d} (make web)`);
  if (!existsSync(chromium)) skip(`no Chromium at ${chromium}`);
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    skip('puppeteer-core is not installed (npm ci in tests/web)');
  }
  const servers = await Promise.all(dirs.map(serve));
  const builds = dirs.map((d, i) => ({ label: d, base: `http://127.0.0.1:${servers[i].address().port}/` }));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: chromiumArgs });
  let failures = 0;
  const check = (ok, what, detail = '') => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
    if (!ok) failures++;
  };
  try {
    if (args.includes('--bench')) {
      const only = values('--case');
      await frameBenchmark({ browser, builds, seconds: number('--seconds', 20), warmup: number('--warmup', 5),
                             repeat: number('--repeat', 1), trace: args.includes('--trace'), query: values('--query')[0] || '',
                             cases: only.length ? frameCases.filter((c) => only.includes(c.name)) : frameCases });
    } else {
      for (const b of builds) {
        console.log(`${b.label}:`);
        await textSharpness({ browser, base: b.base, check });
      }
    }
  } catch (e) {
    check(false, 'render checks', e.stack || String(e));
  } finally {
    await browser.close();
    for (const s of servers) s.close();
  }
  process.exit(failures ? 1 : 0);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) await main();
