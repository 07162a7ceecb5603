// What the browser tests share: the web build served on a free loopback port, Debian's Chromium started
// headless through playwright-core (no browser is downloaded), the headless native build run on a script, and
// the colour screen's memory as the pixels a canvas shows.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const webBuild = process.env.LEAPER_WEB_BUILD || path.join(repo, 'build-web');
export const nativeBinary = process.env.LEAPER_BINARY || path.join(repo, 'build', 'leaper');
export const fixtures = path.join(repo, 'tests', 'fixtures');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the web build's folder on 127.0.0.1 at a port the system picks.
export async function serve(root = webBuild) {
  for (const file of ['index.html', 'leaper.js', 'page/numbers.js', 'game.js', 'game.wasm', 'sound-worklet.js'])
    if (!fs.existsSync(path.join(root, file))) throw new Error(`${root}/${file} is missing: run make web first`);
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

// Chromium without its network services, first-run set-up or updates; browsers' rule that sound starts only on
// a user's gesture is kept on, so that a page starting its sound too early shows here as it would for a player.
export async function launchBrowser({ env } = {}) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.LEAPER_CHROMIUM || '/usr/bin/chromium', args, env });
}

// A page with its errors collected; `init` (a function, or a function and its argument) runs in the page before
// its own scripts.
export async function openPage(context, url, { init } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (Array.isArray(init)) await page.addInitScript(init[0], init[1]);
  else if (init) await page.addInitScript(init);
  await page.goto(url);
  return { page, errors };
}

// The address of the page playing a script.
export function withScript(url, script) {
  return `${url}?script=${encodeURIComponent(script)}`;
}

// One scratch folder for the test process, in the temporary folder the environment names; every folder a test
// asks for is made inside it, and it goes, with everything in it, when the process exits, however the tests end.
let scratchRoot = null;
export function scratchFolder(prefix) {
  if (scratchRoot === null) {
    scratchRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'leaper-web-tests-'));
    process.on('exit', () => fs.rmSync(scratchRoot, { recursive: true, force: true }));
  }
  return fs.mkdtempSync(path.join(scratchRoot, prefix));
}

// Runs the native build with `args` in the folder `cwd`; returns its exit status (a failure to start it throws).
export async function runNative(args, cwd, { maxBuffer = 1024 * 1024 } = {}) {
  try {
    await promisify(execFile)(nativeBinary, args, { cwd, maxBuffer });
    return 0;
  } catch (error) {
    if (typeof error.code !== 'number') throw error;
    return error.code;
  }
}

// Runs the native build headless on a script in a fresh folder (with `files` copied in first, and `options` added
// to its command line); returns the folder and the exit status.
export async function runHeadless(script, files = {}, options = []) {
  const dir = scratchFolder('headless-');
  fs.writeFileSync(path.join(dir, 'run.script'), script);
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return { dir, status: await runNative(['--headless', '--script', 'run.script', ...options], dir) };
}

// The colour screen's four colours, and the 320 x 200 pixels its memory shows (even lines in the first bank,
// odd lines in the second, four pixels a byte, the leftmost in the top bits) as RGBA bytes.
const kPalette = [[0x00, 0x00, 0x00], [0x00, 0xAA, 0x00], [0xAA, 0x00, 0x00], [0xAA, 0x55, 0x00]];
export function pixelsOfVram(vram) {
  const out = new Uint8Array(320 * 200 * 4);
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const byte = vram[0x2000 * (y % 2) + 80 * Math.floor(y / 2) + Math.floor(x / 4)];
      const colour = kPalette[(byte >> (6 - 2 * (x % 4))) & 3];
      out.set([...colour, 255], 4 * (y * 320 + x));
    }
  }
  return out;
}

// The canvas's pixels as RGBA bytes, with its size.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, data: Array.from(image.data) };
  });
  return { width, height, data: Uint8Array.from(data) };
}

// A file of the page's file system, or null.
export function pageFile(page, name) {
  return page.evaluate((file) => {
    try {
      return Array.from(Module.FS.readFile(file));
    } catch (error) {
      return null;
    }
  }, name).then((bytes) => (bytes ? Uint8Array.from(bytes) : null));
}

// How many of two equal-sized pixel arrays' pixels differ.
export function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) ++count;
  return count;
}

// The frog as the game draws it: '#' pixels in colour 1, the rest of its 14 x 11 spot left as it was.
export const kFrogPicture = [
  '......##......', '#.#..####..#.#', '###.######.###', '.#..######..#.', '..#.######.#..', '...########...',
  '....######....', '..#.######.#..', '..##########..', '..#..####..#..', '###........###',
];

// Run in the page before its scripts: every picture the page draws is looked at as it is drawn, and
// window.frogFrames gets one entry per picture: whether the frog is drawn at (x, y), and whether something else
// (a car) shows in its spot around it, as it does only when the frog is lost on the road.
export function watchFrogAt({ x, y, frog }) {
  window.frogFrames = [];
  const hook = () => {
    if (!window.Module || !Module.leaper) {
      setTimeout(hook, 0);
      return;
    }
    const draw = Module.leaper.drawPicture;
    Module.leaper.drawPicture = (address, width, height) => {
      draw(address, width, height);
      const pixels = new Uint8Array(Module.HEAPU8.buffer, address, width * height * 4);
      const colour = (px, py) => {
        const i = 4 * (py * width + px);
        if (pixels[i] === 0 && pixels[i + 1] === 0xAA && pixels[i + 2] === 0) return 1;
        return pixels[i] + pixels[i + 1] + pixels[i + 2] === 0 ? 0 : 2;
      };
      let drawn = true;
      let covered = false;
      for (let r = 0; r < frog.length; ++r) {
        for (let c = 0; c < frog[r].length; ++c) {
          const v = colour(x + c, y + r);
          if (frog[r][c] === '#') drawn = drawn && v === 1;
          else covered = covered || v !== 0;
        }
      }
      window.frogFrames.push({ at: performance.now(), drawn, covered });
    };
  };
  hook();
}

// The game's prompt (PagePrompt's numbers: 1 controls, 2 a number, 3 a name, 4 play again, 5 the playfield) as
// the page's touch controls follow it, followed on a page without them too.
export async function followPrompts(page) {
  await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
  await page.evaluate(() => {
    window.promptShown = 0;
    const prompt = Module.leaper.prompt;
    Module.leaper.prompt = (kind) => {
      window.promptShown = kind;
      prompt(kind);
    };
    Module.ccall('leaper_follow_prompts', null, ['number', 'number'], [Module.leaper.host(), 1]);
  });
}

export function waitForPrompt(page, kind, timeout = 30000) {
  return page.waitForFunction((k) => window.promptShown === k, kind, { timeout });
}

export const finished = (page, timeout = 30000) => page.waitForFunction(() => Module.leaper.finished(), null, { timeout });

// Keeps hopping up (each press a new key) until the game asks for a name for the top ten: every frog is lost on
// the road or in the river, and the score is high enough for an empty table.
export async function hopUntilTheNameIsAsked(page, hop) {
  const end = Date.now() + 90000;
  while (await page.evaluate(() => window.promptShown) !== 3) {
    assert.ok(Date.now() < end, 'the game asks for a name within 90 s of hopping');
    await hop();
    await page.waitForTimeout(300);
  }
}

// The keyboard through the first prompts: K, then Enter for the skill and the speed, on to the playfield.
export async function startByKeyboard(page) {
  await page.keyboard.press('k');
  await waitForPrompt(page, 2);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  await waitForPrompt(page, 5);
}

// Run in the page before its scripts: every picture the page draws is noted in window.pictures as it is drawn,
// with the animation frame it was drawn in (frames counted by their time: the browser may run its callbacks twice
// for one) and whether the platform had just shown a flash; window.flashes holds the platform's counts of the
// flashes shown and dropped, as of the last picture.
export function watchPictures() {
  window.pictures = [];
  window.flashes = { shown: 0, dropped: 0 };
  let frames = 0;
  let lastTime = null;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    if (time !== lastTime) {
      lastTime = time;
      ++frames;
    }
    callback(time);
  });
  const hook = () => {
    if (!window.Module || !Module.leaper) {
      setTimeout(hook, 0);
      return;
    }
    const draw = Module.leaper.drawPicture;
    Module.leaper.drawPicture = (...args) => {
      const host = Module.leaper.host();
      const shown = Module._leaper_flashes_shown(host);
      window.pictures.push({ frame: frames, flash: shown > window.flashes.shown });
      window.flashes = { shown, dropped: Module._leaper_flashes_dropped(host) };
      return draw(...args);
    };
  };
  hook();
}

// A page that plays `recording` back (given as a share link), to its end, with its worklet's output kept and its
// pictures watched (watchPictures); `script` is its script of dumps. Browsers start sound on a gesture: a click,
// which a playback does not read, at once or (`soundWithTheGame`) once the game is there, as a player's first key
// comes.
export async function playBackInPage(context, url, recording, { script = null, soundWithTheGame = false,
  timeout = 60000 } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.addInitScript((dumps) => {
    window.leaperKeepSound = true;
    if (dumps) window.leaperScript = dumps;
  }, script);
  await page.addInitScript(watchPictures);
  await page.goto(`${url}#run=${zlib.deflateRawSync(recording).toString('base64url')}`);
  if (soundWithTheGame) await page.waitForFunction(() => Module.leaper && Module.leaper.host() !== 0);
  await page.mouse.click(2, 2);
  await page.waitForFunction(() => Module.leaper.soundState() === 'running');
  await page.waitForFunction(() => Module.leaper.finished(), null, { timeout, polling: 200 });
  return { page, errors };
}

// What the page's worklet has played, as 32-bit floats at 48 kHz.
export async function soundPlayed(page) {
  const text = await page.evaluate(async () => {
    const samples = await Module.leaper.soundKept();
    const bytes = new Uint8Array(samples.buffer);
    let out = '';
    for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(out);
  });
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}
