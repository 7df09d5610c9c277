// The threads the window asks a software rasteriser for: all cores but one on a large machine,
// the driver's own choice on a small one, and whatever the player's environment already says.
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace fp {
namespace {

TEST(WindowTest, AsksTheSoftwareRasteriserToLeaveTheGameACoreUnlessThePlayerSaid) {
  const struct {
    unsigned cores;
    int threads;
  } cases[] = {{1, 0}, {2, 0}, {7, 0}, {8, 7}, {15, 14}};
  for (const auto& c : cases)
    EXPECT_EQ(SoftwareRasteriserThreads(c.cores), c.threads) << c.cores << " cores";

  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  WindowDesc desc;
  desc.hidden = true;
  desc.width = desc.height = 64;
  std::string err;
  setenv("LP_NUM_THREADS", "3", 1);
  ASSERT_TRUE(Window::Create(desc, err)) << err;
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3") << "the player's own setting stands";
  unsetenv("LP_NUM_THREADS");
  ASSERT_TRUE(Window::Create(desc, err)) << err;
  const int threads = SoftwareRasteriserThreads(std::thread::hardware_concurrency());
  const char* asked = std::getenv("LP_NUM_THREADS");
  if (threads > 0) {
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(std::string(asked), std::to_string(threads));
  } else {
    EXPECT_EQ(asked, nullptr);
  }
}

}  // namespace
}  // namespace fp
