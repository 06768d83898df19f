// The page kept for playing offline: registers the service worker (service-worker.js)
// where the browser allows one, in a secure context (https, or http from this machine).
// Nothing here stands in the game's way: without the worker the page needs the network,
// as it did before.
'use strict';

(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const workers = navigator.serviceWorker;

  // A version installed at an earlier visit waits while a page of the old one is open. At
  // the start of a visit, before anything is played, it is asked to take over, which it
  // does when this is the only page open; the page then loads again, all of it new.
  function takeOverIfWaiting(registration) {
    if (!registration.waiting || !workers.controller) return;
    const old = workers.controller;
    workers.addEventListener('message', (event) => {
      if (event.data !== 'taking over') return;
      if (workers.controller !== old) location.reload();
      else workers.addEventListener('controllerchange', () => location.reload(), { once: true });
    });
    workers.startMessages();
    registration.waiting.postMessage('take over if alone');
  }

  workers.register('service-worker.js', { updateViaCache: 'none' })
    .then(takeOverIfWaiting)
    .catch((error) => console.warn('The page is not kept for playing offline: ' + error.message));
})();
