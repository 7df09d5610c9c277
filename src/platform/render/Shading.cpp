/*
 * Feeds the lighting, fog and shadow uniforms shared by the shader programs, and builds the tiling
 * noise texture they sample. CreateNoiseTexture fills a 64 x 64 tile through MakeNoiseTile and
 * uploads it once; the texture then reaches SetShading in a ShadingState. SetShading writes to
 * whichever program is current, so that program must be in use before the call. Uniform locations
 * come from a static cache that all calls share.
 */
#include "platform/render/Shading.h"

#include <array>
#include <cstdint>

namespace fp {
namespace {

// The chunk's uniform locations, looked up once per program (a lookup may allocate in the
// driver, and a steady frame allocates nothing).
struct Locations {
  GLuint program = 0;
  // A uniform the program lacks or the linker dropped gets -1, which glUniform ignores, so a
  // program may use only part of the chunk.
  GLint toLight, lightColor, skyAmbient, groundAmbient, contact, groundY, cameraPos, fogColor,
      fogRange, fogMax, shadowOn, shadowTexel, shadowBias, lightViewProj, shadowMap, noise;
};

const Locations& Find(GLuint program) {
  static std::array<Locations, 32> known{};
  static std::size_t next = 0;
  for (const Locations& l : known)
    if (l.program == program) return l;
  // Slots are reused in turn: a 33rd program overwrites the first one's entry, and the first is
  // looked up again at its next use.
  Locations& l = known[next];
  next = (next + 1) % known.size();
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  l = {program,
       at("uToLight"),
       at("uLightColor"),
       at("uSkyAmbient"),
       at("uGroundAmbient"),
       at("uContact"),
       at("uGroundY"),
       at("uCameraPos"),
       at("uFogColor"),
       at("uFogRange"),
       at("uFogMax"),
       at("uShadowOn"),
       at("uShadowTexel"),
       at("uShadowBias"),
       at("uLightViewProj"),
       at("uShadowMap"),
       at("uNoise")};
  return l;
}

}  // namespace

void MakeNoiseTile(unsigned char* out) {
  // Random values on an 8 x 8 lattice (and a 16 x 16 one for detail), smoothly interpolated,
  // both wrapping so that the tile repeats without a seam.
  auto lattice = [](int x, int y, int n, std::uint32_t seed) {
    // The double modulo also brings negative coordinates into 0..n-1; x = 8 with n = 8 gives 0,
    // which is what joins the tile's edges.
    std::uint32_t h = static_cast<std::uint32_t>((x % n + n) % n) * 374761393u +
                      static_cast<std::uint32_t>((y % n + n) % n) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  auto smooth = [&](float fx, float fy, int n, std::uint32_t seed) {
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    // Smoothstep weights have zero slope at both ends of a cell, so no creases show along the
    // lattice lines; t = 0.25 gives 0.15625.
    const float ux = tx * tx * (3 - 2 * tx), uy = ty * ty * (3 - 2 * ty);
    const float a = lattice(x0, y0, n, seed), b = lattice(x0 + 1, y0, n, seed);
    const float c = lattice(x0, y0 + 1, n, seed), d = lattice(x0 + 1, y0 + 1, n, seed);
    return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
  };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // 64 / 8 and 64 / 4 texels give exactly 8 and 16 cells, matching each n; another spacing
      // would break the wrap. The weights add up to 1, keeping v within 0..1.
      const float v = 0.65f * smooth(static_cast<float>(x) / 8, static_cast<float>(y) / 8, 8, 17) +
                      0.35f * smooth(static_cast<float>(x) / 4, static_cast<float>(y) / 4, 16, 91);
      out[y * 64 + x] = static_cast<unsigned char>(v * 255.0f + 0.5f);
    }
}

GLuint CreateNoiseTexture() {
  std::array<unsigned char, 64 * 64> texels{};
  MakeNoiseTile(texels.data());
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 64, 64, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
  // There are no mipmaps, and the default minifying filter needs them: without this the texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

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
  // A size of 0 counts as 1, avoiding a division by zero when there is no map.
  glUniform1f(l.shadowTexel, 1.0f / static_cast<float>(s.shadowSize > 0 ? s.shadowSize : 1));
  glUniform1f(l.shadowBias, s.shadowBias);
  glUniformMatrix4fv(l.lightViewProj, 1, GL_FALSE, s.lightViewProj.m);
  // Samplers take the unit's index, not the GL_TEXTURE0 + index that glActiveTexture wants.
  glUniform1i(l.shadowMap, kShadowTextureUnit);
  glUniform1i(l.noise, kNoiseTextureUnit);
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
  glActiveTexture(GL_TEXTURE0 + kNoiseTextureUnit);
  glBindTexture(GL_TEXTURE_2D, s.noiseTexture);
  // Back to unit 0, so that a later glBindTexture doesn't replace the noise texture.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace fp
