// The web page host: the program runs in a browser tab, compiled to
// WebAssembly. The page's canvas shows the VGA's picture, the page's key and
// pointer events (queued by web/host.js) reach the PC's keyboard and mouse,
// and the program's waits yield to the browser (ASYNCIFY), so that a program
// that only waits for the user costs the page nothing but its blink deadlines.
// Drives C: and D: are folders of Emscripten's file system kept in the
// browser's storage by web/host.js; print jobs become entries on the page.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/folder_drive.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/trace.h"
#include "platform/vga.h"

// The page's side, in web/host.js.
EM_JS(int, web_take_events, (int* buffer, int capacity),
      { return Module.zm.takeEvents(buffer, capacity); });
// Sleeps up to `ms` milliseconds; an input event ends the sleep early when
// `wake` is set. `idle`: the program waits for the user meanwhile.
EM_JS(void, web_wait, (int ms, int wake, int idle),
      { Asyncify.handleSleep(function(done) { Module.zm.wait(ms, wake, idle, done); }); });
// The picture `rgba` (width x height) has changed inside the rectangle x, y, w, h.
EM_JS(void, web_present, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.zm.present(rgba, width, height, x, y, w, h); });
EM_JS(void, web_print_job, (const char* text, int length),
      { Module.zm.printJob(UTF8ToString(text, length)); });
// The program ended: the page waits for the drives to be written.
EM_JS(void, web_program_ended, (int code),
      { Asyncify.handleSleep(function(done) { Module.zm.programEnded(code, done); }); });
EM_JS(int, web_date, (), { return Module.zm.date; });
EM_JS(void, web_notice, (const char* text, int length),
      { Module.zm.notice(UTF8ToString(text, length)); });

namespace {

namespace kb = pc::keyboard;

constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// Frames reach the canvas at most this often.
constexpr uint64_t kPresentIntervalMs = 10;
// A busy program gives the browser a turn this often.
constexpr uint64_t kYieldIntervalMs = 15;
// Polls that keep finding nothing this often in a row, or for this long,
// count as the program waiting: it has answered the last input by then (a
// program that asks only the mouse may still be testing a click it read).
constexpr int kIdleAfterPolls = 50;
constexpr uint64_t kIdleAfterMs = 20;
// Longest sleep of a waiting program; it wakes sooner for the blink in text
// mode and for the end of a print job.
constexpr int kIdleSleepMs = 5000;

// Event kinds queued by web/host.js, four ints each: kind, a, b, 0.
enum EventKind {
  kKeyDown = 1,    // a: scan code, b: extended
  kKeyUp = 2,      // a: scan code, b: extended
  kCharacter = 3,  // a: Unicode code point typed
  kMove = 4,       // a, b: x, y in 640 x 480
  kButton = 5,     // a: 0 left, 1 right, 2 middle; b: down
  kLocks = 6,      // a: Num Lock on, b: Caps Lock on (the host's lamps)
};

// The arrow pointer, hot spot at the tip (0, 0): 'X' black outline, 'o'
// white; the window host draws the same.
constexpr std::string_view kArrow[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
    "XoooooooooX", "XooooooXXXX", "XoooXooX   ", "XooXXooX   ", "XoX  XooX  ",
    "XX   XooX  ", "X     XooX ", "      XooX ", "       XX  ",
};

struct PointerLook {
  bool visible = false;
  int x = 0, y = 0;
  bool operator==(const PointerLook&) const = default;
};

// LPT1's jobs become entries on the page.
class PagePrinter : public pc::PrintSink {
 public:
  bool Ready() override { return true; }
  bool TakesJobs() const override { return true; }
  void Job(const std::string& utf8) override {
    web_print_job(utf8.data(), static_cast<int>(utf8.size()));
  }
};

class WebHost : public pc::Host {
 public:
  WebHost() : start_(emscripten_get_now()) {}

  void Poll(bool waiting) override {
    uint64_t now = Millis();
    // A program that waits for the user and got nothing new may also wait in
    // a delay (a prompt that blinks between looks at the keyboard).
    bool took = TakeEvents();
    idlePoll_ = waiting && !took;
    uint64_t change = pc::vga::ChangeCount();
    uint64_t writes = pc::printer::WriteCount();
    // Input just taken gets the program's full attention until it has
    // answered it: the polls that follow do not sleep. A program that prints
    // between its looks at the keyboard is busy too.
    if (!waiting || took || change != idleChange_ || writes != idleWrites_) {
      idleChange_ = change;
      idleWrites_ = writes;
      idleSince_ = now;
      quietPolls_ = 0;
    }
    ++quietPolls_;
    if (waiting && (quietPolls_ >= kIdleAfterPolls || now - idleSince_ >= kIdleAfterMs)) {
      Present(true);
      web_wait(SleepFor(kIdleSleepMs), 1, 1);
    } else if (now - lastYield_ >= kYieldIntervalMs) {
      Present(false);
      web_wait(0, 0, 0);
    } else {
      return;
    }
    lastYield_ = Millis();
    if (TakeEvents()) {
      idlePoll_ = false;
      idleSince_ = lastYield_;
      quietPolls_ = 0;
    }
  }

  void Delay(uint32_t ms) override {
    uint64_t end = Millis() + ms;
    for (uint64_t now = Millis(); now < end; now = Millis()) {
      Present(true);
      web_wait(static_cast<int>(std::min<uint64_t>(end - now, SleepFor(kIdleSleepMs))), 0,
               idlePoll_);
    }
    Present(true);
    lastYield_ = Millis();
  }

  uint64_t Millis() override { return static_cast<uint64_t>(emscripten_get_now() - start_); }

  // The line beside the screen.
  void Notice(const std::string& text) override {
    web_notice(text.data(), static_cast<int>(text.size()));
  }

  void ProgramEnded(int code) override {
    Present(true);  // the exit screen
    web_program_ended(code);
  }

 private:
  // The sleep until the next blink phase in text mode or the printer's next
  // deadline, at most `ms`.
  int SleepFor(int ms) {
    uint64_t now = Millis();
    uint64_t sleep = static_cast<uint64_t>(ms);
    if (uint64_t due = pc::printer::NextTickDue(); due != UINT64_MAX)
      sleep = std::min(sleep, due > now ? due - now + 1 : 1);
    if (pc::vga::Mode() == 0x03)
      sleep = std::min(sleep, pc::vga::kBlinkHalfPeriodMs - now % pc::vga::kBlinkHalfPeriodMs + 1);
    return static_cast<int>(sleep);
  }

  // --- Input --------------------------------------------------------------

  // Delivers the page's queued events; false when there were none.
  bool TakeEvents() {
    int buffer[4 * 64];
    bool any = false;
    for (;;) {
      int n = web_take_events(buffer, static_cast<int>(std::size(buffer)));
      for (int i = 0; i + 3 < n; i += 4) Handle(buffer[i], buffer[i + 1], buffer[i + 2]);
      any = any || n > 0;
      if (n < static_cast<int>(std::size(buffer))) return any;
    }
  }

  void Handle(int kind, int a, int b) {
    switch (kind) {
      case kKeyDown:
        kb::KeyDown(static_cast<uint8_t>(a), b != 0);
        break;
      case kKeyUp:
        kb::KeyUp(static_cast<uint8_t>(a), b != 0);
        break;
      case kCharacter:
        if (a >= 32 && a <= 126) {
          kb::TypeUsCharacter(static_cast<uint8_t>(a));
        } else if (int c = pc::Cp437FromUnicode(static_cast<char32_t>(a)); c >= 128) {
          kb::TypeCharacter(static_cast<uint8_t>(c));
        }
        break;
      case kMove:
        pc::mouse::HostMove(std::clamp(a, 0, kPcWidth - 1), std::clamp(b, 0, kPcHeight - 1));
        break;
      case kButton:
        pc::mouse::HostButton(a, b != 0);
        break;
      case kLocks:
        SyncLock(a != 0, 0x20, kb::kNumLock);
        SyncLock(b != 0, 0x40, kb::kCapsLock);
        break;
      default:
        break;
    }
  }

  void SyncLock(bool hostOn, uint8_t bit, uint8_t scan) {
    uint8_t status = pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus);
    if (hostOn == ((status & bit) != 0)) return;
    kb::KeyDown(scan);
    kb::KeyUp(scan);
  }

  // --- Display ------------------------------------------------------------

  bool BlinkOn() { return pc::vga::BlinkOn(Millis()); }

  PointerLook Pointer() {
    PointerLook p;
    p.visible = pc::mouse::PointerVisible();
    if (p.visible) {
      p.x = pc::mouse::X();
      p.y = pc::mouse::Y();
    }
    return p;
  }

  // Puts the picture on the canvas when it, the pointer or the blink phase
  // changed; `now` ignores the frame interval (before a sleep). When only the
  // pointer moved, only the places it left and took are drawn anew.
  void Present(bool now) {
    uint64_t change = pc::vga::ChangeCount();
    bool text = pc::vga::Mode() == 0x03;
    bool blink = text && BlinkOn();
    PointerLook pointer = Pointer();
    bool picture = !presented_ || change != lastChange_ || blink != lastBlink_;
    if (!picture && pointer == lastPointer_) return;
    uint64_t t = Millis();
    if (!now && presented_ && t - lastPresent_ < kPresentIntervalMs) return;
    Box box;
    if (picture) {
      box = RenderChangedLines();
      if (box.w < 0) {
        std::swap(clean_, previous_);
        pc::vga::Render(clean_, text ? blink : true);
        rgba_.resize(clean_.pixels.size() * 4);
        box = Changed();
        KeepPlanes();
      }
      Restore(box);
      // The arrow's old place shows again where the picture stayed the same.
      Box left = PointerBox(lastPointer_);
      Restore(left);
      box = box.Union(left).Union(PointerBox(pointer));
    } else {
      Box left = PointerBox(lastPointer_);
      Restore(left);
      box = left.Union(PointerBox(pointer));
    }
    DrawPointer(pointer);
    lastChange_ = change;
    lastPointer_ = pointer;
    lastBlink_ = blink;
    if (box.w > 0 && box.h > 0)
      web_present(rgba_.data(), clean_.width, clean_.height, box.x, box.y, box.w, box.h);
    presented_ = true;
    lastPresent_ = t;
  }

  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    Box Union(const Box& o) const {
      if (w <= 0 || h <= 0) return o;
      if (o.w <= 0 || o.h <= 0) return *this;
      int x1 = std::min(x, o.x), y1 = std::min(y, o.y);
      int x2 = std::max(x + w, o.x + o.w), y2 = std::max(y + h, o.y + o.h);
      return {x1, y1, x2 - x1, y2 - y1};
    }
  };

  // Where the picture differs from the one before it: all of it after a
  // mode change or on the first frame.
  Box Changed() {
    int w = clean_.width, h = clean_.height;
    if (!presented_ || previous_.width != w || previous_.height != h) return {0, 0, w, h};
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < h; ++y) {
      const uint32_t* now = &clean_.pixels[static_cast<std::size_t>(y) * w];
      const uint32_t* before = &previous_.pixels[static_cast<std::size_t>(y) * w];
      if (std::equal(now, now + w, before)) continue;
      int first = 0, last = w - 1;
      while (now[first] == before[first]) ++first;
      while (now[last] == before[last]) --last;
      x1 = std::min(x1, first);
      x2 = std::max(x2, last);
      y1 = std::min(y1, y);
      y2 = y;
    }
    if (x2 < 0) return {};
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
  }

  // Graphics mode with the colours of the picture shown: renders anew only
  // the lines whose plane bytes changed, and returns where they changed.
  // Comparing the planes costs a tenth of rendering them all, and most of a
  // program's drawing (a status line, a hint) touches a few lines. w < 0:
  // the whole picture must be rendered.
  Box RenderChangedLines() {
    std::array<uint32_t, 16> colours;
    pc::vga::GraphicsColours(colours.data());
    if (!presented_ || pc::vga::Mode() == 0x03 || !pc::vga::DisplayOn() || keptPlanes_.empty() ||
        colours != keptColours_ || clean_.width != kPcWidth || clean_.height != kPcHeight)
      return {0, 0, -1, -1};
    constexpr int kLineBytes = kPcWidth / 8;
    int x1 = kLineBytes, x2 = -1, y1 = -1, y2 = -1;
    for (int y = 0; y < kPcHeight; ++y) {
      bool changed = false;
      for (int p = 0; p < 4; ++p) {
        const uint8_t* now = pc::vga::Plane(p) + y * kLineBytes;
        uint8_t* kept = &keptPlanes_[(static_cast<std::size_t>(p) * kPcHeight + y) * kLineBytes];
        if (SameLine(now, kept)) continue;
        int first = 0, last = kLineBytes - 1;
        while (now[first] == kept[first]) ++first;
        while (now[last] == kept[last]) --last;
        x1 = std::min(x1, first);
        x2 = std::max(x2, last);
        std::copy(now, now + kLineBytes, kept);
        changed = true;
      }
      if (!changed) continue;
      pc::vga::RenderLines(clean_, y, 1);
      if (y1 < 0) y1 = y;
      y2 = y;
    }
    if (y1 < 0) return {};
    return {x1 * 8, y1, (x2 - x1 + 1) * 8, y2 - y1 + 1};
  }

  static bool SameLine(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < kPcWidth / 8; i += 8) {
      uint64_t u, v;
      std::memcpy(&u, a + i, 8);
      std::memcpy(&v, b + i, 8);
      if (u != v) return false;
    }
    return true;
  }

  // The planes and colours of the picture just rendered whole, for the next
  // comparison (graphics mode, shown, only).
  void KeepPlanes() {
    keptPlanes_.clear();
    if (pc::vga::Mode() == 0x03 || !pc::vga::DisplayOn() || clean_.width != kPcWidth || clean_.height != kPcHeight) return;
    constexpr std::size_t kPlaneBytes = kPcWidth / 8 * kPcHeight;
    keptPlanes_.resize(4 * kPlaneBytes);
    for (int p = 0; p < 4; ++p)
      std::copy(pc::vga::Plane(p), pc::vga::Plane(p) + kPlaneBytes, &keptPlanes_[p * kPlaneBytes]);
    pc::vga::GraphicsColours(keptColours_.data());
  }

  // The pixels the pointer covers, inside the picture.
  Box PointerBox(const PointerLook& p) {
    if (!p.visible || clean_.pixels.empty()) return {};
    Box b;
    if (clean_.width == kPcWidth && clean_.height == kPcHeight) {
      b = {p.x, p.y, static_cast<int>(kArrow[0].size()), static_cast<int>(std::size(kArrow))};
    } else {
      int col, row;
      TextCell(p, col, row);
      int cellW = clean_.width / 80, cellH = clean_.height / 25;
      b = {col * cellW, row * cellH, cellW, cellH};
    }
    b.w = std::min(b.w, clean_.width - b.x);
    b.h = std::min(b.h, clean_.height - b.y);
    return b;
  }

  // Text mode: the driver's pointer is the cell under it. Columns count 8
  // units; rows 8 units in a 200-line range, else the range's 480 lines
  // spread over the 25 rows.
  void TextCell(const PointerLook& p, int& col, int& row) {
    int x1, y1, x2, y2;
    pc::mouse::Range(x1, y1, x2, y2);
    col = std::clamp(p.x / 8, 0, 79);
    row = std::clamp(y2 < 200 ? p.y / 8 : p.y * 25 / kPcHeight, 0, 24);
  }

  void Put(int x, int y, uint32_t pixel) {
    uint8_t* out = &rgba_[4 * (static_cast<std::size_t>(y) * clean_.width + x)];
    out[0] = static_cast<uint8_t>(pixel >> 16);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    out[2] = static_cast<uint8_t>(pixel);
    out[3] = 0xFF;
  }

  // The picture without the pointer, inside `b`.
  void Restore(const Box& b) {
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) Put(x, y, clean_.pixels[y * clean_.width + x]);
  }

  // The pointer as the window draws it: the arrow in graphics mode, the cell
  // under it inverted in text mode.
  void DrawPointer(const PointerLook& p) {
    Box b = PointerBox(p);
    if (b.w <= 0 || b.h <= 0) return;
    bool graphics = clean_.width == kPcWidth && clean_.height == kPcHeight;
    for (int y = b.y; y < b.y + b.h; ++y) {
      for (int x = b.x; x < b.x + b.w; ++x) {
        uint32_t under = clean_.pixels[y * clean_.width + x];
        if (!graphics) {
          Put(x, y, under ^ 0xFFFFFF);
          continue;
        }
        char c = kArrow[y - b.y][x - b.x];
        if (c != ' ') Put(x, y, c == 'X' ? 0x000000 : 0xFFFFFF);
      }
    }
  }

  double start_;
  uint64_t lastYield_ = 0;
  bool idlePoll_ = false;
  uint64_t idleSince_ = 0, idleChange_ = 0, idleWrites_ = 0;
  int quietPolls_ = 0;
  pc::vga::Frame clean_;       // the picture as the VGA shows it
  pc::vga::Frame previous_;    // the one presented before it
  std::vector<uint8_t> keptPlanes_;        // graphics mode: the planes clean_ shows
  std::array<uint32_t, 16> keptColours_{};  // and its colours
  std::vector<uint8_t> rgba_;  // the canvas's: the picture with the pointer
  bool presented_ = false;
  uint64_t lastChange_ = 0, lastPresent_ = 0;
  PointerLook lastPointer_;
  bool lastBlink_ = false;
};

}  // namespace

namespace pc {

// The page's settings: C: and D: are the folders web/host.js keeps in the
// browser's storage, LPT1 gives its jobs to the page, `?date=` sets the date.
int RunPc(int, char** argv, int (*program)()) {
  Settings settings;
  std::string name = argv && argv[0] ? argv[0] : "ZECHOMAT.EXE";
  settings.programHostPath = "/C/" + name.substr(name.find_last_of('/') + 1);
  settings.drives[2] = "/C";
  settings.drives[3] = "/D";
  settings.printer = Settings::Printer::kPipe;
  settings.printerTarget = "page";
  if (int date = web_date(); date > 0) {
    settings.year = date / 10000;
    settings.month = date / 100 % 100;
    settings.day = date % 100;
  }
  Attachments attachments;
  for (int i = 0; i < 26; ++i) {
    if (!settings.drives[i].empty())
      attachments.drives[i] = host::MakeFolderDrive(settings.drives[i]);
  }
  attachments.printer = std::make_shared<PagePrinter>();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  attachments.year = local.tm_year + 1900;
  attachments.month = local.tm_mon + 1;
  attachments.day = local.tm_mday;
  attachments.second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  PowerOn(settings, attachments);
  WebHost* host = new WebHost;  // lives until the page closes
  SetHost(host);
  RunEnded end = RunProgram(program);
  printer::Flush();  // the last job, before the page hears of the end
  if (end.programEnded) host->ProgramEnded(end.status);
  trace::Close();
  return end.status;
}

}  // namespace pc
