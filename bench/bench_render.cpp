// Frame cost of the renderer on a busy resort view: 1,000 primitives, 20 world labels and 2,000
// snowflakes at 1280x720. Needs a display; on a headless machine:
//   xvfb-run -a -s "-screen 0 1280x720x24" ./bench_render [--save-png=shot.png]
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string g_savePath;

// The frame lives here between iterations so that its vectors keep their capacity when FillFrame
// clears them.
struct Scene {
  std::unique_ptr<fp::Window> window;
  std::unique_ptr<fp::Renderer> renderer;
  fp::FrameDesc frame;
};

// Deterministic scatter so runs compare.
float Hash(int i, int salt) {
  // Unsigned wrap-around is part of the mixing. The salt gives each property of item i its own
  // value, and the remainder makes steps of 0.0001 in [0, 1).
  unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h % 10000u) / 10000.0f;
}

// Rebuilds the whole frame from the counts and the time t alone, so equal arguments give equal
// frames.
void FillFrame(fp::FrameDesc& f, int items, int labels, int particles, float t) {
  f.items.clear();
  f.particles.clear();
  f.texts.clear();
  f.ui.clear();
  f.camera.position = {0, 14, -22};
  f.camera.rotation = fp::Quat::LookRotation(fp::Vec3{0, 0, 6} - f.camera.position);
  f.camera.fovY = 55;
  fp::DrawItem ground;
  ground.mesh = fp::Primitive::Plane;
  ground.model = fp::Mat4::TRS({0, 0, 10}, fp::Quat::Identity(), {8, 1, 8});
  ground.color = {0.93f, 0.95f, 1.0f, 1};
  f.items.push_back(ground);
  const fp::Primitive kinds[] = {fp::Primitive::Box, fp::Primitive::Sphere, fp::Primitive::Cylinder,
                                 fp::Primitive::Capsule, fp::Primitive::Cone};
  // Starts at 1 because the ground plane is already item 0: with items at 1000, 999 primitives
  // follow.
  for (int i = 1; i < items; ++i) {
    fp::DrawItem d;
    d.mesh = kinds[i % 5];
    fp::Vec3 p{Hash(i, 1) * 60 - 30, 0.5f + Hash(i, 2) * 2, Hash(i, 3) * 60 - 20};
    d.model = fp::Mat4::TRS(p, fp::Quat::Euler(0, Hash(i, 4) * 360 + t * 30, 0),
                            {0.6f + Hash(i, 5), 0.6f + Hash(i, 6), 0.6f + Hash(i, 7)});
    d.color = {Hash(i, 8), Hash(i, 9), Hash(i, 10), 1};
    d.shadow = i % 2 == 0;
    f.items.push_back(d);
  }
  for (int i = 0; i < labels; ++i) {
    fp::TextItem label;
    label.text = "Guest " + std::to_string(i);
    label.world = true;
    label.worldPos = {Hash(i, 11) * 40 - 20, 3, Hash(i, 12) * 40 - 10};
    label.size = 22;
    label.color = {0.1f, 0.1f, 0.2f, 1};
    f.texts.push_back(label);
  }
  for (int i = 0; i < particles; ++i) {
    // Height falls by 2 per second and wraps in a band of 20. A hash of 0.5 starts at 10; at t = 6
    // fmod gives -2, and adding 20 puts the flake at 18.
    float fall = std::fmod(Hash(i, 13) * 20 - t * 2, 20.0f);
    f.particles.push_back(
        {{Hash(i, 14) * 50 - 25, fall < 0 ? fall + 20 : fall, Hash(i, 15) * 50 - 15},
         0.12f,
         {1, 1, 1, 0.9f}});
  }
  fp::UiShape ring{fp::UiShapeKind::Ring, 60, 540, 140, 140, 0, 6, 1, fp::UiFill::Horizontal,
                   {1, 1, 1, 0.5f}};
  fp::UiShape knob{fp::UiShapeKind::Circle, 105, 585, 50, 50, 0, 0, 1, fp::UiFill::Horizontal,
                   {1, 1, 1, 0.8f}};
  fp::UiShape bar{fp::UiShapeKind::Rect, 900, 30, 340, 28, 14, 0, 0.65f, fp::UiFill::Horizontal,
                  {1.0f, 0.8f, 0.2f, 1}};
  f.ui.insert(f.ui.end(), {ring, knob, bar});
  fp::TextItem coins;
  coins.text = "Coins: 1250";
  coins.x = 20;
  coins.y = 20;
  coins.size = 36;
  coins.color = {1, 1, 1, 1};
  f.texts.push_back(coins);
}

// Opens the window and renderer on the first call and hands the same pair to later callers,
// because the result is static. A failure is remembered too: the renderer stays null, and each
// call returns null.
Scene* OpenScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    std::string error;
    fp::WindowDesc desc;
    desc.title = "bench_render";
    desc.vsync = false;
    s->window = fp::Window::Create(desc, error);
    if (s->window) s->renderer = fp::Renderer::Create(error);
    if (!s->renderer) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return s;
  }();
  return scene->renderer ? scene : nullptr;
}

void BM_ResortFrame(benchmark::State& state) {
  Scene* s = OpenScene();
  if (!s) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  auto items = static_cast<int>(state.range(0));
  auto labels = static_cast<int>(state.range(1));
  auto particles = static_cast<int>(state.range(2));
  fp::InputState input;
  float t = 0;
  for (auto _ : state) {
    s->window->PollEvents(input);
    FillFrame(s->frame, items, labels, particles, t);
    s->renderer->Render(s->frame, s->window->Width(), s->window->Height());
    s->window->Swap();
    // A fixed step rather than the clock, so frame n shows the same picture on a fast and a slow
    // machine.
    t += 1.0f / 60.0f;
  }
  // kIsRate divides the count by the measured time, which is real time here because of
  // UseRealTime.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = s->renderer->LastStats().drawCalls;
}
// The arguments are items, labels and particles: the full view, primitives alone, and a view with
// few primitives.
BENCHMARK(BM_ResortFrame)
    ->Args({1000, 20, 2000})
    ->Args({1000, 0, 0})
    ->Args({100, 20, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// Writes one frame of the full scene to a PNG so the look can be checked by eye.
void SaveShot() {
  Scene* s = OpenScene();
  if (!s) return;
  FillFrame(s->frame, 1000, 20, 2000, 0);
  s->renderer->Render(s->frame, s->window->Width(), s->window->Height());
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // ReadPixels comes before Swap because the contents of the back buffer are not defined after a
  // swap.
  if (s->renderer->ReadPixels(rgba, w, h) && fp::SavePng(g_savePath, rgba, w, h))
    std::printf("saved %s (%dx%d)\n", g_savePath.c_str(), w, h);
  s->window->Swap();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // This option is taken out of argv before the library sees it, as ReportUnrecognizedArguments
    // would otherwise reject it and end the program. The later arguments move down one slot and i
    // steps back, so the one that slid into its place is looked at too.
    if (std::strncmp(argv[i], "--save-png=", 11) == 0) {
      g_savePath = argv[i] + 11;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  if (!g_savePath.empty()) SaveShot();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
