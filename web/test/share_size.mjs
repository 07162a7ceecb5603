// Measures the share link of a long run: plays the page for LEAPER_SHARE_SECONDS (default 300) of real time as a
// busy player would (a hop about every 400 ms, mostly up; a name when the top ten asks for one; another game when
// one ends), then has the page make the link of that run and prints the recording's size, the link's, and the
// games' scores. Run by hand after make web: node web/test/share_size.mjs
import { followPrompts, launchBrowser, openPage, serve } from './harness.mjs';

const kSeconds = Number(process.env.LEAPER_SHARE_SECONDS || 300);
const kHops = ['ArrowUp', 'ArrowUp', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowUp', 'ArrowDown'];

const server = await serve();
const browser = await launchBrowser();
try {
  const context = await browser.newContext();
  const { page } = await openPage(context, server.url);
  await followPrompts(page);
  const end = Date.now() + kSeconds * 1000;
  let hop = 0;
  while (Date.now() < end) {
    const prompt = await page.evaluate(() => window.promptShown);
    if (prompt === 1) await page.keyboard.press('k');
    else if (prompt === 2) await page.keyboard.press('Enter');
    else if (prompt === 3) {
      await page.keyboard.type('ANN');
      await page.keyboard.press('Enter');
    } else if (prompt === 4) await page.keyboard.press('y');
    else await page.keyboard.press(kHops[hop++ % kHops.length]);
    await page.waitForTimeout(400);
  }
  // The run ends: F10 aborts the game under way and N declines another.
  await page.keyboard.press('F10');
  await page.waitForFunction(() => window.promptShown === 4 || window.promptShown === 3, null, { timeout: 30000 });
  if (await page.evaluate(() => window.promptShown) === 3) {
    await page.keyboard.type('ANN');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.promptShown === 4, null, { timeout: 30000 });
  }
  await page.keyboard.press('n');
  await page.waitForFunction(() => Module.leaper.finished(), null, { timeout: 30000 });
  const result = await page.evaluate(async () => {
    const run = Module.leaper.lastRun();
    const link = await Module.leaper.shareLink();
    const text = new TextDecoder().decode(run.bytes);
    return { recording: run.bytes.length, lines: text.split('\n').length - 1, link: link.length,
      fragment: link.length - link.indexOf('#'), scores: Module.leaper.scores() };
  });
  console.log(`a run of ${kSeconds} s: recording ${result.recording} bytes in ${result.lines} lines; ` +
    `share link ${result.link} characters (fragment ${result.fragment}); games' scores ${result.scores.join(', ')}`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
