// What the page's checks in headless Chromium share (browser_check.js, touch_walk.js): a static
// server for the page, the phone, tabs with their consoles kept, waits on what the page tells
// (its scene, popups and controls: Module.slProbe), a finger's taps, screenshots and the one-line
// checks. Every touch is a real touch event on the page, never a call into the game.
'use strict';
const puppeteer = require('puppeteer-core');
const http = require('http');
const fs = require('fs');
const path = require('path');

const sleep = ms => new Promise(ok => setTimeout(ok, ms));

// A static server for the page on 127.0.0.1 (a secure context, as the sound worklet needs).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json',
                '.png': 'image/png', '.svg': 'image/svg+xml', '.data': 'application/octet-stream' };
function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (file.endsWith(path.sep)) file += 'index.html';
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end('not found'); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(data);
    });
  });
  return new Promise(ok => server.listen(0, '127.0.0.1', () => ok(server)));
}

// Each check says ok or FAIL in one line; failures() counts the FAILs.
let failed = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failed++;
  return ok;
}
const failures = () => failed;

// Where the screenshots and consoles go (set once by the check that runs).
let outDir = null;
function keepIn(dir) {
  outDir = dir;
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
}

const phone = { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true };
const userAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36';

// One tab on the page, its console kept (stdout lines as the program printed them apart).
async function openTab(context, base, query, name, before, setUp) {
  const page = await context.newPage();
  if (setUp) await setUp(page);  // before anything of the page runs
  if (before) await page.goto(before);  // a page the game's tab was opened from
  const tab = { page, name, log: [], stdout: [], stderr: [] };
  page.on('console', m => {
    const text = m.text();
    tab.log.push(`[${m.type()}] ${text}`);
    if (m.type() === 'log') tab.stdout.push(text);
    else if (m.type() === 'warn' || m.type() === 'error') tab.stderr.push(text);
  });
  page.on('pageerror', e => tab.log.push(`[pageerror] ${e.message}`));
  // Sound through the deprecated ScriptProcessorNode would show here.
  await page.evaluateOnNewDocument(() => {
    window.__scriptProcessors = 0;
    for (const C of [window.AudioContext, window.webkitAudioContext].filter(Boolean)) {
      const make = C.prototype.createScriptProcessor;
      if (make) C.prototype.createScriptProcessor = function (...a) { window.__scriptProcessors++; return make.apply(this, a); };
    }
  });
  await page.emulate({ viewport: phone, userAgent });
  tab.navigated = Date.now();
  await page.goto(`${base}/index.html${query || ''}`, { waitUntil: 'load' });
  return tab;
}

function saveLog(tab) { fs.writeFileSync(path.join(outDir, `${tab.name}.console.txt`), tab.log.join('\n') + '\n'); }

// Waits for `test(value)` of what `fn` returns in the page, up to `seconds` (a bound for a page
// that hangs, not a measure: the check is what the page shows, however fast it gets there).
async function waitFor(tab, fn, test, seconds, arg) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    try { last = await tab.page.evaluate(fn, arg); } catch (e) { last = undefined; }
    if (test(last)) return last;
    if (Date.now() > end) return null;
    await sleep(100);
  }
}
const state = tab => waitFor(tab, () => window.Module && Module.slProbe ? Module.slProbe.state() : null, s => true, 5);
const waitState = (tab, test, seconds = 60) =>
  waitFor(tab, () => window.Module && Module.slProbe ? Module.slProbe.state() : null, s => !!s && test(s), seconds);
const element = (tab, name) => tab.page.evaluate(n => Module.slProbe.element(n), name);
const shot = (tab, name) => tab.page.screenshot({ path: path.join(outDir, name) });

// A finger's tap at the middle of the named control, as a touch screen sends it, once a tap
// there reaches it (not while a popup's opening or a scene's fade covers it).
async function tap(tab, name) {
  const e = await waitFor(tab, n => Module.slProbe.element(n), e => !!e && e.reachable, 20, name);
  if (!e) return false;
  await tab.page.touchscreen.tap(e.rect[0] + e.rect[2] / 2, e.rect[1] + e.rect[3] / 2);
  return true;
}

// Until the page has copied every save to the browser's storage.
const storageIdle = tab => waitFor(tab, () => Module.slStorage ? Module.slStorage.idle() : false, v => v === true, 30);

// Headless Chromium with software WebGL (no GPU here); the browser's own rule for sound is kept:
// no autoplay flag.
function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--no-first-run', '--no-default-browser-check'],
  });
}

module.exports = { sleep, serve, check, failures, keepIn, phone, userAgent, openTab, saveLog, waitFor, state, waitState,
                   element, shot, tap, storageIdle, launch };
