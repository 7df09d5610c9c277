/*
 * Bakes a font's glyphs into one coverage image and places lines of text with them. Load fills the
 * glyph table, the pixels and the metrics at the baked size; Layout decodes a string codepoint by
 * codepoint and scales those metrics to the asked size, returning 0 while the table is empty.
 * Halve uses no member state and shrinks whatever image it is passed.
 */
#include "platform/render/FontAtlas.h"

#include <stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fp {
namespace {

// Next codepoint of a UTF-8 string; malformed bytes come out as '?'.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 233.
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so the next call decodes it afresh.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

bool FontAtlas::Load(const std::string& path, float bakePx) {
  // Emptied first and refilled only after the bake succeeds, so any failure leaves Loaded() false.
  glyphs_.clear();
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(f)),
                                 std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    return false;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  bakePx_ = bakePx;
  ascentPx_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, bakePx);

  std::vector<stbtt_bakedchar> baked(kCount);
  atlasW_ = 1024;
  // A result above 0 means every glyph fitted; otherwise the height doubles, and running past 2048
  // marks failure.
  for (atlasH_ = 256; atlasH_ <= 2048; atlasH_ *= 2) {
    pixels_.assign(static_cast<size_t>(atlasW_) * static_cast<size_t>(atlasH_), 0);
    if (stbtt_BakeFontBitmap(ttf.data(), 0, bakePx, pixels_.data(), atlasW_, atlasH_, kFirst,
                             kCount, baked.data()) > 0)
      break;
  }
  if (atlasH_ > 2048) return false;
  glyphs_.resize(kCount);
  for (int i = 0; i < kCount; ++i) {
    const stbtt_bakedchar& b = baked[static_cast<size_t>(i)];
    glyphs_[static_cast<size_t>(i)] = {static_cast<float>(b.x0),
                                       static_cast<float>(b.y0),
                                       static_cast<float>(b.x1),
                                       static_cast<float>(b.y1),
                                       b.xoff,
                                       b.yoff,
                                       b.xadvance};
  }
  return true;
}

float FontAtlas::Layout(std::string_view utf8, float x, float y, float size,
                        std::vector<GlyphQuad>* out) const {
  if (glyphs_.empty() || size <= 0) return 0;
  float k = size / bakePx_;
  // Glyph offsets are relative to the baseline, while y is the top of the line box.
  float baseline = y + ascentPx_ * k;
  float pen = x;
  float iw = 1.0f / static_cast<float>(atlasW_), ih = 1.0f / static_cast<float>(atlasH_);
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodepoint(utf8, i);
    if (cp < kFirst || cp >= static_cast<uint32_t>(kFirst + kCount)) cp = '?';
    const Glyph& g = glyphs_[cp - kFirst];
    // Glyphs with no width, such as the space, give no quad but still move the pen.
    if (out && g.ax1 > g.ax0) {
      float x0 = pen + g.xoff * k, y0 = baseline + g.yoff * k;
      out->push_back({x0, y0, x0 + (g.ax1 - g.ax0) * k, y0 + (g.ay1 - g.ay0) * k, g.ax0 * iw,
                      g.ay0 * ih, g.ax1 * iw, g.ay1 * ih});
    }
    pen += g.advance * k;
  }
  return pen - x;
}

void FontAtlas::Halve(const std::vector<uint8_t>& in, int w, int h, std::vector<uint8_t>& out) {
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  out.assign(static_cast<std::size_t>(hw) * static_cast<std::size_t>(hh), 0);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x) {
      int sum = 0, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = 2 * x + dx, sy = 2 * y + dy;
          // At an odd edge only the texels present count: with w = 5, column 2 reads column 4
          // alone. Since 2 * x < w and 2 * y < h, n is at least 1.
          if (sx >= w || sy >= h) continue;
          sum += in[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                    static_cast<std::size_t>(sx)];
          ++n;
        }
      // Adding n / 2 rounds to nearest: a sum of 43 over 4 gives 11, not 10.
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(hw) +
          static_cast<std::size_t>(x)] = static_cast<uint8_t>((sum + n / 2) / n);
    }
}

}  // namespace fp
