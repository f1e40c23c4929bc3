// The service worker: keeps the whole site of one build in one cache named after the build, and
// answers the page from it, so that the game loads and plays with no network after one visit.
// A new build's worker fills a cache of its own beside the old one and takes over only when the
// page says nothing of the old build is loading any more; then the old cache goes. A page
// therefore never gets the program of one build with the code or the archives of another.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'trazo-' + VERSION;

// Every file afresh from the server (revalidated, never an old copy from the HTTP cache), all of
// them or none, and only when they are this build's: the server's list names this version and
// every file has the size it gives. Otherwise the install fails, the old build stays in charge,
// and the browser tries again on a later visit (a site half uploaded, say).
async function keepBuild() {
  const fresh = (name) => fetch(new Request(name, { cache: 'no-cache' }));
  const site = await (await fresh('site.json')).clone().json();
  if (site.version !== VERSION) throw new Error('the server has another build: ' + site.version);
  const cache = await caches.open(CACHE);
  await cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })));
  for (const [name, bytes] of Object.entries(site.files)) {
    const kept = await cache.match(name);
    if (!kept || (await kept.arrayBuffer()).byteLength !== bytes) {
      await caches.delete(CACHE);
      throw new Error(name + ' is not the size this build gives it');
    }
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('trazo-') &&
                                                         name !== CACHE)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The site's own folder: "" is its index.html.
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((kept) =>
    kept || fetch(request)));
});
