// The page's side of the game's platform (src/client/WebPage.h, WebAudio.h), run before the
// game's main: the data folder in the browser's storage, the back gesture as the back key, and
// the sound output. Each part says in one line on the console when the browser cannot do it,
// and the game goes on without it.

Module['preRun'] = (Module['preRun'] || []).concat(function () {
  // --- The data folder in IndexedDB --------------------------------------------------------
  // Mounted where the game looks for its folder ($XDG_DATA_HOME) and loaded before main runs,
  // so the preferences read at start are the kept ones. Every file the game replaces has the
  // folder copied back (one copy at a time; saves meanwhile are taken by one more copy). A copy
  // that fails leaves the storage with what the last good copy put there.

  // When the stored folder was read (a performance.now() time; the browser tests print it).
  var timing = Module['slTiming'] = { storageRead: null };
  var root = '/persistent';
  var storage = Module['slStorage'] = {
    busy: false, again: false, copies: 0, failures: 0, lastError: null,
    replaced: function (path) {
      if (path !== root && path.indexOf(root + '/') !== 0) return;
      if (storage.busy) { storage.again = true; return; }
      storage.busy = true;
      FS.syncfs(false, function (e) {
        storage.busy = false;
        if (e) {
          storage.failures++;
          storage.lastError = String(e.message || e.name || e);
          err('skirmish-lines: saving to the browser\'s storage failed (' + storage.lastError +
              '); it keeps what the last save put there, and the next save tries again');
        } else {
          storage.copies++;
        }
        if (storage.again) { storage.again = false; storage.replaced(root); }
      });
    },
    // Whether every save so far has had its copy tried (the browser tests wait for it).
    idle: function () { return !storage.busy && !storage.again; },
  };
  try {
    FS.mkdir(root);
    FS.mount(IDBFS, {}, root);
    ENV['XDG_DATA_HOME'] = root;
  } catch (e) {
    err('skirmish-lines: no browser storage (' + e + '); nothing is kept past this page');
    storage.replaced = function () {};
    return;
  }
  addRunDependency('sl-storage');
  FS.syncfs(true, function (e) {
    if (e) {
      // No storage to keep anything in (a private window may have none): said once, not at each save.
      err('skirmish-lines: the browser\'s storage could not be read (' + (e.message || e.name || e) +
          '); starting afresh, and nothing is kept past this page');
      storage.replaced = function () {};
    }
    timing.storageRead = performance.now();
    removeRunDependency('sl-storage');
  });
});

(function () {
  if (typeof window === 'undefined') return;

  // --- The back gesture or key ---------------------------------------------------------------
  // The page keeps one history entry of its own above where it was opened; going back from it
  // is the game's back key, and the entry comes back at the player's next touch (browsers skip
  // entries a page pushes without the player's action when going back).
  var armed = false;
  function arm() {
    if (armed || !window.history || !history.pushState) return;
    armed = true;
    history.pushState({ skirmishLines: true }, '');
  }
  window.addEventListener('popstate', function () {
    if (!armed) return;
    armed = false;
    if (Module['_sl_web_back']) Module['_sl_web_back']();
  });
  // A game that quits (its Quit control, the back key where the game quits on it) leaves the
  // page as a phone's app closes: back past the page's own entry to the page before. Opened with
  // nothing before it (a home-screen icon), the page stays and says that the game ended.
  var ended = Module['slEnded'];
  Module['slEnded'] = function () {
    if (ended) ended();
    if (window.history && history.length > 1) history.go(armed ? -2 : -1);
  };

  // --- Sound -----------------------------------------------------------------------------------
  // An AudioWorkletNode plays chunks of float32 stereo the game's mixer posts to it; started at
  // the player's first touch, click or key, as browsers let sound start only then.
  var processor = [
    'class SkirmishLinesOutput extends AudioWorkletProcessor {',
    '  constructor(options) {',
    '    super();',
    '    this.chunks = []; this.at = 0; this.step = options.processorOptions.step;',
    '    this.played = 0; this.peak = 0;',
    '    this.port.onmessage = (e) => {',
    '      if (e.data === "stats") this.port.postMessage({ played: this.played, peak: this.peak });',
    '      else this.chunks.push(e.data);',
    '    };',
    '  }',
    '  process(inputs, outputs) {',
    '    const left = outputs[0][0], right = outputs[0][1] || left;',
    '    for (let i = 0; i < left.length; i++) {',
    '      while (this.chunks.length && this.at >= this.chunks[0].length / 2) {',
    '        this.at -= this.chunks[0].length / 2; this.chunks.shift();',
    '      }',
    '      if (!this.chunks.length) { left[i] = 0; right[i] = 0; continue; }',
    '      const c = this.chunks[0], k = 2 * Math.floor(this.at);',
    '      left[i] = c[k]; right[i] = c[k + 1];',
    '      this.peak = Math.max(this.peak, Math.abs(c[k]));',
    '      this.at += this.step; this.played++;',
    '    }',
    '    return true;',
    '  }',
    '}',
    'registerProcessor("skirmish-lines-output", SkirmishLinesOutput);',
  ].join('\n');

  var audio = Module['slAudio'] = {
    rate: 44100, context: null, node: null, stats: null, failed: null,
    // The game's mixer, at `rate` frames a second (WebAudio.cpp); the game's own rate until then.
    connect: function (rate) { if (!audio.context) audio.rate = rate; },
    start: function () {
      if (audio.context) {
        if (audio.context.state === 'suspended') audio.context.resume();
        return;
      }
      if (audio.failed) return;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || !window.AudioWorkletNode) {
        audio.fail('this browser has no AudioWorklet');
        return;
      }
      try {
        audio.context = new Context({ sampleRate: audio.rate, latencyHint: 'interactive' });
      } catch (e) {
        audio.context = new Context({ latencyHint: 'interactive' });  // resampled in the worklet
      }
      var url = URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
      audio.context.audioWorklet.addModule(url).then(function () {
        audio.node = new AudioWorkletNode(audio.context, 'skirmish-lines-output', {
          numberOfInputs: 0, outputChannelCount: [2],
          processorOptions: { step: audio.rate / audio.context.sampleRate },
        });
        audio.node.port.onmessage = function (e) { audio.stats = e.data; };
        audio.node.connect(audio.context.destination);
      }, function (e) { audio.fail('its sound worklet would not load: ' + e); });
      if (audio.context.state === 'suspended') audio.context.resume();
    },
    fail: function (why) {
      audio.failed = why;
      err('skirmish-lines: no sound (' + why + '); running silent');
    },
    // Frames the output has played at the mixer's rate, or -1 while it does not play.
    played: function () {
      if (!audio.node || audio.context.state !== 'running') return -1;
      return audio.context.currentTime * audio.rate;
    },
    push: function (pointer, frames) {
      var chunk = HEAPF32.slice(pointer >> 2, (pointer >> 2) + 2 * frames);
      audio.node.port.postMessage(chunk, [chunk.buffer]);
    },
    // What the output has played so far, {played, peak}, in `audio.stats` a moment later.
    askStats: function () { if (audio.node) audio.node.port.postMessage('stats'); },
  };

  // A hidden page gets few timer calls: rather than a moment of sound each second, none until
  // it is shown again (the mix meanwhile runs at the page's pace and is dropped).
  document.addEventListener('visibilitychange', function () {
    if (!audio.context) return;
    if (document.hidden) audio.context.suspend(); else audio.context.resume();
  });

  function touched() {
    arm();
    audio.start();
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, touched, { capture: true, passive: true });
  });

  // --- What the browser tests ask (WebPage.cpp) ------------------------------------------------
  // state(): {scene, popups, time, screen} of the game on show, or null; element(name): the
  // element on show that the name names (WebPage.h's shownElement), {rect: [x, y, w, h] in CSS
  // pixels of the page, reachable, text}, or null; Module.slExit: a run of steps' exit status
  // once it has ended.
  function ask(fn) {
    var f = Module['_' + fn];
    return f ? JSON.parse(UTF8ToString(f())) : null;
  }
  var probe = Module['slProbe'] = {
    asking: '',
    state: function () { return ask('sl_web_state'); },
    element: function (name) {
      probe.asking = name;
      var e = ask('sl_web_element');
      var canvas = Module['canvas'];
      if (!e || !canvas) return e;
      var box = canvas.getBoundingClientRect(), sx = box.width / canvas.width, sy = box.height / canvas.height;
      e.rect = [box.left + e.rect[0] * sx, box.top + e.rect[1] * sy, e.rect[2] * sx, e.rect[3] * sy];
      return e;
    },
  };

  Module['postRun'] = (Module['postRun'] || []).concat(function () {
    setInterval(function () { if (Module['_sl_web_audio_fill']) Module['_sl_web_audio_fill'](); }, 10);
  });
})();
