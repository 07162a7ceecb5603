// Share links: a run deflated and written in base64url into the address's fragment (#run=...), which no server
// sees.
const kShareKey = 'run';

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
