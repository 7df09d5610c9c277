// The sun's shadow map: a depth texture drawn from the light, and two still layers. Casters
// that do not move are drawn into the back still layer after BeginStill (over one frame or a
// few), which SwapStill then makes the front one; BeginMoving starts the map from the front
// still layer (where the moving casters were and are), and the moving casters are drawn into it
// before End. A frame with nothing still to draw goes straight to BeginMoving. The renderer draws
// the primitives that cast, the model pass its models. Lit shaders read the map through the shading
// chunk (Shading.h). (render/ only: it includes GL.)
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/Math.h"
#include "platform/render/TexelRect.h"

namespace fp {

class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // A size x size depth texture with hardware comparison (sampler2DShadow, linear filtering),
  // and its two still layers.
  bool Init(int size, std::string& error);

  // Binds the back still layer as the target, cleared when `clear`. The depth pass has polygon
  // offset on and face culling off. `lightViewProj` is the matrix casters draw with.
  void BeginStill(const Mat4& lightViewProj, bool clear);
  // The back still layer is whole: it becomes the front one.
  void SwapStill() { front_ = 1 - front_; }
  // Copies the front still layer into the map within `redo` and binds the map as the target, in
  // the same state and cut to `redo`, casters drawing with `lightViewProj`. Outside `redo` the
  // map keeps what it held.
  void BeginMoving(const Mat4& lightViewProj, const TexelRect& redo);
  // Back to the default framebuffer with a viewport of width x height.
  void End(int width, int height);

  // A program that draws instanced primitives depth only: model matrix in attributes 2..5.
  GLuint casterProgram() const { return casterProg_; }
  GLint casterViewProjUniform() const { return casterViewProj_; }

  GLuint texture() const { return texture_; }
  int size() const { return size_; }

 private:
  // The depth pass's state on the bound target.
  void Bind(GLuint fbo);

  GLuint fbo_ = 0, texture_ = 0, casterProg_ = 0;
  GLuint stillFbo_[2] = {}, stillTexture_[2] = {};
  int front_ = 0;  // the still layer BeginMoving copies
  GLint casterViewProj_ = -1;
  int size_ = 0;
  Mat4 lightViewProj_;
};

}  // namespace fp
