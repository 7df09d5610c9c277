// A TrueType font baked once into a single-channel atlas, and the layout of text lines on it.
// Needs no GL: the renderer uploads Pixels() as a texture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fp {

class FontAtlas {
 public:
  // Bakes Latin-1 (U+0020..U+00FF) at `bakePx` pixel height. False when the file is missing or
  // is not a font.
  bool Load(const std::string& path, float bakePx = 64.0f);
  bool Loaded() const { return !glyphs_.empty(); }

  int AtlasWidth() const { return atlasW_; }
  int AtlasHeight() const { return atlasH_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Hands the atlas's pixels over (to go into a texture), leaving none; the glyphs stay for
  // layout.
  std::vector<uint8_t> TakePixels() { return std::exchange(pixels_, {}); }

  // Screen rectangle of a glyph (pixels, y down) and its place in the atlas (0..1).
  struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
  };
  // Appends the glyphs of one line whose line box has its top-left corner at (x, y) and is
  // `size` pixels tall. Returns the pen advance (the line's width).
  float Layout(std::string_view utf8, float x, float y, float size,
               std::vector<GlyphQuad>* out) const;
  float Measure(std::string_view utf8, float size) const {
    return Layout(utf8, 0, 0, size, nullptr);
  }

  // The next smaller mip level of a w x h one-byte image: each texel the mean of the 2 x 2 it
  // covers (of the texels there are, at an odd edge), (w + 1) / 2 x (h + 1) / 2 of them. The
  // renderer makes the atlas's levels with it (the driver's own mipmapping starts a shader
  // compile that costs a software rasteriser some 40 ms at start-up).
  static void Halve(const std::vector<uint8_t>& in, int w, int h, std::vector<uint8_t>& out);

 private:
  struct Glyph {
    float ax0, ay0, ax1, ay1;  // atlas pixels
    float xoff, yoff, advance;
  };
  std::vector<Glyph> glyphs_;  // index = codepoint - kFirst
  std::vector<uint8_t> pixels_;
  int atlasW_ = 0, atlasH_ = 0;
  float bakePx_ = 64.0f;
  float ascentPx_ = 0;  // at bakePx_
  static constexpr int kFirst = 32, kCount = 224;
};

}  // namespace fp
