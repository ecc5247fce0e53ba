// Keeps the game's files so that it starts without a network once it has been loaded: the page
// and the program are served from this cache when the network does not answer, and refreshed
// from the network when it does. Downloads of the promotion feed are never cached here.
const CACHE = 'groundworks-v1';
const FILES = ['./', './index.html', './groundworks.js', './groundworks.wasm', './groundworks.data',
               './manifest.webmanifest', './icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.split('/').pop() || 'index.html';
  if (!FILES.some((f) => f.endsWith('/' + name) || f === './' + name)) return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) { const copy = response.clone(); caches.open(CACHE).then((c) => c.put(event.request, copy)); }
    return response;
  }).catch(() => caches.match(event.request, { ignoreSearch: true })));
});
