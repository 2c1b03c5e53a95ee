// Keeps the playground working offline: every file of the site is cached at
// install, and answered from the cache first. The list and the cache's name
// are filled in when the site is built, so a new build replaces the cache.
const CacheName = 'zolc-playground-__VERSION__';
const Files = __FILES__;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The share link's script is in the fragment, which requests never carry.
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((cached) => cached ?? fetch(event.request)));
});
