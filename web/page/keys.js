// Text that comes without key events: an input method, a compose key, a device's own keyboard. The keys
// themselves reach the game through its own key events; this text lands in a field kept out of sight.
import { call, sendKey } from './host.js';
import { byId, canvas } from './layout.js';

export const typing = byId('typing');

// A key the game takes is kept from the browser (its keydown's default is prevented), so it never reaches the
// field; what the field receives came by no key event of the game's and is typed once, from its value.
function takeTyped() {
  const text = typing.value;
  typing.value = '';
  if (text) call('leaper_text', ['string'], [text]);
}

export function watchTyping() {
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
}

// Where there is a keyboard the field holds the focus, so that an input method has somewhere to write.
export function keepTypingFocused() {
  typing.focus();
  canvas.addEventListener('pointerup', () => typing.focus());
}
