// Share links: a run deflated and written in base64url into the address's fragment (#run=...), which no server
// sees; and a board's links to its runs (#watch=ID), which the page fetches from the board that serves it.
const kShareKey = 'run';
const kWatchKey = 'watch';  // #watch=ID plays the run ID of the board that serves the page

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

// The page's address, without its query, that plays the recording `bytes` back.
export async function linkToRun(bytes) {
  const address = new URL(location.href);
  address.search = '';
  address.hash = kShareKey + '=' + base64url(await deflate(bytes));
  return address.href;
}

// The text of the recording this page's address holds, or null.
export async function linkedRun() {
  const fragment = new URLSearchParams(location.hash.slice(1)).get(kShareKey);
  if (!fragment) return null;
  return new TextDecoder().decode(await inflate(fromBase64url(fragment)));
}

// The address of the page that plays the board's run `id` back.
export function linkToBoardRun(id) {
  const address = new URL(location.href);
  address.search = '';
  address.hash = kWatchKey + '=' + encodeURIComponent(id);
  return address.href;
}

// The text of the board's run this page's address asks to watch, or null.
export async function linkedBoardRun() {
  const id = new URLSearchParams(location.hash.slice(1)).get(kWatchKey);
  if (!id) return null;
  if (!/^[0-9a-f]{32}$/.test(id)) throw new Error('no run of the board is called ' + id);
  const res = await fetch('runs/' + id, { cache: 'no-store' });
  if (!res.ok) throw new Error(`the board has no run ${id} (${res.status})`);
  return { name: id + '.rec', text: await res.text() };
}
