// The files the browser keeps: the score file downloaded to the disk or loaded from it, a file offered for
// download, what the page says when the browser keeps nothing, and the folders written back when the page is
// left.
import { hostAddress } from './host.js';
import { byId, note } from './layout.js';
import { kScoreFileName, kStorageFolder } from './numbers.js';

const kScoreFile = kStorageFolder + '/' + kScoreFileName;
const kLargestScoreFile = 64 * 1024;
let kept = true;

export const storageKept = () => kept;

export function storageFailed(why) {
  kept = false;
  note('storage-note', 'This browser does not keep the score file (' + why + '): download it before you leave.');
}

function scoreFile() {
  try {
    return Module.FS.readFile(kScoreFile);
  } catch (error) {
    return null;
  }
}

export function updateScoreButton() {
  byId('download').disabled = scoreFile() === null;
}

// The top ten the game found in the browser's storage: its entries as "score<TAB>name" lines, or why it could
// not be read.
export function showTopTen(lines, problem) {
  const list = byId('top-ten-list');
  const entries = lines.split('\n').filter((line) => line !== '').map((line) => line.split('\t'));
  list.replaceChildren(...entries.map(([score, name]) => {
    const item = document.createElement('li');
    item.textContent = `${score.trim().padStart(7)}  ${name}`;
    return item;
  }));
  if (entries.length === 0) {
    const item = document.createElement('li');
    item.className = 'empty';
    item.textContent = problem ? 'The stored table cannot be read: ' + problem + '.' : 'No scores yet.';
    list.append(item);
  }
  const best = entries[0];
  byId('top-ten').querySelector('summary').textContent =
    best ? `Top ten (best: ${best[1].trim() || '?'} ${best[0].trim()})` : 'Top ten';
}

export function offerFile(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

export function watchScoreButtons() {
  byId('download').addEventListener('click', () => {
    const bytes = scoreFile();
    if (bytes) offerFile(bytes, kScoreFileName, 'application/octet-stream');
  });

  // A table from disk replaces the stored one; the game reads its table at the start, so the page starts again.
  byId('upload').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    if (file.size > kLargestScoreFile) {
      note('storage-note', file.name + ' is too large for a score file (' + file.size + ' bytes).');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    Module.FS.writeFile(kScoreFile, bytes);
    Module.FS.syncfs(false, (error) => {
      if (error) {
        note('storage-note', 'The score file could not be stored (' + error + ').');
        return;
      }
      location.reload();
    });
  });
}

// A page being left writes its folders back, so that the recording of a run left halfway is kept too.
export function keepOnLeaving() {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && hostAddress() && kept) Module.FS.syncfs(false, () => {});
  });
}
