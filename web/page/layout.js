// The page's layout: its elements, the notes it shows under the screen, and the screen alone on the monitor.
export const byId = (id) => document.getElementById(id);
export const canvas = byId('screen');

// The field the page's keys and typed text go to, where the device has a keyboard (keys.js keeps it focused);
// null on a touch screen, where focusing it would open the device's keyboard.
export function typingTarget() {
  return document.body.classList.contains('touch') ? null : byId('typing');
}

// A note shows its text; an empty one is hidden.
export function note(id, text) {
  const element = byId(id);
  element.textContent = text;
  element.hidden = text === '';
}

// On a phone, a button puts the whole page (the screen with its controls) on the whole display, and takes it back.
export function offerFullScreen() {
  const button = byId('full-screen');
  button.hidden = false;
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen?.({ navigationUI: 'hide' })?.catch(() => {});
  });
  document.addEventListener('fullscreenchange', () => {
    button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
}

// Alt+Enter: the picture alone on the screen, as the window does it.
export function watchFullScreen() {
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !event.altKey || event.ctrlKey) return;
    event.preventDefault();
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas.requestFullscreen) canvas.requestFullscreen();
  });
}
