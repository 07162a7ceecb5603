// The page for every player in headless Chromium: the dying frog flashes, text from an input method reaches the
// top ten, touch controls and gamepads play, the page plays offline, and runs leave the page as recordings and
// links that play back here and on Linux.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  finished, fixtures, followPrompts, hopUntilTheNameIsAsked, kFrogPicture, launchBrowser, nativeBinary, openPage,
  pageFile, scratchFolder, serve, startByKeyboard, waitForPrompt, watchFrogAt, webBuild, withScript,
} from './harness.mjs';

// The frog's spot on the start strip and on the road's first lane, where a hop up from the start lands.
const kStartSpot = { x: 120, y: 12 * 12 + 23 };
const kRoadSpot = { x: 120, y: 11 * 12 + 23 };

let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A short game with a score: keyboard, default skill and speed, one hop up, then an abort. The cars stand where
// the time of day puts them, so the frog may be lost at once; a lost frog's sequence takes the keys typed during
// it, so F10 is pressed until one is taken (later ones go unheeded by the question that follows), then N.
const kShortGame = ['300 "k"', '1300 Enter', '2300 Enter', '2800 Up', '4000 F10', '6500 F10', '9000 F10', '12000 "n"']
  .join('\n') + '\n';

// The recorded run's bytes from the page's download button.
async function downloadedRun(page) {
  const download = page.waitForEvent('download');
  await page.click('#download-run');
  return fs.readFileSync(await (await download).path());
}

// A pad as the Gamepad API shows it, standard mapping, run in the page before its scripts; the test moves it
// through window.fakePad.
function fakeGamepad() {
  window.fakePad = { index: 0, id: 'Test Pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  window.fakePads = [window.fakePad];
  navigator.getGamepads = () => window.fakePads;
}
// The standard mapping's buttons.
const kPadA = 0;
const kPadB = 1;
const kPadStart = 9;
const kPadUp = 12;
const kPadDown = 13;

// A button of the fake pad pressed and released, each held long enough for the page's poll to see it.
async function padPress(page, button) {
  await page.evaluate((b) => { window.fakePad.buttons[b] = { pressed: true, value: 1 }; }, button);
  await page.waitForTimeout(100);
  await page.evaluate((b) => { window.fakePad.buttons[b] = { pressed: false, value: 0 }; }, button);
  await page.waitForTimeout(100);
}

describe('the page for every player', { timeout: 180000 }, () => {
  test('the dying frog is shown for one frame at each of its 21 flashes', async () => {
    const context = await browser.newContext();
    const script = ['300 "k"', '1300 Enter', '2300 Enter', '2800 Up'].join('\n') + '\n';
    const { page, errors } = await openPage(context, withScript(server.url, script),
      { init: [watchFrogAt, { ...kRoadSpot, frog: kFrogPicture }] });
    // The frog stands on the road until a car reaches it (its spot stays clear while it stands), then flashes
    // over the car while the lanes stand still: frames with the frog drawn over something else are the flashes.
    await page.waitForFunction(() => {
      const flashes = window.frogFrames.filter((f) => f.drawn && f.covered);
      return flashes.length > 0 && performance.now() - flashes[flashes.length - 1].at > 1500;
    }, null, { timeout: 30000 });
    const frames = await page.evaluate(() => window.frogFrames);
    const flashes = frames.filter((f) => f.drawn && f.covered);
    assert.equal(flashes.length, 21, 'frames with the dying frog');
    // Each flash is one frame, with the frog gone in the frame after it.
    const first = frames.indexOf(frames.find((f) => f.drawn && f.covered));
    for (let i = first; i < first + 42; i += 2) {
      assert.ok(frames[i].drawn && frames[i].covered, `frame ${i - first} of the death shows the frog`);
      assert.ok(!frames[i + 1].drawn, `frame ${i - first + 1} of the death does not`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a name typed through an input method is stored in the top ten in the PC\'s characters', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    await followPrompts(page);
    await startByKeyboard(page);
    await hopUntilTheNameIsAsked(page, () => page.keyboard.press('ArrowUp'));
    // Text that comes as input events alone, with no key events: what an input method or a compose key gives.
    await page.keyboard.insertText('Zoë Núñez');
    await page.waitForTimeout(200);
    await page.keyboard.press('Enter');
    await waitForPrompt(page, 4);
    await page.keyboard.press('n');
    await finished(page);
    const table = await pageFile(page, '/leaper/leaper.SCO');
    const name = Buffer.from([0x5A, 0x6F, 0x89, 0x20, 0x4E, 0xA3, 0xA4, 0x65, 0x7A]);  // Zoë Núñez in code page 437
    assert.ok(Buffer.from(table).includes(name), `the table holds the name: ${Buffer.from(table).toString('latin1')}`);
    assert.ok(!Buffer.from(table).includes(Buffer.from('Zo\x89\x89', 'latin1')), 'each character once');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('on a touch screen, taps on the controls (and a swipe) play a game to its end and answer every prompt', async () => {
    const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    const { page, errors } = await openPage(context, server.url,
      { init: [watchFrogAt, { ...kRoadSpot, frog: kFrogPicture }] });
    await page.waitForFunction(() => document.body.classList.contains('touch') && Module.leaper.host() !== 0);
    await followPrompts(page);
    const tap = async (key) => {
      const box = await page.locator(`#touch button[data-key="${key}"]`).boundingBox();
      assert.ok(box, `a control for ${key} is shown`);
      assert.ok(box.width >= 40 && box.height >= 40, `the control for ${key} is big enough for a thumb`);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    await tap('k');
    await waitForPrompt(page, 2);
    await tap('2');
    await tap('Enter');
    await page.waitForTimeout(300);
    await tap('Enter');
    await waitForPrompt(page, 5);
    assert.ok(await page.locator('#touch button[data-key="Escape"]').isVisible(), 'Esc is offered in play');
    // A swipe up the screen is a hop up: the frog shows on the road.
    const screen = await page.locator('#screen').boundingBox();
    const session = await context.newCDPSession(page);
    const x = screen.x + screen.width / 2;
    const swipe = [screen.y + screen.height * 0.7, screen.y + screen.height * 0.5, screen.y + screen.height * 0.3];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: swipe[0] }] });
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: swipe[1] }] });
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: swipe[2] }] });
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => window.frogFrames.some((f) => f.drawn), null, { timeout: 10000 });
    await hopUntilTheNameIsAsked(page, () => tap('ArrowUp'));
    // The name is typed on the device's own keyboard, which the page opens by focusing its text field.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.keyboard.insertText('ANN');
    await tap('Enter');
    await waitForPrompt(page, 4);
    await tap('n');
    await finished(page);
    assert.match(await page.locator('#status').textContent(), /has ended/);
    const table = Buffer.from(await pageFile(page, '/leaper/leaper.SCO'));
    assert.ok(table.includes(Buffer.from('ANN')), table.toString('latin1'));
    // Nothing of the page scrolls, zooms or selects under a finger.
    const style = await page.evaluate(() => {
      const s = getComputedStyle(document.body);
      return { touchAction: s.touchAction, userSelect: s.userSelect || s.webkitUserSelect,
        scrolls: document.scrollingElement.scrollHeight > innerHeight };
    });
    assert.deepEqual(style, { touchAction: 'none', userSelect: 'none', scrolls: false });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('on a phone the screen stands still from the first frame on, in both orientations, with Pause and Quit in play',
    async () => {
      for (const viewport of [{ width: 844, height: 390 }, { width: 390, height: 844 }]) {
        const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport });
        const { page, errors } = await openPage(context, server.url);
        await page.waitForFunction(() => document.body.classList.contains('touch') && Module.leaper.host() !== 0);
        await followPrompts(page);
        const screen = () => page.locator('#screen').boundingBox();
        const tap = async (key) => {
          const box = await page.locator(`#touch button[data-key="${key}"]`).boundingBox();
          await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        };
        const first = await screen();
        await tap('k');
        await waitForPrompt(page, 2);
        await page.waitForTimeout(200);
        assert.deepEqual(await screen(), first, `${viewport.width} x ${viewport.height}: the skill prompt`);
        await tap('Enter');
        await page.waitForTimeout(300);
        await tap('Enter');
        await waitForPrompt(page, 5);
        await page.waitForTimeout(200);
        assert.deepEqual(await screen(), first, `${viewport.width} x ${viewport.height}: in play`);
        assert.deepEqual(await page.locator('#keys button').allTextContents(), ['Pause', 'Quit']);
        assert.ok(await page.locator('#full-screen').isVisible(), 'a full-screen button');
        // The game's pause shows beside the screen, and the screen stays where it is.
        await tap('Escape');
        await page.waitForFunction(() => !document.getElementById('pause-note').hidden, null, { timeout: 5000 })
          .catch(() => {});
        assert.deepEqual(await screen(), first, `${viewport.width} x ${viewport.height}: in the pause`);
        assert.deepEqual(errors, []);
        await context.close();
      }
    });

  test('without a touch screen no touch controls are shown', async () => {
    const context = await browser.newContext();
    const { page } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.host() !== 0);
    assert.equal(await page.locator('#touch').isVisible(), false);
    await context.close();
  });

  test('a gamepad is the joystick: J works, its buttons answer the prompts and pause, its stick hops the frog', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url, {
      init: [({ x, y, frog }) => {
        // A pad as the Gamepad API shows it, standard mapping; the test moves it through window.fakePad.
        window.fakePad = { index: 0, id: 'Test Pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
        window.fakePads = [window.fakePad];
        navigator.getGamepads = () => window.fakePads;
        window.frogFrames = [];
        const hook = () => {
          if (!window.Module || !Module.leaper) return setTimeout(hook, 0);
          const draw = Module.leaper.drawPicture;
          Module.leaper.drawPicture = (address, width, height) => {
            draw(address, width, height);
            const px = new Uint8Array(Module.HEAPU8.buffer, address, width * height * 4);
            const green = (cx, cy) => px[4 * (cy * width + cx) + 1] === 0xAA && px[4 * (cy * width + cx)] === 0;
            window.frogFrames.push(frog.every((row, r) => [...row].every((c, k) => c !== '#' || green(x + k, y + r))));
          };
        };
        hook();
      }, { ...kRoadSpot, frog: kFrogPicture }],
    });
    await followPrompts(page);
    // The title, as the window's, names no control before one is chosen.
    assert.equal(await page.title(), 'Leaper');
    const press = async (button) => {
      await page.evaluate((b) => { window.fakePad.buttons[b] = { pressed: true, value: 1 }; }, button);
      await page.waitForTimeout(100);
      await page.evaluate((b) => { window.fakePad.buttons[b] = { pressed: false, value: 0 }; }, button);
      await page.waitForTimeout(100);
    };
    await page.keyboard.press('j');
    await waitForPrompt(page, 2);
    // At a number the title names the digit the pad offers, too.
    await page.waitForFunction(() => document.title === 'Leaper - joystick: Test Pad - Up/down: 1; A types it; ' +
      'B deletes; Start enters');
    await press(9);  // Start: Enter for the skill
    await press(9);  // and for the speed
    await waitForPrompt(page, 5);
    assert.equal(await page.evaluate(() => window.frogFrames.some((f) => f)), false, 'the frog starts on the strip');
    // The stick pushed up: the frog hops onto the road.
    await page.evaluate(() => { window.fakePad.axes[1] = -1; });
    await page.waitForFunction(() => window.frogFrames.some((f) => f), null, { timeout: 10000 });
    await page.evaluate(() => { window.fakePad.axes[1] = 0; });
    // Back is Esc: the game pauses, and the title says so until a key goes on.
    // A key pressed while the frog dies is cleared with the screen, so Back is pressed until a tick reads it.
    const paused = () => page.evaluate(() => document.title === 'Leaper - paused (any key goes on)');
    for (let tries = 0; tries < 20 && !(await paused()); ++tries) {
      await press(8);
      await page.waitForFunction(() => document.title === 'Leaper - paused (any key goes on)', null,
        { timeout: 1000 }).catch(() => {});
    }
    assert.equal(await paused(), true, 'Back pauses the game');
    await page.keyboard.press('x');
    await page.waitForFunction(() => document.title === 'Leaper - joystick: Test Pad');
    // The pad unplugged: the keyboard steers again, and the frog stands still.
    await page.evaluate(() => { window.fakePads = []; });
    await page.waitForFunction(() => document.title === 'Leaper - joystick: keyboard');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a gamepad alone plays a whole game: the choice, the settings, the name typed letter by letter, the end',
    async () => {
      const context = await browser.newContext();
      const { page, errors } = await openPage(context, server.url, { init: fakeGamepad });
      await followPrompts(page);
      const padNote = () => page.locator('#pad-note').textContent();
      // The pad is seen at once, and its note says what A and X do at the first prompt.
      await page.waitForFunction(() => /A: play with the gamepad/.test(document.getElementById('pad-note').textContent));
      await padPress(page, kPadA);
      await waitForPrompt(page, 2);
      // The skill by the D-pad: 1 is offered first, up makes it 2, A types it, Start enters it; Start alone keeps
      // the speed.
      await padPress(page, kPadUp);
      await page.waitForFunction(() => /Up\/down: 2;/.test(document.getElementById('pad-note').textContent));
      await padPress(page, kPadA);
      await padPress(page, kPadStart);
      await padPress(page, kPadStart);
      await waitForPrompt(page, 5);
      assert.match(await padNote(), /Y aborts the game/);
      // The stick held up: every frog is lost on the road or in the river, with points enough for the top ten.
      await page.evaluate(() => { window.fakePad.axes[1] = -1; });
      await waitForPrompt(page, 3, 120000);
      await page.evaluate(() => { window.fakePad.axes[1] = 0; });
      // The name, arcade style: up to B and type it, down to A and type it, a wrong C typed and deleted.
      await padPress(page, kPadUp);
      await padPress(page, kPadA);
      assert.match(await padNote(), /Up\/down: B;/);
      assert.match(await page.title(), /Up\/down: B; A types it/, 'the letter offered is in the title too');
      await padPress(page, kPadDown);
      await padPress(page, kPadA);
      await padPress(page, kPadUp);
      await padPress(page, kPadUp);
      await padPress(page, kPadA);
      await padPress(page, kPadB);
      await padPress(page, kPadStart);
      await waitForPrompt(page, 4);
      assert.match(await padNote(), /A: play again \(Y\); B: end \(N\)/);
      await padPress(page, kPadB);
      await finished(page);
      const table = Buffer.from(await pageFile(page, '/leaper/leaper.SCO'));
      assert.ok(table.includes(Buffer.from('BA\r\n')), table.toString('latin1'));
      assert.ok(!table.includes(Buffer.from('BAC')), 'the C was deleted');
      // The game's skill was the pad's 2: its score starts from level 2's 4450.
      const [score] = await page.evaluate(() => Module.leaper.scores());
      assert.ok(score >= 4450, `a skill 2 score: ${score}`);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('a pause shows its notice beside the canvas in the next animation frame, and goes with the pause', async () => {
    const context = await browser.newContext();
    const script = ['300 "k"', '1300 Enter', '2300 Enter', '3000 Esc', '5000 "x"'].join('\n') + '\n';
    const { page, errors } = await openPage(context, withScript(server.url, script), {
      init: () => {
        // Every animation frame notes whether the notice shows; the game's word of its pause notes the frame
        // count at that moment.
        window.pauseLog = { frames: [], told: [] };
        const frame = () => {
          const note = document.getElementById('pause-note');
          window.pauseLog.frames.push(note !== null && !note.hidden && note.getBoundingClientRect().height > 0);
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const hook = () => {
          if (!window.Module || !Module.leaper) return setTimeout(hook, 0);
          const paused = Module.leaper.paused;
          Module.leaper.paused = (on) => {
            window.pauseLog.told.push({ on, frame: window.pauseLog.frames.length });
            paused(on);
          };
        };
        hook();
      },
    });
    await page.waitForFunction(() => window.pauseLog.told.length === 2, null, { timeout: 30000 });
    const { frames, told } = await page.evaluate(() => window.pauseLog);
    assert.deepEqual(told.map((t) => t.on), [true, false]);
    // The frame drawn after the game paused shows the notice, and every frame until it went on.
    assert.equal(frames[told[0].frame], true, 'the next frame shows the notice');
    assert.ok(frames.slice(told[0].frame, told[1].frame).every((shown) => shown));
    assert.equal(frames[told[0].frame - 1], false, 'not before the pause');
    assert.equal(frames[told[1].frame], false, 'gone in the frame after the game went on');
    // Outside the canvas: none of the game's pixels is covered.
    await page.evaluate(() => Module.leaper.paused(true));
    const boxes = await page.evaluate(() => [document.getElementById('pause-note'), document.getElementById('screen')]
      .map((e) => { const r = e.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; }));
    const [note, canvas] = boxes;
    assert.ok(note.top >= canvas.bottom || note.bottom <= canvas.top || note.left >= canvas.right ||
      note.right <= canvas.left, `the notice ${JSON.stringify(note)} is outside the canvas ${JSON.stringify(canvas)}`);
    assert.match(await page.locator('#pause-note').textContent(), /Paused \u2014 any key goes on/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the top ten kept in the browser shows beside the game without playing', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.host() !== 0);
    assert.equal(await page.locator('#top-ten-list').textContent(), 'No scores yet.');
    const loaded = page.waitForEvent('load');
    await page.setInputFiles('#upload', { name: 'table.SCO', mimeType: 'application/octet-stream',
      buffer: fs.readFileSync(path.join(fixtures, 'scores', 'table.SCO')) });
    await loaded;
    await page.waitForFunction(() => document.querySelectorAll('#top-ten-list li').length > 1);
    await page.click('#top-ten summary');
    const entries = await page.locator('#top-ten-list li').allTextContents();
    // As --scores prints the same file: the game's own reading of it.
    assert.deepEqual(entries.slice(0, 3), ['   1200  ANN', '    900    LEADING', '    850  SMITH, J.']);
    assert.match(await page.locator('#top-ten summary').textContent(), /best: ANN 1200/);
    assert.ok(await page.locator('#top-ten-list').isVisible());
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('mute, volume and the extra hop keys are kept in the browser as the window keeps them, and W hops', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url,
      { init: [watchFrogAt, { ...kRoadSpot, frog: kFrogPicture }] });
    await page.waitForFunction(() => Module.leaper.host() !== 0);
    await page.waitForFunction(() => document.getElementById('mute').textContent === 'Sound on');
    const controls = () => page.evaluate(() => ({
      mute: document.getElementById('mute').getAttribute('aria-pressed'),
      volume: document.getElementById('volume').value,
      wasd: document.getElementById('wasd').checked,
      kept: localStorage.getItem('leaper-settings'),
    }));
    assert.deepEqual(await controls(), { mute: 'false', volume: '50', wasd: false, kept: null }, 'all off at first');
    await page.click('#mute');
    await page.evaluate(() => {
      const slider = document.getElementById('volume');
      slider.value = '70';
      slider.dispatchEvent(new Event('change'));
    });
    await page.check('#wasd');
    const kept = '# Leaper settings\nmute on\nvolume 70\nhop-keys wasd\n';
    await page.waitForFunction((text) => localStorage.getItem('leaper-settings') === text, kept);
    await page.reload();
    await page.waitForFunction(() => Module.leaper.host() !== 0 && document.getElementById('wasd').checked);
    assert.deepEqual(await controls(), { mute: 'true', volume: '70', wasd: true, kept });
    // In play W is a hop up: the frog shows on the road.
    await followPrompts(page);
    await startByKeyboard(page);
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => window.frogFrames.some((f) => f.drawn)), false, 'on the strip still');
    await page.keyboard.press('w');
    await page.waitForFunction(() => window.frogFrames.some((f) => f.drawn), null, { timeout: 10000 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('after a first visit the page loads and plays with the network cut', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1);
    assert.match(caches[0], /^leaper-\d+\.\d+\.\d+-[0-9a-f]{16}$/);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    await page.keyboard.press('k');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    const frames = await page.evaluate(() => Module.leaper.frames);
    await page.waitForTimeout(1500);
    assert.ok(await page.evaluate(() => Module.leaper.frames) > frames + 2, 'the lanes move offline');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a new build replaces the cached one on the next visit', async () => {
    // A copy of the build whose worker names another cache, as a new build's does.
    const root = scratchFolder('build-');
    fs.cpSync(webBuild, root, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
    const local = await serve(root);
    try {
      const context = await browser.newContext();
      const { page } = await openPage(context, local.url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
      const [old] = await page.evaluate(() => caches.keys());
      const worker = path.join(root, 'service-worker.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(old, 'leaper-9.9.9-0123456789abcdef'));
      fs.writeFileSync(path.join(root, 'leaper.js'), fs.readFileSync(path.join(root, 'leaper.js'), 'utf8') +
        '\nwindow.newBuild = true;\n');
      // The visit after the build changed fetches the new worker, which caches the new files and drops the old.
      await page.reload();
      const end = Date.now() + 15000;
      for (;;) {
        const done = await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return registration.active?.state === 'activated' &&
            (await caches.keys()).join() === 'leaper-9.9.9-0123456789abcdef';
        });
        if (done) break;
        assert.ok(Date.now() < end, 'the new worker takes over within 15 s');
        await page.waitForTimeout(200);
      }
      // The next visit is of the new build.
      await page.reload();
      assert.equal(await page.evaluate(() => window.newBuild), true, 'the page is the new build\'s');
      await context.close();
    } finally {
      await local.close();
      fs.rmSync(root, { recursive: true, force: true });
    }
  });

  test('a share link made by the page plays the run back to the same final score', async () => {
    const context = await browser.newContext();
    const script = kShortGame;
    const { page, errors } = await openPage(context, withScript(server.url, script));
    await finished(page);
    const scores = await page.evaluate(() => Module.leaper.scores());
    assert.equal(scores.length, 1);
    await page.click('#share');
    await page.waitForFunction(() => !document.getElementById('share-link').hidden);
    const link = await page.locator('#share-link').inputValue();
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#run=[\w-]+$/, 'the address without its script, and the run');
    const shared = await openPage(context, link);
    await finished(shared.page);
    assert.deepEqual(await shared.page.evaluate(() => Module.leaper.scores()), scores);
    assert.match(await shared.page.locator('#status').textContent(), /has ended/);
    assert.deepEqual([...errors, ...shared.errors], []);
    await context.close();
  });

  test('a playback watched at 8x, as fast as can be, or paused and stepped ends as at 1x', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, withScript(server.url, kShortGame));
    await finished(page);
    assert.equal(await page.locator('#play-again').isVisible(), true, 'the end offers to play again');
    await page.click('#share');
    await page.waitForFunction(() => !document.getElementById('share-link').hidden);
    const link = await page.locator('#share-link').inputValue();
    // Each watch of the run: its pace chosen at once, then what the run ended with.
    const watch = async (choose) => {
      const shown = await openPage(context, link);
      await shown.page.waitForFunction(() => !document.getElementById('watch').hidden);
      const began = Date.now();
      await choose(shown.page);
      await finished(shown.page, 60000);
      const outcome = {
        scores: await shown.page.evaluate(() => Module.leaper.scores()),
        status: await shown.page.locator('#status').textContent(),
        table: Array.from(await pageFile(shown.page, '/played/leaper.SCO') || []),
      };
      assert.deepEqual(shown.errors, []);
      await shown.page.close();
      return { outcome, seconds: (Date.now() - began) / 1000 };
    };
    const once = await watch(async () => {});
    assert.ok(once.outcome.table.length > 0, 'the played run saved its table');
    assert.match(once.outcome.status, /has ended/);
    const eight = await watch((p) => p.click('#watch [data-pace="8"]'));
    const fastest = await watch((p) => p.click('#watch [data-pace="-1"]'));
    assert.deepEqual(eight.outcome, once.outcome);
    assert.deepEqual(fastest.outcome, once.outcome);
    assert.ok(once.seconds > 10, `1x takes the run's own 12 s: ${once.seconds}`);
    assert.ok(fastest.seconds < once.seconds / 2, `as fast as can be: ${fastest.seconds} s`);
    // Paused, the run stands still; a step goes on to the game's next read of the keys and stands again.
    const stepped = await watch(async (p) => {
      await p.click('#watch-pause');
      const still = await p.evaluate(() => Module.leaper.frames);
      await p.waitForTimeout(1500);
      assert.equal(await p.evaluate(() => Module.leaper.frames), still, 'nothing moves in the pause');
      assert.equal(await p.evaluate(() => Module.leaper.finished()), false);
      for (let i = 0; i < 5; ++i) {
        await p.click('#watch-step');
        await p.waitForFunction(() => document.getElementById('watch-pause').textContent === 'Go on');
      }
      await p.click('#watch-pause');
    });
    assert.deepEqual(stepped.outcome, once.outcome);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a page\'s recording plays back headless on Linux, and a Linux recording plays back in the page',
    async () => {
      // The page plays on a table of its own, which its recording holds as the game read it.
      const context = await browser.newContext();
      const script = kShortGame;
      const { page, errors } = await openPage(context, server.url);
      await page.waitForFunction(() => Module.leaper.host() !== 0);
      const loaded = page.waitForEvent('load');
      await page.setInputFiles('#upload', { name: 'table.SCO', mimeType: 'application/octet-stream',
        buffer: fs.readFileSync(path.join(fixtures, 'scores', 'table.SCO')) });
      await loaded;
      await page.goto(withScript(server.url, script));
      await finished(page);
      assert.match(await page.locator('#status').textContent(), /has ended/);
      const table = await pageFile(page, '/leaper/leaper.SCO');
      const recording = await downloadedRun(page);
      // Linux plays it back in an empty folder, to the same score, saved table and status (execFile fails on any
      // status but 0).
      const dir = scratchFolder('playback-');
      fs.writeFileSync(path.join(dir, 'page.rec'), recording);
      const { stdout } = await promisify(execFile)(nativeBinary,
        ['--headless', '--playback', 'page.rec', '--playback-scores', 'played.SCO'], { cwd: dir });
      assert.deepEqual(new Uint8Array(fs.readFileSync(path.join(dir, 'played.SCO'))), table);
      const scores = await page.evaluate(() => Module.leaper.scores());
      assert.equal(stdout.trim(), `game 1: score ${scores[0]}`);

      // The other way: a run recorded on Linux, loaded into the page, plays back there to the same score.
      const linuxDir = scratchFolder('linux-');
      fs.writeFileSync(path.join(linuxDir, 'run.script'), script);
      await promisify(execFile)(nativeBinary, ['--headless', '--script', 'run.script', '--record', 'linux.rec'],
        { cwd: linuxDir });
      const linux = fs.readFileSync(path.join(linuxDir, 'linux.rec'));
      const { stdout: linuxScore } = await promisify(execFile)(nativeBinary, ['--headless', '--playback', 'linux.rec'],
        { cwd: linuxDir });
      const reloaded = page.waitForEvent('load');
      await page.setInputFiles('#load-run', { name: 'linux.rec', mimeType: 'text/plain', buffer: linux });
      await reloaded;
      await finished(page);
      const played = await page.evaluate(() => Module.leaper.scores());
      assert.equal(`game 1: score ${played[0]}`, linuxScore.trim());
      assert.match(await page.locator('#run-note').textContent(), /playing a recorded run back/i);

      // A recording that stops matching the run (J chosen where it says K) ends it, naming its line.
      const reloadedAgain = page.waitForEvent('load');
      await page.setInputFiles('#load-run', { name: 'changed.rec', mimeType: 'text/plain',
        buffer: Buffer.from(linux.toString('latin1').replace('key 107 ', 'key 106 '), 'latin1') });
      await reloadedAgain;
      await finished(page);
      assert.match(await page.locator('#status').textContent(), /stopped with an error: .*changed\.rec:\d+: the program asked for /);
      assert.deepEqual(errors, []);
      await context.close();
    });

  test('the browser keeps the recordings of the last ten runs, not of visits without a key', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const load = async () => {
      await page.goto(server.url);
      await page.waitForFunction(() => Module.leaper.host() !== 0);
      return page.evaluate(() => Module.leaper.recordingPath().replace('/recordings/', ''));
    };
    // The page written back, as when it is left.
    const leave = () => page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, done)));
    const made = [];
    for (let run = 0; run < 12; ++run) {
      made.push(await load());
      await page.keyboard.press('k');
      await page.waitForFunction(() => Module.FS.readFile(Module.leaper.recordingPath(), { encoding: 'utf8' })
        .includes('\nkey 107 '));
      await leave();
    }
    const idle = await load();
    await leave();
    const current = await load();
    const kept = await page.evaluate(() => Module.FS.readdir('/recordings').filter((n) => n.endsWith('.rec')).sort());
    assert.deepEqual(kept, [...made.slice(-9), current], 'the newest nine runs with keys, and this one');
    assert.ok(!kept.includes(idle));
    await context.close();
  });

  test('with notes shown the page fits a window 1024 px tall, and has its icon', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
    const { page, errors } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.host() !== 0);
    await page.evaluate(() => {
      for (const id of ['status', 'storage-note', 'run-note']) {
        const note = document.getElementById(id);
        note.textContent = 'A note long enough to take a line of its own on the page, as the notes do.';
        note.hidden = false;
      }
    });
    const fit = await page.evaluate(() => ({
      scrolls: document.scrollingElement.scrollHeight > innerHeight,
      lowest: Math.max(...[...document.querySelectorAll('main > *')].map((e) => e.getBoundingClientRect().bottom)),
    }));
    assert.equal(fit.scrolls, false);
    assert.ok(fit.lowest <= 1024, `the lowest line ends at ${fit.lowest} px`);
    const icon = await page.evaluate(async () => {
      const response = await fetch(document.querySelector('link[rel=icon]').href);
      return { status: response.status, type: response.headers.get('content-type') };
    });
    assert.deepEqual(icon, { status: 200, type: 'image/png' });
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
