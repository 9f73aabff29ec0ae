// The browser side of the web platform (linked with --js-library): the page hooks (back gesture,
// first-frame mark, opening links, sharing), the key-value store over localStorage and the sound
// over Web Audio. The C++ side is in platform/web/*.cpp; every function here is called from there.

mergeInto(LibraryManager.library, {
  // --- page ------------------------------------------------------------------------------------

  // The browser's back button or gesture is the game's back key. One history entry of ours sits
  // on top of the page's own (a reload finds it there and adds none). Going back from it is
  // reported to the game, which walks its screens; once the game has taken the back, our entry is
  // put back, unless that back closed the game: then the page goes back once more, leaving for
  // wherever the player came from, as a browser's back does. After the game has closed, back
  // simply leaves.
  $ZWPage: {
    backPending: false,
    leave: function () {
      (window.zigwalk = window.zigwalk || {}).leaving = true;
      window.history.back();
    },
  },
  zw_web_install_page_hooks__deps: ['$ZWPage'],
  zw_web_install_page_hooks: function () {
    if (!window.history || !window.history.pushState) return;
    if (!(window.history.state && window.history.state.zigwalk)) window.history.pushState({ zigwalk: true }, '');
    window.addEventListener('popstate', function () {
      var z = window.zigwalk || {};
      if (z.leaving) return;
      if (z.ended) {
        ZWPage.leave();
        return;
      }
      if (window.history.state && window.history.state.zigwalk) return;  // forward onto our entry
      ZWPage.backPending = true;
      Module['_zw_web_back_pressed']();
    });
  },

  // The game has taken a back from the browser: ending 1 when it closed the game.
  zw_web_back_handled__deps: ['$ZWPage'],
  zw_web_back_handled: function (ending) {
    if (!ZWPage.backPending) return;
    ZWPage.backPending = false;
    if (ending) ZWPage.leave();
    else window.history.pushState({ zigwalk: true }, '');
  },

  // Called from inside a touch's own event handler (browsers grant fullscreen only there): the
  // page goes fullscreen, locked to portrait where the browser allows it. Nothing happens in an
  // installed app already shown fullscreen, or where the browser has no fullscreen.
  zw_web_enter_fullscreen: function () {
    var z = (window.zigwalk = window.zigwalk || {});
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) return;
    if (document.fullscreenEnabled === false) return;
    if (window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches) return;
    z.fullscreenRequests = (z.fullscreenRequests || 0) + 1;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function () {});
    };
    try {
      var p = request.call(root, { navigationUI: 'hide' });
      if (p && p.then) p.then(lock, function () {});
    } catch (e) {}
  },

  // 1 when the player points with a finger (the primary pointer is coarse), 0 with a mouse.
  zw_web_is_touch_screen: function () {
    if (window.matchMedia) {
      if (window.matchMedia('(pointer: coarse)').matches) return 1;
      if (window.matchMedia('(pointer: fine)').matches) return 0;
    }
    return navigator.maxTouchPoints > 0 ? 1 : 0;
  },

  // A short vibration where the browser has the Vibration API (counted for the page's own checks).
  zw_web_vibrate: function (ms) {
    var z = (window.zigwalk = window.zigwalk || {});
    z.vibrations = (z.vibrations || 0) + 1;
    if (navigator.vibrate) {
      try {
        navigator.vibrate(ms);
      } catch (e) {}
    }
  },

  // The screen stays on while the game asks for it (a run goes), through the Wake Lock API where
  // the browser has it. The browser lets the lock go when the page is hidden; it is let go here
  // too, and taken again when the page is shown and the game still wants it a moment later (a run
  // coming back is paused first).
  $ZWWake: {
    wanted: false,
    lock: null,
    asking: false,
    installed: false,
    take: function () {
      if (!ZWWake.wanted || ZWWake.lock || ZWWake.asking || document.hidden) return;
      if (!navigator.wakeLock || !navigator.wakeLock.request) return;
      ZWWake.asking = true;
      var z = (window.zigwalk = window.zigwalk || {});
      z.wakeLockRequests = (z.wakeLockRequests || 0) + 1;
      Promise.resolve()
        .then(function () { return navigator.wakeLock.request('screen'); })
        .then(function (lock) {
          ZWWake.asking = false;
          if (!ZWWake.wanted || document.hidden) {
            lock.release().catch(function () {});
            return;
          }
          ZWWake.lock = lock;
          if (lock.addEventListener)
            lock.addEventListener('release', function () { if (ZWWake.lock === lock) ZWWake.lock = null; });
        })
        .catch(function () { ZWWake.asking = false; });  // refused (no permission, low battery)
    },
    drop: function () {
      var lock = ZWWake.lock;
      ZWWake.lock = null;
      if (lock) lock.release().catch(function () {});
    },
  },
  zw_web_keep_screen_on__deps: ['$ZWWake'],
  zw_web_keep_screen_on: function (on) {
    if (!ZWWake.installed) {
      ZWWake.installed = true;
      document.addEventListener('visibilitychange', function () {
        if (document.hidden) ZWWake.drop();
        else setTimeout(ZWWake.take, 250);
      });
    }
    ZWWake.wanted = !!on;
    (window.zigwalk = window.zigwalk || {}).screenKeptOn = ZWWake.wanted;
    if (ZWWake.wanted) ZWWake.take();
    else ZWWake.drop();
  },

  // A file of the replays folder was written: the folder goes to IndexedDB (persist_pre.js) a
  // moment later, once for a burst of writes (the last run and the best one end together).
  $ZWFiles: {
    timer: 0,
    busy: false,
    again: false,
    store: function () {
      if (!Module['zwReplaysMounted']) return;
      if (ZWFiles.busy) {
        ZWFiles.again = true;
        return;
      }
      ZWFiles.busy = true;
      FS.syncfs(false, function (err) {
        ZWFiles.busy = false;
        if (err) console.warn('replays: could not be kept: ' + err);
        if (ZWFiles.again) {
          ZWFiles.again = false;
          ZWFiles.store();
        }
      });
    },
  },
  zw_web_persist_files__deps: ['$ZWFiles'],
  zw_web_persist_files: function () {
    if (!Module['zwReplaysMounted']) return;
    Module['zwPersistFiles'] = ZWFiles.store;
    clearTimeout(ZWFiles.timer);
    ZWFiles.timer = setTimeout(ZWFiles.store, 100);
  },

  // Marks the first drawn frame for the page (and the browser test): milliseconds since the
  // navigation started.
  zw_web_first_frame: function () {
    var z = (window.zigwalk = window.zigwalk || {});
    z.firstFrameMs = performance.now();
    var loading = document.getElementById('loading');
    if (loading) loading.style.display = 'none';
    window.dispatchEvent(new Event('zigwalk-first-frame'));
  },

  // The game has quit: the canvas is covered with an offer to start again.
  zw_web_ended: function () {
    var z = (window.zigwalk = window.zigwalk || {});
    z.ended = true;
    var el = document.getElementById('loading');
    if (!el) return;
    el.textContent = 'Zigwalk has closed. Tap to play again.';
    el.style.display = 'flex';
    el.style.pointerEvents = 'auto';
    el.style.background = 'rgba(0, 0, 0, 0.8)';
    el.onclick = function () { window.location.reload(); };
  },

  zw_web_open_url: function (urlPtr) {
    var url = UTF8ToString(urlPtr);
    // Only web links leave the game; anything else (javascript:, data:) is refused.
    if (!/^https?:\/\//i.test(url)) return 0;
    var w = window.open(url, '_blank', 'noopener');
    return w === null ? 0 : 1;
  },

  // Shares a picture from the in-memory file system: the Web Share API where the browser has it
  // (and accepts files), else the picture is downloaded. 1 when something was offered.
  zw_web_share_picture: function (pathPtr, textPtr) {
    var path = UTF8ToString(pathPtr);
    var text = UTF8ToString(textPtr);
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return 0;
    }
    var name = path.split('/').pop() || 'zigwalk.png';
    var blob = new Blob([bytes], { type: 'image/png' });
    var file = typeof File === 'function' ? new File([blob], name, { type: 'image/png' }) : null;
    if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], text: text }).catch(function () {});
      return 1;
    }
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () {
      URL.revokeObjectURL(a.href);
      a.remove();
    }, 1000);
    return 1;
  },

  // --- key-value store -------------------------------------------------------------------------

  $ZWStore: {
    storage: function () {
      try {
        return window.localStorage || null;
      } catch (e) {
        return null;  // storage switched off: reading the property throws
      }
    },
    toHeap: function (s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      if (p) stringToUTF8(s, p, n);
      return p;
    },
  },

  // 1 when a value can be written and read back (private modes may refuse either).
  zw_store_available__deps: ['$ZWStore'],
  zw_store_available: function () {
    var s = ZWStore.storage();
    if (!s) return 0;
    try {
      var probe = 'zigwalk-probe';
      s.setItem(probe, '1');
      var ok = s.getItem(probe) === '1';
      s.removeItem(probe);
      return ok ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // The stored value as a malloc'ed UTF-8 string (the caller frees it), 0 when absent; 1 in
  // *failed when the storage could not be read.
  zw_store_get__deps: ['$ZWStore', 'malloc'],
  zw_store_get: function (keyPtr, failedPtr) {
    HEAP32[failedPtr >> 2] = 0;
    var s = ZWStore.storage();
    var v = null;
    try {
      v = s ? s.getItem(UTF8ToString(keyPtr)) : null;
    } catch (e) {
      HEAP32[failedPtr >> 2] = 1;
      return 0;
    }
    if (!s) HEAP32[failedPtr >> 2] = 1;
    return v === null ? 0 : ZWStore.toHeap(v);
  },

  // localStorage writes are synchronous: once this returns 1 the value is the page's, and a
  // closed tab keeps it. 0 when refused (quota, storage off).
  zw_store_set__deps: ['$ZWStore'],
  zw_store_set: function (keyPtr, valuePtr) {
    var s = ZWStore.storage();
    if (!s) return 0;
    try {
      s.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 1;
    } catch (e) {
      console.error('KeyValueStore: ' + e);
      return 0;
    }
  },

  zw_store_remove__deps: ['$ZWStore'],
  zw_store_remove: function (keyPtr) {
    var s = ZWStore.storage();
    if (!s) return 0;
    try {
      s.removeItem(UTF8ToString(keyPtr));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // --- sound -----------------------------------------------------------------------------------
  // Effects are decoded once into AudioBuffers and played through one gain; the music is an
  // <audio> element on the file's bytes (streamed, not decoded whole). Browsers keep sound off
  // until the player touches the page: the context is resumed, and music asked for before
  // started, on the first touch, click or key.

  $ZWAudio: {
    ctx: null,
    fxGain: null,
    buffers: {},   // path -> AudioBuffer
    decoding: {},  // path -> list of callbacks waiting for it
    effects: {},   // id -> { source, path, loop, pitch, pan, gain, startedAt, offset, paused }
    music: null,   // { element, url, wanted }
    musicVolume: 1,
    unlocked: false,
    unlock: function () {
      if (ZWAudio.ctx && ZWAudio.ctx.state !== 'running') ZWAudio.ctx.resume().catch(function () {});
      var m = ZWAudio.music;
      if (m && m.wanted && m.element.paused) m.element.play().catch(function () {});
      ZWAudio.unlocked = true;
    },
    decode: function (path, done) {
      if (!ZWAudio.ctx) return;
      if (ZWAudio.buffers[path]) {
        if (done) done(ZWAudio.buffers[path]);
        return;
      }
      var waiting = ZWAudio.decoding[path];
      if (waiting) {
        if (done) waiting.push(done);
        return;
      }
      waiting = ZWAudio.decoding[path] = done ? [done] : [];
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        delete ZWAudio.decoding[path];
        return;
      }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      ZWAudio.ctx.decodeAudioData(
        copy,
        function (buffer) {
          ZWAudio.buffers[path] = buffer;
          delete ZWAudio.decoding[path];
          waiting.forEach(function (f) { f(buffer); });
        },
        function () {
          delete ZWAudio.decoding[path];
          console.error('AudioEngine: cannot decode ' + path);
        });
    },
    start: function (e, buffer) {
      var ctx = ZWAudio.ctx;
      var src = ctx.createBufferSource();
      src.buffer = buffer;
      src.loop = e.loop;
      src.playbackRate.value = e.pitch;
      var node = src;
      var g = ctx.createGain();
      g.gain.value = e.gain;
      node.connect(g);
      node = g;
      if (e.pan !== 0 && ctx.createStereoPanner) {
        var p = ctx.createStereoPanner();
        p.pan.value = e.pan;
        node.connect(p);
        node = p;
      }
      node.connect(ZWAudio.fxGain);
      var offset = buffer.duration > 0 ? e.offset % buffer.duration : 0;
      src.start(0, offset);
      e.source = src;
      e.startedAt = ctx.currentTime - offset / e.pitch;
      src.onended = function () {
        if (ZWAudio.effects[e.id] === e && e.source === src && !e.paused) delete ZWAudio.effects[e.id];
      };
    },
  },

  zw_audio_init__deps: ['$ZWAudio'],
  zw_audio_init: function () {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    try {
      ZWAudio.ctx = new Ctx();
    } catch (e) {
      return 0;
    }
    (window.zigwalk = window.zigwalk || {}).audio = ZWAudio;  // for the page's own checks
    ZWAudio.fxGain = ZWAudio.ctx.createGain();
    ZWAudio.fxGain.connect(ZWAudio.ctx.destination);
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
      window.addEventListener(type, ZWAudio.unlock, { capture: true, passive: true });
    });
    return 1;
  },

  zw_audio_preload__deps: ['$ZWAudio'],
  zw_audio_preload: function (pathPtr) {
    ZWAudio.decode(UTF8ToString(pathPtr), null);
  },

  zw_audio_play_effect__deps: ['$ZWAudio'],
  zw_audio_play_effect: function (id, pathPtr, loop, pitch, pan, gain) {
    if (!ZWAudio.ctx) return;
    var e = { id: id, path: UTF8ToString(pathPtr), loop: !!loop, pitch: pitch > 0 ? pitch : 1,
              pan: pan, gain: gain, offset: 0, paused: false, source: null, startedAt: 0 };
    ZWAudio.effects[id] = e;
    ZWAudio.decode(e.path, function (buffer) {
      // Still wanted once decoded (the first play of a sound waits for its decoding).
      if (ZWAudio.effects[id] === e && !e.paused && !e.source) ZWAudio.start(e, buffer);
    });
  },

  zw_audio_stop_effect__deps: ['$ZWAudio'],
  zw_audio_stop_effect: function (id) {
    var e = ZWAudio.effects[id];
    if (!e) return;
    delete ZWAudio.effects[id];
    if (e.source) {
      try { e.source.stop(); } catch (err) {}
    }
  },

  zw_audio_stop_all_effects__deps: ['$ZWAudio', 'zw_audio_stop_effect'],
  zw_audio_stop_all_effects: function () {
    Object.keys(ZWAudio.effects).forEach(function (id) { _zw_audio_stop_effect(+id); });
  },

  // A buffer source cannot pause: a paused effect remembers where it was and starts again there.
  zw_audio_pause_all_effects__deps: ['$ZWAudio'],
  zw_audio_pause_all_effects: function () {
    var now = ZWAudio.ctx ? ZWAudio.ctx.currentTime : 0;
    Object.keys(ZWAudio.effects).forEach(function (id) {
      var e = ZWAudio.effects[id];
      if (e.paused) return;
      e.paused = true;
      if (e.source) {
        e.offset = (now - e.startedAt) * e.pitch;
        var src = e.source;
        e.source = null;
        try { src.stop(); } catch (err) {}
      }
    });
  },

  zw_audio_resume_all_effects__deps: ['$ZWAudio'],
  zw_audio_resume_all_effects: function () {
    Object.keys(ZWAudio.effects).forEach(function (id) {
      var e = ZWAudio.effects[id];
      if (!e.paused) return;
      e.paused = false;
      var buffer = ZWAudio.buffers[e.path];
      if (!buffer) return;  // still decoding: it starts when ready
      if (!e.loop && e.offset >= buffer.duration) {
        delete ZWAudio.effects[id];
        return;
      }
      ZWAudio.start(e, buffer);
    });
  },

  zw_audio_set_effects_volume__deps: ['$ZWAudio'],
  zw_audio_set_effects_volume: function (v) {
    if (ZWAudio.fxGain) ZWAudio.fxGain.gain.value = v;
  },

  zw_audio_play_music__deps: ['$ZWAudio', 'zw_audio_stop_music'],
  zw_audio_play_music: function (pathPtr, loop) {
    _zw_audio_stop_music();
    var path = UTF8ToString(pathPtr);
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return 0;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'audio/mpeg' }));
    var el = new Audio();
    el.src = url;
    el.loop = !!loop;
    el.volume = ZWAudio.musicVolume;
    ZWAudio.music = { element: el, url: url, wanted: true };
    // Refused before the first touch; the unlock starts it.
    el.play().catch(function () {});
    return 1;
  },

  zw_audio_stop_music__deps: ['$ZWAudio'],
  zw_audio_stop_music: function () {
    var m = ZWAudio.music;
    if (!m) return;
    ZWAudio.music = null;
    m.element.pause();
    m.element.removeAttribute('src');
    URL.revokeObjectURL(m.url);
  },

  zw_audio_pause_music__deps: ['$ZWAudio'],
  zw_audio_pause_music: function () {
    var m = ZWAudio.music;
    if (!m) return;
    m.wanted = false;
    m.element.pause();
  },

  zw_audio_resume_music__deps: ['$ZWAudio'],
  zw_audio_resume_music: function () {
    var m = ZWAudio.music;
    if (!m) return;
    m.wanted = true;
    m.element.play().catch(function () {});
  },

  // 1 while the track has not ended (a looping one never does).
  zw_audio_music_ended__deps: ['$ZWAudio'],
  zw_audio_music_ended: function () {
    var m = ZWAudio.music;
    return !m || m.element.ended ? 1 : 0;
  },

  zw_audio_set_music_volume__deps: ['$ZWAudio'],
  zw_audio_set_music_volume: function (v) {
    ZWAudio.musicVolume = v;
    if (ZWAudio.music) ZWAudio.music.element.volume = Math.max(0, Math.min(1, v));
  },
});
