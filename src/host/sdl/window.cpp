// SPDX-License-Identifier: GPL-2.0-or-later
// The window medium: SDL2 shows the VGA's picture with whole-number scaling
// and letterbox, and hands the host keys and mouse to the runtime's input
// policy. When to show a frame, when to sleep and what a key becomes are the
// runtime's.
#include "host/sdl/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "host/keys.h"
#include "host/pacing.h"
#include "host/png/png.h"
#include "host/run.h"
#include "host/runtime.h"
#include "host/sdl/desktop_access.h"
#include "host/sdl/window_manager.h"
#include "host/sdl/window_output.h"
#include "host/signals.h"
#include "host/text_dump.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/vga.h"

namespace {

constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// The host key SDL's scan code is: its USB usage.
const host::HostKey* KeyFor(SDL_Scancode sc) { return host::KeyByUsb(static_cast<uint16_t>(sc)); }

// The X connection's descriptor: readable when the display sent something.
int XConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

class WindowMedium : public host::Medium {
 public:
  WindowMedium(SDL_Window* window, std::unique_ptr<host::WindowOutput> output, std::string title,
               bool speech)
      : window_(window),
        output_(std::move(output)),
        title_(std::move(title)),
        display_(XConnection(window)),
        wake_(MakeWakePipe()),
        access_(
            window_, title_, speech,
            [](const std::string& line) { pc::CurrentHost().Notice(line); },
            [fd = wake_[1]] {
              // From the accessibility bus's thread: the window's wait ends.
              char one = 1;
              if (fd >= 0) (void)!write(fd, &one, 1);
            }) {}

  ~WindowMedium() override {
    Close();
    for (int fd : wake_)
      if (fd >= 0) close(fd);
  }

  void Show(const pc::vga::Frame& picture, const std::vector<host::Rect>& rects,
            bool all) override {
    // The focus frame goes over the picture shown, never into the PC's.
    std::vector<host::Rect> shown = rects;
    const pc::vga::Frame& overlaid = access_.Overlay(picture, shown, all);
    output_->Show(overlaid, shown, all);
  }
  // The desktop access speaks the focus and the announcements itself.
  bool Speaks() const override { return true; }
  uint64_t NextDeadline(uint64_t now) const override { return access_.NextDeadline(now); }
  bool Visible() const override { return window_ && !minimised_; }
  bool TakeRedraw() override { return std::exchange(redraw_, false); }

  int WakeFd() const override { return display_; }

  bool Drain(host::Input& input, uint64_t now, bool waiting) override {
    if (!window_) return false;
    DrainWakePipe();
    bool any = access_.Poll(now, waiting);
    if (!synced_) SyncLocks(input);
    SDL_PumpEvents();
    SDL_Event event;
    while (window_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(input, event);
      any = true;
    }
    return any;
  }

  void Wait(const Sleep& sleep) override {
    // What the display sent while a picture went out is read already: it
    // waits in a queue, not on the connection.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    if (display_ >= 0) {
      // The display, the accessibility bus's wake-up and the signals.
      pollfd fds[3];
      nfds_t n = 0;
      fds[n++] = {display_, POLLIN, 0};
      if (wake_[0] >= 0) fds[n++] = {wake_[0], POLLIN, 0};
      if (sleep.signalFd >= 0) fds[n++] = {sleep.signalFd, POLLIN, 0};
      poll(fds, n, sleep.timeoutMs);
      return;
    }
    // Not on X: SDL waits, looking at the signals now and then.
    constexpr int kSignalLookMs = 10;
    SDL_WaitEventTimeout(
        nullptr, sleep.timeoutMs < 0 ? kSignalLookMs : std::min(sleep.timeoutMs, kSignalLookMs));
  }

  bool HasTitle() const override { return true; }
  void SetTitle(const std::string& notice) override {
    if (!window_) return;
    SDL_SetWindowTitle(window_, (notice.empty() ? title_ : title_ + " - " + notice).c_str());
  }

  void ProgramEnded(int) override {
    if (pc::vga::Mode() == pc::kTextMode && isatty(1)) DumpTextScreen();
  }

  // The process ends right after: SDL's X connections are left to the
  // system to close. Closing them would read the answers still under way,
  // among them an X error for a wake-up message SDL sent the window on its
  // second connection just before the window went, which Xlib would turn
  // into exit status 1.
  void Close() override {
    output_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

 private:
  // Closing the window is pulling the plug: the program does not end.
  [[noreturn]] void SwitchOff() {
    Close();
    pc::SwitchOff(0);
  }

  void Handle(host::Input& input, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        SwitchOff();
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            SwitchOff();
          case SDL_WINDOWEVENT_FOCUS_LOST:
            input.ReleaseAll();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            synced_ = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            minimised_ = false;
            redraw_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keysym& k = e.key.keysym;
        // Tab, Enter or Space on a focused control, F1: the host's own, and
        // so is their text and their release.
        if (e.type == SDL_KEYDOWN) {
          dropText_ = false;
          // Which Ctrl, Alt and Shift are down is the runtime's to say, not SDL's.
          SDL_KeyboardEvent pressed = e.key;
          pressed.keysym.mod = static_cast<Uint16>(HeldModifiers(input) | (k.mod & KMOD_GUI));
          if (access_.KeyDown(pressed)) {
            kept_[k.scancode] = true;
            dropText_ = true;
            redraw_ = true;  // the focus frame moved
            break;
          }
        } else if (kept_[k.scancode]) {
          kept_[k.scancode] = false;
          break;
        }
        host::KeyEvent key;
        key.key = KeyFor(k.scancode);
        key.down = e.type == SDL_KEYDOWN;
        key.repeat = e.key.repeat != 0;
        if (k.sym >= SDLK_a && k.sym <= SDLK_z) key.letter = static_cast<char>(k.sym);
        key.altGr = k.sym == SDLK_MODE;
        switch (input.Key(key)) {
          case host::HostAction::kToggleFullScreen:
            ToggleFullScreen();
            break;
          case host::HostAction::kScreenshot:
            SaveScreenshot();
            break;
          case host::HostAction::kNone:
            break;
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (std::exchange(dropText_, false)) break;
        input.Text(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        MoveTo(input, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        if (button < 0) break;
        MoveTo(input, e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) access_.Clicked(pc::mouse::X(), pc::mouse::Y());
        input.Button(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      default:
        break;
    }
  }

  // The modifiers the runtime holds down on the PC, as SDL names them.
  static int HeldModifiers(const host::Input& input) {
    int mod = 0;
    if (input.Held(SDL_SCANCODE_LCTRL)) mod |= KMOD_LCTRL;
    if (input.Held(SDL_SCANCODE_RCTRL)) mod |= KMOD_RCTRL;
    if (input.Held(SDL_SCANCODE_LALT)) mod |= KMOD_LALT;
    if (input.Held(SDL_SCANCODE_RALT)) mod |= KMOD_RALT;
    if (input.Held(SDL_SCANCODE_LSHIFT)) mod |= KMOD_LSHIFT;
    if (input.Held(SDL_SCANCODE_RSHIFT)) mod |= KMOD_RSHIFT;
    return mod;
  }

  // A pipe the accessibility bus's thread writes to, to end the window's wait.
  static std::array<int, 2> MakeWakePipe() {
    std::array<int, 2> fds{-1, -1};
    if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) fds = {-1, -1};
    return fds;
  }
  void DrainWakePipe() {
    char buf[64];
    while (wake_[0] >= 0 && read(wake_[0], buf, sizeof buf) > 0) {
    }
  }

  // The PC's lock bits follow the host's lamps when the window gets the keyboard.
  void SyncLocks(host::Input& input) {
    synced_ = true;
    SDL_Keymod mod = SDL_GetModState();
    input.SyncLocks((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
  }

  // Full screen covers the display, the picture centred at the largest whole
  // scale. Without a window manager nobody answers SDL's request, so the
  // window is moved over the whole display by hand, and back again.
  void ToggleFullScreen() {
    if (!full_) {
      SDL_GetWindowPosition(window_, &savedX_, &savedY_);
      SDL_GetWindowSize(window_, &savedW_, &savedH_);
      byManager_ = host::HasWindowManager(window_);
      if (byManager_) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else {
        SDL_Rect bounds{0, 0, savedW_, savedH_};
        int display = SDL_GetWindowDisplayIndex(window_);
        SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
      }
      full_ = true;
    } else {
      if (byManager_) {
        SDL_SetWindowFullscreen(window_, 0);
      } else {
        SDL_SetWindowSize(window_, savedW_, savedH_);
        SDL_SetWindowPosition(window_, savedX_, savedY_);
      }
      full_ = false;
    }
    redraw_ = true;
  }

  // Ctrl+F5: the picture as the headless `shot` makes it, without the
  // pointer, into the user's pictures folder; the title says how it went.
  void SaveScreenshot() {
    pc::vga::Frame frame;
    pc::vga::Render(frame, true);
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path dir = PicturesFolder();
    std::filesystem::path path = dir / (title_ + "_" + stamp + ".png");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
      path = dir / (title_ + "_" + stamp + "_" + std::to_string(n) + ".png");
    std::string error;
    if (host::WritePng(path.string(), frame, error)) {
      pc::CurrentHost().Notice("picture saved as " + path.string());
    } else {
      pc::CurrentHost().Notice("picture not saved: " + error);
    }
  }

  // `xdg-user-dir PICTURES` when it names a folder, else the home folder.
  static std::filesystem::path PicturesFolder() {
    std::string dir;
    if (FILE* p = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
      char line[4096];
      if (std::fgets(line, sizeof line, p)) dir = line;
      pclose(p);
    }
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
    std::error_code ec;
    if (!dir.empty() && std::filesystem::is_directory(dir, ec)) return dir;
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
  }

  // Window coordinates to the PC's 640 x 480 through the picture's place.
  void MoveTo(host::Input& input, int wx, int wy) {
    // Window points may be fewer than the drawable's pixels (high DPI).
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    int outW = 0, outH = 0;
    output_->DrawableSize(outW, outH);
    int64_t px = static_cast<int64_t>(wx) * outW / std::max(winW, 1);
    int64_t py = static_cast<int64_t>(wy) * outH / std::max(winH, 1);
    SDL_Rect dst = host::PicturePlace(outW, outH);
    int x = static_cast<int>((px - dst.x) * kPcWidth / std::max(dst.w, 1));
    int y = static_cast<int>((py - dst.y) * kPcHeight / std::max(dst.h, 1));
    input.Move(x, y);
  }

  // The last text screen, in its colours, on the terminal the window was started from.
  void DumpTextScreen() {
    std::string out = host::LastTextScreen(host::TrueColourEscape);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  SDL_Window* window_;
  std::unique_ptr<host::WindowOutput> output_;
  std::string title_;
  int display_;  // the X connection; -1: not on X
  bool minimised_ = false;
  bool redraw_ = false;
  bool full_ = false, byManager_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
  bool synced_ = false;
  std::array<int, 2> wake_;  // the accessibility bus's wake-up: read end, write end
  host::DesktopAccess access_;  // focus, screen reader, voice
  bool kept_[SDL_NUM_SCANCODES] = {};  // keys the desktop access kept, until they go up
  bool dropText_ = false;              // the text of the key the desktop access kept
};

}  // namespace

// What the host found instead of a display, and what runs without one.
std::string NoDisplay() {
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  std::string found;
  if (x && *x) found = std::string("cannot reach the X display '") + x + "'";
  if (wayland && *wayland)
    found += (found.empty() ? "cannot reach" : " nor") + std::string(" the Wayland display '") +
             wayland + "'";
  if (found.empty()) found = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return found +
         "; without one, RETROPC_DISPLAY=terminal shows the program in this terminal, and "
         "RETROPC_DISPLAY=headless runs it on an input script";
}

std::unique_ptr<host::Medium> MakeWindowMedium(const host::Settings& settings, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Ours, not SDL's: the runtime's one funnel.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  host::InstallSignalHandlers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = "cannot open a window: " + NoDisplay() + " (" + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL falls back to drivers without a screen; only take one when asked for by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
    error = "cannot open a window: " + NoDisplay();
    SDL_Quit();
    return nullptr;
  }
  int scale = settings.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, kPcWidth, kPcHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // Room for the window's title bar and frame.
    scale = std::max(1, std::min(usable.w / kPcWidth, (usable.h - 40) / kPcHeight));
  }
  std::string title = host::ProgramTitle(settings.programHostPath);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kPcWidth * scale, kPcHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<host::WindowOutput> output = host::MakeWindowOutput(window, error);
  if (!output) {
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  host::SetSteadyBlink(settings.steadyBlink);
  return std::make_unique<WindowMedium>(window, std::move(output), title, settings.speech);
}

std::unique_ptr<pc::Host> MakeWindowHost(const host::Settings& settings, std::string& error) {
  std::unique_ptr<host::Medium> medium = MakeWindowMedium(settings, error);
  if (!medium) return nullptr;
  return std::make_unique<host::Runtime>(std::move(medium), host::MakeRealClock(),
                                         host::RuntimeOptions{});
}
