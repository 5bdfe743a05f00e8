// SPDX-License-Identifier: GPL-2.0-or-later
// The web page medium: the program runs in a browser tab, compiled to
// WebAssembly, on the host's one runtime. The page's canvas shows the VGA's
// picture, the page's raw key and pointer events (queued by web/host/input.js) go
// through the runtime's input policy, and the program's waits yield to the
// browser (ASYNCIFY), so that a program that only waits for the user costs
// the page nothing but its blink deadlines.
// Drives C: and D: are folders of Emscripten's file system kept in the
// browser's storage by web/host/storage.js; print jobs become entries on the page.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/attach.h"
#include "host/folder_drive.h"
#include "host/input_policy.h"
#include "host/keys.h"
#include "host/page_events.h"
#include "host/run.h"
#include "host/runtime.h"
#include "host/start.h"
#include "host/web/meaning.h"
#include "platform/host.h"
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
// Alt+Enter: the page's full screen, on or off.
EM_JS(void, web_toggle_fullscreen, (), { Module.zm.toggleFullscreen(); });

namespace {

// A busy program gives the browser a turn this often.
constexpr uint64_t kYieldIntervalMs = 15;
// Longest sleep of a waiting program; it wakes sooner for the blink in text
// mode and for the end of a print job.
constexpr int kIdleSleepMs = 5000;

// LPT1's jobs become entries on the page.
class PagePrinter : public pc::PrintSink {
 public:
  bool Ready() override { return true; }
  bool TakesJobs() const override { return true; }
  void Job(const std::string& utf8) override {
    web_print_job(utf8.data(), static_cast<int>(utf8.size()));
  }
};

class PageClock : public host::Clock {
 public:
  PageClock() : start_(emscripten_get_now()) {}
  uint64_t Millis() override { return static_cast<uint64_t>(emscripten_get_now() - start_); }

 private:
  double start_;
};

class PageMedium : public host::Medium {
 public:
  // Puts what changed of the picture (the screen with the pointer over it)
  // on the canvas.
  void Show(const pc::vga::Frame& shown, const std::vector<host::Rect>& rects, bool) override {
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
  }

  // The screen's meaning goes to the page's accessible layer when it changed.
  uint64_t NextDeadline(uint64_t) const override { return host::web::MeaningDue(); }

  void Presented(uint64_t now) override { host::web::ShareMeaning(now); }

  bool Drain(host::Input& input, uint64_t, bool) override {
    int buffer[4 * 64];
    bool any = false;
    for (;;) {
      int n = web_take_events(buffer, static_cast<int>(std::size(buffer)));
      for (int i = 0; i + 3 < n; i += 4) Handle(input, buffer[i], buffer[i + 1], buffer[i + 2]);
      any = any || n > 0;
      if (n < static_cast<int>(std::size(buffer))) return any;
    }
  }

  // The program's waits yield to the browser; an input event ends a wait
  // for the user early, not a delay.
  void Wait(const Sleep& sleep) override {
    int ms = sleep.timeoutMs < 0 ? kIdleSleepMs : std::min(sleep.timeoutMs + 1, kIdleSleepMs);
    web_wait(ms, sleep.inputWakes ? 1 : 0, sleep.idle ? 1 : 0);
  }
  bool TakesInputInDelays() const override { return false; }
  uint64_t YieldIntervalMs() const override { return kYieldIntervalMs; }
  void Yield() override { web_wait(0, 0, 0); }

  // The line beside the screen.
  bool HasTitle() const override { return true; }
  void SetTitle(const std::string& notice) override {
    if (!notice.empty()) web_notice(notice.data(), static_cast<int>(notice.size()));
  }

  bool ShowsLastFrame() const override { return true; }  // the exit screen
  void ProgramEnded(int code) override {
    host::web::ShareMeaning(~uint64_t{0} / 2);  // whatever the time
    web_program_ended(code);
  }

 private:
  void Handle(host::Input& input, int kind, int a, int b) {
    using host::PageEvent;
    std::span<const host::HostKey> keys = host::HostKeys();
    switch (static_cast<PageEvent>(kind)) {
      case PageEvent::kPcKeyDown:
        input.Down({static_cast<uint8_t>(a), b != 0});
        break;
      case PageEvent::kPcKeyUp:
        input.Up({static_cast<uint8_t>(a), b != 0});
        break;
      case PageEvent::kCharacter:
        input.Typed(static_cast<char32_t>(a));
        break;
      case PageEvent::kMove:
        input.Move(a, b);
        break;
      case PageEvent::kButton:
        input.Button(a, b != 0);
        break;
      case PageEvent::kLocks:
        input.SyncLocks(a != 0, b != 0);
        break;
      case PageEvent::kKeyDown:
      case PageEvent::kKeyUp: {
        if (a < 0 || static_cast<size_t>(a) >= keys.size()) break;
        host::KeyEvent key;
        key.key = &keys[static_cast<size_t>(a)];
        key.down = static_cast<PageEvent>(kind) == PageEvent::kKeyDown;
        key.repeat = (b & host::kKeyRepeat) != 0;
        key.altGr = (b & host::kKeyAltGr) != 0;
        key.letter = static_cast<char>((b >> 8) & 0xFF);
        if (input.Key(key) == host::HostAction::kToggleFullScreen) web_toggle_fullscreen();
        break;
      }
      case PageEvent::kKeyText:
        input.Text(static_cast<char32_t>(a));
        break;
      case PageEvent::kFocusLost:
        input.ReleaseAll();
        break;
    }
  }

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
  // Lives until the page closes.
  auto* runtime = new host::Runtime(std::make_unique<PageMedium>(), std::make_unique<PageClock>(),
                                    host::RuntimeOptions{});
  return RunToEnd(settings, attachments, *runtime, program);
}

}  // namespace host
