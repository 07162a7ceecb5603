// The game as the page knows it: the platform's address in the game's memory (0 when there is none), the
// game's sleeps, the calls into it that take text, and whether its run has ended.
let host = 0;
let ended = false;
let wakeUp = null;          // ends the game's current sleep
let sleepTimer = 0;
const afterSleep = [];      // to run once the game sleeps again

export const hostAddress = () => host;
export function setHost(address) {
  host = address;
}

// What waited for the game to sleep again (or its run to end) runs once control is back with the browser.
function runAfterSleep() {
  if (afterSleep.length) queueMicrotask(() => afterSleep.splice(0).forEach((run) => run()));
}

export const runEnded = () => ended;
export function endRun() {
  ended = true;
  runAfterSleep();
}

// Sleeps `ms` milliseconds (until woken when negative).
export function sleep(ms) {
  runAfterSleep();
  return new Promise((resolve) => {
    wakeUp = resolve;
    if (ms >= 0) sleepTimer = setTimeout(wake, ms);
  });
}

// Ends the current sleep early: a key has arrived, or the game has a call to answer.
export function wake() {
  clearTimeout(sleepTimer);
  const resolve = wakeUp;
  wakeUp = null;
  if (resolve) resolve();
}

// Wakes the game and runs `run` once it sleeps again (or once its run has ended).
export function wakeThen(run) {
  if (ended) {
    run();
    return;
  }
  afterSleep.push(run);
  wake();
}

// The game's calls that take text, through ccall (which copies the text into the game's memory).
export function call(name, types, args) {
  if (host) Module.ccall(name, null, ['number', ...types], [host, ...args]);
}
export const sendKey = (key, down) => call('leaper_key', ['string', 'number'], [key, down ? 1 : 0]);
