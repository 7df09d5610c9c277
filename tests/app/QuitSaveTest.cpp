// Progress earned since the game's last own save survives the player walking away: pausing,
// losing focus, closing the window, or a stop signal to the window or headless runner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../snow/SnowFixture.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "app/StopSignal.h"
#include "app/WindowRunner.h"
#include "core/GameManager.h"

namespace fp::test {
namespace {

// A player with 25 coins on file parks a full plough in the garage and sells the load: 75 on
// screen, and no game event has saved the 50 coins of the sale.
struct ParkedAndSold : Launch {
  ParkedAndSold() : Launch(EconomySceneJson(StoreAsset(25, {}), SnowLoadObjects())) {
    Frames(1);
    SnowSell& load = *scene.Find("/Load")->GetComponent<SnowSell>();
    for (int i = 0; i < 100; ++i) load.SnowPlus(1);
    scene.Find("/Plough")->transform().SetPosition(kGarage);
    // The sale takes place while these physics steps run with the plough in the garage. Without
    // them the wallet would still hold 25, and no test could tell a saved sale from an unsaved
    // one.
    PhysicsSteps(60);
  }
};

// A file that does not exist yet reads as an empty string, since the stream fails to open and the
// first iterator is already at its end. The signal test polls the child's log this way.
std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets only the pressed edge and leaves the held state alone. Steps that carry no key pass
// Key::Unknown through here, so that value needs a slot in the array too.
InputState Pressing(Key k) {
  InputState in;
  in.keysPressed[static_cast<std::size_t>(k)] = true;
  return in;
}

struct ControlCase {
  const char* name;
  bool startPaused;
  bool capture;
  InputState input;
  bool stop;
  bool paused, quit, saved;
};

TEST(QuitSave, WindowPausingLosingFocusAndQuittingSaveTheSale) {
  InputState focusLost, closed, nothing;
  focusLost.focusLost = true;
  closed.quitRequested = true;
  const ControlCase cases[] = {
      {"Esc pauses and saves", false, false, Pressing(Key::Escape), false, true, false, true},
      {"Esc resumes without a save", true, false, Pressing(Key::Escape), false, false, false,
       false},
      {"losing focus pauses and saves", false, false, focusLost, false, true, false, true},
      {"losing focus in a capture run saves, keeps playing", false, true, focusLost, false, false,
       false, true},
      {"closing the window quits and saves", false, false, closed, false, false, true, true},
      {"closing while paused saves too", true, false, closed, false, true, true, true},
      {"a stop signal quits and saves", false, false, nothing, true, false, true, true},
      {"other keys save nothing", false, false, Pressing(Key::F3), false, false, false, false},
  };
  // Each case gets its own directory and game, so a save made by one cannot satisfy the next. The
  // directory is declared first and is therefore destroyed last, after the game.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    ParkedAndSold game;
    // The two amounts must differ before Apply runs: 75 in the wallet against 25 on file is what
    // lets the last check tell a save from no save.
    ASSERT_EQ(game.wallet().MONEY, 75);
    ASSERT_EQ(ReadSave().Money, 25);
    WindowControls controls;
    controls.paused = c.startPaused;
    controls.capture = c.capture;
    controls.Apply(c.input, c.stop);
    EXPECT_EQ(controls.paused, c.paused);
    EXPECT_EQ(controls.quit, c.quit);
    EXPECT_EQ(ReadSave().Money, c.saved ? 75 : 25);
  }
}

// A pointer press on a button of the pause menu, as it is laid out on a 1280 x 720 window.
InputState Clicking(WindowControls& controls, const char* id) {
  controls.menu.Layout(1280, 720);
  InputState in;
  const MenuButton* b = controls.menu.Find(id);
  EXPECT_TRUE(b) << id;
  // The helper returns a value, so a fatal ASSERT cannot be used in it. It records the failure and
  // returns an input that presses nothing.
  if (!b) return in;
  in.pointer.x = b->x + b->w / 2;
  in.pointer.y = b->y + b->h / 2;
  in.pointer.pressed = in.pointer.held = true;
  return in;
}

// The pause menu through the window's controls: frames of input, one after another, from a game
// that is playing.
TEST(QuitSave, PauseMenuResumesQuitsAndResetsOnlyWhenAsked) {
  // Short initialisers rely on the defaults: {"settings"} is a click with no key, and {nullptr,
  // Key::Unknown, true} is a frame that only loses focus.
  struct Step {
    const char* click;  // a menu button to press, or nullptr for `key`
    Key key = Key::Unknown;
    bool focusLost = false, focusGained = false;
    bool padStart = false;
  };
  // The saved field describes the file after the last step, so a case that pauses by Esc expects
  // true even if it later resumes or resets: the pause itself wrote the 75.
  struct Outcome {
    bool paused, quit, saved, open, reset;
    MenuPage page;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Outcome want;
  };
  // Focus starts on no button. Down lands on resume, and S, acting as a second Down, reaches
  // settings before Enter. Up from the same start lands on quit, which Space then presses.
  const Case cases[] = {
      {"Esc opens the menu",
       {{nullptr, Key::Escape}},
       {true, false, true, true, false, MenuPage::Main}},
      {"losing focus opens the menu; focus back does not resume",
       {{nullptr, Key::Unknown, true}, {nullptr, Key::Unknown, false, true}},
       {true, false, true, true, false, MenuPage::Main}},
      {"a gamepad's Start opens the menu and goes back",
       {{nullptr, Key::Unknown, false, false, true},
        {"settings"},
        {nullptr, Key::Unknown, false, false, true}},
       {true, false, true, true, false, MenuPage::Main}},
      {"Resume resumes",
       {{nullptr, Key::Escape}, {"resume"}},
       {false, false, true, false, false, MenuPage::Main}},
      {"Esc on the settings page goes back, still paused",
       {{nullptr, Key::Escape}, {"settings"}, {nullptr, Key::Escape}},
       {true, false, true, true, false, MenuPage::Main}},
      {"losing focus on a page keeps it",
       {{nullptr, Key::Escape}, {"controls"}, {nullptr, Key::Unknown, true}},
       {true, false, true, true, false, MenuPage::Controls}},
      {"Quit saves and quits",
       {{nullptr, Key::Unknown, true}, {"quit"}},
       {true, true, true, true, false, MenuPage::Main}},
      {"keys walk the menu: Down, Down, Enter opens the settings",
       {{nullptr, Key::Escape}, {nullptr, Key::Down}, {nullptr, Key::S}, {nullptr, Key::Enter}},
       {true, false, true, true, false, MenuPage::Settings}},
      {"Up from nothing, Space quits",
       {{nullptr, Key::Escape}, {nullptr, Key::Up}, {nullptr, Key::Space}},
       {true, true, true, true, false, MenuPage::Main}},
      {"Reset asks before anything happens",
       {{nullptr, Key::Escape}, {"reset"}},
       {true, false, true, true, false, MenuPage::ConfirmReset}},
      {"Reset, confirmed, plays on in the new game",
       {{nullptr, Key::Escape}, {"reset"}, {"reset-yes"}},
       {false, false, true, false, true, MenuPage::Main}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    ParkedAndSold game;
    WindowControls controls;
    for (const Step& st : c.steps) {
      // Input is built afresh for each step, so a press lasts a single frame, and a click is laid
      // out against the page that the previous step left open.
      InputState in = st.click ? Clicking(controls, st.click) : Pressing(st.key);
      in.focusLost = st.focusLost;
      in.focusGained = st.focusGained;
      in.padPressed[static_cast<std::size_t>(PadButton::Start)] = st.padStart;
      controls.Apply(in, false);
    }
    EXPECT_EQ(controls.paused, c.want.paused);
    EXPECT_EQ(controls.quit, c.want.quit);
    EXPECT_EQ(controls.menu.isOpen(), c.want.open);
    EXPECT_EQ(controls.menu.page(), c.want.page);
    EXPECT_EQ(controls.resetRequested, c.want.reset);
    EXPECT_EQ(ReadSave().Money, c.want.saved ? 75 : 25);
  }
}

// A confirmed reset must not first save the game it is about to throw away, even when the same
// frame would have saved it (the window losing focus).
TEST(QuitSave, ConfirmedResetDoesNotSaveTheOldGame) {
  TempDataDir dir;
  ParkedAndSold game;
  WindowControls controls;
  // Pausing through Esc would save and put 75 on file before the reset is even asked for, so the
  // paused state is set up by hand.
  controls.paused = true;
  controls.menu.Open();
  controls.Apply(Clicking(controls, "reset"), false);
  InputState confirm = Clicking(controls, "reset-yes");
  confirm.focusLost = true;
  controls.Apply(confirm, false);
  EXPECT_TRUE(controls.resetRequested);
  EXPECT_EQ(ReadSave().Money, 25);
  // The request lasts for one Apply: an empty frame takes it down again, so a caller has to read
  // it after the call that raised it.
  controls.Apply(InputState{}, false);
  EXPECT_FALSE(controls.resetRequested) << "asked once";
}

// The gamepad alone: Start pauses, one push of the stick moves the focus one button however long
// it is held, South presses, East goes back.
TEST(QuitSave, AGamepadWalksThePauseMenu) {
  TempDataDir dir;
  ParkedAndSold game;
  WindowControls controls;
  // PadButton::Count stands for no button, and the check below keeps it from being used as an
  // index.
  auto pad = [](float stickY, PadButton b = PadButton::Count) {
    InputState in;
    in.gamepadConnected = true;
    in.stickY = stickY;
    if (b != PadButton::Count) in.padPressed[static_cast<std::size_t>(b)] = true;
    return in;
  };
  controls.Apply(pad(0, PadButton::Start), false);
  ASSERT_TRUE(controls.menu.isOpen());
  // Twenty frames at full deflection count as one push, so focus goes from nothing to resume and
  // stops there. The neutral frame that follows lets the next push move it again.
  for (int i = 0; i < 20; ++i) controls.Apply(pad(-1), false);  // held down
  EXPECT_EQ(controls.menu.focus(), "resume");
  controls.Apply(pad(0), false);
  controls.Apply(pad(-0.9f), false);
  EXPECT_EQ(controls.menu.focus(), "settings");
  // The stick is still at -0.9 as South goes down. That push is already spent, so focus stays on
  // settings and that button is pressed.
  controls.Apply(pad(-0.9f, PadButton::South), false);
  EXPECT_EQ(controls.menu.page(), MenuPage::Settings);
  controls.Apply(pad(0, PadButton::East), false);
  EXPECT_EQ(controls.menu.page(), MenuPage::Main);
  EXPECT_TRUE(controls.paused);
  controls.Apply(pad(0, PadButton::East), false);
  EXPECT_FALSE(controls.paused) << "East on the main page resumes, as Esc does";
}

TEST(QuitSave, F3AndF11AreKeptInTheSettingsNotInTheSave) {
  TempDataDir dir;
  ParkedAndSold game;
  WindowControls controls;
  controls.Apply(Pressing(Key::F3), false);
  controls.Apply(Pressing(Key::F11), false);
  EXPECT_TRUE(controls.settings.frameTimeOverlay);
  EXPECT_TRUE(controls.settings.fullscreen);
  // Reading the file back shows that a toggle is written during Apply itself, with no separate
  // save step.
  EXPECT_EQ(Settings::Load(Settings::Path()), controls.settings);
  EXPECT_EQ(ReadSave().Money, 25);
  controls.Apply(Pressing(Key::F3), false);
  EXPECT_FALSE(Settings::Load(Settings::Path()).frameTimeOverlay);
}

// The scene holds one bare object, so there is no store to save, and the call has to return
// without creating the data file.
TEST(QuitSave, SaveNowWithoutAStoreDoesNothing) {
  TempDataDir dir;
  Launch game(R"({ "objects": [ { "name": "Nothing" } ] })");
  SaveProgressNow();
  EXPECT_FALSE(Storage::Exists(dir.File("data")));
}

// A purchase zone with a price far beyond one run, and the player standing in it from the start:
// every physics step moves a coin from the wallet into the zone, and nothing saves until the
// player leaves.
std::string EndlessZoneScene() {
  std::string json = ZoneSceneJson(2000000, {{1002, 1000000, 1000000}}, 1002);
  const std::string away = "\"position\": [0, 2.75, -20]";
  // If the builder's text no longer contains this position, find returns npos and replace throws
  // std::out_of_range, so the player cannot silently start outside the zone.
  json.replace(json.find(away), away.size(), "\"position\": [-10, 2.75, 0]");
  return json;
}

TEST(QuitSave, HeadlessRunStoppedBySignalSavesAndExitsCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempDataDir dir;
    const std::string scene = dir.File("zone.json");
    { std::ofstream(scene) << EndlessZoneScene(); }
    const std::string data = dir.path + "/game";
    // The run goes into a child process because it receives a real signal and its exit code is
    // checked. Both output streams go to files, where the parent reads the summary and the errors.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int out = ::open((dir.path + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open((dir.path + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<std::string> args = {"frostpeak", "--headless", "--seconds",  "1000000",
                                       "--scene",   scene,        "--data-dir", data};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      int rc = RunMain(static_cast<int>(argv.size()), argv.data());
      // _exit does not flush stdio buffers, so the summary has to be pushed to its file by hand.
      // Leaving this way also keeps the child from carrying on with the parent's tests.
      std::fflush(stdout);
      ::_exit(rc);
    }
    // Once the zone is taking coins, the game holds progress that only a save on quit keeps.
    const std::string log = data + "/frostpeak.log";
    // Polls up to 2000 times at 10 ms, about 20 seconds. If the line never appears, the child gets
    // SIGKILL instead, so that waitpid does not sit through a run of a million seconds.
    bool paying = false;
    for (int i = 0; i < 2000 && !paying; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      paying = Text(log).find("Z Girdi\n") != std::string::npos;
    }
    ::kill(child, paying ? sig : SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(paying) << "the zone never took a coin";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // This is 143 for SIGTERM (15) and 130 for SIGINT (2), returned by a normal exit and not by
    // dying of the signal.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig)
        << "saved, then the shell's code for the signal: " << Text(dir.path + "/err.txt");

    auto summary = nlohmann::json::parse(Text(dir.path + "/out.txt"));
    EXPECT_EQ(summary["stoppedBy"], sig == SIGTERM ? "SIGTERM" : "SIGINT");
    // The child set its data directory in its own process, so the parent has to point its storage
    // there before ReadSave.
    Storage::SetDataDirectory(data);
    nrbf::SaveDatas saved = ReadSave();
    ASSERT_EQ(saved.shopPrice.size(), 1u);
    EXPECT_LT(saved.shopPrice[0], 1000000) << "the coins paid into the zone are on file";
    // After n coins the wallet holds 2000000 - n and the zone still asks 1000000 - n, so the
    // difference stays 1000000. Halves saved at different moments would break it.
    EXPECT_EQ(saved.Money - saved.shopPrice[0], 1000000)
        << "wallet and zone are saved together: every coin that left the wallet is in the zone";
    EXPECT_EQ(summary["balance"], saved.Money);
  }
}

TEST(QuitSave, StopFlagEndsAHeadlessRunBeforeItsTime) {
  TempDataDir dir;
  SessionOptions o;
  const std::string scene = dir.File("s.json");
  { std::ofstream(scene) << EconomySceneJson(StoreAsset(25, {})); }
  o.scenePath = scene;
  o.dataDir = dir.path + "/run";
  o.logToFile = false;
  Session session;
  std::string err;
  ASSERT_TRUE(session.Open(o, &err)) << err;
  // The flag is shared by the whole process, not owned by the session, so one left up earlier
  // would end the first run at once. The last line lowers it again for later tests.
  StopSignal::Clear();
  EXPECT_TRUE(session.RunUnlessStopped(0.5f));
  // Half a second at 60 frames a second is 30 frames, and true means the run reached its full
  // time.
  EXPECT_EQ(session.scene().frameCount(), 30);
  StopSignal::Request();
  EXPECT_FALSE(session.RunUnlessStopped(10));
  EXPECT_EQ(session.scene().frameCount(), 30) << "no frame runs once the flag is up";
  StopSignal::Clear();
}

}  // namespace
}  // namespace fp::test
