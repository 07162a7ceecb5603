// Offline: the service worker (service-worker.js) caches the page on the first visit.

// Called once the first frame is shown, so that the worker's caching does not slow the first load down.
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service-worker.js').catch((error) => {
    console.warn('no offline copy: ' + error.message);
  });
}
