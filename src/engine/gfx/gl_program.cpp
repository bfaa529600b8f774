#include "engine/gfx/gl_program.h"

#include <vector>

namespace engine::gfx {

namespace {

Result<GLuint> compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(std::size_t(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        return Result<GLuint>::fail(std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " +
                                    log.data());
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
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(std::size_t(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        return Result<GLuint>::fail(std::string("shader link: ") + log.data());
    }
    return Result<GLuint>::ok(program);
}

}  // namespace engine::gfx
