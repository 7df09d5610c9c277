#include "platform/render/Shading.h"

#include <array>

namespace fp {
namespace {

// The chunk's uniform locations, looked up once per program (a lookup may allocate in the
// driver, and a steady frame allocates nothing).
struct Locations {
  GLuint program = 0;
  GLint toLight, lightColor, skyAmbient, groundAmbient, contact, groundY, cameraPos, fogColor,
      fogRange, fogMax, shadowOn, shadowTexel, shadowBias, lightViewProj, shadowMap;
};

const Locations& Find(GLuint program) {
  static std::array<Locations, 16> known{};
  static std::size_t next = 0;
  for (const Locations& l : known)
    if (l.program == program) return l;
  Locations& l = known[next];
  next = (next + 1) % known.size();
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  l = {
      program,         at("uToLight"),  at("uLightColor"),  at("uSkyAmbient"), at("uGroundAmbient"),
      at("uContact"),  at("uGroundY"),  at("uCameraPos"),   at("uFogColor"),   at("uFogRange"),
      at("uFogMax"),   at("uShadowOn"), at("uShadowTexel"), at("uShadowBias"), at("uLightViewProj"),
      at("uShadowMap")};
  return l;
}

}  // namespace

void SetShading(GLuint program, const ShadingState& s) {
  const Locations& l = Find(program);
  glUniform3f(l.toLight, s.toLight.x, s.toLight.y, s.toLight.z);
  glUniform3f(l.lightColor, s.lightColor.r, s.lightColor.g, s.lightColor.b);
  glUniform3f(l.skyAmbient, s.skyAmbient.r, s.skyAmbient.g, s.skyAmbient.b);
  glUniform3f(l.groundAmbient, s.groundAmbient.r, s.groundAmbient.g, s.groundAmbient.b);
  glUniform1f(l.contact, s.contact);
  glUniform1f(l.groundY, s.groundY);
  glUniform3f(l.cameraPos, s.cameraPos.x, s.cameraPos.y, s.cameraPos.z);
  glUniform3f(l.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
  glUniform2f(l.fogRange, s.fogStart, s.fogEnd);
  glUniform1f(l.fogMax, s.fogMax);
  glUniform1f(l.shadowOn, s.shadowTexture ? 1.0f : 0.0f);
  glUniform1f(l.shadowTexel, 1.0f / static_cast<float>(s.shadowSize > 0 ? s.shadowSize : 1));
  glUniform1f(l.shadowBias, s.shadowBias);
  glUniformMatrix4fv(l.lightViewProj, 1, GL_FALSE, s.lightViewProj.m);
  glUniform1i(l.shadowMap, kShadowTextureUnit);
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace fp
