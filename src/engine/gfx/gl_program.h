#pragma once
// Shader programs: compile and link with the driver's log in the error text.
#include <epoxy/gl.h>

#include <string>

namespace engine::gfx {

// 0 on failure, with the compiler's or linker's message in `error`.
GLuint link_program(const char* vertex_source, const char* fragment_source, std::string& error);

}  // namespace engine::gfx
