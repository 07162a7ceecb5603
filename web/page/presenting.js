// The game's pictures on the canvas: the game asks for a frame when its screen changes, and presents it on the
// browser's next animation frame by drawing the picture it leaves in its memory.
import { hostAddress } from './host.js';
import { canvas } from './layout.js';

const context = canvas.getContext('2d', { alpha: false });
let framePending = false;
let image = null;
let firstFrameMs = null;    // when the first picture was drawn, on the page's clock
let frames = 0;

function present(frameTime) {
  framePending = false;
  const host = hostAddress();
  if (host) Module._leaper_present(host, frameTime);
}

export function requestFrame() {
  if (framePending) return;
  framePending = true;
  requestAnimationFrame(present);
}

// Draws the picture of RGBA bytes at `address` in the game's memory; whether it is the page's first.
export function drawPicture(address, width, height) {
  if (canvas.width !== width || canvas.height !== height || !image) {
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
  }
  image.data.set(new Uint8Array(Module.HEAPU8.buffer, address, width * height * 4));
  context.putImageData(image, 0, 0);
  const first = firstFrameMs === null;
  if (first) firstFrameMs = performance.now();
  frames++;
  return first;
}

export const firstFrameAt = () => firstFrameMs;
export const framesDrawn = () => frames;
