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

  // A query of the scissor box or the blend state is answered by the browser's GPU process, after
  // it has drawn everything asked of it so far: the UI's renderer asks for them every frame (to put
  // them back after it draws), and the page waited for its last frame's pictures there. They are
  // kept here as they are set; the first query of each still asks the context.
  $taGlKept: {},
  $taGlKeep__deps: ['$taGlKept'],
  $taGlKeep: function (name, values) { taGlKept[name] = values; },
  glGetIntegerv__deps: ['$emscriptenWebGLGet', '$taGlKept'],
  glGetIntegerv: function (name, p) {
    var kept = taGlKept[name];
    if (kept) {
      for (var i = 0; i < kept.length; ++i) HEAP32[(p >> 2) + i] = kept[i];
      return;
    }
    emscriptenWebGLGet(name, p, {{{ cDefine('EM_FUNC_SIG_PARAM_I') }}});
    var count = name == 0x0C10 /* SCISSOR_BOX */ ? 4 : 1;
    if (name == 0x0C10 || (name >= 0x80C8 && name <= 0x80CB) /* BLEND_DST_RGB..BLEND_SRC_ALPHA */ ||
        name == 0x8009 /* BLEND_EQUATION_RGB */ || name == 0x883D /* BLEND_EQUATION_ALPHA */)
      taGlKept[name] = Array.from(HEAP32.subarray(p >> 2, (p >> 2) + count));
  },
  glScissor__deps: ['$taGlKeep'],
  glScissor: function (x, y, width, height) {
    GLctx.scissor(x, y, width, height);
    taGlKeep(0x0C10, [x, y, width, height]);
  },
  glBlendFunc__deps: ['glBlendFuncSeparate'],
  glBlendFunc: function (src, dst) { _glBlendFuncSeparate(src, dst, src, dst); },
  glBlendFuncSeparate__deps: ['$taGlKeep'],
  glBlendFuncSeparate: function (srcRgb, dstRgb, srcAlpha, dstAlpha) {
    GLctx.blendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    taGlKeep(0x80C9, [srcRgb]);
    taGlKeep(0x80C8, [dstRgb]);
    taGlKeep(0x80CB, [srcAlpha]);
    taGlKeep(0x80CA, [dstAlpha]);
  },
  glBlendEquation__deps: ['glBlendEquationSeparate'],
  glBlendEquation: function (mode) { _glBlendEquationSeparate(mode, mode); },
  glBlendEquationSeparate__deps: ['$taGlKeep'],
  glBlendEquationSeparate: function (rgb, alpha) {
    GLctx.blendEquationSeparate(rgb, alpha);
    taGlKeep(0x8009, [rgb]);
    taGlKeep(0x883D, [alpha]);
  },
  // The same calls by the names a GL loader hands out.
  emscripten_glGetIntegerv: 'glGetIntegerv',
  emscripten_glScissor: 'glScissor',
  emscripten_glBlendFunc: 'glBlendFunc',
  emscripten_glBlendFuncSeparate: 'glBlendFuncSeparate',
  emscripten_glBlendEquation: 'glBlendEquation',
  emscripten_glBlendEquationSeparate: 'glBlendEquationSeparate',
});
