// The sound: an AudioWorklet (sound-worklet.js) that plays the blocks of samples the game renders, started by
// the first key press or click, as browsers allow.
import { hostAddress } from './host.js';
import { note } from './layout.js';
import { kSoundBlockFrames } from './numbers.js';

let state = 'off';          // off, starting, running, unavailable
let blocks = 0;             // blocks of tones rendered for the worklet
let answers = 0;            // its requests answered, with tones or a rest
let wakeWorklet = () => {};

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
    const node = new AudioWorkletNode(audio, 'leaper-tones', {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { block: kSoundBlockFrames },
    });
    // Each request of the worklet is answered with a block of samples, or with a rest when the game is silent
    // and has no tone to come; the game wakes it with its next tone.
    node.port.onmessage = (event) => {
      const frames = event.data;
      const host = hostAddress();
      const address = host ? Module._leaper_render_sound(host, frames) : 0;
      answers++;
      if (!address) {
        node.port.postMessage('rest');
        return;
      }
      const samples = Module.HEAPF32.slice(address >> 2, (address >> 2) + frames);
      blocks++;
      node.port.postMessage(samples, [samples.buffer]);
    };
    wakeWorklet = () => node.port.postMessage('wake');
    node.connect(audio.destination);
    await audio.resume();
    const host = hostAddress();
    if (host) Module._leaper_sound_started(host, audio.sampleRate);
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
