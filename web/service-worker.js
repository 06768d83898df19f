// Keeps the page for playing offline: every file of the page (its script, the WebAssembly,
// the font inside it, the icons and the demos beside it) is cached on the first visit and
// served from that copy after. The build writes each version's stamp and its files in
// here (web/offline_stamp.cmake), so a page that changed comes with a worker that differs:
// the browser installs it beside the old one at the next visit, and it takes over once no
// tab shows the old one (a page runs on one version throughout: a new run loads the
// WebAssembly again, which must match the script the page started with); the old
// version's copy is deleted then.
'use strict';

const kCachePrefix = 'nova-gate-';
const kCache = kCachePrefix + '@NOVA_PAGE_VERSION@';
const kFiles = [@NOVA_PAGE_FILES@];
const kPage = new URL('index.html', self.registration.scope).href;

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
