// The browser build in headless Chromium: the page shows what the headless build's dumps hold, typed keys reach
// the game and start the sound, the score file lives in the browser's storage across reloads and moves to and
// from the disk, and the page plays on where the browser has no sound.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  canvasPixels, differingPixels, fixtures, launchBrowser, openPage, pageFile, pixelsOfVram, runHeadless, serve,
  withScript,
} from './harness.mjs';

// K, then Enter for the skill level: the skill prompt and the speed prompt stand still, so the real-time page
// and the virtual-time headless run show the same screen at these moments.
const kPromptScript = [
  '300 "k"',
  '1500 vram skill.vram',
  '2000 Enter',
  '3000 vram speed.vram',
].join('\n') + '\n';

// A whole short game: keyboard, default skill and speed, abort at once, no second game; the table is written.
const kGameScript = ['300 "k"', '1300 Enter', '2300 Enter', '4000 F10', '7000 "n"'].join('\n') + '\n';

let server;
let browser;
let native;

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  native = await runHeadless(kPromptScript);
  assert.equal(native.status, 3, 'the headless run ends when its script has no key left');
});

after(async () => {
  await browser?.close();
  await server?.close();
});

function nativeFile(run, name) {
  return new Uint8Array(fs.readFileSync(path.join(run.dir, name)));
}

// Waits until the canvas shows `expected` (RGBA of 320 x 200); fails with the number of pixels that differ.
async function canvasShows(page, expected, timeout = 5000) {
  const end = Date.now() + timeout;
  let differing = Infinity;
  for (;;) {
    const canvas = await canvasPixels(page);
    if (canvas.width === 320 && canvas.height === 200) {
      differing = differingPixels(canvas.data, expected);
      if (differing === 0) return;
    }
    if (Date.now() > end) break;
    await page.waitForTimeout(50);
  }
  assert.fail(`the canvas differs from the expected screen in ${differing} pixels`);
}

async function waitForPageFile(page, name, timeout = 15000) {
  await page.waitForFunction((file) => {
    try {
      Module.FS.stat(file);
      return true;
    } catch (error) {
      return false;
    }
  }, name, { timeout });
  return pageFile(page, name);
}

describe('the web page', { timeout: 120000 }, () => {
  test('at the same moments of a script the page holds and shows what the headless build dumps', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, withScript(server.url, kPromptScript));
    for (const name of ['skill.vram', 'speed.vram']) {
      const expected = nativeFile(native, name);
      const web = await waitForPageFile(page, `/dumps/${name}`);
      assert.deepEqual(web, expected, `${name}: the page's screen memory equals the headless build's`);
    }
    // The speed prompt stands still: the canvas shows its memory pixel for pixel.
    await canvasShows(page, pixelsOfVram(nativeFile(native, 'speed.vram')));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a game started on a given clock (?clock=) has the lanes that clock gives headless', async () => {
    // The lanes are laid out from the clock when the settings are answered; the dump falls between two of their
    // moves.
    const script = ['300 "k"', '1300 Enter', '2300 Enter', '3650 vram lanes.vram'].join('\n') + '\n';
    const onClock = await runHeadless(script, {}, ['--clock', '00:12:34.00']);
    const onAnother = await runHeadless(script, {}, ['--clock', '00:40:00.00']);
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, withScript(server.url, script) + '&clock=00%3A12%3A34.00');
    const web = await waitForPageFile(page, '/dumps/lanes.vram');
    assert.deepEqual(web, nativeFile(onClock, 'lanes.vram'));
    assert.notDeepEqual(web, nativeFile(onAnother, 'lanes.vram'), 'another clock lays out other lanes');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('typed keys reach the game, and the first of them starts the sound', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    // Until a key or a click nothing plays, and the page says how to start it.
    assert.equal(await page.evaluate(() => Module.leaper.soundState()), 'off');
    assert.equal(await page.locator('#sound-note').isVisible(), true);
    assert.match(await page.locator('#sound-note').textContent(), /click or press a key to start sound/i);

    await page.keyboard.press('k');
    await canvasShows(page, pixelsOfVram(nativeFile(native, 'skill.vram')));
    await page.waitForFunction(() => Module.leaper.soundState() === 'running' && Module.leaper.soundAnswers() > 0);
    assert.equal(await page.locator('#sound-note').isVisible(), false);

    await page.keyboard.press('Enter');
    await canvasShows(page, pixelsOfVram(nativeFile(native, 'speed.vram')));

    // The playfield: the lanes move, so the picture keeps changing.
    await page.keyboard.press('Enter');
    const framesAtStart = await page.evaluate(() => Module.leaper.frames);
    await page.waitForTimeout(2000);
    const framesLater = await page.evaluate(() => Module.leaper.frames);
    assert.ok(framesLater - framesAtStart >= 4, `the playfield moves (${framesLater - framesAtStart} frames in 2 s)`);
    if (process.env.LEAPER_SCREENSHOT) await page.screenshot({ path: process.env.LEAPER_SCREENSHOT });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a key held down repeats at the pace of the PC keyboard, not of the browser', async () => {
    // The script only reads the screen back, late enough for the keys the test holds down by hand.
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, withScript(server.url, '4000 text skill.txt\n'));
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    await page.keyboard.press('k');
    await page.waitForTimeout(800);
    // Held 1.2 s with a single key-down event: the first 1, then repeats from 0.5 s on, about eleven a second.
    await page.keyboard.down('1');
    await page.waitForTimeout(1200);
    await page.keyboard.up('1');
    const text = Buffer.from(await waitForPageFile(page, '/dumps/skill.txt')).toString('latin1');
    const line = text.split('\n').find((l) => l.includes('Skill Level'));
    const ones = (line.match(/\]: (1*)/) || ['', ''])[1].length;
    assert.ok(ones >= 7 && ones <= 10, `the held 1 gave ${ones} characters: ${JSON.stringify(line)}`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the score file is kept byte for byte across reloads and moves between the disk and the browser',
    async () => {
      const table = fs.readFileSync(path.join(fixtures, 'scores', 'table.SCO'));
      const expected = await runHeadless(kGameScript, { 'leaper.SCO': table });
      assert.equal(expected.status, 0);
      const written = nativeFile(expected, 'leaper.SCO');

      const context = await browser.newContext();
      const { page, errors } = await openPage(context, server.url);
      await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
      // A table loaded from disk is stored, and the page starts again on it.
      const reloaded = page.waitForEvent('load');
      await page.setInputFiles('#upload', { name: 'table.SCO', mimeType: 'application/octet-stream', buffer: table });
      await reloaded;
      await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
      assert.deepEqual(await pageFile(page, '/leaper/leaper.SCO'), new Uint8Array(table));

      // A game on that table writes what the Linux build writes.
      await page.goto(withScript(server.url, kGameScript));
      await page.waitForFunction(() => Module.leaper.finished(), null, { timeout: 20000 });
      assert.match(await page.locator('#status').textContent(), /has ended/);
      assert.deepEqual(await pageFile(page, '/leaper/leaper.SCO'), written);

      // After a reload the browser's storage still holds it, and the download hands out the same bytes.
      await page.goto(server.url);
      await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
      assert.deepEqual(await pageFile(page, '/leaper/leaper.SCO'), written);
      const download = page.waitForEvent('download');
      await page.click('#download');
      const file = await download;
      assert.equal(file.suggestedFilename(), 'leaper.SCO');
      assert.deepEqual(new Uint8Array(fs.readFileSync(await file.path())), written);
      assert.equal(await page.evaluate(() => Module.leaper.storageKept()), true);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('with no audio device the page plays on', async () => {
    // No sound server to reach and no sound card: the browser has no output device at all.
    const env = { ...process.env, PULSE_SERVER: 'unix:/nonexistent/pulse', ALSA_CONFIG_PATH: '/dev/null' };
    const deviceless = await launchBrowser({ env });
    try {
      const context = await deviceless.newContext();
      const { page, errors } = await openPage(context, withScript(server.url, kPromptScript));
      await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
      await page.keyboard.press('Shift');
      await page.waitForFunction(() => ['running', 'unavailable'].includes(Module.leaper.soundState()));
      const web = await waitForPageFile(page, '/dumps/speed.vram');
      assert.deepEqual(web, nativeFile(native, 'speed.vram'));
      await canvasShows(page, pixelsOfVram(nativeFile(native, 'speed.vram')));
      assert.deepEqual(errors, []);
    } finally {
      await deviceless.close();
    }
  });

  test('without sound in the browser the page says so and the game plays on', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, withScript(server.url, kPromptScript), {
      init: () => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      },
    });
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => Module.leaper.soundState() === 'unavailable');
    assert.match(await page.locator('#sound-note').textContent(), /no sound/i);
    const web = await waitForPageFile(page, '/dumps/speed.vram');
    assert.deepEqual(web, nativeFile(native, 'speed.vram'));
    assert.deepEqual(errors, []);
    await context.close();
  });
});
