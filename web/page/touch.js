// Touch controls, where the device has a touch screen: the pad on the playfield, the keys each of the game's
// prompts asks for, and swipes across the screen.
import { call, sendKey } from './host.js';
import { typing } from './keys.js';
import { byId, canvas, offerFullScreen } from './layout.js';
import { PagePrompt } from './numbers.js';

export const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0 ||
  'ontouchstart' in window;

// The keys each of the game's prompts asks for, as [label, key].
const digits = '1234567890'.split('').map((d) => [d, d]);
const kPromptKeys = {
  [PagePrompt.Controls]: [['K', 'k'], ['J', 'j']],
  [PagePrompt.Number]: [...digits, ['\u232B', 'Backspace'], ['Enter', 'Enter']],
  [PagePrompt.Name]: [['\u2328 Keyboard', 'keyboard'], ['\u232B', 'Backspace'], ['Enter', 'Enter']],
  [PagePrompt.Replay]: [['Y', 'y'], ['N', 'n']],
  [PagePrompt.Play]: [['Pause', 'Escape'], ['Quit', 'F10']],
};
let shownPrompt = PagePrompt.None;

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

// The controls for what the game asks for now (a PagePrompt).
export function showTouchKeys(kind) {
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
  byId('pad').hidden = kind !== PagePrompt.Play && kind !== PagePrompt.None;
  // The name for the top ten is typed on the device's own keyboard, which shows only while it is asked for.
  if (!touchScreen) return;
  if (kind === PagePrompt.Name) typing.focus();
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
      if (shownPrompt === PagePrompt.Name) typing.focus();
      return;
    }
    const across = Math.abs(dx) > Math.abs(dy);
    const key = across ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft') : (dy > 0 ? 'ArrowDown' : 'ArrowUp');
    sendKey(key, true);
    sendKey(key, false);
  });
  canvas.addEventListener('pointercancel', () => { start = null; });
}

// The page laid out for a touch screen, its controls live, and the game asked to say its prompts.
export function setUpTouch() {
  document.body.classList.add('touch');
  offerFullScreen();
  for (const button of document.querySelectorAll('#pad button')) holdable(button, button.dataset.key);
  watchSwipes();
  document.addEventListener('dblclick', (event) => event.preventDefault());
  call('leaper_follow_prompts', ['number'], [1]);
}
