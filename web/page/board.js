// The score board, when the page is served by one (leaper-board --page, make board): the page finds whether its
// own origin answers as a board, and only then shows the board's bar: a button that sends the run's recording
// after a game (the board plays it back and answers with the score it found, or why it refused the run), and the
// board's tables (today's game and each skill's), each listed run with a link that plays it back here.
// A page served by anything else shows nothing of the board. Every text from the board is set as text, never
// as markup.
import { byId, note } from './layout.js';
import { linkToBoardRun } from './links.js';
import { runToSend } from './runs.js';

const kSkills = [1, 2, 3, 4];
let served = false;

export const boardServes = () => served;

// Whether the page's origin is a board: its table answers as JSON.
export async function boardServesThisPage() {
  try {
    const res = await fetch('top?n=1', { headers: { Accept: 'application/json' }, cache: 'no-store' });
    return res.ok && (res.headers.get('Content-Type') || '').startsWith('application/json');
  } catch {
    return false;
  }
}

// Sends the recording (its text) with an optional display name. Resolves to { ok, status, message, run } where
// run is the board's answer (its id and each game's figures) when the run was taken.
export async function sendRun(recording, displayName = '') {
  const query = displayName ? '?name=' + encodeURIComponent(displayName) : '';
  let res;
  try {
    res = await fetch('runs' + query, { method: 'POST', body: recording, headers: { 'Content-Type': 'text/plain' } });
  } catch {
    return { ok: false, status: 0, message: 'The board cannot be reached.' };
  }
  if (res.status === 201 || res.status === 200) {
    const run = await res.json();
    const scores = run.games.map((g) => g.score);
    const said = scores.length === 1 ? `score ${scores[0]}` : `scores ${scores.join(', ')}`;
    return { ok: true, status: res.status, run,
      message: (res.status === 201 ? 'The board has your run' : 'The board had this run already') + ` (${said}).` };
  }
  const text = (await res.text()).trim();
  if (res.status === 503 || res.status === 429) {
    const wait = res.headers.get('Retry-After') || 'a few';
    return { ok: false, status: res.status, message: `The board is busy: try again in ${wait} seconds.` };
  }
  if (res.status === 413) return { ok: false, status: res.status, message: 'The board refused the run: it is too large.' };
  // A refusal's text says why (422: "the run is refused: WHY").
  const why = text.replace(/^the run is refused: /, '').replace(/\.$/, '');
  return { ok: false, status: res.status,
    message: why ? `The board refused the run: ${why}.` : `The board answered ${res.status}.` };
}

// A table of the board's games (the games of a /top or /daily answer), as text nodes: rank, score, name, speed,
// level, and a link that watches the game's run.
function tableOf(games) {
  const table = document.createElement('table');
  const head = document.createElement('tr');
  for (const title of ['#', 'score', 'name', 'speed', 'level', '']) {
    const th = document.createElement('th');
    th.textContent = title;
    head.append(th);
  }
  table.append(head);
  for (const g of games) {
    const tr = document.createElement('tr');
    for (const value of [g.rank, g.score, g.name || '-', g.speed, g.level]) {
      const td = document.createElement('td');
      td.textContent = String(value);
      tr.append(td);
    }
    const td = document.createElement('td');
    const link = document.createElement('a');
    link.textContent = 'watch';
    link.href = linkToBoardRun(g.run);
    // The page plays the run back after a reload: a fragment alone does not load the page again.
    link.addEventListener('click', (event) => {
      event.preventDefault();
      location.assign(link.href);
      location.reload();
    });
    td.append(link);
    tr.append(td);
    table.append(tr);
  }
  if (games.length === 0) {
    const tr = document.createElement('tr');
    const td = document.createElement('td');
    td.colSpan = 6;
    td.textContent = 'No game yet.';
    tr.append(td);
    table.append(tr);
  }
  return table;
}

async function fetchJson(address) {
  const res = await fetch(address, { cache: 'no-store' });
  if (!res.ok) throw new Error(`${address} answered ${res.status}`);
  return res.json();
}

// Fills the board's view: today's game (its clock, and its table) and the best games of each skill.
export async function showTables() {
  const list = byId('board-tables');
  const sections = [];
  const section = (title, games) => {
    const h = document.createElement('h3');
    h.textContent = title;
    sections.push(h, tableOf(games));
  };
  try {
    const daily = await fetchJson('daily?n=10');
    // The page plays on the browser's own clock: today's game is the one started on the clock's minutes and
    // seconds (of any hour).
    section(`Today's game (${daily.day}): skill ${daily.skill}, the game whose clock reads ${daily.clock.slice(3, 8)} ` +
      '(minutes and seconds, of any hour) as it starts', daily.games);
    // The page starts a game on that clock when its address says so.
    const play = document.createElement('a');
    play.href = '?clock=' + encodeURIComponent(daily.clock);
    play.id = 'play-daily';
    play.textContent = 'Play today\'s game';
    sections.push(play);
    for (const skill of kSkills) section(`Skill ${skill}`, (await fetchJson(`top?skill=${skill}&n=10`)).games);
  } catch (error) {
    const p = document.createElement('p');
    p.textContent = 'The board\'s tables cannot be read (' + error.message + ').';
    sections.push(p);
  }
  list.replaceChildren(...sections);
}

// The send button: enabled when a game of this run (or an earlier run) has ended.
export function updateBoardButton() {
  if (served) byId('send-run').disabled = runToSend() === null;
}

async function sendTheRun() {
  const run = runToSend();
  if (!run) return;
  const button = byId('send-run');
  button.disabled = true;
  note('board-note', 'Sending the run to the board...');
  const answer = await sendRun(run.text);
  note('board-note', answer.message);
  updateBoardButton();
  if (answer.ok && byId('board-view').open) showTables();
}

// Shows the board's bar when the page's origin is a board; nothing otherwise.
export async function offerTheBoard() {
  if (!(await boardServesThisPage())) return;
  served = true;
  byId('board').hidden = false;
  byId('send-run').addEventListener('click', sendTheRun);
  byId('board-view').addEventListener('toggle', () => {
    if (byId('board-view').open) showTables();
  });
  updateBoardButton();
}
