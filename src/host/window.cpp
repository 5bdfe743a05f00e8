// The window host: SDL2 shows the VGA's picture with whole-number scaling and
// letterbox, turns host keys into PC scan codes and the host mouse into the
// driver's coordinates, and sleeps while the program only waits for input.
#include "host/window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "host/outputs.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace {

namespace kb = pc::keyboard;

constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// Characters blink at about 1.9 Hz: 267 ms on, 267 ms off.
constexpr uint64_t kBlinkHalfPeriodMs = 267;
// At most one present per refresh of a 60..100 Hz monitor.
constexpr uint64_t kPresentIntervalMs = 10;
// SDL's queue is pumped at most this often by polls in tight loops.
constexpr uint64_t kPumpIntervalMs = 1;
// Polls that keep finding nothing for this long count as the program waiting.
constexpr uint64_t kIdleAfterMs = 20;
// How long a notice stays in the title.
constexpr uint64_t kNoticeMs = 4000;
// Longest sleep inside one poll; events wake it at once, so this only sets
// how often an idle program looks at its clock.
constexpr int kIdleSleepMs = 25;

// The arrow pointer, hot spot at the tip (0, 0): 'X' black outline, 'o' white.
constexpr std::string_view kArrow[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
    "XoooooooooX", "XooooooXXXX", "XoooXooX   ", "XooXXooX   ", "XoX  XooX  ",
    "XX   XooX  ", "X     XooX ", "      XooX ", "       XX  ",
};

// A PC key: set-1 scan code, `extended` for the grey keys (E0h prefix).
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
};

struct KeyMapping {
  SDL_Scancode sdl;
  uint8_t scan;
  bool extended;
};

// Every key but the letters, digits and F1..F10, which follow in runs.
constexpr KeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_RETURN, kb::kEnter, false},
    {SDL_SCANCODE_ESCAPE, kb::kEsc, false},
    {SDL_SCANCODE_BACKSPACE, kb::kBackspace, false},
    {SDL_SCANCODE_TAB, kb::kTab, false},
    {SDL_SCANCODE_SPACE, kb::kSpace, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, kb::kCapsLock, false},
    {SDL_SCANCODE_F11, kb::kF11, false},
    {SDL_SCANCODE_F12, kb::kF12, false},
    {SDL_SCANCODE_SCROLLLOCK, kb::kScrollLock, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, kb::kNumLock, false},
    {SDL_SCANCODE_INSERT, kb::kInsert, true},
    {SDL_SCANCODE_HOME, kb::kHome, true},
    {SDL_SCANCODE_PAGEUP, kb::kPageUp, true},
    {SDL_SCANCODE_DELETE, kb::kDelete, true},
    {SDL_SCANCODE_END, kb::kEnd, true},
    {SDL_SCANCODE_PAGEDOWN, kb::kPageDown, true},
    {SDL_SCANCODE_RIGHT, kb::kRight, true},
    {SDL_SCANCODE_LEFT, kb::kLeft, true},
    {SDL_SCANCODE_DOWN, kb::kDown, true},
    {SDL_SCANCODE_UP, kb::kUp, true},
    {SDL_SCANCODE_KP_DIVIDE, kb::kKeypadSlash, true},
    {SDL_SCANCODE_KP_MULTIPLY, kb::kKeypadStar, false},
    {SDL_SCANCODE_KP_MINUS, kb::kKeypadMinus, false},
    {SDL_SCANCODE_KP_PLUS, kb::kKeypadPlus, false},
    {SDL_SCANCODE_KP_ENTER, kb::kKeypadEnter, true},
    {SDL_SCANCODE_KP_1, kb::kKeypad1, false},
    {SDL_SCANCODE_KP_2, kb::kKeypad2, false},
    {SDL_SCANCODE_KP_3, kb::kKeypad3, false},
    {SDL_SCANCODE_KP_4, kb::kKeypad4, false},
    {SDL_SCANCODE_KP_5, kb::kKeypad5, false},
    {SDL_SCANCODE_KP_6, kb::kKeypad6, false},
    {SDL_SCANCODE_KP_7, kb::kKeypad7, false},
    {SDL_SCANCODE_KP_8, kb::kKeypad8, false},
    {SDL_SCANCODE_KP_9, kb::kKeypad9, false},
    {SDL_SCANCODE_KP_0, kb::kKeypad0, false},
    {SDL_SCANCODE_KP_PERIOD, kb::kKeypadPoint, false},
    {SDL_SCANCODE_LCTRL, kb::kCtrl, false},
    {SDL_SCANCODE_RCTRL, kb::kCtrl, true},
    {SDL_SCANCODE_LSHIFT, kb::kLeftShift, false},
    {SDL_SCANCODE_RSHIFT, kb::kRightShift, false},
    {SDL_SCANCODE_LALT, kb::kAlt, false},
    {SDL_SCANCODE_RALT, kb::kAlt, true},
};

PcKey PcKeyFor(SDL_Scancode sc) {
  // Letters in SDL's order a..z.
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {kLetters[sc - SDL_SCANCODE_A]};
  // 1..9, 0 are 02h..0Bh.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
    return {static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1))};
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
    return {static_cast<uint8_t>(kb::kF1 + (sc - SDL_SCANCODE_F1))};
  for (const KeyMapping& m : kKeyMappings)
    if (m.sdl == sc) return {m.scan, m.extended};
  return {};
}

// Keys of the main block whose character the host's layout decides.
bool IsTextKey(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_0) || sc == SDL_SCANCODE_SPACE ||
         (sc >= SDL_SCANCODE_MINUS && sc <= SDL_SCANCODE_SLASH) ||
         sc == SDL_SCANCODE_NONUSBACKSLASH;
}

// Keys whose host repeats must not reach the PC: a repeated lock would toggle.
bool IsShiftOrLock(PcKey key) {
  switch (key.scan) {
    case kb::kLeftShift:
    case kb::kRightShift:
    case kb::kCtrl:
    case kb::kAlt:
    case kb::kCapsLock:
    case kb::kNumLock:
    case kb::kScrollLock:
      return true;
    default:
      return false;
  }
}

std::string TitleFor(const std::string& programPath) {
  std::string name = programPath.substr(programPath.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name.empty() ? "PC" : name;
}

// What the pointer looked like when it was last presented.
struct PointerLook {
  bool visible = false;
  int x = 0, y = 0;
  bool operator==(const PointerLook&) const = default;
};

class WindowHost : public pc::Host {
 public:
  WindowHost(SDL_Window* window, SDL_Renderer* renderer, std::string title)
      : window_(window), renderer_(renderer), title_(std::move(title)), start_(SDL_GetTicks64()) {}

  ~WindowHost() override { Close(); }

  void Poll(bool waiting) override {
    uint64_t now = Millis();
    EndNotice(now);
    if (!synced_) SyncLocks();
    if (now - lastPump_ >= kPumpIntervalMs) {
      lastPump_ = now;
      PumpEvents();
    }
    uint64_t change = pc::vga::ChangeCount();
    if (!waiting || change != idleChange_) {
      idleChange_ = change;
      idleSince_ = now;
    }
    int due = PresentIfChanged();
    // A frame not yet shown cuts the sleep short, so it still reaches the
    // window within a refresh.
    if (waiting && now - idleSince_ >= kIdleAfterMs) WaitForEvents(std::min(due, kIdleSleepMs));
  }

  void Delay(uint32_t ms) override {
    uint64_t end = Millis() + ms;
    PumpEvents();
    for (uint64_t now = Millis(); now < end; now = Millis()) {
      EndNotice(now);
      int due = PresentIfChanged();
      WaitForEvents(static_cast<int>(std::min<uint64_t>(end - now, std::min(due, kIdleSleepMs))));
    }
    PresentIfChanged();
    lastPump_ = Millis();
  }

  uint64_t Millis() override { return SDL_GetTicks64() - start_; }

  void Notice(const std::string& text) override {
    if (!window_) return;
    SDL_SetWindowTitle(window_, (title_ + " - " + text).c_str());
    noticeEnd_ = Millis() + kNoticeMs;
  }

  void ProgramEnded(int) override {
    host::WriteEndOutputs(pc::CurrentSettings());
    if (pc::vga::Mode() == 0x03 && isatty(1)) DumpTextScreen();
    Close();
  }

 private:
  void Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    if (window_) SDL_Quit();
    window_ = nullptr;
  }

  // Closing the window is pulling the plug: the program does not end.
  [[noreturn]] void SwitchOff() {
    host::WriteEndOutputs(pc::CurrentSettings());
    Close();
    pc::SwitchOff(0);
  }

  // The title names the program again once a notice has had its time.
  void EndNotice(uint64_t now) {
    if (noticeEnd_ == 0 || now < noticeEnd_ || !window_) return;
    noticeEnd_ = 0;
    SDL_SetWindowTitle(window_, title_.c_str());
  }

  // --- Events -------------------------------------------------------------

  void PumpEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (window_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      Handle(event);
  }

  // Sleeps until an event arrives or `ms` pass, then takes every queued event.
  void WaitForEvents(int ms) {
    if (!window_) return;
    if (pc::vga::Mode() == 0x03) {
      uint64_t now = Millis();
      uint64_t toBlink = kBlinkHalfPeriodMs - now % kBlinkHalfPeriodMs;
      ms = static_cast<int>(std::min<uint64_t>(ms, toBlink));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(ms, 1)) == 1) {
      Handle(event);
      PumpEvents();
    }
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        SwitchOff();
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) SwitchOff();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) synced_ = false;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          redraw_ = true;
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
    PcKey key = PcKeyFor(sc);
    if (key.scan == 0) return;
    // AltGr (the right Alt of layouts that have one) only selects characters.
    if (e.keysym.sym == SDLK_MODE) return;
    if (e.repeat && IsShiftOrLock(key)) return;
    // A key that types a character waits for its text, so that the host's
    // layout decides the character; Ctrl and Alt chords have no text to wait for.
    bool chord = (e.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    if (IsTextKey(sc) && !chord) return;
    kb::KeyDown(key.scan, key.extended);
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
    PcKey key = PcKeyFor(sc);
    kb::KeyUp(key.scan, key.extended);
  }

  void TextInput(const char* text) {
    if (suppressText_) {
      suppressText_ = false;
      return;
    }
    std::string_view s(text);
    for (std::size_t i = 0; i < s.size();) {
      char32_t u = pc::DecodeUtf8(s, i);
      if (u >= 32 && u <= 126) {
        TypeAscii(static_cast<uint8_t>(u));
      } else {
        int c = pc::Cp437FromUnicode(u);
        if (c >= 128) kb::TypeCharacter(static_cast<uint8_t>(c));
      }
    }
  }

  // Types `ch` with the US key that gives it, with Shift set or cleared as
  // the character needs and Ctrl and Alt (AltGr) out of the way.
  void TypeAscii(uint8_t ch) {
    uint8_t scan = 0;
    bool shift = false;
    if (!kb::KeyForCharacter(ch, scan, shift)) return;
    uint8_t status = pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus);
    constexpr uint8_t kShiftBits = 0x03, kCtrlBit = 0x04, kAltBit = 0x08;
    uint8_t plain = status & ~(kCtrlBit | kAltBit);
    uint8_t toggled = (plain & kShiftBits) ? (plain & ~kShiftBits) : (plain | 0x02);
    bool toggleShift = (kb::TranslateKey(scan, false, plain) & 0xFF) != ch;
    if (toggleShift && (kb::TranslateKey(scan, false, toggled) & 0xFF) != ch) {
      kb::PushWord(static_cast<uint16_t>(scan << 8 | ch));
      return;
    }
    if (status & kCtrlBit) kb::KeyUp(kb::kCtrl);
    if (status & kAltBit) kb::KeyUp(kb::kAlt);
    if (toggleShift) {
      if (status & 0x02) kb::KeyUp(kb::kLeftShift);
      if (status & 0x01) kb::KeyUp(kb::kRightShift);
      if ((status & kShiftBits) == 0) kb::KeyDown(kb::kLeftShift);
    }
    kb::KeyDown(scan);
    kb::KeyUp(scan);
    if (toggleShift) {
      if ((status & kShiftBits) == 0) kb::KeyUp(kb::kLeftShift);
      if (status & 0x02) kb::KeyDown(kb::kLeftShift);
      if (status & 0x01) kb::KeyDown(kb::kRightShift);
    }
    if (status & kAltBit) kb::KeyDown(kb::kAlt);
    if (status & kCtrlBit) kb::KeyDown(kb::kCtrl);
  }

  void ReleaseAllKeys() {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      if (!held_[sc]) continue;
      held_[sc] = false;
      PcKey key = PcKeyFor(static_cast<SDL_Scancode>(sc));
      kb::KeyUp(key.scan, key.extended);
    }
  }

  // The PC's lock bits follow the host's lamps when the window gets the keyboard.
  void SyncLocks() {
    synced_ = true;
    SDL_Keymod mod = SDL_GetModState();
    uint8_t status = pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus);
    auto sync = [&](bool hostOn, uint8_t bit, uint8_t scan) {
      if (hostOn != ((status & bit) != 0)) {
        kb::KeyDown(scan);
        kb::KeyUp(scan);
      }
    };
    sync((mod & KMOD_NUM) != 0, 0x20, kb::kNumLock);
    sync((mod & KMOD_CAPS) != 0, 0x40, kb::kCapsLock);
  }

  void ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
  }

  // Window coordinates to the PC's 640 x 480 through the picture's place.
  void MoveTo(int wx, int wy) {
    // Window points may be fewer than the drawable's pixels (high DPI).
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int64_t px = static_cast<int64_t>(wx) * outW / std::max(winW, 1);
    int64_t py = static_cast<int64_t>(wy) * outH / std::max(winH, 1);
    SDL_Rect dst = PictureRect();
    int x = static_cast<int>((px - dst.x) * kPcWidth / std::max(dst.w, 1));
    int y = static_cast<int>((py - dst.y) * kPcHeight / std::max(dst.h, 1));
    pc::mouse::HostMove(std::clamp(x, 0, kPcWidth - 1), std::clamp(y, 0, kPcHeight - 1));
  }

  // --- Display ------------------------------------------------------------

  // The largest whole multiple of 640 x 480 that fits, centred; a window
  // smaller than one picture gets the largest 4:3 area.
  SDL_Rect PictureRect() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    int scale = std::min(w / kPcWidth, h / kPcHeight);
    SDL_Rect r;
    if (scale >= 1) {
      r.w = kPcWidth * scale;
      r.h = kPcHeight * scale;
    } else if (w * 3 > h * 4) {
      r.h = h;
      r.w = h * 4 / 3;
    } else {
      r.w = w;
      r.h = w * 3 / 4;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
  }

  bool BlinkOn() { return (Millis() / kBlinkHalfPeriodMs) % 2 == 0; }

  PointerLook Pointer() {
    PointerLook p;
    p.visible = pc::mouse::PointerVisible();
    if (p.visible) {
      p.x = pc::mouse::X();
      p.y = pc::mouse::Y();
    }
    return p;
  }

  // Presents when the picture, the pointer or the blink phase changed, at most
  // once per refresh. Returns the milliseconds until a held-back frame may
  // be shown, or a large number when nothing waits.
  int PresentIfChanged() {
    constexpr int kNothingDue = 1000;
    if (!window_) return kNothingDue;
    uint64_t change = pc::vga::ChangeCount();
    bool text = pc::vga::Mode() == 0x03;
    bool blink = text && BlinkOn();
    PointerLook pointer = Pointer();
    bool changed =
        !presented_ || change != lastChange_ || !(pointer == lastPointer_) || blink != lastBlink_;
    if (!changed && !redraw_) return kNothingDue;
    uint64_t t = Millis();
    if (presented_ && t - lastPresent_ < kPresentIntervalMs)
      return static_cast<int>(kPresentIntervalMs - (t - lastPresent_));
    if (changed) {
      lastChange_ = change;
      lastPointer_ = pointer;
      lastBlink_ = blink;
      pc::vga::Render(frame_, text ? blink : true);
      DrawPointer(pointer);
      Upload();
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
      SDL_Rect dst = PictureRect();
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    presented_ = true;
    redraw_ = false;
    lastPresent_ = t;
    return kNothingDue;
  }

  void DrawPointer(const PointerLook& p) {
    if (!p.visible || frame_.pixels.empty()) return;
    if (frame_.width == kPcWidth && frame_.height == kPcHeight) {
      for (int row = 0; row < static_cast<int>(std::size(kArrow)); ++row) {
        int y = p.y + row;
        if (y < 0 || y >= frame_.height) continue;
        for (int col = 0; col < static_cast<int>(kArrow[row].size()); ++col) {
          int x = p.x + col;
          char c = kArrow[row][col];
          if (x < 0 || x >= frame_.width || c == ' ') continue;
          frame_.pixels[y * frame_.width + x] = c == 'X' ? 0x000000 : 0xFFFFFF;
        }
      }
      return;
    }
    // Text mode: the driver's pointer is the cell under it, shown inverted.
    // Columns count 8 units; rows 8 units in a 200-line range, else the
    // range's 480 lines spread over the 25 rows.
    int x1, y1, x2, y2;
    pc::mouse::Range(x1, y1, x2, y2);
    int cellW = frame_.width / 80, cellH = frame_.height / 25;
    int col = std::clamp(p.x / 8, 0, 79);
    int row = std::clamp(y2 < 200 ? p.y / 8 : p.y * 25 / kPcHeight, 0, 24);
    for (int y = row * cellH; y < (row + 1) * cellH; ++y)
      for (int x = col * cellW; x < (col + 1) * cellW; ++x)
        frame_.pixels[y * frame_.width + x] ^= 0xFFFFFF;
  }

  void Upload() {
    if (frame_.width <= 0 || frame_.height <= 0) return;
    if (!texture_ || textureW_ != frame_.width || textureH_ != frame_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   frame_.width, frame_.height);
      if (!texture_) return;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      textureW_ = frame_.width;
      textureH_ = frame_.height;
    }
    SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(),
                      frame_.width * static_cast<int>(sizeof(uint32_t)));
  }

  // The last text screen, rows 1 to the cursor's, in its colours on the terminal.
  void DumpTextScreen() {
    int cursorRow = pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition + 1);
    int rows = std::clamp(cursorRow + 1, 1, 25);
    std::string out;
    for (int row = 0; row < rows; ++row) {
      int end = 80;
      // Blank cells on black at the end of a row stay the terminal's own.
      while (end > 0) {
        uint16_t cell = static_cast<uint16_t>((row * 80 + end - 1) * 2);
        uint8_t ch = pc::Peek(pc::kTextSegment, cell);
        uint8_t attr = pc::Peek(pc::kTextSegment, static_cast<uint16_t>(cell + 1));
        bool blank = ch == ' ' || ch == 0 || ch == 255;
        if (!blank || (attr & 0x70) != 0) break;
        --end;
      }
      int lastAttr = -1;
      for (int col = 0; col < end; ++col) {
        uint16_t cell = static_cast<uint16_t>((row * 80 + col) * 2);
        uint8_t ch = pc::Peek(pc::kTextSegment, cell);
        uint8_t attr = pc::Peek(pc::kTextSegment, static_cast<uint16_t>(cell + 1));
        if (attr != lastAttr) {
          lastAttr = attr;
          pc::vga::Rgb6 fg = pc::vga::ShownColour(attr & 0x0F);
          pc::vga::Rgb6 bg = pc::vga::ShownColour((attr >> 4) & 0x07);
          char sgr[64];
          std::snprintf(sgr, sizeof sgr, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", pc::vga::To8Bit(fg.r),
                        pc::vga::To8Bit(fg.g), pc::vga::To8Bit(fg.b), pc::vga::To8Bit(bg.r),
                        pc::vga::To8Bit(bg.g), pc::vga::To8Bit(bg.b));
          out += sgr;
        }
        out += pc::Utf8FromCp437Char(ch);
      }
      out += "\x1b[0m\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  std::string title_;
  uint64_t noticeEnd_ = 0;  // 0: the title shows no notice
  uint64_t start_;
  uint64_t lastPump_ = 0;
  uint64_t idleSince_ = 0, idleChange_ = 0;

  pc::vga::Frame frame_;
  bool presented_ = false, redraw_ = false;
  uint64_t lastChange_ = 0, lastPresent_ = 0;
  PointerLook lastPointer_;
  bool lastBlink_ = false;

  bool synced_ = false;
  bool suppressText_ = false;
  bool held_[SDL_NUM_SCANCODES] = {};
  bool swallowed_[SDL_NUM_SCANCODES] = {};
};

}  // namespace

std::unique_ptr<pc::Host> MakeWindowHost(const pc::Settings& settings, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // SDL falls back to drivers without a screen; only take one when asked for by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
    error = "cannot open a window: no display (DISPLAY is not set)";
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
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return std::make_unique<WindowHost>(window, renderer, title);
}
