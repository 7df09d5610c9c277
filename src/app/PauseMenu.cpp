/*
 * Keeps the pause menu's state and turns presses into setting changes or commands for the caller.
 * Layout builds the current page as lists of buttons, texts and bars; PressAt and MoveFocus look
 * the buttons up there, Press acts on an id, and Draw turns the lists into frame shapes. A press
 * changes the state but not the lists, which catch up at the next Layout; Draw and MoveFocus run
 * one when the page has changed. ResetProgress stands apart: it closes the session, clears the
 * stored progress and opens a new session.
 */
#include "app/PauseMenu.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/Session.h"
#include "core/SaveSystem.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/render/Renderer.h"

namespace fp {

namespace {
const Color kPanel{0.07f, 0.11f, 0.2f, 0.94f};
const Color kButton{0.2f, 0.42f, 0.72f, 1};
const Color kButtonLit{0.3f, 0.56f, 0.9f, 1};
const Color kDanger{0.68f, 0.22f, 0.22f, 1};
const Color kDangerLit{0.85f, 0.3f, 0.3f, 1};
const Color kBarBack{1, 1, 1, 0.18f};
const Color kBarFill{0.55f, 0.85f, 1, 1};
const Color kDim{0.85f, 0.9f, 1, 1};

const char* OnOff(bool on) {
  return on ? "On" : "Off";
}

std::string StickLabel(StickSize s) {
  switch (s) {
    case StickSize::Small:
      return "Small";
    case StickSize::Large:
      return "Large";
    case StickSize::Normal:
      break;
  }
  return "Normal";
}
}  // namespace

// Text only: no key is bound here, so a change of controls elsewhere has to be repeated in these
// rows. The list is built on the first call and lives until the program ends.
const std::vector<PauseMenu::ControlRow>& PauseMenu::ControlRows() {
  static const std::vector<ControlRow> rows = {
      {"Press and drag (mouse or finger)", "the stick appears there and steers"},
      {"W A S D or the arrow keys", "steer"},
      {"Gamepad left stick", "steer"},
      {"Click or tap a button", "press it"},
      {"Esc (gamepad: Start)", "pause menu; back; resume"},
      {"Arrows, then Enter or Space", "in this menu: choose, press"},
      {"Gamepad stick, then South", "in this menu: choose, press"},
      {"F11", "fullscreen on / off"},
      {"F3", "frame time and FPS"},
  };
  return rows;
}

void PauseMenu::Open() {
  open_ = true;
  page_ = MenuPage::Main;
  focus_.clear();
}

void PauseMenu::MoveFocus(int delta) {
  if (!open_) return;
  // The focus moves over laid-out buttons, and after a page change these still belong to the old
  // page. They are rebuilt for the last known screen, 1280 by 720 before the first Layout.
  if (laidOut_ != page_ || buttons_.empty()) Layout(lastW_, lastH_);
  const int n = static_cast<int>(buttons_.size());
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (buttons_[static_cast<std::size_t>(i)].id == focus_) at = i;
  // The remainder of a negative number is negative in C++, so n is added before a second
  // remainder: with five buttons, -1 from index 0 gives (-1 + 5) % 5 = 4, the last one.
  int next = at < 0 ? (delta >= 0 ? 0 : n - 1) : ((at + delta) % n + n) % n;
  focus_ = buttons_[static_cast<std::size_t>(next)].id;
}

MenuCommand PauseMenu::PressFocused() {
  if (!open_ || focus_.empty()) return MenuCommand::None;
  // A copy, because Press takes a view and may clear focus_ while that view is in use.
  std::string id = focus_;
  MenuCommand c = Press(id);
  Audio::Play("click");
  return c;
}

MenuCommand PauseMenu::Back() {
  if (open_ && page_ != MenuPage::Main) {
    page_ = MenuPage::Main;
    focus_.clear();
    return MenuCommand::None;
  }
  open_ = false;
  return MenuCommand::Resume;
}

void PauseMenu::Changed() {
  settings_->Save(Settings::Path());
}

MenuCommand PauseMenu::Press(std::string_view id) {
  if (!open_) return MenuCommand::None;
  const MenuPage before = page_;
  MenuCommand c = Act(id);
  if (page_ != before) focus_.clear();  // a new page starts without a focus
  return c;
}

MenuCommand PauseMenu::Act(std::string_view id) {
  Settings& s = *settings_;
  // Steps a volume within 0 to kVolumeSteps. At either end the clamped value equals the old one
  // and the lambda returns early, so repeated presses there write no file.
  auto step = [&](int& volume, int by) {
    int v = std::clamp(volume + by, 0, Settings::kVolumeSteps);
    if (v == volume) return;
    volume = v;
    Changed();
    ApplyVolumes(s);
  };
  switch (page_) {
    case MenuPage::Main:
      if (id == "resume") {
        open_ = false;
        return MenuCommand::Resume;
      }
      if (id == "settings") page_ = MenuPage::Settings;
      if (id == "controls") page_ = MenuPage::Controls;
      // Checked again although LayoutMain hides the button, because Press accepts an id that is
      // not on the screen.
      if (id == "reset" && resetOffered_) page_ = MenuPage::ConfirmReset;
      if (id == "quit") return MenuCommand::Quit;
      break;
    case MenuPage::Settings:
      if (id == "music-") step(s.musicVolume, -1);
      if (id == "music+") step(s.musicVolume, +1);
      if (id == "effects-") step(s.effectsVolume, -1);
      if (id == "effects+") step(s.effectsVolume, +1);
      if (id == "fullscreen") {
        s.fullscreen = !s.fullscreen;
        Changed();
      }
      if (id == "overlay") {
        s.frameTimeOverlay = !s.frameTimeOverlay;
        Changed();
      }
      if (id == "stick") {
        // Cycles through the three sizes, from value 2 back to 0; this needs the values of
        // StickSize to be 0, 1 and 2.
        s.stickSize = static_cast<StickSize>((static_cast<int>(s.stickSize) + 1) % 3);
        Changed();
      }
      if (id == "back") page_ = MenuPage::Main;
      break;
    case MenuPage::Controls:
      if (id == "back") page_ = MenuPage::Main;
      break;
    case MenuPage::ConfirmReset:
      if (id == "reset-no") page_ = MenuPage::Main;
      if (id == "reset-yes") {
        open_ = false;
        page_ = MenuPage::Main;
        return MenuCommand::ResetProgress;
      }
      break;
  }
  return MenuCommand::None;
}

// The pointer goes into buttons_, so it is valid only until the next Layout clears that list. Null
// when the last laid-out page has no such id.
const MenuButton* PauseMenu::Find(std::string_view id) const {
  for (const MenuButton& b : buttons_)
    if (b.id == id) return &b;
  return nullptr;
}

MenuCommand PauseMenu::PressAt(float x, float y) {
  for (const MenuButton& b : buttons_)
    if (x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h) {
      focus_.clear();
      std::string id = b.id;  // Press may lay the page out anew
      MenuCommand c = Press(id);
      Audio::Play("click");  // after the press: a changed effects volume is heard at once
      return c;
    }
  return MenuCommand::None;
}

// The page methods pass y measured from the panel's top; Layout shifts it to screen pixels
// afterwards.
void PauseMenu::AddButton(std::string id, std::string label, float x, float y, float w, float h) {
  buttons_.push_back({std::move(id), std::move(label), x, y, w, h});
}

void PauseMenu::AddText(std::string text, float x, float y, float size, bool centered,
                        Color color) {
  texts_.push_back({std::move(text), x, y, size, centered, color});
}

// At scale 1 the five buttons start at 108 and take 52 + 14 each, so y ends at 438; dropping the
// last gap and adding a margin of 32 gives a height of 456, or 390 without the reset button.
float PauseMenu::LayoutMain(float cx, float s) {
  panelW_ = 480 * s;
  AddText("Paused", cx, 28 * s, 52 * s, true);
  const float bw = 340 * s, bh = 52 * s, gap = 14 * s;
  float y = 108 * s;
  const std::pair<const char*, const char*> items[] = {{"resume", "Resume"},
                                                       {"settings", "Settings"},
                                                       {"controls", "Controls"},
                                                       {"reset", "Reset progress"},
                                                       {"quit", "Quit"}};
  for (auto& [id, label] : items) {
    // string_view compares the characters; == on two char pointers would compare addresses.
    if (std::string_view(id) == "reset" && !resetOffered_) continue;
    AddButton(id, label, cx - bw / 2, y, bw, bh);
    y += bh + gap;
  }
  return y - gap + 32 * s;
}

float PauseMenu::LayoutSettings(float cx, float s) {
  const Settings& st = *settings_;
  panelW_ = 700 * s;
  const float left = cx - panelW_ / 2 + 36 * s;
  const float right = cx + panelW_ / 2 - 36 * s;  // controls end here
  const float ctrlW = 290 * s, bh = 46 * s, row = 62 * s, text = 24 * s;
  const float ctrlX = right - ctrlW;
  AddText("Settings", cx, 28 * s, 44 * s, true);
  float y = 100 * s;
  // The helpers capture y by reference: each places its items at the current row, and volume and
  // toggle then move y on, so the order of the calls below is the order on the screen and of the
  // focus.
  auto label = [&](const char* t) { AddText(t, left, y + (bh - text) / 2, text, false, kDim); };
  auto volume = [&](const char* name, const char* id, int level) {
    label(name);
    const float small = bh;
    AddButton(std::string(id) + "-", "-", ctrlX, y, small, bh);
    AddButton(std::string(id) + "+", "+", right - small, y, small, bh);
    const float barX = ctrlX + small + 14 * s, barW = ctrlW - 2 * (small + 14 * s);
    bars_.push_back(
        {barX, y + bh * 0.3f, barW, bh * 0.4f, static_cast<float>(level) / Settings::kVolumeSteps});
    AddText(std::to_string(level), ctrlX - 30 * s, y + (bh - text) / 2, text, true);
    y += row;
  };
  auto toggle = [&](const char* name, const char* id, std::string value) {
    label(name);
    AddButton(id, std::move(value), ctrlX, y, ctrlW, bh);
    y += row;
  };
  volume("Music volume", "music", st.musicVolume);
  volume("Effects volume", "effects", st.effectsVolume);
  toggle("Fullscreen", "fullscreen", OnOff(st.fullscreen));
  toggle("Frame-time overlay", "overlay", OnOff(st.frameTimeOverlay));
  toggle("On-screen stick", "stick", StickLabel(st.stickSize));
  y += 10 * s;
  AddButton("back", "Back", cx - 120 * s, y, 240 * s, 52 * s);
  return y + 52 * s + 32 * s;
}

float PauseMenu::LayoutControls(float cx, float s) {
  panelW_ = 940 * s;
  const float left = cx - panelW_ / 2 + 40 * s;
  const float second = cx - panelW_ / 2 + 480 * s;
  const float text = 21 * s, row = 40 * s;
  AddText("Controls", cx, 28 * s, 44 * s, true);
  float y = 104 * s;
  for (const ControlRow& r : ControlRows()) {
    AddText(r.control, left, y, text, false, kBarFill);
    AddText(r.action, second, y, text, false);
    y += row;
  }
  y += 20 * s;
  AddButton("back", "Back", cx - 120 * s, y, 240 * s, 52 * s);
  return y + 52 * s + 32 * s;
}

float PauseMenu::LayoutConfirm(float cx, float s) {
  panelW_ = 700 * s;
  AddText("Reset progress?", cx, 28 * s, 44 * s, true);
  float y = 104 * s;
  for (const char* line :
       {"Your balance, your businesses, the tutorial", "and the plough's upgrades are cleared, and",
        "the resort starts again from the beginning."}) {
    AddText(line, cx, y, 22 * s, true, kDim);
    y += 34 * s;
  }
  y += 24 * s;
  const float bw = 240 * s, bh = 52 * s, gap = 24 * s;
  AddButton("reset-yes", "Reset", cx - gap / 2 - bw, y, bw, bh);
  AddButton("reset-no", "Cancel", cx + gap / 2, y, bw, bh);
  return y + bh + 32 * s;
}

void PauseMenu::Layout(int w, int h) {
  buttons_.clear();
  texts_.clear();
  bars_.clear();
  laidOut_ = page_;
  laidSettings_ = *settings_;
  lastW_ = w;
  lastH_ = h;
  // A minimised window may report 0, so each side counts as at least one pixel.
  const float fw = static_cast<float>(std::max(w, 1)), fh = static_cast<float>(std::max(h, 1));
  // Sized for 1280 x 720 and scaled with the screen, never wider than it.
  const float s = std::clamp(std::min(fw / 1280, fh / 720), 0.45f, 2.5f);
  const float cx = fw / 2;
  float height = 0;
  switch (page_) {
    case MenuPage::Main:
      height = LayoutMain(cx, s);
      break;
    case MenuPage::Settings:
      height = LayoutSettings(cx, s);
      break;
    case MenuPage::Controls:
      height = LayoutControls(cx, s);
      break;
    case MenuPage::ConfirmReset:
      height = LayoutConfirm(cx, s);
      break;
  }
  panelW_ = std::min(panelW_, fw);
  panelX_ = cx - panelW_ / 2;
  panelH_ = height;
  // Centres the page vertically; one taller than the screen starts at 0, so its title stays
  // visible and the bottom runs over.
  panelY_ = std::max(0.0f, (fh - height) / 2);
  // The lists were built from y = 0, so this shift has to happen exactly once per Layout.
  for (MenuButton& b : buttons_) b.y += panelY_;
  for (MenuText& t : texts_) t.y += panelY_;
  for (MenuBar& b : bars_) b.y += panelY_;
}

void PauseMenu::Draw(FrameDesc& f, int w, int h, float px, float py) {
  // Laid out anew only when the page, the screen or a shown setting changed: a steady paused
  // frame allocates nothing.
  if (buttons_.empty() || laidOut_ != page_ || lastW_ != w || lastH_ != h ||
      !(laidSettings_ == *settings_))
    Layout(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Must stay the same formula as in Layout, or corners and label sizes would no longer match the
  // placed buttons.
  const float s = std::clamp(std::min(fw / 1280, fh / 720), 0.45f, 2.5f);
  constexpr UiLayer kLayer = UiLayer::Overlay;
  auto rect = [&](float x, float y, float rw, float rh, float radius, float fill, Color c) {
    f.ui.push_back(
        {UiShapeKind::Rect, x, y, rw, rh, radius, 4, fill, UiFill::Horizontal, c, kLayer});
  };
  auto text = [&](const std::string& line, float x, float y, float size, bool centered, Color c) {
    TextItem& t = f.AddText();
    t.text = line;
    t.size = size;
    t.x = x;
    t.y = y;
    t.align = centered ? TextAlign::Center : TextAlign::Left;
    t.color = c;
    t.layer = kLayer;
  };
  rect(0, 0, fw, fh, 0, 1, Color{0.03f, 0.05f, 0.1f, 0.55f});
  rect(panelX_, panelY_, panelW_, panelH_, 18 * s, 1, kPanel);
  for (const MenuButton& b : buttons_) {
    // Uses the same bounds as PressAt, so the button lit under the pointer is the one a press
    // hits. Focus and pointer can light two buttons at once.
    bool lit = b.id == focus_ || (px >= b.x && px <= b.x + b.w && py >= b.y && py <= b.y + b.h);
    bool danger = b.id == "reset-yes";
    rect(b.x, b.y, b.w, b.h, 10 * s, 1,
         danger ? (lit ? kDangerLit : kDanger) : (lit ? kButtonLit : kButton));
    const float size = std::min(26 * s, b.h * 0.6f);
    text(b.label, b.x + b.w / 2, b.y + (b.h - size) / 2, size, true, {1, 1, 1, 1});
  }
  for (const MenuBar& b : bars_) {
    rect(b.x, b.y, b.w, b.h, b.h / 2, 1, kBarBack);
    if (b.fill > 0) rect(b.x, b.y, b.w, b.h, b.h / 2, b.fill, kBarFill);
  }
  for (const MenuText& m : texts_) text(m.text, m.x, m.y, m.size, m.centered, m.color);
}

bool ResetProgress(std::unique_ptr<Session>& session, const SessionOptions& options,
                   std::string* error) {
  session.reset();  // nothing of the old game may reach the files after this
  std::string problem;
  const std::string save = SaveSystem::FilePath();
  std::error_code ec;
  const std::string backup = SaveSystem::BackupPathIn(Storage::DataDirectory());
  // remove returns false without an error when the file does not exist, so only false together
  // with ec is a failure, and a game that was never saved passes. Each step runs only if the one
  // before worked, so the preferences are emptied last and are left alone when a file cannot be
  // removed.
  if (!std::filesystem::remove(save, ec) && ec)
    problem = "the save file " + save + " cannot be removed: " + ec.message();
  else if (!std::filesystem::remove(backup, ec) && ec)
    problem = "the backup " + backup + " cannot be removed: " + ec.message();
  else
    Prefs::DeleteAll();
  auto fresh = std::make_unique<Session>();
  std::string err;
  if (!fresh->Open(options, &err)) {
    if (error) *error = problem.empty() ? err : problem + "; " + err;
    return false;
  }
  // The new session is handed over before a removal problem is reported, so a false result does
  // not mean that there is no game: the caller has to look at session.
  session = std::move(fresh);
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  Log::Info("progress reset: the resort starts afresh");
  return true;
}

}  // namespace fp
