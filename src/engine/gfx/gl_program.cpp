/*
 * Turns two GLSL sources into a linked program, or into an error text carrying the driver's log.
 * link_program() compiles each stage through compile(), then links; each failure path deletes the
 * GL objects made so far, so the caller owns nothing but a returned program.
 */
#include "engine/gfx/gl_program.h"

#include <string>
#include <vector>

namespace engine::gfx {

namespace {

// The driver's log of a shader or program: the same two calls for either, by different names.
std::string info_log(GLuint id, void (*get_iv)(GLuint, GLenum, GLint*), void (*get_log)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint len = 0;
    get_iv(id, GL_INFO_LOG_LENGTH, &len);
    // GL's length includes the closing zero. With no log it is 0, and the single zero byte kept
    // here makes the result an empty string.
    std::vector<char> log(std::size_t(len > 0 ? len : 1), '\0');
    get_log(id, GLsizei(log.size()), nullptr, log.data());
    return log.data();
}

Result<GLuint> compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    // GL joins the two strings, which puts the #version line first, as GLSL requires.
    const char* parts[] = {kShaderHeader, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = info_log(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return Result<GLuint>::fail(std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log);
    }
    return Result<GLuint>::ok(shader);
}

}  // namespace

Result<GLuint> link_program(const char* vertex_source, const char* fragment_source) {
    const auto vs = compile(GL_VERTEX_SHADER, vertex_source);
    if (!vs) return vs;
    const auto fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (!fs) {
        glDeleteShader(*vs);
        return fs;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vs);
    glAttachShader(program, *fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes when the program does, so this holds
    // for a failed link too.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = info_log(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return Result<GLuint>::fail("shader link: " + log);
    }
    return Result<GLuint>::ok(program);
}

}  // namespace engine::gfx
