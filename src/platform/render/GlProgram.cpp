/*
 * Turns GLSL source into linked OpenGL programs and tells whether the context can offset
 * instances. LinkProgram compiles the vertex stage, then the fragment stage, then links them; the
 * first step that fails writes the error, deletes what was made so far and yields 0.
 */
#include "platform/render/GlProgram.h"

namespace fp {
namespace {

GLuint CompileStage(GLenum stage, const char* src, std::string& error) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = CompileStage(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader deleted while attached is only flagged and lives as long as the program, so deleting
  // the program is enough from here on.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool HasBaseInstance() {
  return epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
}

}  // namespace fp
