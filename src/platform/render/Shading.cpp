#include "platform/render/Shading.h"

namespace fp {

void SetShading(GLuint program, const ShadingState& s) {
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  glUniform3f(at("uToLight"), s.toLight.x, s.toLight.y, s.toLight.z);
  glUniform3f(at("uLightColor"), s.lightColor.r, s.lightColor.g, s.lightColor.b);
  glUniform3f(at("uSkyAmbient"), s.skyAmbient.r, s.skyAmbient.g, s.skyAmbient.b);
  glUniform3f(at("uGroundAmbient"), s.groundAmbient.r, s.groundAmbient.g, s.groundAmbient.b);
  glUniform1f(at("uContact"), s.contact);
  glUniform1f(at("uGroundY"), s.groundY);
  glUniform3f(at("uCameraPos"), s.cameraPos.x, s.cameraPos.y, s.cameraPos.z);
  glUniform3f(at("uFogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
  glUniform2f(at("uFogRange"), s.fogStart, s.fogEnd);
  glUniform1f(at("uFogMax"), s.fogMax);
  glUniform1f(at("uShadowOn"), s.shadowTexture ? 1.0f : 0.0f);
  glUniform1f(at("uShadowTexel"), 1.0f / static_cast<float>(s.shadowSize > 0 ? s.shadowSize : 1));
  glUniform1f(at("uShadowBias"), s.shadowBias);
  glUniformMatrix4fv(at("uLightViewProj"), 1, GL_FALSE, s.lightViewProj.m);
  glUniform1i(at("uShadowMap"), kShadowTextureUnit);
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace fp
