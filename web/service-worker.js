// Keeps the page for playing offline: every file of the page (its script, the WebAssembly,
// the font inside it, the icons and the demos beside it) is cached on the first visit and
// served from that copy after. The build writes each version's stamp and its files in
// here (web/offline_stamp.cmake), so a page that changed comes with a worker that differs:
// the browser installs it beside the old one, and it takes over at the next visit
// (web/offline.js); the old version's copy is deleted then.
'use strict';

const kCachePrefix = 'nova-gate-';
const kCache = kCachePrefix + '@NOVA_PAGE_VERSION@';
const kFiles = [@NOVA_PAGE_FILES@];
const kPage = new URL('index.html', self.registration.scope).href;
const kTakeOver = 'take over if alone';

self.addEventListener('install', (event) => {
  // Past the browser's own cache, so a new version never keeps an old file.
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// A page that starts while this version waits asks it to take over. It does only when
// that page is the only one open: a page running on the old version would otherwise load
// the new version's WebAssembly with the old script at its next run.
self.addEventListener('message', (event) => {
  if (event.data !== kTakeOver) return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
    if (pages.length > 1 || !event.source) return undefined;
    event.source.postMessage('taking over');
    return self.skipWaiting();
  }));
});

// The page at any address of its own (index.html?demo=..., the folder itself) is the
// cached index.html; anything else not kept goes to the network, as without the worker.
function cachedFor(request) {
  const url = new URL(request.url);
  url.search = '';
  const isPage = request.mode === 'navigate' && (url.href === self.registration.scope || url.href === kPage);
  return caches.open(kCache).then((cache) => cache.match(isPage ? kPage : request, { ignoreSearch: isPage }));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(cachedFor(request).then((cached) => cached || fetch(request)));
});
