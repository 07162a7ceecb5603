// The player's settings: the sound muted or not, its loudness, and the extra hop keys (W A S D), each off until
// the player sets it. The browser keeps them in its local storage as the same text the window keeps in its
// settings file; the game reads and writes that text (platform/live/settings), the page shows it in its controls.
import { call } from './host.js';
import { byId, typingTarget } from './layout.js';

const kSettingsKey = 'leaper-settings';
let changed = false;        // the player has changed a setting in this visit: keep the text

// The stored settings, handed to the game once it can take them.
export function applyStoredSettings() {
  let text = '';
  try {
    text = localStorage.getItem(kSettingsKey) || '';
  } catch (error) {
    // a browser that keeps nothing: every setting stays off
  }
  call('leaper_apply_settings', ['string'], [text]);
}

// The game's word on the settings as they now stand: shown in the controls, and kept once the player has changed
// one.
export function showSettings(text, mute, volume, hops) {
  const button = byId('mute');
  button.setAttribute('aria-pressed', String(mute));
  button.textContent = mute ? 'Sound off' : 'Sound on';
  byId('volume').value = String(volume);
  byId('wasd').checked = hops;
  if (!changed) return;
  try {
    localStorage.setItem(kSettingsKey, text);
  } catch (error) {
    // kept for this visit only
  }
}

function change(name, value) {
  changed = true;
  call('leaper_change_setting', ['string', 'string'], [name, value]);
  // The keys go back to the game, not to the control just used.
  typingTarget()?.focus();
}

export function watchSettings() {
  byId('mute').addEventListener('click', () =>
    change('mute', byId('mute').getAttribute('aria-pressed') === 'true' ? 'off' : 'on'));
  byId('volume').addEventListener('change', () => change('volume', byId('volume').value));
  byId('wasd').addEventListener('change', () => change('hop-keys', byId('wasd').checked ? 'wasd' : 'none'));
}
