// Measures the browser build in headless Chromium: page load to the first frame, and the CPU the tab takes at
// the first prompt and in play (the page's main thread from the DevTools metrics, the renderer and the whole
// browser from /proc), each over ten seconds. Run by hand after make web: node web/test/measure.mjs; with
// LEAPER_MEASURE_TOUCH=1 the page is a phone's, touch controls and all.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { launchBrowser, openPage, serve, webBuild } from './harness.mjs';

const kSeconds = Number(process.env.LEAPER_MEASURE_SECONDS || 10);
const kContext = process.env.LEAPER_MEASURE_TOUCH
  ? { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } }
  : {};
const ticksPerSecond = 100;  // the kernel's USER_HZ on Linux

// utime + stime of every process below `root`, in seconds, by kind (the renderer's or any).
function browserCpu(root) {
  const all = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p));
  const parent = new Map();
  const stat = new Map();
  for (const pid of all) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, fields[1]);
      stat.set(pid, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch (error) {
      // gone meanwhile
    }
  }
  const below = (pid) => {
    for (let p = pid; p && p !== '0' && p !== '1'; p = parent.get(p)) if (p === String(root)) return true;
    return false;
  };
  let renderer = 0;
  let total = 0;
  for (const [pid, seconds] of stat) {
    if (!below(pid) || pid === String(root)) continue;
    total += seconds;
    let command = '';
    try {
      command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (error) {
      continue;
    }
    if (command.includes('--type=renderer')) renderer += seconds;
  }
  return { renderer, total };
}

async function cpuOver(page, session, root, seconds) {
  const metrics = async () =>
    Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  const procBefore = browserCpu(root);
  await page.waitForTimeout(seconds * 1000);
  const after = await metrics();
  const procAfter = browserCpu(root);
  const percent = (x) => `${((100 * x) / seconds).toFixed(1)} %`;
  return {
    'main thread busy (TaskDuration)': percent(after.TaskDuration - before.TaskDuration),
    'script (ScriptDuration)': percent(after.ScriptDuration - before.ScriptDuration),
    'renderer process CPU': percent(procAfter.renderer - procBefore.renderer),
    'whole browser CPU': percent(procAfter.total - procBefore.total),
  };
}

const server = await serve();
const browser = await launchBrowser();
// The browser is this process's child: everything below this process is the browser.
const root = process.pid;
try {
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext(kContext);
    const { page } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    loads.push(await page.evaluate(() => Module.leaper.firstFrameMs));
    await context.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`page load to first frame: median ${loads[2].toFixed(0)} ms (${loads.map((x) => x.toFixed(0)).join(', ')})`);

  const context = await browser.newContext(kContext);
  const { page } = await openPage(context, server.url);
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
  const pid = root;
  console.log(`at the first prompt, no sound yet, ${kSeconds} s:`, await cpuOver(page, session, pid, kSeconds));
  await page.keyboard.press('k');
  await page.waitForFunction(() => Module.leaper.soundState() !== 'starting' && Module.leaper.soundState() !== 'off');
  console.log(`sound: ${await page.evaluate(() => Module.leaper.soundState())}`);
  await page.waitForTimeout(500);
  console.log(`at the skill prompt, sound running, ${kSeconds} s:`, await cpuOver(page, session, pid, kSeconds));
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(500);
  console.log(`in play, ${kSeconds} s:`, await cpuOver(page, session, pid, kSeconds));
  await context.close();

  const wasm = fs.readFileSync(path.join(webBuild, 'game.wasm'));
  const js = fs.readFileSync(path.join(webBuild, 'game.js'));
  console.log(`game.wasm ${wasm.length} bytes (${zlib.gzipSync(wasm, { level: 9 }).length} gzipped), ` +
    `game.js ${js.length} bytes (${zlib.gzipSync(js, { level: 9 }).length} gzipped); ${os.cpus().length} cores`);
} finally {
  await browser.close();
  await server.close();
}
