// A new player's whole game in the web page, by touch only, on a phone held upright and then
// the same phone turned sideways: the first start's consent, the languages and the sound toggles,
// How to play and the tutorial's two battles, campaign battles 1 and 2 with armies bought by taps
// and held fingers, a reload in the middle (the preferences and the history kept), the studio
// with both armies and the battlefield chooser, a random battle, the pause and speed controls,
// the phone's back, and a battle of the history watched again. Every tap must change what the
// page shows (a screen reached, a popup opened or closed, a count or a label changed), or the
// walk says FAIL and goes on from the next part. A screenshot of every screen is kept in
// OUT/SHAPE/, numbered in the walk's order.
// Usage (scripts/web_page_check.sh --walk runs it):
//   node touch_walk.js PAGE_DIR OUT_DIR [portrait|landscape]...
// Exit 0 when every check passed, 1 when one failed, 2 when the run itself broke.
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, check, failures, keepIn, phone, openTab, saveLog, waitFor, state, waitState, element, shot, tap,
        storageIdle, launch } = require('./page_tools');

const [pageDir, outDir, ...shapeArgs] = process.argv.slice(2);
const shapes = shapeArgs.length ? shapeArgs : ['portrait', 'landscape'];
if (!pageDir || !outDir || shapes.some(s => s !== 'portrait' && s !== 'landscape')) {
  console.error('touch_walk.js: usage: node touch_walk.js PAGE_DIR OUT_DIR [portrait|landscape]...');
  process.exit(2);
}
if (!fs.existsSync(path.join(pageDir, 'index.html'))) {
  console.error(`touch_walk.js: no index.html in ${pageDir} (build the page first)`);
  process.exit(2);
}
keepIn(outDir);

// A part of the walk that cannot go on (its screen never came) stops there; the next part starts
// from the home screen.
class Stuck extends Error {}
function need(ok, what) {
  if (!check(ok, what)) throw new Stuck(what);
  return ok;
}

const shown = (tab, name, seconds = 20) => waitFor(tab, n => Module.slProbe.element(n), e => !!e, seconds, name);
const textOf = async (tab, name) => { const e = await element(tab, name); return e ? e.text : undefined; };
const countOf = async (tab, slot, side = 'Player') => Number((await textOf(tab, `${side}Slot${slot}/Count`)) || 0);

// A tap on the named control, then what it must bring within `seconds` (a function of the page's
// state, or of the page itself when it is async).
async function tapFor(tab, name, until, what, seconds = 20) {
  const tapped = await tap(tab, name);
  const reached = tapped && (until.constructor.name === 'AsyncFunction'
    ? await waitForAsync(() => until(tab), seconds)
    : await waitState(tab, until, seconds));
  return need(!!reached, `${what} (a tap on ${name}${tapped ? '' : ', which is not on show'})`);
}
async function waitForAsync(fn, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await fn().catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) return null;
    await new Promise(ok => setTimeout(ok, 100));
  }
}

// A screenshot once the page has drawn `settle` seconds more of game time (a screen's slide-in).
let shotNumber = 0;
async function picture(tab, shape, name, settle = 0.6) {
  const s = await state(tab);
  if (s) await waitState(tab, t => t.time > s.time + settle, 10);
  const file = `${String(++shotNumber).padStart(2, '0')}-${name}.png`;
  await shot(tab, path.join(shape, file));
}

// The army's units, over its five slots (the enemy's: side 'Enemy').
async function armySize(tab, side = 'Player') {
  let n = 0;
  for (let slot = 0; slot < 5; slot++) n += await countOf(tab, slot, side);
  return n;
}

// A finger held on the add control until `enough` more units are in the army (or the rules let
// no more in), then lifted; the army must then stay as it is. A refusal's popup (a rule reached meanwhile) is closed by a tap.
async function holdAdd(tab, shape, enough, what, side = 'Player') {
  const e = await waitFor(tab, n => Module.slProbe.element(n), e => !!e && e.reachable, 20, 'AddUnit');
  need(!!e, `${what}: the add control is on show`);
  const before = await armySize(tab, side);
  await tab.page.touchscreen.touchStart(e.rect[0] + e.rect[2] / 2, e.rect[1] + e.rect[3] / 2);
  // Up to `enough` more, or as many as the rules let in: none more for a second and a half of
  // the game's time once at least one came in.
  let last = before, grewAt = (await state(tab)).time;
  const held = await waitForAsync(async () => {
    const n = await armySize(tab, side), t = (await state(tab)).time;
    if (n !== last) { last = n; grewAt = t; }
    return n - before >= enough || (n > before && t > grewAt + 1.5);
  }, 30);
  await tab.page.touchscreen.touchEnd();
  const up = (await state(tab)).time;
  await waitState(tab, s => s.time > up + 0.5, 20);
  const released = await armySize(tab, side);
  const t = (await state(tab)).time;
  await waitState(tab, s => s.time > t + 1, 20);
  need(!!held && await armySize(tab, side) === released,
       `${what}: a held finger adds again and again and stops when it comes up (${before} -> ${released} units)`);
  const s = await state(tab);
  if (s.popups.length) {
    await picture(tab, shape, `refused-${s.popups[0]}`, 0.5);
    await tapFor(tab, 'close', s => s.popups.length === 0, `${what}: the refusal's popup closes`);
  }
}

let battlesPlayed = 0;
const endPopup = s => s.popups.some(p => p === 'WinPopup' || p === 'LosePopup');

// A battle played by touch at 4x: the speed control tapped to 2x and 4x, the player's line
// widgets tapped one after another (each tap frames the line), until the end popup.
async function playBattle(tab, shape, name) {
  need(!!(await waitState(tab, s => s.scene === 'Game' && s.popups.length === 0 && s.time > 0.5, 60)), `${name}: the battle scene`);
  await picture(tab, shape, `${name}-start`, 0.3);
  // A tutorial battle waits under its page of advice until its start control is tapped.
  if (await element(tab, 'startTutorial1')) {
    await tapFor(tab, 'startTutorial1', async t => !(await element(t, 'startTutorial1')), `${name}: the advice's start control`);
    await picture(tab, shape, `${name}-started`, 0.3);
  }
  for (const speed of ['2x', '4x']) {
    await tapFor(tab, 'SpeedControl', async t => (await textOf(t, 'SpeedControl/Label') || await textOf(t, 'SpeedControl')) === speed,
                 `${name}: the speed control goes to ${speed}`);
  }
  let framed = 0, lines = 0;
  const started = Date.now();
  for (let line = 1; line < 5 && !endPopup(await state(tab)); line++) {
    if (!(await element(tab, `PlayerLine${line}/Button`))) continue;
    lines++;
    if (await tap(tab, `PlayerLine${line}/Button`) &&
        await shown(tab, `PlayerLine${line}/Button/SelectionAnim`, 5)) framed++;
    await waitState(tab, s => endPopup(s) || s.time > 0, 3);
    if (line === 2) await picture(tab, shape, `${name}-fight`, 4);
  }
  check(lines === 0 || framed === lines, `${name}: a tap on a line's widget frames it (${framed} of ${lines})`);
  const end = await waitState(tab, endPopup, 400);
  if (end) battlesPlayed++;
  need(!!end, `${name}: the battle ends (${end && end.popups}, ${((Date.now() - started) / 1000).toFixed(0)} s)`);
  await picture(tab, shape, `${name}-end`, 1);
  return end.popups.includes('WinPopup');
}

// A battle that must be won to go on, played again by the lose popup's retry up to three times
// (the battles are the page's own draws: a sound army can still lose one).
async function playToWin(tab, shape, name) {
  for (let tries = 1; tries <= 3; tries++) {
    if (await playBattle(tab, shape, tries === 1 ? name : `${name}-try${tries}`)) return true;
    if (tries < 3) await tapFor(tab, 'Retry', s => s.scene === 'Game' && s.popups.length === 0, `${name}: the lose popup's retry`, 60);
  }
  return false;
}

const home = s => s.scene === 'LevelSelection';
const homeQuiet = s => home(s) && s.popups.length === 0;

async function firstStart(tab, shape) {
  need(!!(await waitState(tab, s => home(s) && s.popups.includes('consent'), 60)), 'first start: the consent popup over the home screen');
  await picture(tab, shape, 'consent');
  await tapFor(tab, 'accept', s => !s.popups.includes('consent'), 'first start: accept closes the consent');
  await picture(tab, shape, 'home');
}

// Each language in turn (its check mark moves), ending on `keep`; the music and sound toggles
// switched off (their icons say so).
async function settings(tab, shape, keep) {
  for (const code of ['fr', 'es', 'de', keep]) {
    await tapFor(tab, `Language_${code}`, async t => !!(await element(t, `Language_${code}/Check`)), `settings: the language ${code}`);
    await picture(tab, shape, `home-${code}`, 0.3);
  }
  for (const toggle of ['MusicToggle', 'SfxToggle'])
    await tapFor(tab, toggle, async t => !!(await element(t, `${toggle}/off`)) && !(await element(t, `${toggle}/on`)),
                 `settings: ${toggle} switches off`);
  await picture(tab, shape, 'home-muted', 0.3);
}

async function tutorial(tab, shape) {
  await tapFor(tab, 'HowToPlay', s => s.popups.includes('tutorialPages'), 'How to play opens its pages');
  for (let page = 1; page <= 3; page++) {
    await picture(tab, shape, `how-to-play-${page}`, 1);
    const last = page === 3;
    await tapFor(tab, 'pushButton', last ? s => s.scene === 'Game'
                                         : async t => (await textOf(t, 'PageNumber')) === `${page + 1} / 3`,
                 last ? 'the last page starts tutorial battle 1' : `How to play: page ${page + 1}`, last ? 60 : 20);
  }
  need(await playToWin(tab, shape, 'tutorial-1'), 'tutorial battle 1 is won within three tries');
  await tapFor(tab, 'pressNext', s => s.scene === 'Game' && s.popups.length === 0, 'the win popup\'s next starts tutorial battle 2', 60);
  need(await playToWin(tab, shape, 'tutorial-2'), 'tutorial battle 2 is won within three tries');
  await tapFor(tab, 'Home', s => home(s) && s.time > 0.5, 'the tutorial\'s last popup goes to the menu', 60);
  await picture(tab, shape, 'after-the-tutorial', 1);
}

// The browser's arrow one kind on (or back): the kind's name must change.
async function browse(tab, arrow, what) {
  const kind = await textOf(tab, 'characterSelection/KindName');
  await tapFor(tab, arrow, async t => (await textOf(t, 'characterSelection/KindName')) !== kind, `${what}: ${arrow} browses on from ${kind}`);
}

// A tap on remove, then one on add, on the kind in the browser (one in the army): one unit off and back.
async function removeAndAdd(tab, what) {
  const n = await armySize(tab);
  await tapFor(tab, 'RemoveUnit', async t => await armySize(t) === n - 1, `${what}: a tap on remove takes one unit off`);
  await tapFor(tab, 'AddUnit', async t => await armySize(t) === n, `${what}: a tap on add puts it back`);
}

// Buys an army by touch. One the selection's demonstration left: a unit off and on again, then the
// browser back to its first kind and more of those. An empty one: three lines of kinds browsed to
// with the arrows, by held fingers, with a remove and an add between.
async function buyArmy(tab, shape, name) {
  if (await armySize(tab) > 0) {
    if (Number(await textOf(tab, 'UnitPrice')) > 0) await removeAndAdd(tab, name);
    while (!/^1 \//.test(await textOf(tab, 'BrowsePosition') || '1 /')) await browse(tab, 'previousUnit', name);
    await holdAdd(tab, shape, 12, `${name}: as many of the first kind as the enemy's cost lets in`);
  } else {
    await holdAdd(tab, shape, 3, `${name}: the first line`);
    await removeAndAdd(tab, name);
    await browse(tab, 'nextUnit', name);
    await holdAdd(tab, shape, 2, `${name}: line 2`);
    await browse(tab, 'nextUnit', name);
    await browse(tab, 'nextUnit', name);
    await holdAdd(tab, shape, 2, `${name}: line 3`);
  }
  await picture(tab, shape, `${name}-army`, 0.3);
}

async function campaign(tab, shape) {
  // The start after the tutorial opens the campaign by itself, with the selection's demonstration.
  need(!!(await waitState(tab, s => s.popups.includes('campaignRecPopUp'), 60)), 'campaign: the demonstration\'s popup on the next start');
  await picture(tab, shape, 'campaign-demonstration', 1);
  await tapFor(tab, 'close', s => s.popups.length === 0, 'campaign: the demonstration\'s popup closes', 30);
  // Its pages of advice under the selection, read on to the end.
  for (const page of ['uiTutorial2', 'uiTutorial3']) {
    if (!(await element(tab, page))) continue;
    await tapFor(tab, page, async t => !(await element(t, page)), `campaign: the demonstration's advice reads on (${page})`);
    await picture(tab, shape, `campaign-advice-${page}`, 0.3);
  }
  // The last page of advice brings the campaign's popup up again.
  if ((await waitState(tab, s => s.popups.length > 0, 3)))
    await tapFor(tab, 'close', s => s.popups.length === 0, 'campaign: the popup after the advice closes', 30);
  await buyArmy(tab, shape, 'campaign-1');
  await tapFor(tab, 'PlayGame', s => s.scene === 'Game', 'campaign battle 1 starts', 60);
  const won = await playToWin(tab, shape, 'campaign-1');
  need(won, 'campaign battle 1 is won within three tries');
  await tapFor(tab, 'pressNext', home, 'the win popup\'s next goes to battle 2', 60);
  need(!!(await shown(tab, 'AddUnit')), 'campaign: battle 2\'s army');
  await picture(tab, shape, 'campaign-2-selection');
  const title = await textOf(tab, 'CampaignTitle');
  check(/2/.test(title || ''), `campaign: the title says battle 2 ("${title}")`);
  await buyArmy(tab, shape, 'campaign-2');
  await tapFor(tab, 'PlayGame', s => s.scene === 'Game', 'campaign battle 2 starts', 60);
  const won2 = await playBattle(tab, shape, 'campaign-2');
  await tapFor(tab, won2 ? 'pressNext' : 'Home', home, 'campaign battle 2\'s end popup leads back to the menu', 60);
  if (won2) await tapFor(tab, 'goHome', s => s, 'and home');
}

async function studio(tab, shape) {
  await tapFor(tab, 'goStudio', async t => !!(await element(t, 'StudioTitle')), 'the studio opens');
  await picture(tab, shape, 'studio');
  await holdAdd(tab, shape, 3, 'studio: the player\'s first line');
  await browse(tab, 'nextUnit', 'studio');
  await holdAdd(tab, shape, 2, 'studio: the player\'s second line');
  // The side switch: the adds go to the enemy's army from then on, the player's stays.
  need(await tap(tab, 'selectEnemyInStudio'), 'studio: a tap on the enemy\'s side');
  const mine = await armySize(tab);
  await holdAdd(tab, shape, 3, 'studio: the enemy\'s first line', 'Enemy');
  await browse(tab, 'nextUnit', 'studio');
  await holdAdd(tab, shape, 2, 'studio: the enemy\'s second line', 'Enemy');
  check(await armySize(tab) === mine, `studio: the player's army stays as it was (${mine} units)`);
  await picture(tab, shape, 'studio-enemy', 0.3);
  await tapFor(tab, 'Location', s => s.popups.includes('chooseLocation'), 'studio: the battlefield chooser opens');
  await picture(tab, shape, 'studio-battlefields');
  await tapFor(tab, 'Location3', s => s.popups.length === 0, 'studio: a tap on battlefield 3 chooses it and closes the chooser');
  await tapFor(tab, 'PlayGame', s => s.scene === 'Game', 'the studio battle starts', 60);
  await waitState(tab, s => s.popups.length === 0 && s.time > 1, 30);
  // The phone's back pauses; the pause popup's resume plays on.
  await tab.page.goBack();
  need(!!(await waitState(tab, s => s.popups.includes('pausePopUp'), 20)), 'studio battle: the phone\'s back pauses');
  const paused = (await state(tab)).time;
  await picture(tab, shape, 'studio-paused', 0);
  await tapFor(tab, 'Resume', s => s.popups.length === 0 && s.time > paused, 'studio battle: resume plays on');
  await playBattle(tab, shape, 'studio');
  await tapFor(tab, 'Home', homeQuiet, 'the studio battle\'s end popup goes home', 60);
}

async function random(tab, shape) {
  await tapFor(tab, 'goRandom', s => s.scene === 'Game', 'a random battle starts', 60);
  await playBattle(tab, shape, 'random');
  await tapFor(tab, 'Home', homeQuiet, 'the random battle\'s end popup goes home', 60);
}

async function history(tab, shape, played) {
  await tapFor(tab, 'History', s => s.popups.includes('history'), 'the battle history opens');
  // The newest entry on top, numbered by the battles played (each battle of the walk is one).
  const top = await waitFor(tab, () => Module.slProbe.element('Row0/Line0'), e => !!e && !!e.text, 10);
  check(!!top && top.text.startsWith(`#${played} `), `the history lists every battle played, the newest first ("${top && top.text}", ${played} played)`);
  await picture(tab, shape, 'history');
  await tapFor(tab, 'Row0/Replay', s => s.scene === 'Game' && s.popups.length === 0 && s.time > 0.5, 'the newest entry plays again', 60);
  await picture(tab, shape, 'replay', 2);
  await tab.page.goBack();
  need(!!(await waitState(tab, s => s.popups.includes('pausePopUp'), 20)), 'the replay: the phone\'s back pauses');
  await tapFor(tab, 'Home', homeQuiet, 'the pause popup\'s home', 60);
}

async function reload(context, base, shape, tab, label) {
  await storageIdle(tab);
  saveLog(tab);
  await tab.page.close();
  return openPhone(context, base, shape, `${shape}-${label}`);
}

// A tab on the phone held as `shape` says (turned once the page has loaded, as a player would).
async function openPhone(context, base, shape, name) {
  const tab = await openTab(context, base, '', name);
  if (shape === 'landscape') await tab.page.setViewport({ ...phone, width: phone.height, height: phone.width });
  return tab;
}

async function walk(browser, base, shape) {
  const context = await browser.createBrowserContext();
  let tab = await openPhone(context, base, shape, `${shape}-first-start`);
  const started = Date.now();
  const part = async (name, fn) => {
    try { await fn(); } catch (e) {
      if (!(e instanceof Stuck)) throw e;
      await picture(tab, shape, `stuck-in-${name}`, 0);
      // Back to the home screen for the next part: a reload starts there.
      tab = await reload(context, base, shape, tab, `after-${name}`);
      await waitState(tab, home, 60);
    }
  };
  await part('first-start', () => firstStart(tab, shape));
  await part('settings', () => settings(tab, shape, 'de'));
  await part('tutorial', () => tutorial(tab, shape));
  // The next start: the preferences kept in the browser's storage.
  tab = await reload(context, base, shape, tab, 'second-start');
  await part('campaign', () => campaign(tab, shape));
  tab = await reload(context, base, shape, tab, 'third-start');
  await part('kept', async () => {
    const s = await waitState(tab, s => home(s) && s.time > 1.5, 60);
    need(!!s, 'a reload comes back to the home screen');
    check(!s.popups.includes('consent'), 'a reload keeps the consent');
    check(!!(await element(tab, 'Language_de/Check')), 'a reload keeps the language');
    for (const toggle of ['MusicToggle', 'SfxToggle'])
      check(!!(await element(tab, `${toggle}/off`)), `a reload keeps ${toggle} off`);
    await tapFor(tab, 'goCampaign', async t => /2/.test(await textOf(t, 'CampaignTitle') || ''), 'a reload keeps the campaign on battle 2');
    await picture(tab, shape, 'campaign-kept');
    await tapFor(tab, 'goHome', homeQuiet, 'the campaign\'s home control');
  });
  await part('studio', () => studio(tab, shape));
  await part('random', () => random(tab, shape));
  await part('history', () => history(tab, shape, battlesPlayed));
  console.log(`${shape}: the walk took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  saveLog(tab);
  await context.close();
}

(async () => {
  const started = Date.now();
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch(path.join(outDir, 'profile'));
  try {
    for (const shape of shapes) {
      fs.mkdirSync(path.join(outDir, shape), { recursive: true });
      shotNumber = 0;
      battlesPlayed = 0;
      await walk(browser, base, shape);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`touch_walk: ${failures() ? failures() + ' failed' : 'all passed'} in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${outDir}`);
  process.exit(failures() ? 1 : 0);
})().catch(e => { console.error(`touch_walk.js: ${e.stack || e}`); process.exit(2); });
