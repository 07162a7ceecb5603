// The page keeps the game's time in headless Chromium: a recorded run played back in the page sounds from its
// audio worklet as the headless build's WAV of the same recording has it (the same tones, one for one, and no
// silence that the WAV has not got, the first tone whole), and every flash of the dying frog is drawn and stays on
// the canvas through the animation frame after its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, playBackInPage, runNative, scratchFolder, serve, soundPlayed } from './harness.mjs';

const kRate = 48000;

// Keyboard, skill 1, speed 100, and hops up into the traffic, where frogs are lost (each one's sweep falls through
// 21 tones); the keys come a moment after the page has loaded, so that its sound has started before the first
// tone, and the run ends in a silence. The same recording every time (the time of day is fixed).
const kScript = [
  '2000 "k"', '2100 Enter', '2200 Enter', '2800 Up', '3100 Left', '3400 Up', '3900 Up', '4300 Right', '4700 Up',
  '5200 Up', '5600 Up', '6000 Up', '6500 Up', '7000 Left', '7400 Up', '7800 Up', '8200 Up', '9500 Up', '12000 close',
].join('\n') + '\n';

let server;
let browser;
let run;  // { recording, wav }

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  const dir = scratchFolder('timing-');
  fs.writeFileSync(path.join(dir, 'run.script'), kScript);
  await runNative(['--headless', '--script', 'run.script', '--clock', '12:00:00', '--record', 'run.rec'], dir);
  await runNative(['--headless', '--playback', 'run.rec', '--wav', 'run.wav'], dir);
  const wav = wavSamples(fs.readFileSync(path.join(dir, 'run.wav')));
  const tones = tonesOf(wav);
  // Each frog lost falls from 700 Hz, a tone no hop has.
  run = { recording: fs.readFileSync(path.join(dir, 'run.rec')), wav, tones, lost: tones.filter((t) => t.step === 70).length };
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// The samples of a 16-bit mono WAV, as numbers in -1 ... 1.
function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'data') {
      const out = new Float32Array(size / 2);
      for (let i = 0; i < out.length; ++i) out[i] = bytes.readInt16LE(at + 8 + 2 * i) / 32768;
      return out;
    }
    at += 8 + size + (size % 2);
  }
  throw new Error('no data in the WAV');
}

// The sounds and the silences between them, parted by a millisecond or more of samples below a twentieth of the
// peak: { sounds, silences }, each { at (s), ms }.
function soundsAndSilences(x) {
  let peak = 0;
  for (const v of x) peak = Math.max(peak, Math.abs(v));
  const quietEnough = kRate / 1000;
  const sounds = [];
  const silences = [];
  let start = -1;
  let last = -1;
  const sound = () => ({ at: start / kRate, ms: ((last + 1 - start) * 1000) / kRate });
  for (let i = 0; i < x.length; ++i) {
    if (Math.abs(x[i]) < 0.05 * peak) continue;
    if (start < 0 || i - last > quietEnough) {
      if (start >= 0) {
        sounds.push(sound());
        silences.push({ at: (last + 1) / kRate, ms: ((i - last - 1) * 1000) / kRate });
      }
      start = i;
    }
    last = i;
  }
  if (start >= 0) sounds.push(sound());
  return { sounds, silences };
}

// The tones: runs of half-periods (between zero crossings of the sounding parts) on the same 10 Hz step, four or
// more long, as { at (s), step, halves, hertz }. A silence of 50 ms parts two sounds; a lone half-period off its
// neighbours' step (noise moved a crossing) stays in their run.
function tonesOf(x) {
  let peak = 0;
  for (const v of x) peak = Math.max(peak, Math.abs(v));
  const crossings = [];
  for (let i = 0; i + 1 < x.length; ++i) {
    if ((x[i] > 0) === (x[i + 1] > 0)) continue;
    if (Math.abs(x[i]) < 0.1 * peak && Math.abs(x[i + 1]) < 0.1 * peak) continue;
    crossings.push((i + x[i] / (x[i] - x[i + 1])) / kRate);
  }
  const halves = [];
  for (let k = 1; k < crossings.length; ++k) {
    const h = crossings[k] - crossings[k - 1];
    halves.push(h < 0.05 ? h : null);
  }
  const step = halves.map((h) => (h ? Math.round(1 / (2 * h) / 10) : null));
  for (let k = 1; k + 1 < step.length; ++k)
    if (step[k] !== null && step[k - 1] !== null && step[k - 1] === step[k + 1] && step[k] !== step[k - 1])
      step[k] = step[k - 1];
  const tones = [];
  for (let i = 0; i < step.length;) {
    let j = i + 1;
    while (j < step.length && step[j] === step[i]) ++j;
    if (step[i] !== null && j - i >= 4) {
      const sorted = halves.slice(i, j).sort((a, b) => a - b);
      tones.push({ at: crossings[i], step: step[i], halves: j - i, hertz: 1 / (2 * sorted[(j - i) >> 1]) });
    }
    i = j;
  }
  return tones;
}

describe('the page keeps the game\'s time', { timeout: 120000 }, () => {
  test('the worklet plays a recorded run\'s tones as the headless WAV has them, without a gap', async () => {
    const context = await browser.newContext();
    // The sound starts before the game has: the game's first tone is heard whole all the same.
    const { page, errors } = await playBackInPage(context, server.url, run.recording);
    const page48k = await soundPlayed(page);
    const { wav } = run;
    // The page's samples start with its sound, the WAV's with the run: the first sound of each is the run's first
    // click. The run's last moments are left out (the page's sound ends with the run, a moment before the WAV).
    const heardSounds = soundsAndSilences(page48k);
    const wantedSounds = soundsAndSilences(wav);
    const offset = heardSounds.sounds[0].at - wantedSounds.sounds[0].at;
    const until = wav.length / kRate - 0.3;
    const before = (list, shift) => list.filter((e) => e.at - shift < until);
    const show = (list) => list.map((e) => e.ms.toFixed(1)).join(' ');

    // The tones long enough to tell apart by their half-periods (a click's are too few), one for one: the same
    // steps in the same order, each as long (a tone cut short loses half-periods), at its pitch.
    const long = (tones, shift) => before(tones.filter((t) => t.halves >= 8), shift);
    const heard = long(tonesOf(page48k), offset);
    const wanted = long(run.tones, 0);
    assert.ok(run.lost > 0 && wanted.length > 20, `the run has its hops and a frog's sweep (${wanted.length} tones)`);
    const steps = (tones) => tones.map((t) => `${t.step}x${t.halves}`).join(' ');
    assert.deepEqual(heard.map((t) => t.step), wanted.map((t) => t.step), `the tones: ${steps(heard)}; the WAV's: ` +
      steps(wanted));
    wanted.forEach((w, i) => {
      assert.ok(Math.abs(heard[i].halves - w.halves) <= 1, `tone ${i} (${w.hertz.toFixed(1)} Hz): ${heard[i].halves} ` +
        `half-periods, the WAV's ${w.halves}`);
      assert.ok(Math.abs(heard[i].hertz / w.hertz - 1) < 0.005, `tone ${i}: ${heard[i].hertz} Hz, the WAV's ${w.hertz}`);
    });
    // Every sound, the first and the clicks among them, as long as in the WAV: none cut short, none parted by a
    // silence that the WAV has not got, and no silence of 1-40 ms where the WAV has none.
    const sounds = before(heardSounds.sounds, offset);
    const wantedList = before(wantedSounds.sounds, 0);
    assert.equal(sounds.length, wantedList.length, `sounds (ms): ${show(sounds)}; the WAV's: ${show(wantedList)}`);
    wantedList.forEach((w, i) => assert.ok(Math.abs(sounds[i].ms - w.ms) < 0.5,
      `sound ${i} at ${w.at.toFixed(3)} s: ${sounds[i].ms} ms, the WAV's ${w.ms} ms`));
    const short = (list, shift) => before(list, shift).filter((e) => e.ms >= 1 && e.ms <= 40);
    assert.equal(short(heardSounds.silences, offset).length, short(wantedSounds.silences, 0).length,
      `silences of 1-40 ms: ${show(short(heardSounds.silences, offset))}; the WAV's: ` +
      show(short(wantedSounds.silences, 0)));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('every flash of the dying frog is drawn, and stays on the canvas through the frame after its own', async () => {
    const context = await browser.newContext();
    const { page, errors } = await playBackInPage(context, server.url, run.recording, { soundWithTheGame: true });
    const pictures = await page.evaluate(() => window.pictures);
    const flashes = pictures.filter((p) => p.flash);
    assert.equal(flashes.length, 21 * run.lost, `${run.lost} frogs lost, 21 flashes each`);
    assert.equal((await page.evaluate(() => window.flashes)).dropped, 0, 'no flash dropped');
    // The picture after a flash comes two frames later at the soonest: the frame after the flash's own shows it.
    for (let i = 1; i < pictures.length; ++i) {
      if (pictures[i - 1].flash)
        assert.ok(pictures[i].frame >= pictures[i - 1].frame + 2, `the flash before picture ${i} stays a frame`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
});
