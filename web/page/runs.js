// The runs: every run is recorded into the browser's storage (the game keeps the newest ten). The last one is
// downloaded or shared as a link; a run loaded from the disk, dropped on the page or brought by a link is played
// back, and each of its games' final scores is said.
import { call, runEnded } from './host.js';
import { byId, note } from './layout.js';
import { linkedBoardRun, linkedRun, linkToRun } from './links.js';
import { kRecordingsFolder } from './numbers.js';
import { offerFile } from './storage.js';

const kPlaybackFolder = '/playback';
const kLoadedRun = 'leaper-loaded-run';  // a run loaded from disk, for the reload that plays it
let recordingPath = '';     // the file this run is recorded in
let playback = null;        // { name, text } of the run played back, or null
const scores = [];          // the final score of each game of this run

export const currentRecording = () => recordingPath;
export function recording(path) {
  recordingPath = path;
}

export const gameScores = () => scores.slice();
export function gameEnded(score) {
  scores.push(score);
  // A playback says each game's final score, as --playback does.
  if (playback) note('run-note', byId('run-note').textContent + ` Game ${scores.length}: score ${score}.`);
}

// The name a new run's recording takes from the time it starts, so that the names sort by age.
export function timeStamp(d) {
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}` +
    `${two(d.getSeconds())}-${String(d.getMilliseconds()).padStart(3, '0')}`;
}

// The newest recording of a run that has ended: { name, bytes }, or null.
export function lastRun() {
  if (!window.Module || !Module.FS) return null;
  let names;
  try {
    names = Module.FS.readdir(kRecordingsFolder).filter((n) => n.endsWith('.rec')).sort();
  } catch (error) {
    return null;
  }
  const current = recordingPath.slice(recordingPath.lastIndexOf('/') + 1);
  for (let i = names.length - 1; i >= 0; --i) {
    if (names[i] === current && !runEnded()) continue;
    return { name: names[i], bytes: Module.FS.readFile(kRecordingsFolder + '/' + names[i]) };
  }
  return null;
}

// The recording a board is sent: this run's as it stands once one of its games has ended (the board takes a run
// that goes on after it), else the last run's. { name, text }, or null.
export function runToSend() {
  if (scores.length > 0 && recordingPath && !playback) {
    try {
      return { name: recordingPath, text: new TextDecoder().decode(Module.FS.readFile(recordingPath)) };
    } catch (error) {
      // gone from the file system: the last run stands in
    }
  }
  const run = lastRun();
  return run ? { name: run.name, text: new TextDecoder().decode(run.bytes) } : null;
}

export function updateRunButtons() {
  const run = lastRun() !== null;
  byId('download-run').disabled = !run;
  byId('share').disabled = !run;
}

// The link that plays the last run back, or null.
export async function shareLink() {
  const run = lastRun();
  return run ? linkToRun(run.bytes) : null;
}

// The page's address without a run in its fragment or a script in its query: a fresh start.
function freshAddress() {
  const address = new URL(location.href);
  address.hash = '';
  address.searchParams.delete('script');
  return address.href;
}

function startAfresh() {
  const address = freshAddress();
  if (address === location.href) location.reload();
  else location.replace(address);
}

// A run's text is played back after a reload, as a fresh start.
function playRunText(name, text) {
  try {
    sessionStorage.setItem(kLoadedRun, JSON.stringify({ name: name.replace(/[^\w.-]/g, '_'), text }));
  } catch (error) {
    note('run-note', name + ' is too large to be played back here (' + error.message + ').');
    return;
  }
  // A playback takes its inputs from the recording alone: a script of the address is left behind.
  startAfresh();
}

// A run loaded from the disk or dropped on the page is played back after a reload, as a fresh start.
async function playRunFromFile(file) {
  const text = await file.text();
  if (!text.startsWith('leaper-recording ')) {
    note('run-note', file.name + ' is not a recording of a run.');
    return;
  }
  playRunText(file.name, text);
}

// ---- watching a playback: its pace (the game's RunClock: 0 still, N times real time, -1 as fast as can be)

let pace = 1;
let paceBeforePause = 1;

function showPace() {
  for (const button of document.querySelectorAll('#watch [data-pace]'))
    button.setAttribute('aria-pressed', String(Number(button.dataset.pace) === pace));
  const pause = byId('watch-pause');
  pause.textContent = pace === 0 ? 'Go on' : 'Pause';
  pause.setAttribute('aria-pressed', String(pace === 0));
}

function setPace(next) {
  if (next !== 0) paceBeforePause = next;
  pace = next;
  call('leaper_set_pace', ['number'], [next]);
  showPace();
}

// A pace chosen before the game could take it is given to it once it can.
export function paceOnAttach() {
  if (pace !== 1) call('leaper_set_pace', ['number'], [pace]);
}

// The game says so when a step has ended and the playback stands still again.
export function paceChanged(next) {
  pace = next;
  showPace();
}

function watchControls() {
  byId('watch').hidden = false;
  for (const button of document.querySelectorAll('#watch [data-pace]'))
    button.addEventListener('click', () => setPace(Number(button.dataset.pace)));
  byId('watch-pause').addEventListener('click', () => setPace(pace === 0 ? paceBeforePause : 0));
  byId('watch-step').addEventListener('click', () => {
    pace = 0;
    call('leaper_step', [], []);
    showPace();
  });
  showPace();
}

// After a run's end: play again (a fresh start), or watch the run again (the one played back, else the run just
// recorded).
export function offerAfterTheEnd() {
  byId('watch').hidden = true;
  byId('after').hidden = false;
  const again = playback || lastRun();
  byId('watch-again').disabled = !again;
}

function watchAfterButtons() {
  byId('play-again').addEventListener('click', startAfresh);
  byId('watch-again').addEventListener('click', () => {
    if (playback) {
      playRunText(playback.name, playback.text);
      return;
    }
    const run = lastRun();
    if (run) playRunText(run.name, new TextDecoder().decode(run.bytes));
  });
}

export function watchRunButtons() {
  watchAfterButtons();
  byId('download-run').addEventListener('click', () => {
    const run = lastRun();
    if (run) offerFile(run.bytes, run.name, 'text/plain');
  });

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
}

// The run this load plays back, a shared link's or a board's, else one loaded from disk before the reload:
// { name, text }, or null. It is said on the page, and given to the game as its playback.
export async function takePlayback() {
  const linked = await linkedRun();
  const boardRun = linked === null ? await linkedBoardRun() : null;
  if (linked !== null) {
    playback = { name: 'shared.rec', text: linked };
  } else if (boardRun !== null) {
    playback = boardRun;
  } else {
    const loaded = sessionStorage.getItem(kLoadedRun);
    if (loaded) {
      sessionStorage.removeItem(kLoadedRun);
      playback = JSON.parse(loaded);
    }
  }
  if (playback) {
    note('run-note', 'Playing a recorded run back (' + playback.name + ').');
    watchControls();
  }
  return playback;
}

// The playback's file in the game's file system, or null.
export const playbackPath = () => (playback ? kPlaybackFolder + '/' + playback.name : null);

// Writes the playback into the game's file system before the game starts.
export function placePlayback() {
  if (!playback) return;
  Module.FS.mkdirTree(kPlaybackFolder);
  Module.FS.writeFile(kPlaybackFolder + '/' + playback.name, playback.text);
}
