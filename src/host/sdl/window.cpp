// The window host: SDL2 shows the VGA's picture with whole-number scaling and
// letterbox, turns host keys into PC scan codes and the host mouse into the
// driver's coordinates, and sleeps while the program only waits for input.
// When to show a frame and when to sleep is the host core's (Presenter).
#include "host/sdl/window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "host/keyboard_input.h"
#include "host/keys.h"
#include "host/png/png.h"
#include "host/presenter.h"
#include "host/sdl/window_manager.h"
#include "host/sdl/window_output.h"
#include "host/signals.h"
#include "host/speech.h"
#include "host/text_dump.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/vga.h"

namespace {


constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// SDL's queue is pumped at most this often by polls in tight loops.
constexpr uint64_t kPumpIntervalMs = 1;
// How long a notice stays in the title.
constexpr uint64_t kNoticeMs = 4000;
using host::kNever;

// The host key SDL's scan code is: its USB usage.
const host::HostKey* KeyFor(SDL_Scancode sc) { return host::KeyByUsb(static_cast<uint16_t>(sc)); }

std::string TitleFor(const std::string& programPath) {
  std::string name = programPath.substr(programPath.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name.empty() ? "PC" : name;
}

class WindowHost : public pc::Host {
 public:
  WindowHost(SDL_Window* window, std::unique_ptr<host::WindowOutput> output, std::string title,
             bool speech)
      : window_(window),
        output_(std::move(output)),
        title_(std::move(title)),
        start_(SDL_GetTicks64()) {
    if (speech)
      speech_ =
          std::make_unique<host::Speech>(host::MakeSpdSay(title_), [this](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            Notice(line);
          });
  }

  ~WindowHost() override { Close(); }

  void Poll(bool /*waiting*/) override {
    if (int status = host::SignalStatus()) SwitchOff(status);
    uint64_t now = Millis();
    EndNotice(now);
    if (speech_) speech_->Poll(now);
    if (!synced_) SyncLocks();
    bool input = false;
    if (now - lastPump_ >= kPumpIntervalMs) {
      lastPump_ = now;
      input = PumpEvents();
    }
    if (!window_) return;
    if (!presenter_.Poll(now, input)) {
      Present(now, true);
      return;
    }
    Present(now, false);
    WaitForEvents(now, kNever);
  }

  void Delay(uint32_t ms) override {
    uint64_t end = Millis() + ms;
    PumpEvents();
    for (uint64_t now = Millis(); window_; now = Millis()) {
      if (int status = host::SignalStatus()) SwitchOff(status);
      EndNotice(now);
      if (speech_) speech_->Poll(now);
      presenter_.Observe(now);
      Present(now, false);
      if (now >= end) break;
      WaitForEvents(now, end);
    }
    lastPump_ = Millis();
    presenter_.Restart();
  }

  uint64_t Millis() override { return SDL_GetTicks64() - start_; }

  void ProgramEnded(int) override {
    if (pc::vga::Mode() == pc::kTextMode && isatty(1)) DumpTextScreen();
    Close();
  }

  void Notice(const std::string& text) override {
    if (!window_) return;
    SDL_SetWindowTitle(window_, (title_ + " - " + text).c_str());
    noticeEnd_ = Millis() + kNoticeMs;
  }

 private:
  // The process ends right after: SDL's X connections are left to the
  // system to close. Closing them would read the answers still under way,
  // among them an X error for a wake-up message SDL sent the window on its
  // second connection just before the window went, which Xlib would turn
  // into exit status 1.
  void Close() {
    output_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  // Closing the window is pulling the plug: the program does not end.
  [[noreturn]] void SwitchOff(int status = 0) {
    Close();
    pc::SwitchOff(status);
  }

  // The title names the program again once a notice has had its time.
  void EndNotice(uint64_t now) {
    if (noticeEnd_ == 0 || now < noticeEnd_ || !window_) return;
    noticeEnd_ = 0;
    SDL_SetWindowTitle(window_, title_.c_str());
  }

  // --- When to present ------------------------------------------------------

  // Shows what waits, unless nobody can see the window.
  void Present(uint64_t now, bool busy) {
    if (minimised_ || !window_) return;
    presenter_.Present(now, busy, [this](const pc::vga::Frame& picture,
                                         const std::vector<host::Rect>& rects,
                                         bool all) { output_->Show(picture, rects, all); });
  }

  // When the host must look again without input: a held-back frame, the
  // next blink, the end of a notice, of a printer job or of an utterance, `until`.
  uint64_t NextDeadline(uint64_t now, uint64_t until) const {
    uint64_t next = presenter_.NextDeadline(now, until, !minimised_);
    if (noticeEnd_ != 0) next = std::min(next, noticeEnd_);
    if (speech_) next = std::min(next, speech_->NextDeadline(now));
    return next;
  }

  // Sleeps until an event arrives or the next deadline (at most `until`),
  // then takes every queued event.
  void WaitForEvents(uint64_t now, uint64_t until) {
    if (!window_) return;
    uint64_t next = NextDeadline(now, until);
    int timeout =
        next == kNever
            ? -1
            : static_cast<int>(std::min<uint64_t>(next > now ? next - now : 0, INT32_MAX));
    SDL_Event event;
    bool got =
        timeout < 0 ? SDL_WaitEvent(&event) == 1 : SDL_WaitEventTimeout(&event, timeout) == 1;
    if (got) {
      Handle(event);
      PumpEvents();
      presenter_.Restart();
    }
    lastPump_ = Millis();
  }

  // --- Events -------------------------------------------------------------

  // Takes every queued event; true when there was any.
  bool PumpEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    bool any = false;
    while (window_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Handle(event);
      any = true;
    }
    return any;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        SwitchOff();
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            SwitchOff();
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseAllKeys();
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
            presenter_.RedrawAll();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        KeyDown(e.key);
        break;
      case SDL_KEYUP:
        KeyUp(e.key);
        break;
      case SDL_TEXTINPUT:
        TextInput(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        MoveTo(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        if (button < 0) break;
        MoveTo(e.button.x, e.button.y);
        pc::mouse::HostButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      default:
        break;
    }
  }

  void KeyDown(const SDL_KeyboardEvent& e) {
    // Whatever text follows this key belongs to it alone.
    suppressText_ = false;
    SDL_Scancode sc = e.keysym.scancode;
    if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
        (e.keysym.mod & KMOD_ALT) != 0) {
      if (!e.repeat) ToggleFullScreen();
      swallowed_[sc] = true;
      suppressText_ = true;
      return;
    }
    if (sc == SDL_SCANCODE_F5 && (e.keysym.mod & KMOD_CTRL) != 0) {
      if (!e.repeat) SaveScreenshot();
      swallowed_[sc] = true;
      suppressText_ = true;
      return;
    }
    const host::HostKey* key = KeyFor(sc);
    if (!key) return;
    // AltGr (the right Alt of layouts that have one) only selects characters.
    if (e.keysym.sym == SDLK_MODE) return;
    if (e.repeat && key->shiftOrLock) return;
    // A key that types a character waits for its text, so that the host's
    // layout decides the character; Ctrl and Alt chords have no text to wait for.
    bool chord = (e.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    if (key->typesText && !chord) return;
    keyboard_.Down(key->pc);
    held_[sc] = true;
    suppressText_ = true;
  }

  void KeyUp(const SDL_KeyboardEvent& e) {
    SDL_Scancode sc = e.keysym.scancode;
    if (swallowed_[sc]) {
      swallowed_[sc] = false;
      return;
    }
    if (!held_[sc]) return;
    held_[sc] = false;
    keyboard_.Up(KeyFor(sc)->pc);
  }

  void TextInput(const char* text) {
    if (suppressText_) {
      suppressText_ = false;
      return;
    }
    keyboard_.Type(std::string_view(text));
  }

  void ReleaseAllKeys() {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      if (!held_[sc]) continue;
      held_[sc] = false;
      keyboard_.Up(KeyFor(static_cast<SDL_Scancode>(sc))->pc);
    }
  }

  // The PC's lock bits follow the host's lamps when the window gets the keyboard.
  void SyncLocks() {
    synced_ = true;
    SDL_Keymod mod = SDL_GetModState();
    keyboard_.SyncLocks((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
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
    presenter_.RedrawAll();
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
      Notice("picture saved as " + path.string());
    } else {
      Notice("picture not saved: " + error);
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
  void MoveTo(int wx, int wy) {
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
    pc::mouse::HostMove(std::clamp(x, 0, kPcWidth - 1), std::clamp(y, 0, kPcHeight - 1));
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
  uint64_t noticeEnd_ = 0;  // 0: the title shows no notice
  uint64_t start_;
  uint64_t lastPump_ = 0;

  host::Presenter presenter_;
  bool minimised_ = false;

  bool full_ = false, byManager_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;

  std::unique_ptr<host::Speech> speech_;  // RETROPC_SPEECH=1

  host::KeyboardInput keyboard_;
  bool synced_ = false;
  bool suppressText_ = false;
  bool held_[SDL_NUM_SCANCODES] = {};
  bool swallowed_[SDL_NUM_SCANCODES] = {};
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

std::unique_ptr<pc::Host> MakeWindowHost(const host::Settings& settings, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Ours, not SDL's: a signal switches the PC off with its own status; an
  // event wakes the window's wait for it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  host::InstallSignalHandlers([] {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  });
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
  std::string title = TitleFor(settings.programHostPath);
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
  return std::make_unique<WindowHost>(window, std::move(output), title, settings.speech);
}
