// The page's counterpart of scripts/measure_play.sh: the game-length recording (scripts/game_script.sh, 82 s, three
// games and their deaths) played back in the page in headless Chromium, against the headless build's playback of
// the same recording:
//   - the worklet's own output, kept inside the page, against the headless WAV (scripts/square_wave_report.py):
//     silences of 1-40 ms, tones aligned one to one, their pitch;
//   - how far the page's screen stands from the headless one at 60 s and at 75 s (vram dumps every millisecond
//     around each, compared with the headless dumps of the same times);
//   - the dying frog's flashes: how many were drawn and dropped, and how many pictures were drawn in the same
//     animation frame as the one before.
// Run by hand after make web-test once: node web/test/measure_play.mjs [RUNS] (default one run); KEEP=1 keeps the
// recording, the WAV and the page's output of each run; SPANS='[[from, to], ...]' (milliseconds) compares the
// screens over other spans. Needs NumPy for the system's Python.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchBrowser, playBackInPage, repo, runNative, scratchFolder, serve, soundPlayed } from './harness.mjs';

const runs = Number(process.argv[2] || 1);
const kSpans = process.env.SPANS ? JSON.parse(process.env.SPANS) : [[59900, 60400], [74900, 75400]];

const digest = (bytes) => crypto.createHash('sha1').update(bytes).digest('hex');

// For each time the headless screen changes within a span, how much later the page showed that screen.
function lags(headless, page, [from, to]) {
  const out = [];
  for (let t = from + 1; t <= to; ++t) {
    if (!headless[t] || headless[t] === headless[t - 1]) continue;
    for (let u = Math.max(from, t - 20); u <= to; ++u) {
      if (page[u] === headless[t]) {
        out.push(u - t);
        break;
      }
    }
  }
  return out;
}

const dir = scratchFolder('measure-play-');
const script = execFileSync('bash', [path.join(repo, 'scripts', 'game_script.sh')]).toString();
fs.writeFileSync(path.join(dir, 'game.txt'), script);
const kOutput = { maxBuffer: 1 << 24 };
await runNative(['--headless', '--script', 'game.txt', '--clock', '12:00:00', '--record', 'game.rec'], dir, kOutput);
const recording = fs.readFileSync(path.join(dir, 'game.rec'));
const dumps = kSpans.flatMap(([from, to]) => Array.from({ length: to - from + 1 }, (_, i) => `${from + i} vram v${from + i}.bin`))
  .join('\n') + '\n';
fs.writeFileSync(path.join(dir, 'dumps.txt'), dumps);
fs.mkdirSync(path.join(dir, 'headless'));
await runNative(['--headless', '--playback', '../game.rec', '--script', '../dumps.txt', '--wav', '../headless.wav'],
  path.join(dir, 'headless'), kOutput);
const headless = {};
for (const name of fs.readdirSync(path.join(dir, 'headless'))) {
  const t = Number(name.slice(1, -4));
  headless[t] = digest(fs.readFileSync(path.join(dir, 'headless', name)));
}

const server = await serve();
const browser = await launchBrowser();
try {
  for (let run = 1; run <= runs; ++run) {
    const context = await browser.newContext();
    // The dumps as the page's script (too long for its address), the recording as a share link.
    const { page, errors } = await playBackInPage(context, server.url, recording,
      { script: dumps, soundWithTheGame: true, timeout: 150000 });
    fs.writeFileSync(path.join(dir, 'page.raw'), await soundPlayed(page));
    if (process.env.KEEP) {
      const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'leaper-measure-play-'));
      for (const name of ['game.rec', 'headless.wav', 'page.raw']) fs.copyFileSync(path.join(dir, name), path.join(keep, name));
      console.log(`run ${run}: the recording, the WAV and the page's output kept in ${keep}`);
    }
    const shown = await page.evaluate(async () => {
      const out = {};
      for (const name of Module.FS.readdir('/dumps')) {
        if (!name.endsWith('.bin')) continue;
        const hash = await crypto.subtle.digest('SHA-1', Module.FS.readFile('/dumps/' + name));
        out[Number(name.slice(1, -4))] = Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
      }
      return out;
    });
    const flashes = await page.evaluate(() => window.flashes);
    const pictures = await page.evaluate(() => window.pictures);
    let sameFrame = 0;
    for (let i = 1; i < pictures.length; ++i) if (pictures[i].frame === pictures[i - 1].frame) ++sameFrame;
    await context.close();

    console.log(`== run ${run}: the recording played back in the page, its worklet's output against the headless WAV` +
      ` (${os.cpus().length} cores, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')})`);
    const report = execFileSync('/usr/bin/python3', [path.join(repo, 'scripts', 'square_wave_report.py'),
      path.join(dir, 'headless.wav'), path.join(dir, 'page.raw'), '48000', '1', "the page's worklet"]).toString();
    process.stdout.write(report.replace(/^/gm, '  '));
    for (const span of kSpans) {
      const found = lags(headless, shown, span);
      const at = (span[0] + 100) / 1000;
      console.log(found.length
        ? `  screen at ${at} s: ${found.length} changes; the page showed each ${Math.min(...found)} to ` +
          `${Math.max(...found)} ms after headless (1 ms steps; negative: earlier)`
        : `  screen at ${at} s: no change matched`);
    }
    console.log(`  pictures: ${pictures.length} drawn, ${sameFrame} in the same animation frame as the one before; ` +
      `flashes ${flashes.shown} shown, ${flashes.dropped} dropped`);
    if (errors.length) console.log('  page errors:', errors);
  }
} finally {
  await browser.close();
  await server.close();
}
