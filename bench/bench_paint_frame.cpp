// What drawing the paint masks adds to a window frame while the plough paints, measured inside one
// process so that the machine's load falls on both sides alike: the scripted drive of the
// frame-time runs (bench/plough_paints_timeline.json) is played in the resort, and every frame is
// drawn twice, once with its painted faces and once with them hidden (their textures still kept
// current, as a hidden surface's are), the order alternating from frame to frame. Each drawing is
// timed to the end of its swap, which waits for the rasteriser. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench_paint_frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/Log.h"
#include "platform/SceneView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

using Clock = std::chrono::steady_clock;

void BM_PloughDriveFramesWithAndWithoutPaint(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  std::string err;
  WindowDesc desc;
  desc.vsync = false;
  auto window = Window::Create(desc, err);
  auto renderer = window ? Renderer::Create(err) : nullptr;
  if (!renderer) {
    state.SkipWithError(err.c_str());
    return;
  }
  std::vector<InputEvent> timeline;
  const std::string root = FP_SOURCE_DIR;
  if (!LoadInputTimeline(root + "/bench/plough_paints_timeline.json", timeline, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  std::vector<double> painted, hidden;
  painted.reserve(2100);
  hidden.reserve(2100);
  for (auto _ : state) {
    Session session;
    SessionOptions o;
    o.scenePath = root + "/assets/scenes/resort.json";
    // A new player every time: a fresh data directory.
    std::string dir = "/tmp/fp-bench-paint-frame.XXXXXX";
    if (!mkdtemp(dir.data())) {
      state.SkipWithError("no temporary directory");
      return;
    }
    o.dataDir = dir;
    if (!session.Open(o, &err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    session.SetTimeline(timeline);
    SceneView view;
    FrameDesc frame;
    InputState input;
    const int w = window->Width(), h = window->Height();
    for (int f = 0; f < 2100; ++f) {
      window->PollEvents(input);
      session.Step(1.0f / 60);
      view.Build(session.scene(), frame, w, h, 1.0f / 60);
      for (int pass = 0; pass < 2; ++pass) {
        const bool show = (pass == 0) == (f % 2 == 0);
        for (PaintQuad& q : frame.paint) q.visible = show;
        const auto start = Clock::now();
        renderer->Render(frame, w, h);
        window->Swap();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (show ? painted : hidden).push_back(ms);
      }
    }
  }
  auto mean = [](const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  };
  auto p99 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
  };
  state.counters["paintedMs"] = mean(painted);
  state.counters["hiddenMs"] = mean(hidden);
  state.counters["extraMs"] = mean(painted) - mean(hidden);
  state.counters["paintedP99"] = p99(painted);
  state.counters["hiddenP99"] = p99(hidden);
}
BENCHMARK(BM_PloughDriveFramesWithAndWithoutPaint)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
