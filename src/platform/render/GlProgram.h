// Shader programs for the renderer's passes (render/ only: it includes GL).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace fp {

// Compiles both stages and links them; 0 and the driver's message in `error` on failure.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// Whether instanced draws may name their first instance (OpenGL 4.2, or ARB_base_instance on
// the current context). Where they may, a vertex array's instance attributes point at its
// buffer's start once and each draw of a slice names the slice's first instance: no attribute
// changes between draws, and a driver that builds a vertex shader for the attributes' offsets
// (llvmpipe) builds one per program and state rather than one per slice. Elsewhere the
// attributes are pointed at each slice before its draw.
bool HasBaseInstance();

}  // namespace fp
