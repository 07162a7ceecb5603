// The sound: an AudioWorklet (sound-worklet.js) that plays the blocks of samples the game renders, started by
// the first key press or click, as browsers allow.
import { hostAddress, wakeThen } from './host.js';
import { note } from './layout.js';
import { kSoundBlockFrames } from './numbers.js';

let state = 'off';          // off, starting, running, unavailable
let blocks = 0;             // blocks of tones rendered for the worklet
let answers = 0;            // its requests answered, with tones or a rest
let wakeWorklet = () => {};
let askKept = null;
let toldHost = 0;           // the game told the sound's rate
const keptWaiting = [];

// For the tests and the measurements (window.leaperKeepSound set before the page's scripts run): everything the
// worklet has played, as 32-bit floats at its rate.
export function soundKept() {
  return new Promise((resolve, reject) => {
    if (!askKept) {
      reject(new Error('the sound is not kept'));
      return;
    }
    keptWaiting.push(resolve);
    askKept();
  });
}

export const soundState = () => state;
export const soundBlocks = () => blocks;
export const soundAnswers = () => answers;
// The game has a tone for a resting worklet.
export const wakeSound = () => wakeWorklet();

async function startSound() {
  if (state !== 'off') return;
  state = 'starting';
  try {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) throw new Error('no Web Audio');
    const audio = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
    if (!audio.audioWorklet) throw new Error('no audio worklets');
    await audio.audioWorklet.addModule('sound-worklet.js');
    const keep = window.leaperKeepSound === true;
    const node = new AudioWorkletNode(audio, 'leaper-tones', {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { block: kSoundBlockFrames, keep },
    });
    if (keep) askKept = () => node.port.postMessage('kept');
    // Each request of the worklet is answered with a block of samples, or with a rest when the game has been
    // silent for a while and has no tone to come; the game wakes it with its next tone.
    node.port.onmessage = (event) => {
      if (event.data.kept) {
        for (const resolve of keptWaiting.splice(0)) resolve(event.data.kept);
        return;
      }
      const frames = event.data;
      const host = hostAddress();
      answers++;
      // The sound may start before the game has: silence until it is there, then the game is told the rate.
      if (!host) {
        node.port.postMessage(new Float32Array(frames));
        return;
      }
      if (host !== toldHost) {
        Module._leaper_sound_started(host, audio.sampleRate);
        toldHost = host;
      }
      // A block holds only what the game has settled: when the game's sleep has come to its end, and it may start
      // a tone there as it wakes, it is woken first and the block is made once it sleeps again; when the block
      // reaches past what is settled, it is made once it no longer does.
      const answer = () => {
        const now = hostAddress();
        const wait = now ? Module._leaper_sound_block_waits(now, frames) : -1;
        if (wait === 0) {
          wakeThen(answer);
          return;
        }
        if (wait > 0) {
          setTimeout(answer, wait);
          return;
        }
        const address = now ? Module._leaper_render_sound(now, frames) : 0;
        if (!address) {
          node.port.postMessage(now ? 'rest' : new Float32Array(frames));
          return;
        }
        const samples = Module.HEAPF32.slice(address >> 2, (address >> 2) + frames);
        blocks++;
        node.port.postMessage(samples, [samples.buffer]);
      };
      answer();
    };
    wakeWorklet = () => node.port.postMessage('wake');
    node.connect(audio.destination);
    await audio.resume();
    state = 'running';
    note('sound-note', '');
  } catch (error) {
    state = 'unavailable';
    note('sound-note', 'No sound in this browser (' + error.message + '); the game plays silently.');
  }
}

function onGesture() {
  document.removeEventListener('keydown', onGesture, true);
  document.removeEventListener('pointerdown', onGesture, true);
  startSound();
}

export function startSoundOnGesture() {
  document.addEventListener('keydown', onGesture, true);
  document.addEventListener('pointerdown', onGesture, true);
}

// On a touch screen the note asks for a tap, while the sound has not started.
export function askForTap() {
  if (state === 'off') note('sound-note', 'Tap or press a key to start sound');
}
