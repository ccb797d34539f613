// The web page played in headless Chromium as a phone (393 x 851 CSS pixels at 2.75 device
// pixels each, touch): every touch is a real touch event on the page, never a call into the game.
// Checks, in order, with screenshots in OUT:
//   - the home screen loads on a fresh phone, the sound waits for the first touch, and the
//     consent popup comes up;
//   - a consent given while the browser's storage fails is not kept (the page says why in one
//     line), one given while it works is: a reload shows no popup; without any storage the game
//     plays all the same;
//   - the touch starts the sound (the worklet plays samples that are not all silence; no
//     ScriptProcessorNode is made), which stops while the page is hidden;
//   - the consent popup's quit leaves the page for the one before it;
//   - for a returning player: a held finger on the army's add control adds again and again
//     until it comes up, a swipe turns the info popup's pages, a tap on the random control
//     reaches the battle scene, where the browser's back is the pause control; the phone turned
//     to landscape re-lays the game out at the new size; the battle played out at 4x is in the
//     history, and a reload keeps it;
//   - each play script given, run in the page as --do steps, prints what the native client prints.
// Usage (scripts/web_page_check.sh runs it):
//   node browser_check.js PAGE_DIR OUT_DIR NATIVE_CLIENT CONTENT_DIR [PLAY_SCRIPT...]
// Exit 0 when every check passed, 1 when one failed, 2 when the run itself broke.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { sleep, serve, check, failures, keepIn, phone, openTab, saveLog, waitFor, state, waitState, element, shot, tap,
        storageIdle, launch } = require('./page_tools');

const [pageDir, outDir, nativeClient, contentDir, ...playScripts] = process.argv.slice(2);
if (!pageDir || !outDir || !nativeClient || !contentDir) {
  console.error('browser_check.js: usage: node browser_check.js PAGE_DIR OUT_DIR NATIVE_CLIENT CONTENT_DIR [PLAY_SCRIPT...]');
  process.exit(2);
}
if (!fs.existsSync(path.join(pageDir, 'index.html'))) {
  console.error(`browser_check.js: no index.html in ${pageDir} (build the page first)`);
  process.exit(2);
}
keepIn(outDir);
// The steps of a play script and the options of its first line, as the native client takes them.
function playArguments(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const args = lines[0].startsWith('#!') ? lines[0].slice(2).trim().split(/\s+/).filter(Boolean) : [];
  if (!args.includes('--seed')) args.push('--seed', '1');
  for (const line of lines.slice(lines[0].startsWith('#!') ? 1 : 0)) {
    const step = line.replace(/(^|\s)#.*$/, '').trim();
    if (step) args.push('--do', step);
  }
  return args;
}

async function homeAndConsent(browser, base) {
  const context = await browser.createBrowserContext();
  // First visit: a fresh phone whose storage refuses every write.
  let tab = await openTab(context, base, '', 'first-visit');
  await tab.page.evaluate(() => {
    window.__failPuts = true;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...a) {
      if (window.__failPuts) throw new DOMException('the test refuses this write', 'QuotaExceededError');
      return put.apply(this, a);
    };
  });
  let s = await waitState(tab, s => s.scene === 'LevelSelection');
  check(!!s, `the home screen loads (${Date.now() - tab.navigated} ms after the navigation)`);
  // The page's times (performance.now(), from the navigation): the wasm downloaded, ready
  // (compiled, the runtime up), the stored data folder read, and the game's first frame presented.
  const times = await waitFor(tab, () => {
    const wasm = performance.getEntriesByType('resource').find(e => /\.wasm(\?|$)/.test(e.name));
    return Module.slFirstFrameAt && {
      wasmDownloaded: wasm ? wasm.responseEnd : null, ready: Module.slReadyAt,
      storageRead: Module.slTiming ? Module.slTiming.storageRead : null, firstFrame: Module.slFirstFrameAt };
  }, v => !!v, 20);
  if (times) {
    const ms = v => (typeof v === 'number' ? `${Math.round(v)} ms` : '?');
    console.log(`page: wasm downloaded at ${ms(times.wasmDownloaded)}, ready at ${ms(times.ready)}, ` +
                `storage read at ${ms(times.storageRead)}, first frame at ${ms(times.firstFrame)}: ` +
                `the first frame ${ms(times.firstFrame - times.ready)} after the wasm was ready`);
  }
  check(!!times, 'the game presented its first frame');
  const canvas = await tab.page.evaluate(() => {
    const c = Module.canvas;
    return c ? [c.width, c.height] : null;
  });
  check(canvas && canvas[0] === Math.floor(393 * 2.75) && canvas[1] === Math.floor(851 * 2.75),
        `the canvas has the phone's device pixels (${canvas})`);
  check(s && s.screen[0] === canvas[0] && s.screen[1] === canvas[1], `the game lays out on them (${s && s.screen})`);
  s = await waitState(tab, s => s.popups.includes('consent'), 20);
  check(!!s, 'the consent popup comes up on a fresh phone');
  await shot(tab, 'home-consent.png');
  check(await tab.page.evaluate(() => Module.slAudio.context === null), 'no sound before the first touch');

  check(await tap(tab, 'accept'), 'a finger taps the consent popup\'s accept');
  s = await waitState(tab, s => !s.popups.includes('consent'), 20);
  check(!!s, 'the tap closes the popup');
  await storageIdle(tab);
  const failed = await tab.page.evaluate(() => Module.slStorage.failures);
  check(failed > 0 && tab.stderr.some(l => /^skirmish-lines: saving to the browser's storage failed \(.*\); it keeps what the last save put there/.test(l)),
        `a copy the storage refuses is said in one line (${failed} refused)`);
  saveLog(tab);
  await tab.page.close();

  // Second visit: the refused consent was not kept; this one is given with the storage working.
  tab = await openTab(context, base, '', 'second-visit');
  s = await waitState(tab, s => s.scene === 'LevelSelection' && s.popups.includes('consent'), 60);
  check(!!s, 'after a reload the refused copy left the old storage: the popup asks again');
  check(await tap(tab, 'accept'), 'a finger taps accept again');
  s = await waitState(tab, s => !s.popups.includes('consent'), 20);
  check(!!s, 'the tap closes the popup');
  // The sound came in with that touch: the worklet plays, and not only silence (the popup's
  // close cue, the menu's music).
  const audio = await waitFor(tab, () => { Module.slAudio.askStats(); return Module.slAudio.stats; },
                              v => !!v && v.played > 0 && v.peak > 0, 20);
  check(!!audio, `the first touch starts the sound (${audio ? `${audio.played} frames, peak ${audio.peak.toFixed(3)}` : 'silent'})`);
  check(await tab.page.evaluate(() => Module.slAudio.node instanceof AudioWorkletNode && window.__scriptProcessors === 0),
        'through an AudioWorkletNode, with no ScriptProcessorNode made');
  // The page hidden (the phone on another app) stops the sound; shown again, it plays on.
  const hidden = async h => {
    await tab.page.evaluate(h => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, h);
    return waitFor(tab, () => Module.slAudio.context.state, st => st === (h ? 'suspended' : 'running'), 10);
  };
  check(await hidden(true) === 'suspended' && await hidden(false) === 'running',
        'the sound stops while the page is hidden and plays on when it is shown');
  check(await storageIdle(tab), 'every save reached the browser\'s storage');
  saveLog(tab);
  await tab.page.close();

  // Third visit: the consent is kept.
  tab = await openTab(context, base, '', 'third-visit');
  s = await waitState(tab, s => s.scene === 'LevelSelection' && s.time > 1.5, 60);
  check(!!s && !s.popups.includes('consent'), `a reload keeps the choice: no consent popup a second and a half in (${s && JSON.stringify(s.popups)})`);
  await shot(tab, 'home-returning.png');
  saveLog(tab);
  await tab.page.close();
  await context.close();
}

async function withoutStorage(browser, base) {
  // A browser whose storage cannot be opened at all (a private window may have none): the game
  // starts all the same, says so once, and its saves say nothing more.
  const context = await browser.createBrowserContext();
  const tab = await openTab(context, base, '', 'no-storage', null, page => page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({
      open() { throw new DOMException('the test has no storage', 'InvalidStateError'); } }) });
  }));
  let s = await waitState(tab, s => s.scene === 'LevelSelection' && s.popups.includes('consent'));
  check(!!s, 'without the browser\'s storage the game starts all the same');
  check(tab.stderr.filter(l => /^skirmish-lines: the browser's storage could not be read \(.*\); starting afresh, and nothing is kept past this page$/.test(l)).length === 1,
        'and says so in one line');
  check(await tap(tab, 'accept') && !!(await waitState(tab, s => !s.popups.includes('consent'), 20)), 'a tap on accept closes the popup');
  await waitState(tab, s => s.time > 1, 20);
  check(!tab.stderr.some(l => /saving to the browser's storage/.test(l)), 'and its save says nothing more');
  saveLog(tab);
  await context.close();
}

async function quitLeavesThePage(browser, base) {
  // The consent popup's Quit on a page opened from another: the browser goes back to that one.
  const context = await browser.createBrowserContext();
  const before = `${base}/manifest.webmanifest`;
  const quit = await openTab(context, base, '', 'quit', before);
  let s = await waitState(quit, s => s.popups.includes('consent'), 60);
  check(!!s && await tap(quit, 'quitApp'), 'a finger taps the consent popup\'s quit');
  const left = await waitFor(quit, () => location.href, href => href === before, 20);
  check(!!left, `the game quits and the page goes back to the page before it (${quit.page.url()})`);
  saveLog(quit);
  await context.close();
}

async function randomBattle(browser, base) {
  // A returning player: consent given and the tutorial played, kept in the browser's storage.
  const context = await browser.createBrowserContext();
  let tab = await openTab(context, base, '', 'returning-player');
  await waitState(tab, s => s.scene === 'LevelSelection');
  await tab.page.evaluate(() => {
    const file = '/persistent/skirmish-lines/preferences.json';
    FS.mkdirTree('/persistent/skirmish-lines');
    FS.writeFile(file, JSON.stringify({ PPA: 1, TutorialPlayed: 1, UI_TUTO_DONE: 1, force_campaign_first_time: 1 }) + '\n');
    Module.slStorage.replaced(file);
  });
  await storageIdle(tab);
  await tab.page.close();

  // A held finger on the add control adds again and again, and stops when it comes up.
  tab = await openTab(context, base, '', 'campaign-hold');
  await waitState(tab, s => s.scene === 'LevelSelection' && s.time > 0.5);
  check(await tap(tab, 'goCampaign'), 'a finger taps the campaign control');
  const shown = name => waitFor(tab, n => Module.slProbe.element(n), e => !!e, 20, name);
  check(!!(await shown('goToCompaignUnitSelection')) && await tap(tab, 'goToCompaignUnitSelection'),
        'and the campaign page\'s way to the army');
  const add = await shown('AddUnit');
  let s;
  // The count in the army's first slot (shown from the first unit on).
  const count = () => tab.page.evaluate(() => { const e = Module.slProbe.element('PlayerSlot0/Count'); return e ? Number(e.text) : 0; });
  if (check(!!add, 'the army\'s add control is on show')) {
    await sleep(500);  // the screen's slide-in
    const at = (await element(tab, 'AddUnit')).rect;
    await tab.page.touchscreen.touchStart(at[0] + at[2] / 2, at[1] + at[3] / 2);
    const held = await waitFor(tab, () => { const e = Module.slProbe.element('PlayerSlot0/Count'); return e ? Number(e.text) : 0; },
                               n => n >= 3, 30);
    await tab.page.touchscreen.touchEnd();
    check(held !== null, `a held finger adds again and again (${await count()} added)`);
    // The release reaches the game in its next frames; from then on the count stays.
    const up = (await state(tab)).time;
    await waitState(tab, s => s.time > up + 0.2, 20);
    const released = await count();
    const t = (await state(tab)).time;
    await waitState(tab, s => s.time > t + 1.5, 20);
    check(await count() === released, `and stops when it comes up (${released}, then ${await count()} a second and a half later)`);
    await shot(tab, 'campaign-hold.png');

    // The info popup's pages turn under a finger swiped across it.
    check(await tap(tab, 'openUnitInfoPopup'), 'a finger taps the info control');
    s = await waitState(tab, s => s.popups.some(p => p.startsWith('info:')), 20);
    check(!!s, `the info popup opens (${s && s.popups})`);
    const opened = (await state(tab)).time;
    await waitState(tab, s => s.time > opened + 0.8, 20);  // the popup's opening
    const page = () => tab.page.evaluate(() => { const e = Module.slProbe.element('Pages/PageParent'); return e ? e.rect[0] : null; });
    const box = (await element(tab, 'Pages')).rect;
    const swipe = async towardsLeft => {
      const y = box[1] + box[3] / 2, from = box[0] + box[2] * (towardsLeft ? 0.8 : 0.2), to = box[0] + box[2] * (towardsLeft ? 0.2 : 0.8);
      await tab.page.touchscreen.touchStart(from, y);
      for (let i = 1; i <= 5; i++) await tab.page.touchscreen.touchMove(from + (to - from) * i / 5, y);
      await tab.page.touchscreen.touchEnd();
    };
    const first = await page();
    await swipe(true);
    const second = await waitFor(tab, () => Module.slProbe.element('Pages/PageParent').rect[0], x => x < first - box[2] / 2, 20);
    const slid = (await state(tab)).time;
    await waitState(tab, s => s.time > slid + 0.8, 20);  // the page's slide
    check(second !== null, `a swipe towards the left shows the second page (the pages from x ${Math.round(first)} to ${Math.round(await page())})`);
    await shot(tab, 'info-swiped.png');
    await swipe(false);
    const back = await waitFor(tab, () => Module.slProbe.element('Pages/PageParent').rect[0], x => Math.abs(x - first) < 1, 20);
    check(back !== null, `and one towards the right the first again (x ${Math.round(await page())})`);
  }
  saveLog(tab);
  await tab.page.close();

  tab = await openTab(context, base, '', 'random-battle');
  s = await waitState(tab, s => s.scene === 'LevelSelection' && s.time > 0.5);
  check(!!s && s.popups.length === 0, 'a returning player\'s home screen has no popup');
  check(await tap(tab, 'goRandom'), 'a finger taps the random control');
  s = await waitState(tab, s => s.scene === 'Game' && s.time > 1, 60);
  check(!!s, 'the tap reaches the battle scene');
  await shot(tab, 'battle.png');
  // The phone's back: the browser goes back from the page's own history entry.
  await tab.page.goBack();
  s = await waitState(tab, s => s.popups.length > 0, 20);
  check(!!s, `the browser's back in a battle is the pause control (${s && JSON.stringify(s.popups)})`);
  await shot(tab, 'battle-back.png');

  // The phone turned: landscape, and the game lays itself out on the new size.
  await tab.page.setViewport({ ...phone, width: 851, height: 393 });
  s = await waitState(tab, s => s.screen[0] > s.screen[1], 20);
  const canvas = await tab.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(!!s && s.screen[0] === canvas[0] && s.screen[1] === canvas[1] && canvas[0] === Math.floor(851 * 2.75),
        `turned to landscape, the game lays out on ${s && s.screen} (canvas ${canvas})`);
  await sleep(500);
  await shot(tab, 'battle-landscape.png');
  await tab.page.setViewport(phone);
  s = await waitState(tab, s => s.screen[0] < s.screen[1], 20);
  check(!!s, 'and back to portrait');

  // The battle played out at 4x, kept in the history, and the history kept over a reload.
  check(await tap(tab, 'Resume'), 'a finger taps the pause popup\'s resume');
  await waitState(tab, s => s.popups.length === 0, 20);
  for (let i = 0; i < 2; i++) {
    check(await tap(tab, 'SpeedControl'), `a finger taps the speed control (${i + 2 === 2 ? '2x' : '4x'})`);
    await sleep(200);
  }
  const started = Date.now();
  s = await waitState(tab, s => s.popups.some(p => p === 'WinPopup' || p === 'LosePopup'), 400);
  check(!!s, `the battle ends (${s && s.popups}, ${((Date.now() - started) / 1000).toFixed(0)} s at 4x, game time ${s && s.time.toFixed(1)} s)`);
  const ended = s ? s.time : 0;
  await waitState(tab, s => s.time > ended + 1, 20);  // the popup's opening
  await shot(tab, 'battle-end.png');
  const history = async t => {
    await waitState(t, s => s.scene === 'LevelSelection' && s.popups.length === 0, 60);
    if (!(await tap(t, 'history'))) return null;
    await waitState(t, s => s.popups.includes('history'), 20);
    const row = await waitFor(t, () => Module.slProbe.element('Row0/Line0'), e => !!e && !!e.text, 10);
    return row && row.text;
  };
  check(await tap(tab, 'Home'), 'a finger taps the end popup\'s home');
  const entry = await history(tab);
  check(!!entry, `the battle is in the history (${entry})`);
  await shot(tab, 'history.png');
  await storageIdle(tab);
  saveLog(tab);
  await tab.page.close();
  tab = await openTab(context, base, '', 'history-reloaded');
  const kept = await history(tab);
  check(!!entry && kept === entry, `a reload keeps it (${kept})`);
  saveLog(tab);
  await context.close();
}

async function playScript(browser, base, file) {
  const name = path.basename(file, '.play');
  const args = playArguments(file);
  let native = '', nativeStatus = 0;
  try {
    native = execFileSync(nativeClient, ['--content', contentDir, ...args],
                          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, SDL_VIDEODRIVER: 'dummy' } });
  } catch (e) {
    native = e.stdout || '';
    nativeStatus = e.status;
  }
  const context = await browser.createBrowserContext();
  const query = '?' + args.map(a => 'arg=' + encodeURIComponent(a)).join('&');
  const tab = await openTab(context, base, query, `play-${name}`);
  const status = await waitFor(tab, () => window.Module ? Module.slExit : undefined, v => v !== undefined, 600);
  const lines = native.split('\n').filter(l => l !== '');
  fs.writeFileSync(path.join(outDir, `play-${name}.native.txt`), native);
  fs.writeFileSync(path.join(outDir, `play-${name}.page.txt`), tab.stdout.join('\n') + '\n');
  const same = tab.stdout.length === lines.length && lines.every((l, i) => l === tab.stdout[i]);
  let where = '';
  if (!same) {
    const i = lines.findIndex((l, k) => l !== tab.stdout[k]);
    where = `; first difference at line ${i + 1}: native ${JSON.stringify(lines[i])}, page ${JSON.stringify(tab.stdout[i])}`;
  }
  check(status === nativeStatus && same,
        `play script ${name} in the page prints what the native client prints (${lines.length} lines, status ${status} and ${nativeStatus}${where})`);
  saveLog(tab);
  await context.close();
}

(async () => {
  const started = Date.now();
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch(path.join(outDir, 'profile'));
  try {
    // PARTS (home, quit, battle, play; all by default) picks some, while one is being worked on.
    const parts = (process.env.PARTS || 'home,quit,battle,play').split(',');
    if (parts.includes('home')) await homeAndConsent(browser, base);
    if (parts.includes('home')) await withoutStorage(browser, base);
    if (parts.includes('quit')) await quitLeavesThePage(browser, base);
    if (parts.includes('battle')) await randomBattle(browser, base);
    if (parts.includes('play')) for (const file of playScripts) await playScript(browser, base, file);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`browser_check: ${failures() ? failures() + ' failed' : 'all passed'} in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${outDir}`);
  process.exit(failures() ? 1 : 0);
})().catch(e => { console.error(`browser_check.js: ${e.stack || e}`); process.exit(2); });
