// Keeps every file of one build for offline play. The build writes its version (a hash of all
// the files) and the file list into this script, so a new build is a new worker: it fills a
// cache of its own, then removes the caches of older builds.
'use strict';

const BUILD = '@BUILD@';
const FILES = ['@FILES@'];
const CACHE = 'drumkit-' + BUILD;
const PREFIX = 'drumkit-';

self.addEventListener('install', (event) => {
  // "no-cache": the browser may answer from its own copy after the server confirms it (304),
  // which the first load has just filled.
  event.waitUntil(caches.open(CACHE)
                      .then((cache) => cache.addAll(
                                FILES.map((f) => new Request(f, {cache: 'no-cache'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) &&
                                                                     k !== CACHE)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

// The page's address is its index.html; every other file of the build is itself.
function cacheKey(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  let path = url.pathname.slice(scope.pathname.length);
  if (path === '' || path.endsWith('/')) path += 'index.html';
  return FILES.includes(path) ? new URL(path, scope).href : null;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const key = cacheKey(event.request);
  if (!key) return;
  event.respondWith(caches.open(CACHE)
                        .then((cache) => cache.match(key))
                        .then((hit) => hit || fetch(event.request)));
});
