// The sun's shadow map: a depth texture drawn from the light each frame, between Begin and End.
// The renderer draws the primitives that cast into it; another module can draw more casters
// between the same Begin and End with the matrix it hands out. Lit shaders read it through the
// shading chunk (Shading.h). (render/ only: it includes GL.)
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/Math.h"

namespace fp {

class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // A size x size depth texture with hardware comparison (sampler2DShadow, linear filtering).
  bool Init(int size, std::string& error);

  // Binds the map as the target and clears it: casters drawn now land in it. The depth pass has
  // polygon offset on and face culling off. `lightViewProj` is the matrix casters draw with.
  void Begin(const Mat4& lightViewProj);
  // Back to the default framebuffer with a viewport of width x height.
  void End(int width, int height);

  // A program that draws instanced primitives depth only: model matrix in attributes 2..5.
  GLuint casterProgram() const { return casterProg_; }
  GLint casterViewProjUniform() const { return casterViewProj_; }

  GLuint texture() const { return texture_; }
  int size() const { return size_; }
  const Mat4& lightViewProj() const { return lightViewProj_; }

 private:
  GLuint fbo_ = 0, texture_ = 0, casterProg_ = 0;
  GLint casterViewProj_ = -1;
  int size_ = 0;
  Mat4 lightViewProj_;
};

}  // namespace fp
