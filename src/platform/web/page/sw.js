// The page's service worker: the game starts from this cache, with or without a network.
// tools/web/app.py writes the build's own copy into build-web/dist/sw.js, with the list below
// filled in; a build whose files differ gets a different version, so browsers fetch it anew.
'use strict';

// Every file the page needs, with the SHA-256 of its content, and the version made of them all.
var BUILD = /*BUILD*/ {version: 'unbuilt', files: {}} /*END*/;

var PREFIX = 'dorimba-';
var CACHE = PREFIX + BUILD.version;
var scope = new URL(self.registration.scope);

function hex(buffer) {
  var bytes = new Uint8Array(buffer);
  var text = '';
  for (var i = 0; i < bytes.length; i++) text += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
  return text;
}

// One file as this build has it: its bytes must hash to what the list says. A file from another
// build (an upload still under way, a stale copy on the way) fails the whole installation.
function fetchChecked(name, mode) {
  var address = new URL(name, scope).href;
  return fetch(new Request(address, {cache: mode, credentials: 'same-origin'})).then(function (response) {
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    return response.clone().arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes);
    }).then(function (digest) {
      if (hex(digest) !== BUILD.files[name]) throw new Error(name + ': not the content of build ' + BUILD.version);
      return response;
    });
  });
}

function fetchForCache(name) {
  // As the host's caching allows first (the copy the page just loaded, or a cheap 304), then a
  // fresh one: the checksum, not the caching, decides what is taken.
  return fetchChecked(name, 'default').catch(function () { return fetchChecked(name, 'reload'); });
}

// Installation fills a cache of this version's own; the working version's cache is left alone,
// so a download cut half way changes nothing the player starts from.
self.addEventListener('install', function (event) {
  var names = Object.keys(BUILD.files);
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(names.map(function (name) {
      return cache.match(new URL(name, scope).href).then(function (kept) {
        // A retried installation keeps what it checked already.
        if (kept) return null;
        return fetchForCache(name).then(function (response) {
          return cache.put(new URL(name, scope).href, response);
        });
      });
    }));
  }).catch(function (error) {
    console.warn('dorimba: update not installed, the working version stays: ' + error);
    return caches.delete(CACHE).then(function () { throw error; });
  }));
});

// Once this version is in charge, the caches of older versions go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf(PREFIX) === 0 && key !== CACHE;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

// A start while a newer version waits: that version takes over before the page loads anything,
// and the start is made again from it. The browser activates it only once this worker has no
// request in hand, so the answer is a page that starts again as soon as the new version is in
// charge (or after a moment, from whichever version is). Other tabs keep what they have loaded.
var RESTART = '<!doctype html><meta charset="utf-8"><title>Dorimba</title><script>' +
  'var again = function () { again = function () {}; location.reload(); };' +
  'navigator.serviceWorker.addEventListener("controllerchange", function () { again(); });' +
  'setTimeout(function () { again(); }, 3000);' +
  '</script>';

self.addEventListener('message', function (event) {
  if (event.data === 'dorimba-take-over') self.skipWaiting();
});

// The file of this build a request asks for, or null: the game's own requests (version text,
// bundle, riddle post) and anything else are never answered here and go to the network.
function precachedName(request) {
  if (request.method !== 'GET') return null;
  var address = new URL(request.url);
  if (address.origin !== scope.origin || address.pathname.indexOf(scope.pathname) !== 0) return null;
  var name = address.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) return 'index.html';
  // The page's own files are asked for without a query; one with a query is someone else's.
  if (address.search !== '') return null;
  return Object.prototype.hasOwnProperty.call(BUILD.files, name) ? name : null;
}

function fromCache(name, request) {
  // caches.match never makes a cache, so a request racing the removal of this version's cache
  // cannot bring it back empty.
  return caches.match(new URL(name, scope).href, {cacheName: CACHE}).then(function (cached) {
    // Missing (storage cleared under us): the network, as without a worker.
    return cached || fetch(request);
  });
}

// The browser may evict the cache (storage pressure, the player clearing it) while the worker
// stays: the next start would then find nothing offline. A start of the version in charge checks
// that every file is there and fetches and checks the missing ones; offline it simply fails and
// waits for the next start.
function refill() {
  var registration = self.registration;
  if (!registration.active || registration.active.scriptURL !== self.location.href || registration.waiting ||
      registration.installing) {
    return Promise.resolve();
  }
  return caches.open(CACHE).then(function (cache) {
    return Promise.all(Object.keys(BUILD.files).map(function (name) {
      var address = new URL(name, scope).href;
      return cache.match(address).then(function (kept) {
        if (kept) return null;
        return fetchForCache(name).then(function (response) { return cache.put(address, response); });
      });
    }));
  }).catch(function (error) {
    console.warn('dorimba: the offline copy is not complete yet: ' + error);
  });
}

self.addEventListener('fetch', function (event) {
  var name = precachedName(event.request);
  if (name === null) return;
  var waiting = self.registration.waiting;
  if (event.request.mode === 'navigate' && waiting && waiting.state === 'installed') {
    waiting.postMessage('dorimba-take-over');
    event.respondWith(new Response(RESTART, {
      headers: {'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store'}
    }));
    return;
  }
  event.respondWith(fromCache(name, event.request));
  if (event.request.mode === 'navigate') event.waitUntil(refill());
});
