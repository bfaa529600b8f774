#pragma once
// Shader programs: compile and link with the driver's log in the error text.
#include "engine/gfx/gl.h"

#include <string>

#include "engine/core/result.h"

namespace engine::gfx {

// The linked program (never 0), or the compiler's or linker's message. Both sources go in after
// kShaderHeader (the GLSL version and precision of this build's GL).
Result<GLuint> link_program(const char* vertex_source, const char* fragment_source);

}  // namespace engine::gfx
