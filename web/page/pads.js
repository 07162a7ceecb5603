// Gamepads: polled on animation frames while one is connected, their changes passed on as the game's calls.
import { call, hostAddress } from './host.js';
import { note } from './layout.js';

// The standard mapping's buttons, as the game numbers them (page_calls.cpp's kPadButtons): Start 1, Back 2, the
// D-pad's up, down, left and right 3 to 6, and the face buttons A (the lowest), B (right), X (left) and Y (top) 7
// to 10. What each one types depends on the prompt, and the game says so through padHelp.
const kPadButtons = [[9, 1], [8, 2], [12, 3], [13, 4], [14, 5], [15, 6], [0, 7], [1, 8], [2, 9], [3, 10]];
const pads = new Map();     // index -> { x, y, pressed: Set of the game's button numbers held }
let padPolling = false;
const axisValue = (v) => Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767)));

function connectedPads() {
  if (!navigator.getGamepads) return [];
  return Array.from(navigator.getGamepads() || []).filter((p) => p && p.connected !== false);
}

function pollPads() {
  padPolling = false;
  if (!hostAddress()) return;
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

// Polls the pads on the next animation frame, while the game runs and a pad is connected or still known.
export function watchPads() {
  if (padPolling || !hostAddress() || (pads.size === 0 && connectedPads().length === 0)) return;
  padPolling = true;
  requestAnimationFrame(pollPads);
}

// What the pad's buttons do at the game's prompt, shown beside the screen while a pad steers.
export function showPadHelp(text) {
  note('pad-note', text ? '\u{1F3AE} ' + text : '');
}

export function listenForPads() {
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', watchPads);
}
