// The page served by its score board (leaper-board --page): a game played in the page is sent to the board,
// which answers with the score the page showed and lists it in its table; a listed run's watch link plays it back
// in the page with the same score; a refusal is said in plain words; and a page served without a board shows
// nothing of one.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  finished, followPrompts, hopUntilTheNameIsAsked, launchBrowser, openPage, repo, scratchFolder, serve,
  startByKeyboard, waitForPrompt, webBuild,
} from './harness.mjs';

const boardBinary = process.env.LEAPER_BOARD_BINARY || path.join(repo, 'build', 'leaper-board');

// The board on 127.0.0.1 at a port the system picks, serving the page's build, its database in a scratch folder.
// The page loads many files at once: the limit of requests a second from one address is lifted.
async function startBoard() {
  if (!fs.existsSync(boardBinary)) throw new Error(`${boardBinary} is missing: make web-test builds it`);
  const database = path.join(scratchFolder('board-'), 'board.sqlite');
  const board = spawn(boardBinary, ['--listen', '127.0.0.1', '--port', '0', '--page', webBuild, '--database', database,
    '--rate', '0', '--workers', '2'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const ended = new Promise((resolve) => board.on('exit', (code, signal) => resolve({ code, signal })));
  const url = await new Promise((resolve, reject) => {
    let out = '';
    board.stdout.on('data', (chunk) => {
      out += chunk;
      const serving = /serving on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (serving) resolve(serving[1]);
    });
    ended.then(({ code }) => reject(new Error(`leaper-board ended (status ${code}) before serving: ${out}`)));
  });
  process.on('exit', () => board.kill('SIGKILL'));
  return {
    url,
    stop: async () => {
      board.kill('SIGTERM');
      return ended;
    },
  };
}

let board;
let browser;

before(async () => {
  board = await startBoard();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (board) assert.deepEqual(await board.stop(), { code: 0, signal: null }, 'the board ends well on SIGTERM');
});

const boardNote = (page) => page.locator('#board-note').textContent();

describe('the page and its score board', { timeout: 240000 }, () => {
  test('a game played in the page is sent, scored as the page scored it, listed, and watched back', async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, board.url);
    await page.waitForFunction(() => !document.getElementById('board').hidden);
    assert.ok(await page.locator('#send-run').isDisabled(), 'nothing to send before a game has ended');
    await followPrompts(page);
    await startByKeyboard(page);
    await hopUntilTheNameIsAsked(page, () => page.keyboard.press('ArrowUp'));
    await page.keyboard.type('ANN');
    await page.keyboard.press('Enter');
    await waitForPrompt(page, 4);
    await page.keyboard.press('n');
    await finished(page);
    const [score] = await page.evaluate(() => Module.leaper.scores());
    assert.ok(score > 0, 'the game scored');

    await page.click('#send-run');
    await page.waitForFunction(() => /score|refused|cannot|busy/.test(document.getElementById('board-note').textContent));
    assert.equal(await boardNote(page), `The board has your run (score ${score}).`);
    // Sent again, the same run is known.
    await page.click('#send-run');
    await page.waitForFunction(() => /already/.test(document.getElementById('board-note').textContent));

    const top = await (await fetch(new URL('top?skill=1', board.url))).json();
    assert.equal(top.games.length, 1, JSON.stringify(top));
    assert.equal(top.games[0].score, score);
    assert.equal(top.games[0].name, 'ANN', 'the name typed at the game\'s prompt');

    // The board's view lists it; its watch link plays the board's recording back in the page, to the same score.
    await page.click('#board-view summary');
    const watch = page.locator('#board-tables a', { hasText: 'watch' }).first();
    await watch.waitFor();
    assert.match(await page.locator('#board-tables').textContent(), new RegExp(`Skill 1.*${score}ANN`));
    await watch.click();
    await page.waitForFunction(() => !document.getElementById('watch').hidden && Module.leaper?.host());
    await page.click('#watch [data-pace="-1"]');
    await finished(page, 120000);
    assert.match(await page.locator('#run-note').textContent(), new RegExp(`Game 1: score ${score}\\.`));
    assert.deepEqual(await page.evaluate(() => Module.leaper.scores()), [score]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('what the board refuses is said in plain words', async () => {
    const context = await browser.newContext();
    const { page } = await openPage(context, board.url);
    await page.waitForFunction(() => !document.getElementById('board').hidden);
    const cases = [
      ['garbage', 'hello\n', /^The board refused the run: recording:1: not a recording \(it does not start with leaper-recording\)\.$/],
      ['another version', 'leaper-recording 2 0.0.0\n', /^The board refused the run: .+\.$/],
    ];
    for (const [what, body, said] of cases) {
      const answer = await page.evaluate((text) => import('./page/board.js').then((m) => m.sendRun(text)), body);
      assert.equal(answer.ok, false, what);
      assert.equal(answer.status, 422, what);
      assert.match(answer.message, said, what);
    }
    await context.close();
  });

  test('a page served by anything but a board shows nothing of one', async () => {
    const server = await serve();
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, server.url);
    await page.waitForFunction(() => Module.leaper.firstFrameMs !== null);
    await page.waitForLoadState('networkidle');
    assert.ok(await page.locator('#board').isHidden());
    assert.deepEqual(errors, []);
    await context.close();
    await server.close();
  });
});
