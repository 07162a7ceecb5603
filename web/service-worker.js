// Keeps the page playable without a network: the first visit caches every file the page needs under a name
// made at build time from the program's version and the files' contents; later visits are answered from that
// cache. A new build brings a new worker with a new name: it caches the new files, takes over at once and
// removes the old cache, so the next load is of the new build.
'use strict';

const kCache = '@LEAPER_CACHE@';
const kFiles = ['./', @LEAPER_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('leaper-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The cached copy when there is one (the page's options ride in its query, which does not change the file);
// the network otherwise.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
