// The page's side of the browser build: the canvas, the sound (an AudioWorklet fed by the game), the notes, and
// moving the score file between the browser's storage and the disk. The game (game.js, game.wasm) calls in
// through Module.leaper; it is loaded after this file.
'use strict';

(function () {
  const kScoreFile = '/leaper/leaper.SCO';
  const kScoreName = 'leaper.SCO';
  const kLargestScoreFile = 64 * 1024;
  const kSoundBlock = 512;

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
    attach(address) { host = address; },
    // A page option: window.leaper<Name> when a test has set it before the page's scripts ran (leaperScript,
    // leaperDisplay, leaperVolume), else the address's query (?script=, ?display=, ?volume=).
    option(name) {
      const hook = window['leaper' + name.charAt(0).toUpperCase() + name.slice(1)];
      if (typeof hook === 'string') return hook;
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
      if (leaper.firstFrameMs === null) leaper.firstFrameMs = performance.now();
      leaper.frames++;
    },
    wakeSound() { wakeWorklet(); },
    storageFailed(why) {
      storageKept = false;
      note('storage-note', 'This browser does not keep the score file (' + why + '): download it before you leave.');
    },
    storageChanged() { updateDownload(); },
    ended(status, why) {
      finished = true;
      // A run error's report goes to standard error as well as to the screen, which the end clears.
      const reason = why ? ' (' + why + ')' : status === 1 && lastError ? ': ' + lastError : '';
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
  };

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
  }

  byId('download').addEventListener('click', () => {
    const bytes = scoreFile();
    if (!bytes) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = kScoreName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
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

  window.Module = {
    leaper,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      lastError = text;
      console.warn(text);
    },
    onAbort: (what) => note('status', 'The game stopped: ' + what),
  };
})();
