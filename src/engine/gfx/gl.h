#pragma once
// The one OpenGL header of the renderer: GL 3.3 core through epoxy on the desktop, OpenGL ES 3.0
// (WebGL2) in the browser. Both run the same calls; the shaders differ only in their first lines.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gfx {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

}  // namespace engine::gfx
