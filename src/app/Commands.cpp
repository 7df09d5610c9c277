/*
 * Turns the command line into one run of the program and its exit code. RunMain calls Dispatch,
 * which binds the options to local structs, parses them, and then either runs a tool (scene check,
 * navigation bake, save report) or starts a headless, windowed or autoplay run. The tools return
 * before the stop signal handlers are installed; the runs start after that, so a signal can end
 * them with a save. RunMain flushes stdout last, so that lost output becomes a failing exit code.
 */
#include "app/Commands.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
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
#include "tutorial/TutorialGoals.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

// Logging to stderr is off during the load, and the problems are printed from the load result
// instead. Warnings do not fail the check: a scene with two of them still prints ok and returns 0.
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

// Text for the JSON report: valid UTF-8 is kept, every byte that is not part of it (a damaged
// file's bytes quoted in an error) is written as \xNN.
std::string Printable(std::string_view text) {
  // Works one sequence at a time: the lead byte gives the expected length, the checks below may
  // reject it, and then either the whole sequence is copied or one byte is escaped.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 0x6, so two bytes. A
    // continuation byte (0x80 to 0xBF) standing alone matches no pattern and gets 0, which sends
    // it to the escape.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    // The length check must come before the loop, which reads text[i + k]; a sequence cut off by
    // the end of the text is rejected here.
    bool ok = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && len == 2) ok = c >= 0xC2;  // no overlong forms
    if (ok && len == 3) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
    }
    if (ok && len == 4) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      // 0xF0 with a second byte below 0x90 is overlong, and 0xF4 with one from 0x90 up lies beyond
      // U+10FFFF. 0xF5 to 0xF7 pass the length test above, so the last condition turns them away.
      ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90) && c <= 0xF4;
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      char buf[8];
      // Only this one byte is consumed, so the bytes after it are judged afresh: E2 82 41 becomes
      // \xE2, \x82 and then a plain A.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
    }
  }
  return out;
}

// Builds each scene's navigation mesh from its walkable objects and writes it beside the scene
// (BakedNavigationPath), where loading the scene finds it.
int BakeNavigation(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::string text, error;
    if (!ReadSceneFileText(file, text, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 1;
    }
    Log::SetStderr(false);
    Scene scene;
    SceneLoadResult r = LoadSceneText(text, file, scene);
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
    // Closing before the test matters: buffered bytes may be written only here, and a failure then
    // sets the stream's state. A failed open or write leaves that state set too, so one test
    // covers the three.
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
  std::string dir, err;
  if (!ResolveDataDirectory(dataDir, dir, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return ExitCode::kError;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  nlohmann::json out;
  out["dataDirectory"] = Printable(dir);
  std::string path = SaveSystem::FilePathIn(dir);
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone is not mistaken for a
  // missing save and goes on to the branch below.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    out["save"] = nullptr;
  } else {
    nrbf::SaveDatas d;
    if (!Storage::Exists(path))
      err = path + " is not a regular file";
    else
      SaveSystem::ReadFile(path, d, &err);
    // An empty err is the sign of success here, as ReadFile's own result is not used. The string
    // is shared with ResolveDataDirectory above, which must leave it empty when it succeeds.
    if (!err.empty()) {
      out["save"] = nullptr;
      out["saveError"] = Printable(err);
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
    out["prefsError"] = Printable(prefsError);
  }
  bool settingsFound = false;
  std::string settings, settingsError;
  std::vector<std::string> settingsProblems;
  if (Settings::Inspect(Settings::PathIn(dir), settingsFound, settings, settingsProblems,
                        &settingsError)) {
    // A missing settings file gives null without settingsError, which tells it apart from a file
    // that could not be read.
    out["settings"] = settingsFound ? nlohmann::json::parse(settings) : nlohmann::json(nullptr);
    for (const std::string& p : settingsProblems) out["settingsWarnings"].push_back(Printable(p));
  } else {
    out["settings"] = nullptr;
    out["settingsError"] = Printable(settingsError);
  }
  std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return ExitCode::kOk;
}

// Options of a run without a window; Dispatch also copies them to the window's arguments.
// secondsGiven is needed because the default of 10 looks the same as a typed 10.
struct HeadlessArgs {
  double seconds = 10;
  bool secondsGiven = false;
  std::string scene, dataDir, input;
  std::uint64_t seed = 1;
};

int RunHeadless(const HeadlessArgs& a) {
  // Written as a negated comparison so that NaN is refused too: a comparison with NaN is false, so
  // a plain seconds < 0 would let it through.
  if (!(a.seconds >= 0) || a.seconds > 1e6) {
    std::fprintf(stderr, "error: --seconds must be between 0 and 1000000\n");
    return ExitCode::kUsage;
  }
  Session session;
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
  // A non-zero result is already the exit code. This has to come after the path is resolved and
  // before Open, which is given the same directory.
  if (int rc = TakeDataDirectory(o.dataDir)) return rc;
  // Both counters may already be above zero; the differences taken later count only what happened
  // from here on, including problems while the scene opens.
  std::size_t warningsBefore = Log::WarningCount();
  const int failedBefore = SaveSystem::FailedWrites();
  if (!session.Open(o, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return ExitCode::kError;
  }
  session.SetTimeline(std::move(timeline));
  bool stopped = !session.RunUnlessStopped(static_cast<float>(a.seconds));
  // The run ends as a quit does: nothing earned since the last save is lost.
  const bool saved = SaveProgressNow();
  Scene& s = session.scene();
  nlohmann::json out;
  out["frames"] = s.frameCount();
  out["gameTime"] = s.time();
  out["physicsSteps"] = s.physicsStepCount();
  out["objects"] = s.objectCount();
  out["warnings"] = Log::WarningCount() - warningsBefore;
  if (MoneyManager::Instance) out["balance"] = RunBalance();
  if (TutorialManager::Instance) out["tutorialLevel"] = TutorialManager::Instance->level;
  if (auto* goals = s.FindObjectOfType<TutorialGoals>()) out["goalLine"] = goals->ShownLine();
  // The scene's own counters join the top level: one named like a key set above replaces it, while
  // saved, savesFailed and, after a stop, stoppedBy are written later and win.
  for (auto& [k, v] : s.stats()) out[k] = v;
  out["saved"] = saved;
  out["savesFailed"] = SaveSystem::FailedWrites() - failedBefore;
  if (stopped) out["stoppedBy"] = StopSignal::Name();
  // Each counted road's cleared share (its counter's first colour).
  for (auto& [path, r] : PaintCoverageByPath(s)) out["coverage"][path] = std::round(r * 1e4) / 1e4;
  std::printf("%s\n", out.dump(2).c_str());
  return EndOfRunExitCode(saved);
}

}  // namespace

namespace {

int Dispatch(int argc, char** argv) {
  // A write past a file-size limit then fails (and is reported) instead of killing the game.
  Storage::IgnoreFileSizeSignal();
  CLI::App app{"Frostpeak: run a snowy mountain resort."};
  app.footer(
      "Files (in $XDG_DATA_HOME/Frostpeak/Frostpeak/, else ~/.local/share/Frostpeak/Frostpeak/,\n"
      "or --data-dir): data (the save) and data.backup, prefs.json, settings.json, frostpeak.log.\n"
      "Environment: XDG_DATA_HOME, HOME, FROSTPEAK_ASSETS (another assets folder), DISPLAY or\n"
      "WAYLAND_DISPLAY (none: headless), SDL_AUDIODRIVER.\n"
      "Exit codes: 0 done and saved, 1 error, 2 usage, 3 the final save failed, 4 another copy\n"
      "uses the data directory, 130 or 143 stopped by SIGINT or SIGTERM after saving.\n"
      "See frostpeak(6).");
  app.set_version_flag("--version", std::string("frostpeak ") + FP_VERSION);
  bool verbose = false;
  app.add_flag("--verbose", verbose, "show every log line on the terminal, not only warnings");
  app.require_subcommand(0, 1);
  bool headless = false, debugKeys = false;
  // h holds the options a headless and a windowed run share; those the window needs are copied
  // into w at the end. Options only the window has are bound to w directly.
  HeadlessArgs h;
  WindowArgs w;
  app.add_flag("--headless", headless, "simulate without a window and print a JSON summary");
  auto* seconds = app.add_option("--seconds", h.seconds,
                                 "game time to simulate (headless, or without a display)");
  app.add_option("--scene", h.scene, "scene file (default: the resort)");
  auto* dataDir = app.add_option("--data-dir", h.dataDir, "where the save and preferences live");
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
  auto* showDataDir = show->add_option("--data-dir", showDir, "data directory");
  save->require_subcommand(1);

  // The autoplay bot plays the game through the player's controls.
  auto* autoplay = app.add_subcommand("autoplay", "let the bot play from a fresh data directory");
  AutoplayArgs ap;
  autoplay->add_flag("--headless", ap.headless, "simulate without a window");
  autoplay->add_flag("--window", ap.window, "play in a window");
  autoplay->add_option("--seconds", ap.seconds,
                       "game time to play (headless default 900; a window plays until closed)");
  autoplay->add_option("--scene", ap.scene, "scene file (default: the resort)");
  auto* autoplayDataDir =
      autoplay->add_option("--data-dir", ap.dataDir,
                           "where the save and preferences live (default: a new temporary "
                           "directory)");
  autoplay->add_option("--seed", ap.seed, "seed of the random source");
  autoplay->add_option("--bench-frames", ap.benchFrames,
                       "window: play N frames and report frame times");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end well; every other refused command line is a usage error.
    return app.exit(e) == 0 ? ExitCode::kOk : ExitCode::kUsage;
  }
  // An empty --data-dir would quietly mean the player's own save.
  const std::pair<CLI::Option*, const std::string*> dirs[] = {
      {dataDir, &h.dataDir}, {showDataDir, &showDir}, {autoplayDataDir, &ap.dataDir}};
  // count() separates an option given as an empty string from one that was left out, since both
  // leave the target string empty.
  for (auto [option, value] : dirs)
    if (option->count() > 0 && value->empty()) {
      std::fprintf(stderr, "error: --data-dir needs a directory (it was given empty)\n");
      return ExitCode::kUsage;
    }
  h.secondsGiven = seconds->count() > 0;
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
  // Without --seconds the window keeps the default of WindowArgs instead of the 10 seconds meant
  // for a headless run.
  if (h.secondsGiven) w.seconds = h.seconds;
  return RunWindow(w);
}

}  // namespace

int RunMain(int argc, char** argv) {
  std::clearerr(stdout);
  int rc = Dispatch(argc, argv);
  StopSignal::Uninstall();
  Log::FlushRepeats();
  // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
  std::cout.flush();
  // cout is flushed first because its text may pass through stdout's buffer. errno is read
  // straight after fflush, before another call can change it.
  bool flushed = std::fflush(stdout) == 0;
  int err = errno;
  // ferror also catches an earlier write that failed although the final flush went well; errno
  // says nothing reliable about that one, so the message then gives no reason.
  if (!flushed || std::ferror(stdout)) {
    std::fprintf(stderr, "frostpeak: the output could not be written%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(err));
    // An exit code that already tells of a failure is kept, so 3 for a failed save stays 3 even
    // when stdout is broken too.
    return rc != 0 ? rc : 1;
  }
  return rc;
}

}  // namespace fp
