// The page's side of the browser build: the canvas, the sound (an AudioWorklet fed by the game), the notes,
// moving the score file between the browser's storage and the disk, the runs' recordings (downloaded, loaded,
// dropped, or shared as a link whose fragment holds the run), text that comes without key events, gamepads,
// touch controls, and the service worker that keeps the page playable offline. The game (game.js, game.wasm)
// calls in through Module.leaper; this file loads it, once a run to play back is ready.
'use strict';

(function () {
  const kScoreFile = '/leaper/leaper.SCO';
  const kScoreName = 'leaper.SCO';
  const kLargestScoreFile = 64 * 1024;
  const kSoundBlock = 512;
  const kRecordings = '/recordings';
  const kPlaybackFolder = '/playback';
  const kShareKey = 'run';              // the fragment #run=... holds a shared run
  const kLoadedRun = 'leaper-loaded-run';  // a run loaded from disk, for the reload that plays it

  const params = new URLSearchParams(location.search);
  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const context = canvas.getContext('2d', { alpha: false });

  let host = 0;               // the platform's address in the game's memory; 0 when none
  let wakeUp = null;          // ends the game's current sleep
  let sleepTimer = 0;
  let framePending = false;
  let image = null;
  let soundState = 'off';     // off, starting, running, unavailable
  let soundBlocks = 0;        // blocks of tones rendered for the worklet
  let soundAnswers = 0;       // its requests answered, with tones or a rest
  let wakeWorklet = () => {};
  let storageKept = true;
  let finished = false;
  let lastError = '';
  let recordingPath = '';     // the file this run is recorded in
  let playback = null;        // { name, text } of the run played back, or null
  const scores = [];          // the final score of each game of this run

  function note(id, text) {
    const element = byId(id);
    element.textContent = text;
    element.hidden = text === '';
  }

  function present() {
    framePending = false;
    if (host) Module._leaper_present(host);
  }

  const leaper = {
    // ---- calls from the game
    attach(address) {
      host = address;
      // The controls start once the game can take their calls, after the game's own set-up call returns.
      if (address) setTimeout(setUpInput);
    },
    // A page option: window.leaper<Name> when a test has set it before the page's scripts ran (leaperScript,
    // leaperDisplay, leaperVolume), else the address's query (?script=, ?display=, ?volume=).
    option(name) {
      const hook = window['leaper' + name.charAt(0).toUpperCase() + name.slice(1)];
      if (typeof hook === 'string') return hook;
      if (name === 'playback') return playback ? kPlaybackFolder + '/' + playback.name : null;
      if (name === 'stamp') return timeStamp(new Date());
      return params.get(name);
    },
    sleep(ms) {
      return new Promise((resolve) => {
        wakeUp = resolve;
        if (ms >= 0) sleepTimer = setTimeout(leaper.wake, ms);
      });
    },
    wake() {
      clearTimeout(sleepTimer);
      const resolve = wakeUp;
      wakeUp = null;
      if (resolve) resolve();
    },
    requestFrame() {
      if (framePending) return;
      framePending = true;
      requestAnimationFrame(present);
    },
    drawPicture(address, width, height) {
      if (canvas.width !== width || canvas.height !== height || !image) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      image.data.set(new Uint8Array(Module.HEAPU8.buffer, address, width * height * 4));
      context.putImageData(image, 0, 0);
      if (leaper.firstFrameMs === null) {
        leaper.firstFrameMs = performance.now();
        setTimeout(keepOffline);
      }
      leaper.frames++;
    },
    wakeSound() { wakeWorklet(); },
    storageFailed(why) {
      storageKept = false;
      note('storage-note', 'This browser does not keep the score file (' + why + '): download it before you leave.');
    },
    storageChanged() { updateDownload(); },
    recording(path) { recordingPath = path; },
    gameEnded(score) {
      scores.push(score);
      // A playback says each game's final score, as --playback does.
      if (playback) note('run-note', byId('run-note').textContent + ` Game ${scores.length}: score ${score}.`);
    },
    prompt(kind) { showTouchKeys(kind); },
    ended(status, why) {
      finished = true;
      updateDownload();
      // A run error's report, and why a playback stopped, go to standard error (and the error's to the screen,
      // which the end clears).
      const reason = why ? ' (' + why + ')' : (status === 1 || status === 2) && lastError ? ': ' + lastError : '';
      note('status', status === 1 || status === 2
        ? 'The game stopped with an error' + reason + '. Reload the page to play again.'
        : 'The game has ended' + reason + '. Reload the page to play again.');
    },

    // ---- for the tests and the curious
    firstFrameMs: null,
    frames: 0,
    soundState() { return soundState; },
    soundBlocks() { return soundBlocks; },
    soundAnswers() { return soundAnswers; },
    storageKept() { return storageKept; },
    finished() { return finished; },
    scores() { return scores.slice(); },
    host() { return host; },
    recordingPath() { return recordingPath; },
    lastRun,
    shareLink,
  };

  function timeStamp(d) {
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}` +
      `${two(d.getSeconds())}-${String(d.getMilliseconds()).padStart(3, '0')}`;
  }

  // The game's calls that take text, through ccall (which copies the text into the game's memory).
  function call(name, types, args) {
    if (host) Module.ccall(name, null, ['number', ...types], [host, ...args]);
  }
  const sendKey = (key, down) => call('leaper_key', ['string', 'number'], [key, down ? 1 : 0]);

  // ---- sound: started by the first key press or click, as browsers allow

  async function startSound() {
    if (soundState !== 'off') return;
    soundState = 'starting';
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) throw new Error('no Web Audio');
      const audio = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
      if (!audio.audioWorklet) throw new Error('no audio worklets');
      await audio.audioWorklet.addModule('sound-worklet.js');
      const node = new AudioWorkletNode(audio, 'leaper-tones', {
        numberOfInputs: 0, outputChannelCount: [1], processorOptions: { block: kSoundBlock },
      });
      // Each request of the worklet is answered with a block of samples, or with a rest when the game is silent
      // and has no tone to come; the game wakes it with its next tone.
      node.port.onmessage = (event) => {
        const frames = event.data;
        const address = host ? Module._leaper_render_sound(host, frames) : 0;
        soundAnswers++;
        if (!address) {
          node.port.postMessage('rest');
          return;
        }
        const samples = Module.HEAPF32.slice(address >> 2, (address >> 2) + frames);
        soundBlocks++;
        node.port.postMessage(samples, [samples.buffer]);
      };
      wakeWorklet = () => node.port.postMessage('wake');
      node.connect(audio.destination);
      await audio.resume();
      if (host) Module._leaper_sound_started(host, audio.sampleRate);
      soundState = 'running';
      note('sound-note', '');
    } catch (error) {
      soundState = 'unavailable';
      note('sound-note', 'No sound in this browser (' + error.message + '); the game plays silently.');
    }
  }

  function onGesture() {
    document.removeEventListener('keydown', onGesture, true);
    document.removeEventListener('pointerdown', onGesture, true);
    startSound();
  }
  document.addEventListener('keydown', onGesture, true);
  document.addEventListener('pointerdown', onGesture, true);

  // Alt+Enter: the picture alone on the screen, as the window does it.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !event.altKey || event.ctrlKey) return;
    event.preventDefault();
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen();
  });

  // ---- the score file

  function scoreFile() {
    try {
      return Module.FS.readFile(kScoreFile);
    } catch (error) {
      return null;
    }
  }

  function updateDownload() {
    byId('download').disabled = scoreFile() === null;
    const run = lastRun() !== null;
    byId('download-run').disabled = !run;
    byId('share').disabled = !run;
  }

  function offerFile(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  byId('download').addEventListener('click', () => {
    const bytes = scoreFile();
    if (bytes) offerFile(bytes, kScoreName, 'application/octet-stream');
  });

  // A table from disk replaces the stored one; the game reads its table at the start, so the page starts again.
  byId('upload').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    if (file.size > kLargestScoreFile) {
      note('storage-note', file.name + ' is too large for a score file (' + file.size + ' bytes).');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    Module.FS.writeFile(kScoreFile, bytes);
    Module.FS.syncfs(false, (error) => {
      if (error) {
        note('storage-note', 'The score file could not be stored (' + error + ').');
        return;
      }
      location.reload();
    });
  });

  // ---- the runs: every run is recorded into the browser's storage (the game keeps the newest ten)

  // The newest recording of a run that has ended: { name, bytes }, or null.
  function lastRun() {
    if (!window.Module || !Module.FS) return null;
    let names;
    try {
      names = Module.FS.readdir(kRecordings).filter((n) => n.endsWith('.rec')).sort();
    } catch (error) {
      return null;
    }
    const current = recordingPath.slice(recordingPath.lastIndexOf('/') + 1);
    for (let i = names.length - 1; i >= 0; --i) {
      if (names[i] === current && !finished) continue;
      return { name: names[i], bytes: Module.FS.readFile(kRecordings + '/' + names[i]) };
    }
    return null;
  }

  byId('download-run').addEventListener('click', () => {
    const run = lastRun();
    if (run) offerFile(run.bytes, run.name, 'text/plain');
  });

  // A share link: the run deflated and written in base64url into the address's fragment, which no server sees.
  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(plain, (c) => c.charCodeAt(0));
  }

  async function shareLink() {
    const run = lastRun();
    if (!run) return null;
    const address = new URL(location.href);
    address.search = '';
    address.hash = kShareKey + '=' + base64url(await deflate(run.bytes));
    return address.href;
  }

  byId('share').addEventListener('click', async () => {
    const link = await shareLink();
    if (!link) return;
    const field = byId('share-link');
    field.value = link;
    field.hidden = false;
    field.select();
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (error) {
      // the field shows it for copying by hand
    }
    note('run-note', `The link plays the last run back (${link.length} characters)` +
      (copied ? '; it has been copied.' : '.'));
  });

  // A run loaded from the disk or dropped on the page is played back after a reload, as a fresh start.
  async function playRunFromFile(file) {
    const text = await file.text();
    if (!text.startsWith('leaper-recording ')) {
      note('run-note', file.name + ' is not a recording of a run.');
      return;
    }
    try {
      sessionStorage.setItem(kLoadedRun, JSON.stringify({ name: file.name.replace(/[^\w.-]/g, '_'), text }));
    } catch (error) {
      note('run-note', file.name + ' is too large to be played back here (' + error.message + ').');
      return;
    }
    // A playback takes its inputs from the recording alone: a script of the address is left behind.
    const address = new URL(location.href);
    address.hash = '';
    address.searchParams.delete('script');
    if (address.href === location.href) location.reload();
    else location.replace(address.href);
  }

  byId('load-run').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) playRunFromFile(file);
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const file = event.dataTransfer.files[0];
    if (file) playRunFromFile(file);
  });

  // The run this load plays back: a shared link's, else one loaded from disk before the reload.
  async function takePlayback() {
    const fragment = new URLSearchParams(location.hash.slice(1)).get(kShareKey);
    if (fragment) {
      const text = new TextDecoder().decode(await inflate(fromBase64url(fragment)));
      return { name: 'shared.rec', text };
    }
    const loaded = sessionStorage.getItem(kLoadedRun);
    if (loaded) {
      sessionStorage.removeItem(kLoadedRun);
      return JSON.parse(loaded);
    }
    return null;
  }

  // A page being left writes its folders back, so that the recording of a run left halfway is kept too.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && host && storageKept) Module.FS.syncfs(false, () => {});
  });

  // ---- text without key events: an input method, a compose key, a device's own keyboard

  const typing = byId('typing');
  // A key the game takes is kept from the browser (its keydown's default is prevented), so it never reaches the
  // field; what the field receives came by no key event of the game's and is typed once, from its value.
  function takeTyped() {
    const text = typing.value;
    typing.value = '';
    if (text) call('leaper_text', ['string'], [text]);
  }
  typing.addEventListener('compositionend', takeTyped);
  typing.addEventListener('input', (event) => {
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    if (event.inputType === 'deleteContentBackward') {
      sendKey('Backspace', true);
      sendKey('Backspace', false);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      typing.value = '';
      sendKey('Enter', true);
      sendKey('Enter', false);
      return;
    }
    takeTyped();
  });

  // ---- gamepads: polled on animation frames while one is connected

  // The standard mapping's buttons, as the game numbers them (web_main.cpp's kPadButtons): Start and A are 1
  // (Enter), Back and B are 2 (Esc), the D-pad's up, down, left and right 3 to 6.
  const kPadButtons = [[9, 1], [8, 2], [0, 1], [1, 2], [12, 3], [13, 4], [14, 5], [15, 6]];
  const pads = new Map();     // index -> { x, y, pressed: Set of the game's button numbers held }
  let padPolling = false;
  const axisValue = (v) => Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767)));

  function connectedPads() {
    if (!navigator.getGamepads) return [];
    return Array.from(navigator.getGamepads() || []).filter((p) => p && p.connected !== false);
  }

  function pollPads() {
    padPolling = false;
    if (!host) return;
    const now = connectedPads();
    const present = new Set(now.map((p) => p.index));
    for (const index of [...pads.keys()]) {
      if (present.has(index)) continue;
      pads.delete(index);
      call('leaper_pad_detached', ['number'], [index]);
    }
    // Attaching is asked of every pad: the first one steers, the others are taken when it goes.
    for (const pad of now) {
      const x = axisValue(pad.axes[0]);
      const y = axisValue(pad.axes[1]);
      let known = pads.get(pad.index);
      if (!known) {
        known = { x, y, pressed: new Set() };
        pads.set(pad.index, known);
      }
      call('leaper_pad_attached', ['number', 'string', 'number', 'number'], [pad.index, pad.id || '', x, y]);
      if (x !== known.x) call('leaper_pad_axis', ['number', 'number', 'number'], [pad.index, 0, x]);
      if (y !== known.y) call('leaper_pad_axis', ['number', 'number', 'number'], [pad.index, 1, y]);
      known.x = x;
      known.y = y;
      const held = new Set();
      for (const [button, number] of kPadButtons) if (pad.buttons[button]?.pressed) held.add(number);
      for (const number of held) if (!known.pressed.has(number))
        call('leaper_pad_button', ['number', 'number', 'number'], [pad.index, number, 1]);
      for (const number of known.pressed) if (!held.has(number))
        call('leaper_pad_button', ['number', 'number', 'number'], [pad.index, number, 0]);
      known.pressed = held;
    }
    watchPads();
  }

  function watchPads() {
    if (padPolling || !host || (pads.size === 0 && connectedPads().length === 0)) return;
    padPolling = true;
    requestAnimationFrame(pollPads);
  }
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', watchPads);

  // ---- touch: controls where the device has a touch screen

  const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0 ||
    'ontouchstart' in window;
  // The keys each of the game's prompts asks for (by the game's numbers of the prompts).
  const digits = '1234567890'.split('').map((d) => [d, d]);
  const kPromptKeys = {
    1: [['K', 'k'], ['J', 'j']],
    2: [...digits, ['\u232B', 'Backspace'], ['Enter', 'Enter']],
    3: [['\u2328 Keyboard', 'keyboard'], ['\u232B', 'Backspace'], ['Enter', 'Enter']],
    4: [['Y', 'y'], ['N', 'n']],
    5: [['Esc', 'Escape'], ['F10', 'F10']],
  };
  let shownPrompt = 0;

  // A control delivers its key while it is held, as the key would (it repeats when held long).
  function holdable(button, key) {
    const release = () => {
      if (!button.classList.contains('held')) return;
      button.classList.remove('held');
      sendKey(key, false);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (key === 'keyboard') {
        typing.focus();
        return;
      }
      button.setPointerCapture?.(event.pointerId);
      button.classList.add('held');
      sendKey(key, true);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  function showTouchKeys(kind) {
    shownPrompt = kind;
    const keys = byId('keys');
    keys.replaceChildren();
    for (const [label, key] of kPromptKeys[kind] || []) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.dataset.key = key;
      holdable(button, key);
      keys.append(button);
    }
    keys.hidden = keys.childElementCount === 0;
    // The pad is for the playfield; the prompts want their keys alone.
    byId('pad').hidden = kind !== 5 && kind !== 0;
    // The name for the top ten is typed on the device's own keyboard, which shows only while it is asked for.
    if (!touchScreen) return;
    if (kind === 3) typing.focus();
    else if (document.activeElement === typing) typing.blur();
  }

  // A swipe across the screen is a hop that way.
  function watchSwipes() {
    let start = null;
    canvas.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'mouse') start = { x: event.clientX, y: event.clientY };
    });
    canvas.addEventListener('pointerup', (event) => {
      if (!start) return;
      const dx = event.clientX - start.x;
      const dy = event.clientY - start.y;
      start = null;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < 24) {
        if (shownPrompt === 3) typing.focus();
        return;
      }
      const across = Math.abs(dx) > Math.abs(dy);
      const key = across ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft') : (dy > 0 ? 'ArrowDown' : 'ArrowUp');
      sendKey(key, true);
      sendKey(key, false);
    });
    canvas.addEventListener('pointercancel', () => { start = null; });
  }

  function setUpInput() {
    if (touchScreen) {
      document.body.classList.add('touch');
      if (soundState === 'off') note('sound-note', 'Tap or press a key to start sound');
      for (const button of document.querySelectorAll('#pad button')) holdable(button, button.dataset.key);
      watchSwipes();
      document.addEventListener('dblclick', (event) => event.preventDefault());
      call('leaper_follow_prompts', ['number'], [1]);
    } else {
      // Where there is a keyboard the field holds the focus, so that an input method has somewhere to write.
      typing.focus();
      canvas.addEventListener('pointerup', () => typing.focus());
    }
    watchPads();
  }

  // ---- offline: the service worker caches the page on the first visit

  // Registered once the first frame is shown, so that its caching does not slow the first load down.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('no offline copy: ' + error.message);
    });
  }

  // ---- the game, loaded once the run to play back (if any) is ready

  window.Module = {
    leaper,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      lastError = text;
      console.warn(text);
    },
    onAbort: (what) => note('status', 'The game stopped: ' + what),
    preRun: [() => {
      if (!playback) return;
      Module.FS.mkdirTree(kPlaybackFolder);
      Module.FS.writeFile(kPlaybackFolder + '/' + playback.name, playback.text);
    }],
  };

  takePlayback().catch((error) => {
    note('run-note', 'The run in this address cannot be read (' + error.message + ').');
    return null;
  }).then((run) => {
    playback = run;
    if (run) note('run-note', 'Playing a recorded run back (' + run.name + '); reload without it to play.');
    const script = document.createElement('script');
    script.src = 'game.js';
    document.body.append(script);
  });
})();
