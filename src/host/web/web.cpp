// The web page host: the program runs in a browser tab, compiled to
// WebAssembly. The page's canvas shows the VGA's picture, the page's key and
// pointer events (queued by web/host/bridge.js) reach the PC's keyboard and mouse,
// and the program's waits yield to the browser (ASYNCIFY), so that a program
// that only waits for the user costs the page nothing but its blink deadlines.
// Drives C: and D: are folders of Emscripten's file system kept in the
// browser's storage by web/host/storage.js; print jobs become entries on the page.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "host/attach.h"
#include "host/folder_drive.h"
#include "host/keyboard_input.h"
#include "host/presenter.h"
#include "host/run.h"
#include "host/start.h"
#include "host/web/meaning.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/vga.h"

// The page's side, in web/host/ (bridge.js and the modules after it).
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
// The drive wrote (1) or removed (2) the entry at `path`: the page keeps its
// storage in step.
EM_JS(void, web_file_changed, (int change, const char* path),
      { Module.zm.fileChanged(change, UTF8ToString(path)); });

namespace {

constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// A busy program gives the browser a turn this often.
constexpr uint64_t kYieldIntervalMs = 15;
// Longest sleep of a waiting program; it wakes sooner for the blink in text
// mode and for the end of a print job.
constexpr int kIdleSleepMs = 5000;

// Event kinds queued by web/host/input.js and touch.js, four ints each: kind, a, b, 0.
enum EventKind {
  kKeyDown = 1,    // a: scan code, b: extended
  kKeyUp = 2,      // a: scan code, b: extended
  kCharacter = 3,  // a: Unicode code point typed
  kMove = 4,       // a, b: x, y in 640 x 480
  kButton = 5,     // a: 0 left, 1 right, 2 middle; b: down
  kLocks = 6,      // a: Num Lock on, b: Caps Lock on (the host's lamps)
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
    // A release still unread does not keep the program busy: one of a button
    // the program never asks about (ZECHOMAT's middle one) stays unread for good.
    waiting = waiting || pc::keyboard::BufferEmpty();
    uint64_t now = Millis();
    bool took = TakeEvents();
    // The page tells its tests and the benchmark when the program waits for
    // the user: also while it delays between looks at an empty keyboard (a
    // prompt that blinks by itself).
    lastLookFoundNothing_ = waiting && !took;
    if (presenter_.Poll(now, took)) {
      Present(now, false);
      web_wait(SleepFor(kIdleSleepMs), 1, 1);
    } else if (now - lastYield_ >= kYieldIntervalMs) {
      Present(now, true);
      web_wait(0, 0, 0);
    } else {
      return;
    }
    lastYield_ = Millis();
    if (TakeEvents()) presenter_.Restart();
  }

  void Delay(uint32_t ms) override {
    uint64_t end = Millis() + ms;
    bool idle = presenter_.Waits() || lastLookFoundNothing_;
    for (uint64_t now = Millis(); now < end; now = Millis()) {
      presenter_.Observe(now);
      Present(now, false);
      web_wait(static_cast<int>(std::min<uint64_t>(end - now, SleepFor(kIdleSleepMs))), 0, idle);
    }
    presenter_.Observe(Millis());
    Present(Millis(), false);
    lastYield_ = Millis();
    presenter_.Restart();
  }

  uint64_t Millis() override { return static_cast<uint64_t>(emscripten_get_now() - start_); }

  // The line beside the screen.
  void Notice(const std::string& text) override {
    web_notice(text.data(), static_cast<int>(text.size()));
  }

  void ProgramEnded(int code) override {
    presenter_.PresentLast(Millis(), Painter());  // the exit screen
    host::web::ShareMeaning(~uint64_t{0} / 2);    // whatever the time
    web_program_ended(code);
  }

 private:
  // The sleep until the next deadline (a held-back frame, a blink, the
  // printer's, a held-back tree of the screen's meaning), at most `ms`.
  int SleepFor(int ms) {
    uint64_t now = Millis();
    uint64_t due = std::min(presenter_.NextDeadline(now, now + static_cast<uint64_t>(ms)),
                            host::web::MeaningDue());
    return static_cast<int>(due > now ? due - now + 1 : 1);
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
        keyboard_.Down({static_cast<uint8_t>(a), b != 0});
        break;
      case kKeyUp:
        keyboard_.Up({static_cast<uint8_t>(a), b != 0});
        break;
      case kCharacter:
        keyboard_.Type(static_cast<char32_t>(a));
        break;
      case kMove:
        pc::mouse::HostMove(std::clamp(a, 0, kPcWidth - 1), std::clamp(b, 0, kPcHeight - 1));
        break;
      case kButton:
        pc::mouse::HostButton(a, b != 0);
        break;
      case kLocks:
        keyboard_.SyncLocks(a != 0, b != 0);
        break;
      default:
        break;
    }
  }

  // --- Display ------------------------------------------------------------

  // Puts what changed of the picture (the screen with the pointer over it)
  // on the canvas.
  // And the screen's meaning to the page's accessible layer, when it changed.
  void Present(uint64_t now, bool busy) {
    presenter_.Present(now, busy, Painter());
    host::web::ShareMeaning(now);
  }

  host::Presenter::Show Painter() {
    return [this](const pc::vga::Frame& shown, const std::vector<host::Rect>& rects, bool) {
      rgba_.resize(shown.pixels.size() * 4);
      for (const host::Rect& r : rects) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          for (int x = r.x; x < r.x + r.w; ++x) {
            size_t at = static_cast<size_t>(y) * shown.width + x;
            uint32_t pixel = shown.pixels[at];
            uint8_t* out = &rgba_[4 * at];
            out[0] = static_cast<uint8_t>(pixel >> 16);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel);
            out[3] = 0xFF;
          }
        }
        web_present(rgba_.data(), shown.width, shown.height, r.x, r.y, r.w, r.h);
      }
    };
  }

  double start_;
  uint64_t lastYield_ = 0;
  bool lastLookFoundNothing_ = false;
  host::Presenter presenter_;
  host::KeyboardInput keyboard_;
  std::vector<uint8_t> rgba_;  // the canvas's pixels, as the picture shows them
};
}  // namespace

// The page's settings: C: and D: are the folders web/host/storage.js keeps in the
// browser's storage, LPT1 gives its jobs to the page, `?date=` sets the date.
namespace host {

int Start(int, char** argv, int (*program)()) {
  Settings settings;
  std::string name = argv && argv[0] ? argv[0] : "ZECHOMAT.EXE";
  settings.programHostPath = "/C/" + name.substr(name.find_last_of('/') + 1);
  settings.drives[2] = "/C";
  settings.drives[3] = "/D";
  if (int date = web_date(); date > 0) {
    settings.year = date / 10000;
    settings.month = date / 100 % 100;
    settings.day = date % 100;
  }
  pc::Attachments attachments;
  // The page keeps each file whole in the browser's storage when the drive
  // tells it the file is written: its folders are written in place.
  const FileChanges tell = [](FileChange change, const std::string& path) {
    web_file_changed(static_cast<int>(change), path.c_str());
  };
  for (int drive : {2, 3})
    attachments.drives[drive] = MakeFolderDrive(settings.drives[drive], FileWrites::kInPlace, tell);
  AttachClock(attachments, false);
  attachments.printer = std::make_shared<PagePrinter>();
  WebHost* webHost = new WebHost;  // lives until the page closes
  return RunToEnd(settings, attachments, *webHost, program);
}

}  // namespace host
