// The page's side of the data folder, run inside the game's module before its main():
//  - the folder lives in the browser's IndexedDB: it is mounted (IDBFS) where the game looks for
//    its data folder and filled from IndexedDB before the game starts, so the menu's first load
//    finds the saved profile; every save copies it back (the game calls Module.taDataChanged);
//  - one tab at a time: the folder belongs to the tab that holds the Web Lock "trail-arena-data"
//    until it closes; another tab plays without saving, as the game does with a folder it cannot lock;
//  - the browser is asked to keep the storage (navigator.storage.persist()).
// Module.taDataLock tells the game which: "held", "elsewhere" or "unavailable" (no locks or no
// IndexedDB here); a run under node never sets it and locks its folder as the desktop does.
(function () {
  if (typeof window === "undefined") return;
  const PARENT = "/persistent";   // XDG_DATA_HOME of the page: the data folder is PARENT/trail-arena
  const LOCK = "trail-arena-data";

  // A tab that is reloaded lets its lock go only as its old page goes, a moment after the new one
  // asks: so a tab waits a little for the lock before it takes it as another tab's.
  const LOCK_WAIT_MS = 2000;
  function takeLock() {
    if (!navigator.locks) return Promise.resolve("unavailable");
    return new Promise((resolve) => {
      const waited = new AbortController();
      const timer = setTimeout(() => waited.abort(), LOCK_WAIT_MS);
      navigator.locks.request(LOCK, { signal: waited.signal }, () => {
        clearTimeout(timer);
        resolve("held");
        // Held until the page goes; let go as it goes, so the next tab need not wait for the
        // browser to notice. A page kept for going back would then save unlocked: it starts anew.
        return new Promise((letGo) => {
          window.addEventListener("pagehide", () => letGo());
          window.addEventListener("pageshow", (e) => e.persisted && location.reload());
        });
      }).catch((err) => resolve(err && err.name === "AbortError" ? "elsewhere" : "unavailable"));
    });
  }

  function syncfs(populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, (err) => (err ? reject(err) : resolve())));
  }

  // A copy starts between two frames, never inside one, so it sees the folder as a whole frame
  // left it (a result writes its files within one frame). Saves come in bursts: one copy at a
  // time, and one more after it when anything changed meanwhile; a copy that failed while the
  // folder changed under it is simply made again, one that failed on a still folder is a failure.
  let changed = false;
  let running = false;
  let idleResolve = null;
  let idle = Promise.resolve();
  function copyToIndexedDB() {
    changed = true;
    if (Module.taDataLock !== "held" || running) return;
    running = true;
    if (!idleResolve) idle = new Promise((resolve) => (idleResolve = resolve));
    setTimeout(async () => {
      let failure = null;
      do {
        changed = false;
        failure = null;
        try {
          await syncfs(false);
        } catch (err) {
          failure = err;
        }
      } while (changed);
      running = false;
      if (failure) {
        console.info("cannot keep the profile in the browser's storage: " + failure);
        if (Module._ta_storage_failed) Module._ta_storage_failed();
      }
      const done = idleResolve;
      idleResolve = null;
      done();
    }, 0);
  }
  Module.taDataChanged = copyToIndexedDB;
  // Resolves once every save so far is in IndexedDB.
  Module.taDataSynced = () => idle;

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(() => {
    ENV.XDG_DATA_HOME = PARENT;
    FS.mkdir(PARENT);
    addRunDependency("ta-data-folder");
    (async () => {
      let lock = await takeLock();
      try {
        FS.mount(IDBFS, {}, PARENT);
        await syncfs(true);
      } catch (err) {
        console.info("the browser's storage cannot be used: " + err);
        lock = "unavailable";
      }
      Module.taDataLock = lock;
      if (lock === "held" && navigator.storage && navigator.storage.persist) {
        try {
          const kept = await navigator.storage.persist();
          console.info(kept ? "the browser keeps this game's storage" : "the browser may clear this game's storage when space runs low");
        } catch (err) {
          console.info("cannot ask the browser to keep the storage: " + err);
        }
      }
      removeRunDependency("ta-data-folder");
    })();
  });
})();
