// One hidden window and renderer shared by the tests of a suite (run under xvfb-run). Without a
// display every test of the suite is skipped; a window or renderer that cannot start fails it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {

template <int Width, int Height>
class HiddenWindowTest : public ::testing::Test {
 protected:
  static constexpr int kW = Width, kH = Height;

  static void SetUpTestSuite() {
    if (!HasDisplay()) return;
    WindowDesc desc;
    desc.title = "render test";
    desc.width = kW;
    desc.height = kH;
    desc.hidden = true;
    desc.vsync = false;
    window_ = Window::Create(desc, error_).release();
    if (window_) renderer_ = Renderer::Create(error_).release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    ASSERT_NE(window_, nullptr) << error_;
    ASSERT_NE(renderer_, nullptr) << error_;
  }
  static bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
  }

  inline static Window* window_ = nullptr;
  inline static Renderer* renderer_ = nullptr;
  inline static std::string error_;
};

}  // namespace fp
