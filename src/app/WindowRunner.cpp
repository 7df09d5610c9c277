#include "app/WindowRunner.h"

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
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

// The frame-time overlay (F3), over everything: frames per wall-clock second, measured from one
// frame's start to the next.
void FrameTimeOverlay(FrameDesc& f, const Renderer& r, int w, double fps, double frameMs,
                      double workMs) {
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
  resetRequested = false;
  auto act = [&](MenuCommand c) {
    switch (c) {
      case MenuCommand::Resume:
        paused = false;
        break;
      case MenuCommand::Quit:
        quit = save = true;
        break;
      case MenuCommand::ResetProgress:
        paused = false;
        resetRequested = true;
        break;
      case MenuCommand::None:
        break;
    }
  };
  if (in.quitRequested || stopRequested) quit = save = true;
  if (paused && in.pointer.pressed) act(menu.PressAt(in.pointer.x, in.pointer.y));
  // A gamepad's Start button is its Esc.
  if (in.Pressed(Key::Escape) || in.PadPressed(PadButton::Start)) {
    if (!paused) {
      paused = save = true;
      menu.Open();
    } else {
      act(menu.Back());
    }
  }
  if (paused && menu.isOpen()) {
    // Keys and a gamepad walk the menu's buttons: arrows, WASD or the stick move the focus,
    // Enter, Space or South press it, East goes back as Esc does.
    int move = 0;
    for (Key k : {Key::Up, Key::W, Key::Left, Key::A})
      if (in.Pressed(k)) move = -1;
    for (Key k : {Key::Down, Key::S, Key::Right, Key::D})
      if (in.Pressed(k)) move = 1;
    const float y = in.gamepadConnected ? in.stickY : 0.0f;
    if (!stickNavigating && std::fabs(y) > 0.6f) move = y > 0 ? -1 : 1;
    stickNavigating = std::fabs(y) > 0.3f;  // one step per push of the stick
    if (move != 0) menu.MoveFocus(move);
    if (in.Pressed(Key::Enter) || in.Pressed(Key::Space) || in.PadPressed(PadButton::South))
      act(menu.PressFocused());
    else if (in.PadPressed(PadButton::East))
      act(menu.Back());
  }
  if (in.focusLost) {
    if (!capture && !paused) {
      paused = true;
      menu.Open();
    }
    save = true;
  }
  if (in.Pressed(Key::F3)) {
    settings.frameTimeOverlay = !settings.frameTimeOverlay;
    settings.Save(Settings::Path());
  }
  if (in.Pressed(Key::F11)) {
    settings.fullscreen = !settings.fullscreen;
    settings.Save(Settings::Path());
  }
  if (save && !resetRequested) saveFailed = !SaveProgressNow();
}

int RunWindow(const WindowArgs& a) {
  auto session = std::make_unique<Session>();
  SessionOptions o;
  o.scenePath = a.scene;
  o.seed = a.seed;
  std::string err;
  std::vector<InputEvent> timeline;
  if (!a.input.empty() && !LoadInputTimeline(a.input, timeline, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return ExitCode::kError;
  }
  if (!ResolveDataDirectory(a.dataDir, o.dataDir, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return ExitCode::kError;
  }
  if (int rc = TakeDataDirectory(o.dataDir)) return rc;
  // A scripted run: the timeline holds the stick, a pointer on the screen only while pressed.
  const bool scripted = !timeline.empty();
  WindowControls controls;
  controls.settings = Settings::Load(Settings::Path());
  // --fullscreen starts in fullscreen as if the setting were on; the file takes it only with the
  // next change of a setting.
  if (a.fullscreen) controls.settings.fullscreen = true;
  ApplyVolumes(controls.settings);
  // The resort loads, and the font is baked, on two more threads while this one opens the
  // window and starts the renderer: they share nothing (the window and GL log nothing; the model
  // cache has its lock).
  std::string openError;
  std::future<bool> opening =
      std::async(std::launch::async, [&] { return session->Open(o, &openError); });
  std::future<FontAtlas> baking = std::async(std::launch::async, [] {
    FontAtlas font;
    font.Load(Renderer::kDefaultFont);
    return font;
  });
  WindowDesc wd;
  wd.fullscreen = controls.settings.fullscreen;
  bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  auto window = noDisplay ? nullptr : Window::Create(wd, err);
  std::unique_ptr<Renderer> renderer;
  std::string rendererError;
  if (window) renderer = Renderer::Create(rendererError, baking.get());
  if (!opening.get()) {
    std::fprintf(stderr, "error: %s\n", openError.c_str());
    return 1;
  }
  session->SetTimeline(std::move(timeline));
  // Loading built and dropped a great deal on its own threads (the scene, the navigation mesh,
  // the models' files, the font's bake): give the freed pages back before the first frame.
  malloc_trim(0);
  if (!window) {
    if (noDisplay) err = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
    if (noDisplay && a.screenshot.empty() && a.benchFrames == 0) {
      // A machine without a display still gets a game: played headless, a minute unless
      // --seconds says otherwise.
      const double seconds = a.seconds >= 0 ? a.seconds : 60;
      std::fprintf(stderr,
                   "frostpeak: no display here, so the resort runs headless for %g seconds of "
                   "game time (use --headless --seconds N to choose).\n",
                   seconds);
      session->RunUnlessStopped(static_cast<float>(seconds));
      const bool saved = SaveProgressNow();
      std::printf("played %ld frames headless; the save is in %s\n", session->scene().frameCount(),
                  Storage::DataDirectory().c_str());
      if (a.finish) a.finish(*session, saved);
      return EndOfRunExitCode(saved);
    }
    std::fprintf(stderr, "frostpeak: no window could be opened (%s).\n", err.c_str());
    return 1;
  }
  if (!renderer) {
    std::fprintf(stderr, "frostpeak: the renderer could not start: %s\n", rendererError.c_str());
    return 1;
  }
  WindowAudio audio(!a.mute && a.screenshot.empty());
  SceneView view;
  FrameDesc frame;
  InputState input;
  bool fullscreen = controls.settings.fullscreen;  // what the window was last asked for
  controls.capture = a.frames > 0 || a.benchFrames > 0;
  // A driver (the bot) keeps hold of the scene it plays: a reset would take it away under it.
  controls.menu.OfferReset(!a.drive);
  StickInput stick;
  int frames = 0;
  std::vector<double> frameTimes;
  frameTimes.reserve(static_cast<std::size_t>(std::max(0, a.benchFrames)));
  // Where the measured frames went: handing the frame to GL (a software rasteriser's own thread
  // sets up every vertex and triangle there), and presenting it (waiting for its rasterising
  // threads to finish, and the copy to the window), then starting the next frame's shadow map.
  double renderSum = 0, presentSum = 0;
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
    const bool pausedBefore = controls.paused;
    controls.Apply(input, StopSignal::Requested());
    if (controls.quit) break;  // saved: no frame may run after the save
    if (controls.resetRequested) {
      if (!ResetProgress(session, o, &err)) {
        if (!session) {
          std::fprintf(stderr, "error: the resort cannot be started again: %s\n", err.c_str());
          return 1;
        }
        Log::Warning("the progress could not be fully reset: " + err);
      }
      view = SceneView{};  // it knew the old scene's cameras, emitters and buttons
      stick = StickInput{};
    }
    const bool paused = controls.paused;
    if (fullscreen != controls.settings.fullscreen) {
      fullscreen = controls.settings.fullscreen;
      window->SetFullscreen(fullscreen);
    }

    // A new press on a button presses it (a greyed-out one ignores it); anywhere else it starts
    // the on-screen stick there. A press that went to the pause menu does neither.
    bool pressTaken = pausedBefore;
    if (input.pointer.pressed && !paused && !pausedBefore)
      if (UiButton* b = view.ButtonAt(input.pointer.x, input.pointer.y)) {
        b->Press();
        Audio::Play("click");
        pressTaken = true;
      }
    const float shortSide = static_cast<float>(std::min(window->Width(), window->Height()));
    stick.Update(input, shortSide * controls.settings.StickScale(), pressTaken || paused);
    view.joystick = stick.overlay();
    if (!scripted || view.joystick.held) session->SetStick(stick.x(), stick.y());
    if (a.drive && !paused) a.drive(*session, dt);

    int w = window->Width(), h = window->Height();
    Screen::SetSize(w, h);
    Screen::SetPixelDensity(window->PixelDensity());
    Scene& scene = session->scene();
    if (!paused) session->Step(dt, &input);
    Audio::EndFrame();  // loops nobody held this frame (all of them while paused) stop
    view.Build(scene, frame, w, h, paused ? 0.0f : dt);
    if (paused) controls.menu.Draw(frame, w, h, input.pointer.x, input.pointer.y);
    if (controls.settings.frameTimeOverlay)
      FrameTimeOverlay(frame, *renderer, w, fps, frameMs, workMs);
    const auto rendering = Clock::now();
    renderer->Render(frame, w, h);
    const auto rendered = Clock::now();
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
    // The sun's map for the next frame goes to the rasteriser's threads now, drawn while the
    // game steps rather than waited for by the next frame's first lit draw.
    renderer->DrawShadowsAhead();
    const auto presented = Clock::now();
    double spent = std::chrono::duration<double, std::milli>(presented - start).count();
    workMs = workMs * 0.9 + spent * 0.1;
    if (a.benchFrames > 0) {
      frameTimes.push_back(spent);
      renderSum += std::chrono::duration<double, std::milli>(rendered - rendering).count();
      presentSum += std::chrono::duration<double, std::milli>(presented - rendered).count();
      if (frames >= a.benchFrames) {
        std::sort(frameTimes.begin(), frameTimes.end());
        double sum = 0;
        for (double t : frameTimes) sum += t;
        double mean = sum / frameTimes.size();
        double p99 = frameTimes[std::min(frameTimes.size() - 1,
                                         static_cast<std::size_t>(frameTimes.size() * 0.99))];
        std::printf(
            "{\"frames\": %d, \"width\": %d, \"height\": %d, \"meanMs\": %.3f, "
            "\"p99Ms\": %.3f, \"renderMs\": %.3f, \"presentMs\": %.3f, \"drawItems\": %zu, "
            "\"drawCalls\": %d, \"modelTriangles\": %ld}\n",
            frames, w, h, mean, p99, renderSum / frameTimes.size(), presentSum / frameTimes.size(),
            frame.items.size(), renderer->LastStats().drawCalls,
            renderer->LastStats().modelTriangles);
        return 0;
      }
      continue;  // benchmarks run uncapped
    }
    if (a.frames > 0 && a.screenshot.empty() && frames >= a.frames) {
      // A run of a set length ends as a quit does: saved.
      controls.saveFailed = !SaveProgressNow();
      break;
    }
    // Cap at the scene's target frame rate (vsync may be unavailable, e.g. under Xvfb).
    int target = std::max(1, session->scene().targetFrameRate());
    auto next = start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / target));
    std::this_thread::sleep_until(next);
  }
  const bool saved = !controls.saveFailed;
  if (a.finish) a.finish(*session, saved);
  return EndOfRunExitCode(saved);
}

}  // namespace fp
