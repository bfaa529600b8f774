// The page as a phone app, run inside the game's module: the service worker that keeps the site
// for offline visits, and the profile's export and import (Module.taExportProfile and
// Module.taImportProfile, and two small buttons the page draws over the main menu).
(function () {
  if (typeof window === "undefined") return;

  if ("serviceWorker" in navigator) {
    // After the page has loaded, so the worker's own downloads never slow the first start.
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("service-worker.js").catch((err) => console.info("no offline copy: " + err));
    });
  }

  function lastProfileError() {
    return UTF8ToString(Module._ta_profile_error());
  }

  // The profile's four files as one file's bytes; throws with the reason when there is none.
  Module.taExportProfile = () => {
    const size = Module._ta_export_profile();
    if (size < 0) throw new Error(lastProfileError());
    return HEAPU8.slice(Module._ta_profile_buffer(), Module._ta_profile_buffer() + size);
  };

  // Checks and imports a profile file; the menu then shows it. Resolves once it is in the
  // browser's storage; rejects with the reason, nothing changed, for a file that does not check.
  Module.taImportProfile = async (bytes) => {
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const at = Module._ta_import_buffer(data.length);
    if (!at) throw new Error(lastProfileError());
    HEAPU8.set(data, at);
    if (!Module._ta_import_profile()) throw new Error(lastProfileError());
    await Module.taDataSynced();
  };

  // The page's script API (window.trailArena, made by the page before the game loads).
  if (window.trailArena) {
    window.trailArena.exportProfile = () => Module.taExportProfile();
    window.trailArena.importProfile = (bytes) => Module.taImportProfile(bytes);
  }

  // Shown over the main menu only: a profile is exported and imported from there.
  function menuButtons() {
    const bar = document.createElement("div");
    bar.id = "ta-profile-buttons";
    bar.style.cssText =
      "position:fixed;left:0;right:0;top:calc(env(safe-area-inset-top) + 6px);display:none;" +
      "justify-content:flex-start;padding-left:calc(env(safe-area-inset-left) + 8px);gap:8px;z-index:5;pointer-events:none;font:12px system-ui,sans-serif";
    const message = document.createElement("div");
    message.id = "ta-profile-message";
    message.style.cssText =
      "position:fixed;left:50%;transform:translateX(-50%);top:calc(env(safe-area-inset-top) + 44px);" +
      "display:none;z-index:5;padding:6px 12px;border-radius:6px;background:rgba(0,0,0,.75);color:#fff;" +
      "font:14px system-ui,sans-serif;max-width:90vw;text-align:center";
    const say = (text) => {
      message.textContent = text;
      message.style.display = "block";
      clearTimeout(say.timer);
      say.timer = setTimeout(() => (message.style.display = "none"), 4000);
    };
    const button = (id, label) => {
      const b = document.createElement("button");
      b.id = id;
      b.textContent = label;
      b.style.cssText =
        "pointer-events:auto;padding:6px 10px;border:1px solid rgba(255,255,255,.35);border-radius:6px;" +
        "background:rgba(0,0,0,.35);color:#ddd;font:inherit;touch-action:manipulation";
      bar.appendChild(b);
      return b;
    };
    const picker = document.createElement("input");
    picker.type = "file";
    picker.accept = ".taprofile,application/octet-stream";
    picker.style.display = "none";

    button("ta-export-profile", "Export profile").addEventListener("click", () => {
      try {
        const blob = new Blob([Module.taExportProfile()], { type: "application/octet-stream" });
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = "trail-arena.taprofile";
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      } catch (err) {
        say("Cannot export the profile: " + err.message);
      }
    });
    button("ta-import-profile", "Import profile").addEventListener("click", () => picker.click());
    picker.addEventListener("change", async () => {
      const file = picker.files && picker.files[0];
      picker.value = "";
      if (!file) return;
      try {
        await Module.taImportProfile(new Uint8Array(await file.arrayBuffer()));
        say("Profile imported.");
      } catch (err) {
        say("This file was not imported: " + err.message);
      }
    });
    document.body.append(bar, message, picker);
    // The menu comes and goes with the scenes; a look twice a second is plenty for two buttons.
    // A game that has ended (closed with QUIT) keeps its last menu, but the page says it is closed.
    const running = () => !window.trailArena || window.trailArena.exitCode === undefined;
    setInterval(() => {
      bar.style.display = Module.calledRun && running() && Module._ta_menu_shown() ? "flex" : "none";
    }, 500);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", menuButtons);
  else menuButtons();
})();
