// Shader programs for the renderer's passes (render/ only: it includes GL).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace fp {

// Compiles both stages and links them; 0 and the driver's message in `error` on failure.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace fp
