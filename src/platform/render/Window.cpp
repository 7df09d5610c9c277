/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's event queue into an
 * InputState. Create fills an Impl step by step; when a step fails it returns null, and Impl's
 * destructor releases what had been made so far. PollEvents drains the queue into presses, holds
 * and releases, then samples the sticks and the drawable size. Mouse and finger positions both
 * come out in drawable pixels, the unit Width and Height use.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace fp {
namespace {

// Scancodes name a key's place on the keyboard, not the letter the layout gives it. The range
// cases need Key to list its letters, digits and function keys in SDL's order: the scancode two
// after A becomes Key::A + 2. SDL puts 0 after 9, so it has a case of its own.
Key KeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::Unknown;
  }
}

// Gives the button's index into the pad arrays, or -1 for buttons the game does not use, which
// PollEvents skips.
int PadIndex(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return static_cast<int>(PadButton::South);
    case SDL_CONTROLLER_BUTTON_B:
      return static_cast<int>(PadButton::East);
    case SDL_CONTROLLER_BUTTON_X:
      return static_cast<int>(PadButton::West);
    case SDL_CONTROLLER_BUTTON_Y:
      return static_cast<int>(PadButton::North);
    case SDL_CONTROLLER_BUTTON_START:
      return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_BACK:
      return static_cast<int>(PadButton::Back);
    default:
      return -1;
  }
}

float AxisValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // SDL's axes run from -32768 to 32767, so a full push the negative way gives slightly less than
  // -1 and is clamped.
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
  return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* pad = nullptr;
  bool padSubsystem = false;
  bool fullscreen = false;
  bool vsync = false;
  bool haveFinger = false;
  SDL_FingerID finger = 0;

  // Things go in the reverse order of their making: the pad before its subsystem, the context
  // before its window. The handles are tested because Create may give up before making them.
  ~Impl() {
    if (pad) SDL_GameControllerClose(pad);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (padSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // No test is needed: Create makes an Impl only once the video subsystem has started, and SDL
    // counts its users.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last SDL user also shuts down SDL's own helpers (its D-Bus connection among them).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // Window units to drawable pixels, for mouse positions on high-DPI screens.
  void PixelScale(float& sx, float& sy) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // A window 800 units wide with 1600 drawable pixels gives 2. A size of zero gives 1 rather
    // than a division by zero.
    sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  }

  void OpenFirstPad() {
    // A pad already open is kept, so this may be called whenever a device appears.
    if (pad || !padSubsystem) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      // Plain joysticks without a controller mapping are passed over, and a controller that fails
      // to open leaves pad null, so the next one is tried.
      if (SDL_IsGameController(i) && (pad = SDL_GameControllerOpen(i)) != nullptr) return;
    }
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
Window::~Window() = default;

// One core is left free for the rest of the game: 8 cores give 7 threads. Below 8 the result is 0,
// which Create takes as a reason to leave the variable unset.
int SoftwareRasteriserThreads(unsigned cores) {
  return cores >= 8 ? static_cast<int>(cores) - 1 : 0;
}

std::unique_ptr<Window> Window::Create(const WindowDesc& desc, std::string& error) {
  // Read by llvmpipe when the GL context is made (other drivers ignore it).
  if (!std::getenv("LP_NUM_THREADS"))
    if (const int threads = SoftwareRasteriserThreads(std::thread::hardware_concurrency()))
      setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot start video (") + SDL_GetError() + ")";
    if (!display || !*display) error += "; no DISPLAY is set - run under a desktop or xvfb-run";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // A controller is optional; without the subsystem the game simply sees no gamepad.
  impl->padSubsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  // The context attributes must be set before the window exists.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // Desktop fullscreen keeps the desktop's resolution, so the drawable size need not match
  // desc.width and desc.height.
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
  if (!impl->window) {
    error = std::string("cannot create the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  impl->fullscreen = desc.fullscreen;
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot create an OpenGL 3.3 core context (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // Epoxy needs a current context to answer, and gives ten times the major version plus the minor:
  // 3.3 is 33, and 2.1 comes as 21 and is refused.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is required, the driver offers " + std::to_string(epoxy_gl_version() / 10) +
            "." + std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  impl->OpenFirstPad();
  std::unique_ptr<Window> w(new Window(std::move(impl)));
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  w->SetVsync(desc.vsync);
  return w;
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

float Window::PixelDensity() const {
  float sx = 1, sy = 1;
  impl_->PixelScale(sx, sy);
  // The smaller axis counts, and never less than 1: scales of 2 and 1.5 give 1.5, while 0.5 and
  // 0.5 give 1.
  return std::max(1.0f, std::min(sx, sy));
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::SetFullscreen(bool on) {
  // The flag changes only when SDL reports success, so IsFullscreen keeps telling the last state
  // that took effect.
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    impl_->fullscreen = on;
}

bool Window::IsFullscreen() const {
  return impl_->fullscreen;
}

bool Window::SetVsync(bool on) {
  // Xvfb with Mesa refuses swap intervals; rendering then just runs unthrottled.
  impl_->vsync = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
  // True when the outcome matches the request. If the driver refuses the interval, asking for on
  // gives false, while asking for off still gives true.
  return impl_->vsync == on;
}

bool Window::VsyncActive() const {
  return impl_->vsync;
}

void Window::PollEvents(InputState& in) {
  in.BeginFrame();
  Impl& s = *impl_;
  float scaleX = 1, scaleY = 1;
  s.PixelScale(scaleX, scaleY);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        in.quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            in.resized = true;
            // Mouse events later in the same queue are scaled by the new size.
            s.PixelScale(scaleX, scaleY);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            in.focusLost = true;
            // Keys let go while unfocused never report their release.
            in.keysHeld.fill(false);
            in.pointer.held = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            in.focusGained = true;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            in.quitRequested = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Key k = KeyFromScancode(e.key.keysym.scancode);
        if (k == Key::Unknown) break;
        auto i = static_cast<size_t>(k);
        if (e.type == SDL_KEYDOWN) {
          // A held key sends repeated key-downs; only the first counts as a press.
          if (!e.key.repeat) in.keysPressed[i] = true;
          in.keysHeld[i] = true;
        } else {
          // A key tapped between two polls ends up pressed and released but not held, so the tap
          // is not lost.
          in.keysHeld[i] = false;
          in.keysReleased[i] = true;
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers are handled below
        in.pointer.x = static_cast<float>(e.motion.x) * scaleX;
        in.pointer.y = static_cast<float>(e.motion.y) * scaleY;
        in.pointer.touch = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL also sends mouse events made up from touches; letting them through would handle one
        // tap twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        in.pointer.x = static_cast<float>(e.button.x) * scaleX;
        in.pointer.y = static_cast<float>(e.button.y) * scaleY;
        in.pointer.touch = false;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          in.pointer.pressed = in.pointer.held = true;
        } else {
          in.pointer.held = false;
          in.pointer.released = true;
        }
        break;
      case SDL_MOUSEWHEEL:
        // Several wheel events in one poll add up, fractions of a notch included.
        in.wheel += e.wheel.preciseY;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only the first finger down steers the pointer until it lifts.
        if (e.type == SDL_FINGERDOWN && !s.haveFinger) {
          s.haveFinger = true;
          s.finger = e.tfinger.fingerId;
          in.pointer.pressed = in.pointer.held = true;
        } else if (!s.haveFinger || e.tfinger.fingerId != s.finger) {
          // Events of a second finger, or of any finger while none is tracked, are dropped here.
          break;
        }
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        // SDL gives finger positions as shares of the window, 0 to 1, so 0.5 across 1920 pixels is
        // 960; the mouse scale does not apply.
        in.pointer.x = e.tfinger.x * static_cast<float>(dw);
        in.pointer.y = e.tfinger.y * static_cast<float>(dh);
        in.pointer.touch = true;
        if (e.type == SDL_FINGERUP) {
          s.haveFinger = false;
          in.pointer.held = false;
          in.pointer.released = true;
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        s.OpenFirstPad();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // The removal event carries an instance id, not a device index, so it is compared with the
        // open pad's own; unplugging another pad changes nothing.
        if (s.pad &&
            e.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad))) {
          SDL_GameControllerClose(s.pad);
          s.pad = nullptr;
          // Buttons down when the pad went would otherwise stay held. Another connected pad then
          // takes over, if there is one.
          in.padHeld.fill(false);
          s.OpenFirstPad();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        int b = PadIndex(e.cbutton.button);
        if (b < 0) break;
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        in.padHeld[static_cast<size_t>(b)] = down;
        if (down) in.padPressed[static_cast<size_t>(b)] = true;
        break;
      }
      default:
        break;
    }
  }
  in.gamepadConnected = s.pad != nullptr;
  // Sticks are read once the queue is empty, so they show the latest state; no dead zone is
  // applied here.
  if (s.pad) {
    in.stickX = AxisValue(s.pad, SDL_CONTROLLER_AXIS_LEFTX);
    in.stickY = -AxisValue(s.pad, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y grows downwards
  } else {
    // Without this, the last tilt of an unplugged pad would go on steering.
    in.stickX = in.stickY = 0;
  }
  SDL_GL_GetDrawableSize(s.window, &in.width, &in.height);
}

void Window::Swap() {
  // With vsync active this may wait for the display's refresh, which then paces the loop.
  SDL_GL_SwapWindow(impl_->window);
}

}  // namespace fp
