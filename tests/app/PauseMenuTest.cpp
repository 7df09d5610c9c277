// The pause menu without a window: its pages and what each button does, the settings it changes
// (at once, and on file), the question before a reset, and the reset itself on the real resort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/TempDataDir.h"
#include "app/PauseMenu.h"
#include "app/Session.h"
#include "core/MoneyManager.h"
#include "core/Nrbf.h"
#include "core/SaveSystem.h"
#include "platform/Audio.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// "<esc>" stands for Esc (Back); any other step is a button id.
MenuCommand Follow(PauseMenu& menu, const std::vector<std::string>& steps) {
  // Only the answer of the last step is handed back. What earlier steps answered is dropped, and
  // an empty list gives None.
  MenuCommand last = MenuCommand::None;
  for (const std::string& s : steps) last = s == "<esc>" ? menu.Back() : menu.Press(s);
  return last;
}

// Each case walks from a freshly opened main page. Resume and a confirmed reset close the menu and
// put the page back to Main, while Quit leaves it open and only hands the command to the caller.
TEST(PauseMenu, PagesAndWhatTheirButtonsAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    MenuCommand command;  // of the last step
    bool open;
    MenuPage page;
  } cases[] = {
      {"Resume resumes", {"resume"}, MenuCommand::Resume, false, MenuPage::Main},
      {"Esc on the main page resumes", {"<esc>"}, MenuCommand::Resume, false, MenuPage::Main},
      {"Settings opens its page", {"settings"}, MenuCommand::None, true, MenuPage::Settings},
      {"Esc goes back from Settings",
       {"settings", "<esc>"},
       MenuCommand::None,
       true,
       MenuPage::Main},
      {"Back goes back from Controls",
       {"controls", "back"},
       MenuCommand::None,
       true,
       MenuPage::Main},
      {"Esc, then Esc again, resumes",
       {"controls", "<esc>", "<esc>"},
       MenuCommand::Resume,
       false,
       MenuPage::Main},
      {"Reset asks first", {"reset"}, MenuCommand::None, true, MenuPage::ConfirmReset},
      {"Cancel keeps the progress", {"reset", "reset-no"}, MenuCommand::None, true, MenuPage::Main},
      {"Esc at the question keeps the progress",
       {"reset", "<esc>"},
       MenuCommand::None,
       true,
       MenuPage::Main},
      {"Reset, confirmed, resets",
       {"reset", "reset-yes"},
       MenuCommand::ResetProgress,
       false,
       MenuPage::Main},
      {"Quit quits", {"quit"}, MenuCommand::Quit, true, MenuPage::Main},
      {"a button of another page does nothing",
       {"reset-yes"},
       MenuCommand::None,
       true,
       MenuPage::Main},
      {"Quit is not on the settings page",
       {"settings", "quit"},
       MenuCommand::None,
       true,
       MenuPage::Settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    // New settings and a new menu for each case, so a page or focus left by one cannot reach the
    // next.
    Settings settings;
    PauseMenu menu(settings);
    menu.Open();
    EXPECT_EQ(Follow(menu, c.steps), c.command);
    EXPECT_EQ(menu.isOpen(), c.open);
    EXPECT_EQ(menu.page(), c.page);
    // Comparing whole Settings objects covers every field its equality looks at, and the missing
    // file shows that walking through pages writes nothing.
    EXPECT_EQ(settings, Settings{}) << "no setting changed on the way";
    EXPECT_FALSE(fs::exists(Settings::Path()));
  }
}

// Keys and a gamepad walk the buttons: "+" and "-" move the focus, "enter" presses it.
TEST(PauseMenu, TheFocusWalksThePageInItsOrderAndPressesTheFocusedButton) {
  // The main page runs resume, settings, controls, reset, quit, so two steps down and enter open
  // Settings, and two steps up and enter reach the reset question. 7 is the default music volume,
  // and the one case that presses music- ends at 6 with the focus still on that button.
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::string focus;
    MenuPage page;
    int musicVolume;
  } cases[] = {
      {"down starts at the top", {"+"}, "resume", MenuPage::Main, 7},
      {"up starts at the bottom", {"-"}, "quit", MenuPage::Main, 7},
      {"the focus wraps around", {"-", "+"}, "resume", MenuPage::Main, 7},
      {"enter without a focus does nothing", {"enter"}, "", MenuPage::Main, 7},
      {"a new page starts without a focus", {"+", "+", "enter"}, "", MenuPage::Settings, 7},
      {"the first button of the settings is music down",
       {"+", "+", "enter", "+", "enter"},
       "music-",
       MenuPage::Settings,
       6},
      {"Esc back to the main page clears the focus",
       {"+", "+", "enter", "+", "<esc>"},
       "",
       MenuPage::Main,
       7},
      {"up on the reset question starts at Cancel",
       {"-", "-", "enter", "-"},
       "reset-no",
       MenuPage::ConfirmReset,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    Settings settings;
    PauseMenu menu(settings);
    menu.Open();
    // Layout is not called here: moving and pressing the focus work from the page alone, without
    // button positions. A step that matches none of the four marks is passed over silently.
    for (const std::string& st : c.steps) {
      if (st == "+") menu.MoveFocus(1);
      if (st == "-") menu.MoveFocus(-1);
      if (st == "enter") menu.PressFocused();
      if (st == "<esc>") menu.Back();
    }
    EXPECT_EQ(menu.focus(), c.focus);
    EXPECT_EQ(menu.page(), c.page);
    EXPECT_EQ(settings.musicVolume, c.musicVolume);
  }
}

// While the bot plays, the scene it holds must stay: the reset is not offered.
TEST(PauseMenu, AMenuThatDoesNotOfferTheResetHasNoWayToIt) {
  TempDataDir dir;
  Settings settings;
  PauseMenu menu(settings);
  // Set before the menu opens, so that the page is without the button from its first layout.
  menu.OfferReset(false);
  menu.Open();
  menu.Layout(1280, 720);
  EXPECT_EQ(menu.Find("reset"), nullptr);
  EXPECT_NE(menu.Find("quit"), nullptr);
  // Leaving the button out is not enough: its id must be dead as well, or a direct press would
  // still open the question.
  EXPECT_EQ(menu.Press("reset"), MenuCommand::None);
  EXPECT_EQ(menu.page(), MenuPage::Main);
  // Four steps down go resume, settings, controls, quit. With the reset still in the walk the
  // fourth would land on it.
  for (int i = 0; i < 4; ++i) menu.MoveFocus(1);
  EXPECT_EQ(menu.focus(), "quit") << "the focus walks the four buttons there are";
}

// The menu is never opened here. Button ids are ignored in that state, but Back still answers
// Resume, so a paused game without a menu can always be continued with Esc.
TEST(PauseMenu, AClosedMenuPressesNothing) {
  TempDataDir dir;
  Settings settings;
  PauseMenu menu(settings);
  EXPECT_EQ(menu.Press("quit"), MenuCommand::None);
  EXPECT_EQ(menu.Back(), MenuCommand::Resume) << "Esc while paused without the menu resumes";
}

TEST(PauseMenu, EverySettingChangesAtOnceAndIsOnFile) {
  struct Case {
    const char* name;
    std::vector<std::string> presses;
    Settings expected;
  };
  // Builds the expected settings from the defaults with one change. As the whole object is
  // compared later, a press that also altered another field would fail its case.
  auto with = [](auto change) {
    Settings s;
    change(s);
    return s;
  };
  // Volumes go in whole steps from 0 to 10, and music starts at 7 and effects at 10. The stick
  // size cycles from normal to large to small and back to normal.
  const Case cases[] = {
      {"music down", {"music-"}, with([](Settings& s) { s.musicVolume = 6; })},
      {"music up", {"music+", "music+"}, with([](Settings& s) { s.musicVolume = 9; })},
      {"music stops at the top", {"music+", "music+", "music+", "music+"}, with([](Settings& s) {
         // Four steps up from 7 would make 11, so the last press has to be held at 10.
         s.musicVolume = 10;
       })},
      {"effects stop at silence", std::vector<std::string>(12, "effects-"),
       with([](Settings& s) { s.effectsVolume = 0; })},
      {"effects stay at the top", {"effects+"}, Settings{}},
      {"fullscreen on", {"fullscreen"}, with([](Settings& s) { s.fullscreen = true; })},
      {"fullscreen on and off", {"fullscreen", "fullscreen"}, Settings{}},
      {"overlay on", {"overlay"}, with([](Settings& s) { s.frameTimeOverlay = true; })},
      {"stick large", {"stick"}, with([](Settings& s) { s.stickSize = StickSize::Large; })},
      {"stick small", {"stick", "stick"}, with([](Settings& s) {
         s.stickSize = StickSize::Small;
       })},
      {"stick round to normal", {"stick", "stick", "stick"}, Settings{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    Settings settings;
    PauseMenu menu(settings);
    menu.Open();
    menu.Press("settings");
    for (const std::string& p : c.presses) {
      menu.Press(p);
      // The file is compared after each press, not just at the end, so a late write shows up. A
      // press that changes nothing, such as effects+ at the top, need not have created a file,
      // hence the check that there is one.
      if (fs::exists(Settings::Path())) {
        EXPECT_EQ(Settings::Load(Settings::Path()), settings) << "on file after " << p;
      }
    }
    EXPECT_EQ(settings, c.expected);
    EXPECT_EQ(menu.page(), MenuPage::Settings);
    // Laid out again after the presses, so the label is read from the current settings. It must
    // say Off in all cases but the one that turns fullscreen on and leaves it on.
    menu.Layout(1280, 720);
    const std::string shown = c.expected.fullscreen ? "On" : "Off";
    EXPECT_EQ(menu.Find("fullscreen")->label, shown) << "the page shows the new value";
  }
}

// The volumes reach the sound as the player steps them, not at the next start.
TEST(PauseMenu, VolumeStepsReachTheSoundAtOnce) {
  // The bus volumes belong to the whole process, not to the menu. The destructor puts them back to
  // 1 even when an assertion leaves the test early, so later tests start from full volume.
  struct Restore {
    ~Restore() {
      for (Bus b : {Bus::Master, Bus::Music, Bus::Effects}) Audio::SetVolume(b, 1);
    }
  } restore;
  TempDataDir dir;
  // A value other than full volume, so that a menu which wrote the master bus would be noticed at
  // the end.
  Audio::SetVolume(Bus::Master, 0.8f);
  Settings settings;
  PauseMenu menu(settings);
  menu.Open();
  menu.Press("settings");
  menu.Press("music-");
  menu.Press("music-");
  // Two steps down from 7 leave step 5, and a step is a tenth of full volume, so the bus stands at
  // 0.5.
  EXPECT_FLOAT_EQ(Audio::Volume(Bus::Music), 0.5f);
  EXPECT_FLOAT_EQ(Audio::Volume(Bus::Effects), 1.0f);
  for (int i = 0; i < 10; ++i) menu.Press("effects-");
  EXPECT_FLOAT_EQ(Audio::Volume(Bus::Effects), 0.0f) << "silence at step 0";
  menu.Press("effects+");
  EXPECT_FLOAT_EQ(Audio::Volume(Bus::Effects), 0.1f);
  EXPECT_FLOAT_EQ(Audio::Volume(Bus::Master), 0.8f) << "the master volume is not a setting";
}

// One menu serves all four window sizes, so each round has to end as it began, on the main page
// with an empty cue log. A press is judged by the rectangles of the latest Layout call.
TEST(PauseMenu, APressGoesToTheButtonUnderItOnTheLastLayout) {
  TempDataDir dir;
  Settings settings;
  PauseMenu menu(settings);
  menu.Open();
  AudioCueLog cues;
  for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {2560, 1440}, {640, 360}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    menu.Layout(w, h);
    const auto& buttons = menu.buttons();
    ASSERT_EQ(buttons.size(), 5u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const MenuButton& a = buttons[i];
      EXPECT_GE(a.x, 0);
      EXPECT_GE(a.y, 0);
      EXPECT_LE(a.x + a.w, w);
      EXPECT_LE(a.y + a.h, h);
      for (std::size_t k = i + 1; k < buttons.size(); ++k) {
        const MenuButton& b = buttons[k];
        // The comparisons are strict, so two buttons that merely touch count as overlapping: there
        // must be a real gap on at least one axis. The press between two buttons further down
        // relies on such a gap.
        EXPECT_TRUE(a.y + a.h < b.y || b.y + b.h < a.y || a.x + a.w < b.x || b.x + b.w < a.x)
            << a.id << " and " << b.id << " overlap";
      }
    }
    // Copies, so the points worked out below stay the same whatever the presses do to the menu's
    // own list.
    const MenuButton controls = *menu.Find("controls");
    const MenuButton settingsButton = *menu.Find("settings");
    EXPECT_EQ(menu.PressAt(controls.x - 5, controls.y + controls.h / 2), MenuCommand::None)
        << "beside the button";
    // Controls follows settings in the column, so one pixel below the settings button falls into
    // the gap between them.
    EXPECT_EQ(menu.PressAt(controls.x + controls.w / 2, settingsButton.y + settingsButton.h + 1),
              MenuCommand::None)
        << "between two buttons";
    EXPECT_EQ(menu.page(), MenuPage::Main);
    EXPECT_EQ(cues.Count("click"), 0u) << "a miss makes no sound";
    // Two pixels inside the lower left corner, to show that the button reacts out to its edges.
    // Opening a page answers None just as a miss does, so the page and the click sound tell the
    // two apart.
    EXPECT_EQ(menu.PressAt(controls.x + 2, controls.y + controls.h - 2), MenuCommand::None);
    EXPECT_EQ(menu.page(), MenuPage::Controls);
    EXPECT_EQ(cues.Count("click"), 1u);
    cues.Clear();
    menu.Back();
  }
}

TEST(PauseMenu, ControlsPageListsEveryControlOfThePlayingTable) {
  TempDataDir dir;
  Settings settings;
  PauseMenu menu(settings);
  menu.Open();
  menu.Press("controls");
  menu.Layout(1280, 720);
  std::string all;
  // The line break after each text keeps a name from being found across the end of one text and
  // the start of the next.
  for (const MenuText& t : menu.texts()) all += t.text + "\n";
  for (const char* control : {"drag", "W A S D", "arrow keys", "Gamepad", "Esc", "F11", "F3"})
    EXPECT_NE(all.find(control), std::string::npos) << control;
}

// The resort as a first launch in an empty data directory shows it.
struct FirstLaunch {
  int balance;
  Vec3 player;
  int tutorialLevel;
};

// Every session in these tests starts from the same scene and options, so sessions on different
// directories can differ only by what is on disk and what the test does to them.
SessionOptions Resort(const std::string& dataDir) {
  SessionOptions o;
  o.scenePath = std::string(FP_SOURCE_DIR) + "/assets/scenes/resort.json";
  o.dataDir = dataDir;
  o.logToFile = false;
  return o;
}

// Reads the game through its static Instance pointers, so a session must be open and have taken a
// step. The result holds plain values and outlives that session.
FirstLaunch Observe() {
  return {MoneyManager::Instance->MONEY, PlayerMovement::Instance->transform().position(),
          TutorialManager::Instance->level};
}

// A first session in its own directory records what a new game looks like. A second one is played,
// changed in memory and on file, reset, and then measured against that record.
TEST(PauseMenu, ResetClearsSaveAndPreferencesKeepsSettingsAndStartsTheResortAfresh) {
  FirstLaunch fresh;
  {
    // This scope ends the first session before the second opens, since both would be reached
    // through the same Instance pointers.
    TempDataDir first("fp-first");
    Session s;
    std::string err;
    ASSERT_TRUE(s.Open(Resort(first.path), &err)) << err;
    s.Step(1.0f / 60);
    fresh = Observe();
  }
  TempDataDir dir("fp-reset");
  // Held by pointer because ResetProgress takes the session by reference and puts a new one in its
  // place. References into the old scene must not be used after that.
  auto session = std::make_unique<Session>();
  std::string err;
  ASSERT_TRUE(session->Open(Resort(dir.path), &err)) << err;
  session->Run(0.5f);
  // Progress of a player who has played a while: coins on file, tutorial steps, an upgrade, and
  // the player somewhere else.
  MoneyManager::Instance->MONEY = fresh.balance + 900;
  // Puts the extra 900 coins on file too, so a reset that only started a new scene would load them
  // again.
  MoneyManager::Instance->MoneySave();
  Prefs::SetInt("LEVEL", 6);
  Prefs::SetFloat("SPEEDSAVE", 2.5f);
  PlayerMovement::Instance->transform().SetPosition(fresh.player + Vec3{8, 0, 8});
  Settings settings;
  settings.musicVolume = 3;
  ASSERT_TRUE(settings.Save(Settings::Path()));
  // The raw text is kept, not the parsed values, so the check at the end also notices a file that
  // was rewritten in another form.
  const std::string settingsText = [] {
    std::ifstream in(Settings::Path());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();

  ASSERT_TRUE(ResetProgress(session, Resort(dir.path), &err)) << err;
  ASSERT_TRUE(session);
  EXPECT_EQ(session->scene().frameCount(), 0) << "a new scene, not the one played for 30 frames";
  // The keys must be gone from the preferences in memory as well as from the file, which is read
  // separately below. Leftovers in memory could be written out again later.
  EXPECT_FALSE(Prefs::HasKey("LEVEL"));
  EXPECT_FALSE(Prefs::HasKey("SPEEDSAVE"));
  {
    std::string prefs;
    ASSERT_TRUE(Prefs::Inspect(Prefs::Path(), prefs, &err));
    EXPECT_EQ(prefs, "{}") << "the preference file is empty too";
  }
  // One step of the same length as in the first session, so both observations are taken at the
  // same moment of a game.
  session->Step(1.0f / 60);
  FirstLaunch now = Observe();
  EXPECT_EQ(now.balance, fresh.balance) << "the authored balance";
  EXPECT_NEAR((now.player - fresh.player).Length(), 0.0f, 1e-3f) << "the player at the start";
  EXPECT_EQ(now.tutorialLevel, fresh.tutorialLevel);
  nrbf::SaveDatas saved;
  ASSERT_TRUE(SaveSystem::ReadFile(SaveSystem::FilePath(), saved, &err));
  EXPECT_EQ(saved.Money, fresh.balance) << "the save file starts again from the authored store";
  {
    std::ifstream in(Settings::Path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settingsText)
        << "the settings are the player's, not progress";
  }
}

// The first open succeeds and only the reset gets a scene path that does not exist. The old
// session is given up all the same and the pointer is left empty, so a caller has to look at the
// result before using the session.
TEST(PauseMenu, AResetThatCannotStartTheResortSaysWhy) {
  TempDataDir dir;
  auto session = std::make_unique<Session>();
  std::string err;
  ASSERT_TRUE(session->Open(Resort(dir.path), &err)) << err;
  SessionOptions broken = Resort(dir.path);
  broken.scenePath = dir.File("gone.json");
  EXPECT_FALSE(ResetProgress(session, broken, &err));
  EXPECT_FALSE(session) << "no game is left running on the old scene";
  EXPECT_NE(err.find("gone.json"), std::string::npos) << err;
}

}  // namespace
}  // namespace fp
