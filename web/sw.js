// The service worker: keeps the whole site of one build in one cache named after the build and
// the folder the site is served from, and answers the page from it, so that the game loads and
// plays with no network after one visit. A new build's worker fills a cache of its own beside the
// old one and takes over only when the page says nothing of the old build is loading any more;
// then the old cache of that folder goes. A page therefore never gets the program of one build
// with the code or the archives of another, and a site served from two folders of one address
// (two builds side by side) keeps both offline.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
// The folder is part of the name: "trazo-VERSION https://example.org/trazo/".
const SCOPE = self.registration.scope;
const CACHE = 'trazo-' + VERSION + ' ' + SCOPE;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Every file afresh from the server (revalidated, never an old copy from the HTTP cache), all of
// them or none, and only when they are this build's: the server's list names this version and
// every file kept has the SHA-256 it gives (the size cannot tell an old trazo.js of the same
// length, nor a proxy's stale copy). Otherwise the install fails, the old build stays in charge,
// and the browser tries again on a later visit (a site half uploaded, say).
async function keepBuild() {
  const fresh = (name) => fetch(new Request(name, { cache: 'no-cache' }));
  const listed = await fresh('site.json');
  if (!listed.ok) throw new Error('site.json: ' + listed.status);
  const site = await listed.clone().json();
  if (site.version !== VERSION) throw new Error('the server has another build: ' + site.version);
  const hashes = site.sha256 || {};
  const cache = await caches.open(CACHE);
  try {
    // The list just checked is the one kept.
    await cache.put('site.json', listed);
    await cache.addAll(FILES.filter((name) => name !== 'site.json')
      .map((name) => new Request(name, { cache: 'no-cache' })));
    for (const name of FILES) {
      if (name === 'site.json') continue;
      const kept = await cache.match(name);
      const bytes = kept ? await kept.arrayBuffer() : null;
      if (!bytes || hex(await crypto.subtle.digest('SHA-256', bytes)) !== hashes[name])
        throw new Error(name + ' is not the file this build has');
    }
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The caches of this folder's other builds: named with this folder, or named "trazo-VERSION" by
// an older worker and holding this folder's site.json.
async function ownOldCaches() {
  const own = [];
  for (const name of await caches.keys()) {
    if (name === CACHE || !name.startsWith('trazo-')) continue;
    if (name.endsWith(' ' + SCOPE)) {
      own.push(name);
    } else if (/^trazo-[0-9a-f]+$/.test(name)) {
      const cache = await caches.open(name);
      if (await cache.match(new URL('site.json', SCOPE).href)) own.push(name);
    }
  }
  return own;
}

self.addEventListener('activate', (event) => {
  event.waitUntil(ownOldCaches()
    .then((names) => Promise.all(names.map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The site's own folder: "" is its index.html.
  const scope = new URL(SCOPE);
  if (!url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((kept) =>
    kept || fetch(request)));
});
