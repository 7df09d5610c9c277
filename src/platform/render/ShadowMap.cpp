/*
 * Draws the casters' depth as the light sees it, and saves work by keeping the casters that stand
 * still in a layer of their own. Init has to succeed first, since the other methods use its
 * program and framebuffers. BeginStill draws into the layer that front_ does not name, so the one
 * BeginMoving copies stays intact while its successor is built up. Both store the light's matrix
 * before Bind, which uploads it with the shared depth state.
 */
#include "platform/render/ShadowMap.h"

#include <algorithm>

#include "platform/render/GlProgram.h"

namespace fp {
namespace {

// GLSL's mat4 constructor takes columns, so each of the four instance attributes holds one column
// of the model matrix.
constexpr const char* kCasterVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

// Depth is written without any fragment output, and the target has no colour attachment, so an
// empty main is enough.
constexpr const char* kCasterFs = R"(#version 330 core
void main() {}
)";

}  // namespace

// Names still 0 were never made, as after an Init that stopped halfway. The GL context must still
// be current here.
ShadowMap::~ShadowMap() {
  for (GLuint f : {fbo_, stillFbo_[0], stillFbo_[1]})
    if (f) glDeleteFramebuffers(1, &f);
  for (GLuint t : {texture_, stillTexture_[0], stillTexture_[1]})
    if (t) glDeleteTextures(1, &t);
  if (casterProg_) glDeleteProgram(casterProg_);
}

namespace {

// A size x size depth target. Sixteen bits of depth: the light's box is some 250 m deep, so a
// step is 4 mm, well inside the normal offset the shading chunk gives.
bool MakeDepthTarget(int size, GLuint& texture, GLuint& fbo) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a linear read filters the results of the compares, not the depths; LEQUAL
  // gives 1 where the point is no farther from the light than the stored caster.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  // Without a colour attachment, a draw buffer other than GL_NONE could make the framebuffer
  // incomplete in GL 3.3.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

}  // namespace

bool ShadowMap::Init(int size, std::string& error) {
  size_ = size;
  casterProg_ = LinkProgram(kCasterVs, kCasterFs, error);
  if (!casterProg_) {
    error = "shadow " + error;
    return false;
  }
  casterViewProj_ = glGetUniformLocation(casterProg_, "uLightViewProj");
  if (!MakeDepthTarget(size, texture_, fbo_) ||
      !MakeDepthTarget(size, stillTexture_[0], stillFbo_[0]) ||
      !MakeDepthTarget(size, stillTexture_[1], stillFbo_[1])) {
    error = "the shadow map's framebuffer is incomplete";
    return false;
  }
  return true;
}

void ShadowMap::Bind(GLuint fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // glClear obeys the depth mask and the scissor, so both are set here before BeginStill clears.
  glDepthMask(GL_TRUE);
  // Both faces cast (planes and quads have only one); the slope-scaled offset keeps lit faces
  // from shadowing themselves, the normal offset in the shading chunk does the rest.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(casterProg_);
  glUniformMatrix4fv(casterViewProj_, 1, GL_FALSE, lightViewProj_.m);
}

void ShadowMap::BeginStill(const Mat4& lightViewProj, bool clear) {
  lightViewProj_ = lightViewProj;
  Bind(stillFbo_[1 - front_]);
  if (clear) glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::BeginMoving(const Mat4& lightViewProj, const TexelRect& redo) {
  lightViewProj_ = lightViewProj;
  glDisable(GL_SCISSOR_TEST);  // a blit is cut by the scissor too
  if (!redo.empty()) {
    // The copy overwrites the old depths inside redo, so it also serves as the clear there. Depth
    // can only be blitted with GL_NEAREST.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_[front_]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(redo.x0, redo.y0, redo.x1, redo.y1, redo.x0, redo.y0, redo.x1, redo.y1,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  Bind(fbo_);
  glEnable(GL_SCISSOR_TEST);
  // An empty redo gives a box of no width or height, so no caster writes anything; the max keeps
  // sizes from going negative, which glScissor rejects.
  glScissor(redo.x0, redo.y0, std::max(redo.x1 - redo.x0, 0), std::max(redo.y1 - redo.y0, 0));
}

void ShadowMap::End(int width, int height) {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace fp
