// Functions the game's C++ reaches in the page, in place of emscripten's own.
mergeInto(LibraryManager.library, {
  // Phones report 3 or more; drawing beyond 2 device pixels per CSS pixel costs more than it shows.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },

  // WebGL2's forms of these take a view of the whole heap, where a length of 0 means "to the end
  // of the view": a GL call of size 0 (an empty list of instances) would copy the rest of the heap,
  // an error for bufferSubData and a buffer the heap's size for bufferData. In GL, size 0 is
  // nothing to copy.
  glBufferData: function (target, size, data, usage) {
    if (data && size) GLctx.bufferData(target, HEAPU8, usage, data, size);
    else GLctx.bufferData(target, size, usage);
  },
  glBufferSubData: function (target, offset, size, data) {
    if (size) GLctx.bufferSubData(target, offset, HEAPU8, data, size);
  },
});
