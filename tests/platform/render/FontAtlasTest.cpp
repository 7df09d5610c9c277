// Text layout on the baked font, headless.
#include "platform/render/FontAtlas.h"

#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

// Loads the font once for the whole suite and shares it through static members, as the tests only
// measure and lay out text with it. If loading fails, SetUp skips each test instead of failing it.
class FontAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new FontAtlas;
    loaded_ = font_->Load(Renderer::kDefaultFont);
  }
  static void TearDownTestSuite() { delete font_; }
  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << "font missing: " << Renderer::kDefaultFont;
  }
  static FontAtlas* font_;
  static bool loaded_;
};
FontAtlas* FontAtlasTest::font_ = nullptr;
bool FontAtlasTest::loaded_ = false;

TEST_F(FontAtlasTest, WidthScalesWithSizeAndLength) {
  float one = font_->Measure("W", 20);
  ASSERT_GT(one, 5.0f);
  // Three letters are exactly three times as wide as one, so advances simply add up, with no extra
  // spacing between equal letters.
  EXPECT_NEAR(font_->Measure("WWW", 20), 3 * one, 1e-3f);
  EXPECT_NEAR(font_->Measure("W", 40), 2 * one, 1e-3f);
  EXPECT_EQ(font_->Measure("", 20), 0.0f);
  EXPECT_LT(font_->Measure("i", 20), one);
}

TEST_F(FontAtlasTest, GlyphsStayInsideTheLineBoxAtThePen) {
  std::vector<FontAtlas::GlyphQuad> quads;
  const float x = 100, y = 50, size = 32;
  // The text mixes capitals with the descenders of "y" and "g", to try both the top and the bottom
  // of the line box. Layout returns the width and fills `quads`.
  float width = font_->Layout("Snowy Hg", x, y, size, &quads);
  ASSERT_EQ(quads.size(), 7u);  // the space has no quad
  for (const auto& q : quads) {
    // `y` is the top of the line and grows downwards: with size 32 the quads must stay between 49
    // and 83, one unit of slack included.
    EXPECT_GE(q.y0, y - 1);
    EXPECT_LE(q.y1, y + size + 1);
    EXPECT_GE(q.x0, x - 2);
    EXPECT_LE(q.x1, x + width + 2);
    EXPECT_TRUE(q.u0 < q.u1 && q.v0 < q.v1 && q.u1 <= 1 && q.v1 <= 1);
  }
  EXPECT_LT(quads.front().x1, quads.back().x0);  // laid out left to right
}

TEST_F(FontAtlasTest, LatinOneIsDrawnAndOtherCharactersFallBackToQuestionMark) {
  EXPECT_GT(font_->Measure("\xC3\xA9", 20), 0.0f);  // é
  float q = font_->Measure("?", 20);
  // Three bytes but one character, so it must measure as one question mark, not three.
  EXPECT_NEAR(font_->Measure("\xE2\x98\x83", 20), q, 1e-3f);  // snowman, outside the atlas
  EXPECT_NEAR(font_->Measure("\xFF", 20), q, 1e-3f);          // broken UTF-8
  EXPECT_NEAR(font_->Measure("\xC3", 20), q, 1e-3f);          // truncated sequence
}

// A mip level is the rounded mean of the 2 x 2 texels under each of its texels, of those there
// are at an odd edge; the chain ends at one texel.
TEST(FontAtlasLoadTest, HalvingAveragesEachTwoByTwoAndKeepsOddEdges) {
  const std::vector<uint8_t> img = {0,   255, 10, 20, 30,  //
                                    255, 0,   30, 40, 50,  //
                                    100, 100, 7,  8,  9};  // 5 x 3
  std::vector<uint8_t> half;
  FontAtlas::Halve(img, 5, 3, half);
  EXPECT_EQ(half, (std::vector<uint8_t>{128, 25, 40,   // (0+255+255+0)/4 rounds up
                                        100, 8, 9}));  // the last row and column alone
  std::vector<uint8_t> level = img, next;
  int w = 5, h = 3, levels = 1;
  while (w > 1 || h > 1) {
    FontAtlas::Halve(level, w, h, next);
    std::swap(level, next);
    w = (w + 1) / 2;
    h = (h + 1) / 2;
    ++levels;
  }
  EXPECT_EQ(levels, 4) << "5 x 3, 3 x 2, 2 x 1, 1 x 1";
  EXPECT_EQ(level.size(), 1u);
}

// Outside the fixture, so it runs even where the default font is missing. An atlas without a font
// measures text as 0 wide.
TEST(FontAtlasLoadTest, MissingFileFailsCleanly) {
  FontAtlas f;
  EXPECT_FALSE(f.Load("/nonexistent/font.ttf"));
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Measure("abc", 20), 0.0f);
}

}  // namespace
}  // namespace fp
