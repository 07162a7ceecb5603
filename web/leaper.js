// The page's side of the browser build, wired from its modules (page/): the canvas, the keys and text, touch
// controls, gamepads, the sound, the browser's storage, the runs and their share links, and the service worker
// that keeps the page playable offline, and the score board when the page is served by one. The game (game.js, game.wasm) calls in through Module.leaper; this file
// loads it, once a run to play back is ready.
import { offerTheBoard, updateBoardButton } from './page/board.js';
import { endRun, hostAddress, runEnded, setHost, sleep, wake } from './page/host.js';
import { keepTypingFocused, watchTyping } from './page/keys.js';
import { byId, canvas, note, watchFullScreen } from './page/layout.js';
import { keepOffline } from './page/offline.js';
import { listenForPads, showPadHelp, watchPads } from './page/pads.js';
import { drawPicture, firstFrameAt, framesDrawn, requestFrame } from './page/presenting.js';
import {
  currentRecording, gameEnded, gameScores, lastRun, offerAfterTheEnd, paceChanged, paceOnAttach, placePlayback, playbackPath,
  recording, shareLink, takePlayback, timeStamp, updateRunButtons, watchRunButtons,
} from './page/runs.js';
import {
  askForTap, soundAnswers, soundBlocks, soundKept, soundState, startSoundOnGesture, wakeSound,
} from './page/sound.js';
import {
  keepOnLeaving, showTopTen, storageFailed, storageKept, updateScoreButton, watchScoreButtons,
} from './page/storage.js';
import { applyStoredSettings, showSettings, watchSettings } from './page/settings.js';
import { setUpTouch, showTouchKeys, touchScreen } from './page/touch.js';

const params = new URLSearchParams(location.search);
let lastError = '';

function updateButtons() {
  updateScoreButton();
  updateRunButtons();
  updateBoardButton();
}

// The controls start once the game can take their calls, after the game's own set-up call returns.
function setUpInput() {
  if (touchScreen) {
    askForTap();
    setUpTouch();
  } else {
    keepTypingFocused();
  }
  watchPads();
}

const leaper = {
  // ---- calls from the game
  attach(address) {
    setHost(address);
    if (address) {
      setTimeout(setUpInput);
      setTimeout(paceOnAttach);
      setTimeout(applyStoredSettings);
    }
  },
  // A page option: window.leaper<Name> when a test has set it before the page's scripts ran (leaperScript,
  // leaperDisplay, leaperVolume), else the address's query (?script=, ?display=, ?volume=).
  option(name) {
    const hook = window['leaper' + name.charAt(0).toUpperCase() + name.slice(1)];
    if (typeof hook === 'string') return hook;
    if (name === 'playback') return playbackPath();
    if (name === 'stamp') return timeStamp(new Date());
    return params.get(name);
  },
  sleep,
  wake,
  requestFrame,
  drawPicture(address, width, height) {
    if (drawPicture(address, width, height)) setTimeout(keepOffline);
  },
  wakeSound,
  storageFailed,
  storageChanged: updateButtons,
  recording,
  gameEnded(score) {
    gameEnded(score);
    updateBoardButton();
  },
  topTen: showTopTen,
  prompt: showTouchKeys,
  padHelp: showPadHelp,
  paused(on) {
    byId('pause-note').hidden = !on;
  },
  paceChanged,
  settings: showSettings,
  ended(status, why) {
    endRun();
    updateButtons();
    offerAfterTheEnd();
    // A run error's report, and why a playback stopped, go to standard error (and the error's to the screen,
    // which the end clears).
    const reason = why ? ' (' + why + ')' : (status === 1 || status === 2) && lastError ? ': ' + lastError : '';
    note('status', status === 1 || status === 2
      ? 'The game stopped with an error' + reason + '.'
      : 'The game has ended' + reason + '.');
  },

  // ---- for the tests and the curious
  get firstFrameMs() { return firstFrameAt(); },
  get frames() { return framesDrawn(); },
  soundState,
  soundBlocks,
  soundAnswers,
  soundKept,
  storageKept,
  finished: runEnded,
  scores: gameScores,
  host: hostAddress,
  recordingPath: currentRecording,
  lastRun,
  shareLink,
};

startSoundOnGesture();
watchFullScreen();
watchScoreButtons();
watchRunButtons();
watchSettings();
keepOnLeaving();
watchTyping();
listenForPads();
offerTheBoard();

// ---- the game, loaded once the run to play back (if any) is ready

window.Module = {
  leaper,
  canvas,
  print: (text) => console.log(text),
  printErr: (text) => {
    // A playback keeps the table its run saved in the page's memory; a run that saved none says so, which is no
    // news for the player and no reason for an error.
    if (/^leaper: the played-back run saved no table/.test(text)) return;
    lastError = text;
    console.warn(text);
  },
  onAbort: (what) => note('status', 'The game stopped: ' + what),
  preRun: [placePlayback],
};

takePlayback().catch((error) => {
  note('run-note', 'The run in this address cannot be read (' + error.message + ').');
}).then(() => {
  const script = document.createElement('script');
  script.src = 'game.js';
  document.body.append(script);
});
