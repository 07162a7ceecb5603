// The page's side of the score board, for the page to load when it is served by leaper-board (make board): finds
// whether a board answers on the page's own origin, sends a run's recording to it after a game, and says what it
// answered. Nothing here is wired into the page yet; the page's modules import it:
//   import { boardServesThisPage, sendRun } from "./board.js";
// Every text shown is set as text, never as markup.

// Whether the page's origin is a board: its table answers as JSON.
export async function boardServesThisPage() {
  try {
    const res = await fetch("/top?n=1", { headers: { Accept: "application/json" }, cache: "no-store" });
    return res.ok && (res.headers.get("Content-Type") || "").startsWith("application/json");
  } catch {
    return false;
  }
}

// Sends the recording (its text) with an optional display name. Resolves to { ok, status, message, run } where
// run is the board's answer (its id and each game's figures) when the run was taken.
export async function sendRun(recording, displayName = "") {
  const query = displayName ? "?name=" + encodeURIComponent(displayName) : "";
  let res;
  try {
    res = await fetch("/runs" + query, { method: "POST", body: recording, headers: { "Content-Type": "text/plain" } });
  } catch {
    return { ok: false, status: 0, message: "The board cannot be reached." };
  }
  if (res.status === 201 || res.status === 200) {
    const run = await res.json();
    const scores = run.games.map((g) => g.score).join(", ");
    return { ok: true, status: res.status, run, message: `The board has your run (score ${scores}).` };
  }
  const text = (await res.text()).trim();
  if (res.status === 503 || res.status === 429) {
    const wait = res.headers.get("Retry-After") || "a few";
    return { ok: false, status: res.status, message: `The board is busy: try again in ${wait} seconds.` };
  }
  return { ok: false, status: res.status, message: text || `The board answered ${res.status}.` };
}

// Fills `element` with a table of the best games (GET /top), as text nodes.
export async function showTable(element, skill = 1, count = 10) {
  const res = await fetch(`/top?skill=${encodeURIComponent(skill)}&n=${encodeURIComponent(count)}`);
  if (!res.ok) return;
  const table = await res.json();
  const rows = table.games.map((g) => {
    const tr = document.createElement("tr");
    for (const value of [g.rank, g.score, g.name || "-", g.speed, g.level]) {
      const td = document.createElement("td");
      td.textContent = String(value);
      tr.append(td);
    }
    return tr;
  });
  element.replaceChildren(...rows);
}
