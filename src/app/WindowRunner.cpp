#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "app/StopSignal.h"
#include "core/GameManager.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/SceneView.h"
#include "platform/StickInput.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace fp {
namespace {

using Clock = std::chrono::steady_clock;

// The window's own layer over the game: the pause screen and the frame-time overlay (F3), whose
// rate is frames per wall-clock second, measured from one frame's start to the next.
void Overlay(FrameDesc& f, const Renderer& r, int w, int h, bool paused, bool stats, double fps,
             double frameMs, double workMs) {
  if (paused) {
    f.ui.push_back({UiShapeKind::Rect, 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 4, 1,
                    UiFill::Horizontal, Color{0.05f, 0.08f, 0.15f, 0.55f}, UiLayer::Overlay});
    TextItem& title = f.AddText();
    title.text = "Paused";
    title.size = 56;
    title.x = w * 0.5f;
    title.y = h * 0.4f;
    title.align = TextAlign::Center;
    title.layer = UiLayer::Overlay;
    TextItem& keys = f.AddText();
    keys.text = "Esc to resume   F11 fullscreen   close the window to quit";
    keys.size = 22;
    keys.x = w * 0.5f;
    keys.y = h * 0.4f + 70;
    keys.align = TextAlign::Center;
    keys.layer = UiLayer::Overlay;
  }
  if (stats) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms frame  %.1f ms work", fps, frameMs, workMs);
    // Top right, clear of the game's own counters, on a dark box so that it reads over snow.
    TextItem& t = f.AddText();
    t.text = buf;
    t.size = 18;
    float width = r.MeasureText(t.text, t.size);
    t.x = static_cast<float>(w) - width - 16;
    t.y = 14;
    t.color = {1, 1, 1, 1};
    t.layer = UiLayer::Overlay;
    f.ui.push_back({UiShapeKind::Rect, t.x - 8, 8, width + 16, t.size + 12, 6, 4, 1,
                    UiFill::Horizontal, Color{0.05f, 0.08f, 0.15f, 0.75f}, UiLayer::Overlay});
  }
}

// Sound while the window plays: opened after the window, closed before it. Screenshot captures
// and the muted game open no device.
struct WindowAudio {
  explicit WindowAudio(bool on) {
    if (on && Audio::Open(AssetPath("sounds"))) Audio::PlayMusic("music_winter");
  }
  ~WindowAudio() { Audio::Close(); }
};

}  // namespace

void WindowControls::Apply(const InputState& in, bool stopRequested) {
  bool save = false;
  if (in.quitRequested || stopRequested) quit = save = true;
  if (in.Pressed(Key::Escape)) {
    paused = !paused;
    save = save || paused;
  }
  if (in.focusLost) {
    if (!capture) paused = true;
    save = true;
  }
  if (in.Pressed(Key::F3)) stats = !stats;
  if (save) SaveProgressNow();
}

int RunWindow(const WindowArgs& a) {
  Session session;
  SessionOptions o;
  o.scenePath = a.scene;
  o.dataDir = a.dataDir;
  o.seed = a.seed;
  std::string err;
  std::vector<InputEvent> timeline;
  if (!a.input.empty() && !LoadInputTimeline(a.input, timeline, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return 1;
  }
  // A scripted run: the timeline holds the stick, a pointer on the screen only while pressed.
  const bool scripted = !timeline.empty();
  if (!session.Open(o, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return 1;
  }
  session.SetTimeline(std::move(timeline));
  Scene& scene = session.scene();
  WindowDesc wd;
  wd.fullscreen = a.fullscreen;
  bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  auto window = noDisplay ? nullptr : Window::Create(wd, err);
  if (!window) {
    if (noDisplay) err = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
    if (noDisplay && a.screenshot.empty() && a.benchFrames == 0) {
      // A machine without a display still gets a game: a minute played headless.
      std::fprintf(stderr,
                   "frostpeak: no display here, so the resort runs headless for 60 seconds of "
                   "game time (use --headless --seconds N to choose).\n");
      session.RunUnlessStopped(60);
      SaveProgressNow();
      std::printf("played %ld frames headless; the save is in %s\n", scene.frameCount(),
                  Storage::DataDirectory().c_str());
      return 0;
    }
    std::fprintf(stderr, "frostpeak: no window could be opened (%s).\n", err.c_str());
    return 1;
  }
  auto renderer = Renderer::Create(err);
  if (!renderer) {
    std::fprintf(stderr, "frostpeak: the renderer could not start: %s\n", err.c_str());
    return 1;
  }
  WindowAudio audio(!a.mute && a.screenshot.empty());
  SceneView view;
  FrameDesc frame;
  InputState input;
  WindowControls controls;
  controls.capture = a.frames > 0 || a.benchFrames > 0;
  StickInput stick;
  int frames = 0;
  std::vector<double> frameTimes;
  frameTimes.reserve(static_cast<std::size_t>(std::max(0, a.benchFrames)));
  auto last = Clock::now();
  double fps = 0, frameMs = 0, workMs = 0;
  for (;;) {
    auto start = Clock::now();
    float dt = std::chrono::duration<float>(start - last).count();
    double sinceLast = std::chrono::duration<double, std::milli>(start - last).count();
    if (frames > 0) frameMs = frameMs > 0 ? frameMs * 0.9 + sinceLast * 0.1 : sinceLast;
    fps = frameMs > 0 ? 1000.0 / frameMs : 0;
    last = start;
    dt = std::clamp(dt, 0.0f, 0.1f);
    if (a.frames > 0 || a.benchFrames > 0) dt = 1.0f / 60;  // reproducible captures

    window->PollEvents(input);
    controls.Apply(input, StopSignal::Requested());
    if (controls.quit) break;  // saved: no frame may run after the save
    const bool paused = controls.paused;
    if (input.Pressed(Key::F11)) window->SetFullscreen(!window->IsFullscreen());

    // A new press on a button presses it (a greyed-out one ignores it); anywhere else it starts
    // the on-screen stick there.
    bool pressTaken = false;
    if (input.pointer.pressed && !paused)
      if (UiButton* b = view.ButtonAt(input.pointer.x, input.pointer.y)) {
        b->Press();
        Audio::Play("click");
        pressTaken = true;
      }
    stick.Update(input, static_cast<float>(std::min(window->Width(), window->Height())),
                 pressTaken || paused);
    view.joystick = stick.overlay();
    if (!scripted || view.joystick.held) session.SetStick(stick.x(), stick.y());
    if (a.drive && !paused) a.drive(session, dt);

    int w = window->Width(), h = window->Height();
    Screen::SetSize(w, h);
    if (!paused) session.Step(dt, &input);
    Audio::EndFrame();  // loops nobody held this frame (all of them while paused) stop
    view.Build(scene, frame, w, h, paused ? 0.0f : dt);
    Overlay(frame, *renderer, w, h, paused, controls.stats, fps, frameMs, workMs);
    renderer->Render(frame, w, h);
    ++frames;
    if (!a.screenshot.empty() && frames >= std::max(1, a.frames)) {
      std::vector<uint8_t> rgba;
      int pw, ph;
      if (!renderer->ReadPixels(rgba, pw, ph) || !SavePng(a.screenshot, rgba, pw, ph)) {
        std::fprintf(stderr, "error: cannot write %s\n", a.screenshot.c_str());
        return 1;
      }
      std::printf("wrote %s (%dx%d) after %d frames\n", a.screenshot.c_str(), pw, ph, frames);
      return 0;
    }
    window->Swap();
    double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    workMs = workMs * 0.9 + spent * 0.1;
    if (a.benchFrames > 0) {
      frameTimes.push_back(spent);
      if (frames >= a.benchFrames) {
        std::sort(frameTimes.begin(), frameTimes.end());
        double sum = 0;
        for (double t : frameTimes) sum += t;
        double mean = sum / frameTimes.size();
        double p99 = frameTimes[std::min(frameTimes.size() - 1,
                                         static_cast<std::size_t>(frameTimes.size() * 0.99))];
        std::printf(
            "{\"frames\": %d, \"width\": %d, \"height\": %d, \"meanMs\": %.3f, "
            "\"p99Ms\": %.3f, \"drawItems\": %zu}\n",
            frames, w, h, mean, p99, frame.items.size());
        return 0;
      }
      continue;  // benchmarks run uncapped
    }
    if (a.frames > 0 && a.screenshot.empty() && frames >= a.frames) return 0;
    // Cap at the scene's target frame rate (vsync may be unavailable, e.g. under Xvfb).
    int target = std::max(1, scene.targetFrameRate());
    auto next = start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / target));
    std::this_thread::sleep_until(next);
  }
  return 0;
}

}  // namespace fp
