// The page kept for playing offline: registers the service worker (service-worker.js)
// where the browser allows one, in a secure context (https, or http from this machine).
// Nothing here stands in the game's way: without the worker the page needs the network,
// as it did before.
'use strict';

(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' })
    .catch((error) => console.warn('The page is not kept for playing offline: ' + error.message));
})();
