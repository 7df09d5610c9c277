// The pause menu: its pages, what its buttons do, and its layout as plain data. The window runner
// opens it when the game pauses, feeds it presses and Esc, draws it into the frame's UI and acts
// on the commands it returns (resume, reset the progress, quit); nothing here needs a window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "platform/Color.h"

namespace fp {

struct FrameDesc;
class Session;
struct SessionOptions;

enum class MenuPage { Main, Settings, Controls, ConfirmReset };

// What the runner has to do after a press.
enum class MenuCommand { None, Resume, ResetProgress, Quit };

struct MenuButton {
  std::string id;                    // "resume", "music+", ... (see Press)
  std::string label;                 // the text on the button
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, top-left corner and size
};

// A level shown as a bar (the volumes).
struct MenuBar {
  float x = 0, y = 0, w = 0, h = 0;
  float fill = 0;  // 0..1
};

struct MenuText {
  std::string text;
  float x = 0, y = 0;  // top edge; x is the left edge, or the centre when `centered`
  float size = 20;
  bool centered = false;
  Color color{1, 1, 1, 1};
};

class PauseMenu {
 public:
  // The settings page changes `settings` and writes it to Settings::Path() at every change.
  explicit PauseMenu(Settings& settings) : settings_(&settings) {}

  // Shows the main page.
  void Open();
  // Whether the main page offers "Reset progress" (it does unless told otherwise).
  void OfferReset(bool offered) { resetOffered_ = offered; }
  void Close() { open_ = false; }
  bool isOpen() const { return open_; }
  MenuPage page() const { return page_; }

  // Esc: a page under the main one goes back to it (the reset question counts as "no"); the main
  // page, or a closed menu, resumes the game.
  MenuCommand Back();
  // Presses a button by its id. Main page: "resume", "settings", "controls", "reset", "quit".
  // Settings: "music-", "music+", "effects-", "effects+", "fullscreen", "overlay", "stick",
  // "back". Controls: "back". The reset question: "reset-yes", "reset-no". An id the current page
  // does not show does nothing.
  MenuCommand Press(std::string_view id);
  // A pointer press at a screen point, on the buttons of the last Layout; a press on a button
  // clicks as the game's buttons do.
  MenuCommand PressAt(float x, float y);

  // Keys and gamepad: moves the focus to the next (+1) or previous (-1) button of the page, in
  // the order they are laid out, wrapping around; with no focus yet, to the first or last one.
  void MoveFocus(int delta);
  // Presses the focused button (Enter, a gamepad's South); nothing without a focus.
  MenuCommand PressFocused();
  // The id of the focused button, empty when none is (a new page starts without one; a pointer
  // press takes it away).
  const std::string& focus() const { return focus_; }

  // Places the current page on a screen of w by h pixels.
  void Layout(int w, int h);
  const std::vector<MenuButton>& buttons() const { return buttons_; }
  const std::vector<MenuText>& texts() const { return texts_; }
  const std::vector<MenuBar>& bars() const { return bars_; }
  const MenuButton* Find(std::string_view id) const;
  struct Rect {
    float x, y, w, h;
  };
  Rect panel() const { return {panelX_, panelY_, panelW_, panelH_}; }
  // Adds the page, laid out for the frame's w by h screen, to the frame's overlay layer, over the
  // game and its interface: a dimmed screen, the panel, the buttons (the focused one and the one
  // under the pointer lit), bars and texts.
  void Draw(FrameDesc& frame, int w, int h, float pointerX, float pointerY);

  // The rows of the controls page: what to press, and what it does.
  struct ControlRow {
    const char* control;
    const char* action;
  };
  static const std::vector<ControlRow>& ControlRows();

 private:
  MenuCommand Act(std::string_view id);  // Press without the focus bookkeeping
  void Changed();
  // Each page is laid out from y = 0 down, about the screen's centre x; it returns its height.
  float LayoutMain(float cx, float s);
  float LayoutSettings(float cx, float s);
  float LayoutControls(float cx, float s);
  float LayoutConfirm(float cx, float s);
  void AddButton(std::string id, std::string label, float x, float y, float w, float h);
  void AddText(std::string text, float x, float y, float size, bool centered,
               Color color = {1, 1, 1, 1});

  Settings* settings_;
  bool open_ = false;
  bool resetOffered_ = true;
  MenuPage page_ = MenuPage::Main;
  std::vector<MenuButton> buttons_;
  MenuPage laidOut_ = MenuPage::Main;  // the page `buttons_` belong to
  Settings laidSettings_;              // the settings they show
  int lastW_ = 1280, lastH_ = 720;     // the screen of the last Layout
  std::string focus_;
  std::vector<MenuText> texts_;
  std::vector<MenuBar> bars_;
  float panelX_ = 0, panelY_ = 0, panelW_ = 0, panelH_ = 0;
};

// Clears the progress and starts the resort afresh: the running session is closed first (so it
// cannot save what it held), then the save file is removed and the preference store emptied (the
// settings stay), then a new session is opened from `options`, so the game begins as on a first
// launch: the authored balance, the player at the start, the tutorial's first step. False, with
// the reason in `error`, when the save file cannot be removed (the resort is opened again as it
// stands on disk) or the scene cannot be loaded (`session` is then empty).
bool ResetProgress(std::unique_ptr<Session>& session, const SessionOptions& options,
                   std::string* error);

}  // namespace fp
