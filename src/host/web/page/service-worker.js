// service-worker.js -- the page's offline copy: every file of one build, kept under that build's name
//
// The build fills in its version (a hash of every file of the site) and the list of the files. A
// new build is a new worker: it fetches the whole site into a cache of its own before it may take
// over (the page tells it when), then drops the older builds' caches, so a page is served one
// build whole. Each response is kept as the host sent it, headers and all: a host that makes the
// page cross-origin isolated still does so offline, and a host that does not is left as it is.
'use strict';

const version = '@VERSION@';
const files = [@FILES@];
const cacheName = `quelbor-${version}`;

// A redirected response cannot answer a navigation: such a file is kept as its final body.
async function keep(cache, file) {
  const response = await fetch(new Request(file, { cache: 'reload' }));
  if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
  const kept = response.redirected
    ? new Response(await response.blob(), { status: response.status, headers: response.headers })
    : response;
  await cache.put(file, kept);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then(
    (cache) => Promise.all(files.map((file) => keep(cache, file)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('quelbor-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  // The page under any address of its own (?scene=…&stone=…&view=…) is the folder's index.
  const rest = url.pathname.slice(scope.pathname.length);
  const key = request.mode === 'navigate' && (rest === '' || rest === 'index.html') ? './' : request;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
