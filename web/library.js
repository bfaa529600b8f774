// Functions the game's C++ reaches in the page, in place of emscripten's own.
mergeInto(LibraryManager.library, {
  // Phones report 3 or more; drawing beyond 2 device pixels per CSS pixel costs more than it shows.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
