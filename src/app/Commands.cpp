#include "app/Commands.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/StopSignal.h"
#include "app/WindowRunner.h"
#include "core/GameManager.h"
#include "core/MoneyManager.h"
#include "core/Nrbf.h"
#include "core/SaveSystem.h"
#include "platform/Keyboard.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Paint.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

int CheckScene(const std::string& file) {
  Log::SetStderr(false);
  Scene scene;
  SceneLoadResult r = LoadSceneFile(file, scene);
  Log::SetStderr(true);
  if (!r.ok) {
    std::fprintf(stderr, "error: %s\n", r.error.c_str());
    return 1;
  }
  for (auto& w : r.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  std::printf("%s: ok, %zu objects, %zu warning(s)\n", file.c_str(), scene.objectCount(),
              r.warnings.size());
  return 0;
}

// Builds each scene's navigation mesh from its walkable objects and writes it beside the scene
// (BakedNavigationPath), where loading the scene finds it.
int BakeNavigation(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "error: %s: cannot open the scene file\n", file.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Log::SetStderr(false);
    Scene scene;
    SceneLoadResult r = LoadSceneText(text.str(), file, scene);
    Log::SetStderr(true);
    if (!r.ok) {
      std::fprintf(stderr, "error: %s\n", r.error.c_str());
      return 1;
    }
    const std::string bytes = scene.System<NavigationSystem>().Bake();
    const std::string out = BakedNavigationPath(file);
    if (bytes.empty()) {
      std::printf("%s: no walkable objects, nothing to bake\n", file.c_str());
      continue;
    }
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    o.close();
    if (!o) {
      std::fprintf(stderr, "error: %s: cannot write the baked navigation mesh\n", out.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", out.c_str(), bytes.size());
  }
  return 0;
}

// Shows the save, the preferences and the settings without changing anything: no directory is
// created and no file is moved or written; what cannot be read is reported beside the rest.
int SaveShow(const std::string& dataDir) {
  std::string dir = dataDir.empty() ? Storage::DefaultDataDirectory() : dataDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  nlohmann::json out;
  out["dataDirectory"] = dir;
  std::string path = SaveSystem::FilePathIn(dir);
  if (!Storage::Exists(path)) {
    out["save"] = nullptr;
  } else {
    std::vector<std::uint8_t> bytes;
    std::string err;
    nrbf::SaveDatas d;
    if (Storage::ReadFile(path, bytes, &err)) {
      auto r = nrbf::ReadSaveDatas(bytes, d);
      if (!r.ok) err = r.error;
    }
    if (!err.empty()) {
      out["save"] = nullptr;
      out["saveError"] = err;
    } else {
      out["save"] = {{"Money", d.Money},
                     {"shopID", d.shopID},
                     {"shopPrice", d.shopPrice},
                     {"tableID", d.tableID},
                     {"tablePrice", d.tablePrice}};
    }
  }
  std::string prefs, prefsError;
  if (Prefs::Inspect(dir + "/prefs.json", prefs, &prefsError)) {
    out["prefs"] = nlohmann::json::parse(prefs);
  } else {
    out["prefs"] = nullptr;
    out["prefsError"] = prefsError;
  }
  bool settingsFound = false;
  std::string settings, settingsError;
  std::vector<std::string> settingsProblems;
  if (Settings::Inspect(Settings::PathIn(dir), settingsFound, settings, settingsProblems,
                        &settingsError)) {
    out["settings"] = settingsFound ? nlohmann::json::parse(settings) : nlohmann::json(nullptr);
    if (!settingsProblems.empty()) out["settingsWarnings"] = settingsProblems;
  } else {
    out["settings"] = nullptr;
    out["settingsError"] = settingsError;
  }
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

struct HeadlessArgs {
  double seconds = 10;
  std::string scene, dataDir, input;
  std::uint64_t seed = 1;
};

int RunHeadless(const HeadlessArgs& a) {
  if (!(a.seconds >= 0) || a.seconds > 1e6) {
    std::fprintf(stderr, "error: --seconds must be between 0 and 1000000\n");
    return 2;
  }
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
  std::size_t warningsBefore = Log::WarningCount();
  if (!session.Open(o, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return 1;
  }
  session.SetTimeline(std::move(timeline));
  bool stopped = !session.RunUnlessStopped(static_cast<float>(a.seconds));
  SaveProgressNow();  // the run ends as a quit does: nothing earned since the last save is lost
  Scene& s = session.scene();
  nlohmann::json out;
  out["frames"] = s.frameCount();
  out["gameTime"] = s.time();
  out["physicsSteps"] = s.physicsStepCount();
  out["objects"] = s.objectCount();
  out["warnings"] = Log::WarningCount() - warningsBefore;
  if (MoneyManager::Instance) out["balance"] = MoneyManager::Instance->MONEY;
  if (TutorialManager::Instance) out["tutorialLevel"] = TutorialManager::Instance->level;
  for (auto& [k, v] : s.stats()) out[k] = v;
  if (stopped)
    out["stoppedBy"] = StopSignal::Number() == SIGINT    ? "SIGINT"
                       : StopSignal::Number() == SIGTERM ? "SIGTERM"
                                                         : "request";
  // Each counted road's cleared share (its counter's first colour).
  for (auto& [path, r] : PaintCoverageByPath(s)) out["coverage"][path] = std::round(r * 1e4) / 1e4;
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

}  // namespace

namespace {

int Dispatch(int argc, char** argv) {
  // A write past a file-size limit then fails (and is reported) instead of killing the game.
  Storage::IgnoreFileSizeSignal();
  CLI::App app{"Frostpeak: run a snowy mountain resort."};
  app.set_version_flag("--version", std::string("frostpeak ") + FP_VERSION);
  bool verbose = false;
  app.add_flag("--verbose", verbose, "show every log line on the terminal, not only warnings");
  app.require_subcommand(0, 1);
  bool headless = false, debugKeys = false;
  HeadlessArgs h;
  WindowArgs w;
  app.add_flag("--headless", headless, "simulate without a window and print a JSON summary");
  app.add_option("--seconds", h.seconds, "game time to simulate (headless)");
  app.add_option("--scene", h.scene, "scene file (default: the resort)");
  app.add_option("--data-dir", h.dataDir, "where the save and preferences live");
  app.add_option("--seed", h.seed, "seed of the random source");
  app.add_option("--input", h.input,
                 "timeline of joystick values and key presses (headless or in the window)");
  app.add_flag("--debug-keys", debugKeys, "let K (clear the save) and M (save) act");
  app.add_option("--screenshot", w.screenshot, "write a PNG of the window after --frames frames");
  app.add_option("--frames", w.frames, "frames to run before the screenshot, then quit");
  app.add_option("--bench-frames", w.benchFrames, "render N frames and report frame times");
  app.add_flag("--fullscreen", w.fullscreen, "start in fullscreen");
  app.add_flag("--mute", w.mute, "play without sound");

  auto* check = app.add_subcommand("check-scene", "validate a scene file");
  std::string checkFile;
  check->add_option("FILE", checkFile, "scene file")->required();

  auto* bake =
      app.add_subcommand("bake-nav", "build scenes' navigation meshes into files beside them");
  std::vector<std::string> bakeFiles;
  bake->add_option("FILE", bakeFiles, "scene files")->required();

  auto* save = app.add_subcommand("save", "inspect the save");
  auto* show = save->add_subcommand("show", "print the save file and preferences as JSON");
  std::string showDir;
  show->add_option("--data-dir", showDir, "data directory");
  save->require_subcommand(1);

  // The autoplay bot plays the game through the player's controls.
  auto* autoplay = app.add_subcommand("autoplay", "let the bot play from a fresh data directory");
  AutoplayArgs ap;
  autoplay->add_flag("--headless", ap.headless, "simulate without a window");
  autoplay->add_flag("--window", ap.window, "play in a window");
  autoplay->add_option("--seconds", ap.seconds,
                       "game time to play (headless default 900; a window plays until closed)");
  autoplay->add_option("--scene", ap.scene, "scene file (default: the resort)");
  autoplay->add_option("--data-dir", ap.dataDir,
                       "where the save and preferences live (default: a new temporary directory)");
  autoplay->add_option("--seed", ap.seed, "seed of the random source");
  autoplay->add_option("--bench-frames", ap.benchFrames,
                       "window: play N frames and report frame times");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (debugKeys) DebugKeys::enabled = true;
  Log::SetVerbose(verbose);
  if (*check) return CheckScene(checkFile);
  if (*bake) return BakeNavigation(bakeFiles);
  if (*show) return SaveShow(showDir);
  StopSignal::Install();  // SIGTERM and SIGINT end a run with a save
  if (*autoplay) return RunAutoplay(ap);
  if (headless) return RunHeadless(h);
  w.scene = h.scene;
  w.dataDir = h.dataDir;
  w.seed = h.seed;
  w.input = h.input;
  return RunWindow(w);
}

}  // namespace

int RunMain(int argc, char** argv) {
  std::clearerr(stdout);
  int rc = Dispatch(argc, argv);
  StopSignal::Uninstall();
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  std::cout.flush();
  bool flushed = std::fflush(stdout) == 0;
  int err = errno;
  if (!flushed || std::ferror(stdout)) {
    std::fprintf(stderr, "frostpeak: the output could not be written%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(err));
    return rc != 0 ? rc : 1;
  }
  return rc;
}

}  // namespace fp
