// Keeps one build of the site in the browser, so a second visit, or one without a network, starts
// from here. The cache is named by the build: a new build installs beside the old one and takes
// over only once no page of the old build is open, so a page never mixes the files of two builds.
// The build id and the file list are filled in when the site is built.
const BUILD = "@BUILD@";
const FILES = @FILES@;
const PREFIX = "trail-arena-";
const CACHE = PREFIX + BUILD;

self.addEventListener("install", (event) => {
  // Revalidated against the server (304s cost nothing), never taken stale from the HTTP cache.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page opened with parameters (?autoplay, ?seed=...) is still the one page.
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    const isPage = url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html";
    const hit = isPage ? await cache.match("index.html") : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
