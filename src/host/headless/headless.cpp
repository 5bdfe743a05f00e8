// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/headless.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/keys.h"
#include "host/outputs.h"
#include "host/png/png.h"
#include "host/runtime.h"
#include "host/signals.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"

namespace {

namespace kb = pc::keyboard;

// One key of a script: a character, a named key, or a Ctrl letter.
struct Key {
  enum Kind { kChar, kNamed, kCtrl } kind = kChar;
  uint8_t code = 0;  // CP437 character, or scan code
  bool extended = false;
};

struct Step {
  enum Kind {
    kKeys,
    kMove,
    kClick,
    kPress,
    kRelease,
    kWait,
    kShot,
    kScreen,
    kState,
    kSemantics
  } kind;
  std::vector<Key> keys;
  bool hasPosition = false;
  int x = 0, y = 0;
  int button = 0;
  long ms = 0;
  std::string path;
};

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

// `u` as a CP437 character that can be typed, or -1.
int Typeable(char32_t u) {
  if (u == 0xFFFD) return -1;
  int c = pc::Cp437FromUnicode(u);
  return c >= 32 && c != 127 ? c : -1;
}

// A single code point of `text` as a CP437 character that can be typed, or -1.
int SingleCharacter(const std::string& text) {
  if (text.empty()) return -1;
  size_t i = 0;
  char32_t u = pc::DecodeUtf8(text, i);
  return i == text.size() ? Typeable(u) : -1;
}

bool ParseKey(const std::string& name, Key& key, std::string& error) {
  int c = SingleCharacter(name);
  if (c >= 0) {
    key = {Key::kChar, static_cast<uint8_t>(c), false};
    return true;
  }
  if (const host::HostKey* k = host::KeyByShortName(name)) {
    key = {Key::kNamed, k->pc.scan, k->pc.extended};
    return true;
  }
  if (name.size() == 6 && SameName(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    key = {Key::kCtrl, host::LetterKey(name[5]).scan, false};
    return true;
  }
  error = "unknown key \"" + name + "\"";
  return false;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool Number(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || text.size() > 10) return false;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  value = std::stol(text);
  return value >= lo && value <= hi;
}

bool ParsePosition(const std::vector<std::string>& w, size_t from, Step& step) {
  long x, y;
  if (w.size() != from + 2 || !Number(w[from], -32768, 32767, x) ||
      !Number(w[from + 1], -32768, 32767, y))
    return false;
  step.hasPosition = true;
  step.x = static_cast<int>(x);
  step.y = static_cast<int>(y);
  return true;
}

// Parses one line into zero or more steps; false with `error` when it cannot be read.
bool ParseLine(std::string line, std::vector<Step>& steps, std::string& error) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return true;
  line.erase(0, first);
  size_t end = line.find_first_of(" \t");
  std::string command = line.substr(0, end);
  std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
  std::vector<std::string> w = Words(rest);

  Step step{};
  if (command == "key") {
    // "key " followed by one blank means the space bar.
    std::string name = SingleCharacter(rest) >= 0 ? rest : (w.size() == 1 ? w[0] : "");
    if (name.empty()) {
      error = "key needs one key name";
      return false;
    }
    Key key;
    if (!ParseKey(name, key, error)) return false;
    step.kind = Step::kKeys;
    step.keys.push_back(key);
  } else if (command == "type") {
    for (size_t i = 0; i < rest.size();) {
      size_t at = i;
      int c = Typeable(pc::DecodeUtf8(rest, i));
      if (c < 0) {
        error = "type: character at byte " + std::to_string(at + 1) + " cannot be typed";
        return false;
      }
      Step one{};
      one.kind = Step::kKeys;
      one.keys.push_back({Key::kChar, static_cast<uint8_t>(c), false});
      steps.push_back(one);
    }
    return true;
  } else if (command == "keys") {
    if (w.empty()) {
      error = "keys needs key names";
      return false;
    }
    step.kind = Step::kKeys;
    for (const std::string& name : w) {
      Key key;
      if (!ParseKey(name, key, error)) return false;
      step.keys.push_back(key);
    }
  } else if (command == "move") {
    step.kind = Step::kMove;
    if (!ParsePosition(w, 0, step)) {
      error = "move needs X Y as whole numbers";
      return false;
    }
  } else if (command == "click" || command == "rclick") {
    step.kind = Step::kClick;
    step.button = command == "click" ? 0 : 1;
    if (!w.empty() && !ParsePosition(w, 0, step)) {
      error = command + " takes nothing or X Y as whole numbers";
      return false;
    }
  } else if (command == "press" || command == "release") {
    step.kind = command == "press" ? Step::kPress : Step::kRelease;
    if (w.size() != 1 || (w[0] != "left" && w[0] != "right")) {
      error = command + " needs left or right";
      return false;
    }
    step.button = w[0] == "left" ? 0 : 1;
  } else if (command == "wait") {
    step.kind = Step::kWait;
    if (w.size() != 1 || !Number(w[0], 0, 999999999, step.ms)) {
      error = "wait needs a number of milliseconds";
      return false;
    }
  } else if (command == "shot" || command == "screen" || command == "state" ||
             command == "semantics") {
    step.kind = command == "shot"        ? Step::kShot
                : command == "screen"    ? Step::kScreen
                : command == "semantics" ? Step::kSemantics
                                         : Step::kState;
    size_t s = rest.find_first_not_of(" \t");
    size_t e = rest.find_last_not_of(" \t");
    if (s == std::string::npos) {
      error = command + " needs a path";
      return false;
    }
    step.path = rest.substr(s, e - s + 1);
  } else {
    error = "unknown step \"" + command + "\"";
    return false;
  }
  steps.push_back(step);
  return true;
}

bool ParseScript(std::istream& in, std::vector<Step>& steps, std::string& error) {
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::string why;
    if (!ParseLine(line, steps, why)) {
      error = "input script line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

void Report(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// The script as a medium of the runtime: no frames, a virtual clock, and
// its own rule for when a step is taken.
class HeadlessMedium : public host::Medium {
 public:
  HeadlessMedium(std::vector<Step> steps, bool quietEnd)
      : steps_(std::move(steps)), quietEnd_(quietEnd) {}

  bool ShowsFrames() const override { return false; }

  // A poll of the program's; `waiting` as the PC says.
  bool Drain(host::Input&, uint64_t now, bool waiting) override {
    millis_ = now;
    // A line editor reads only the keyboard: a click's release that reaches
    // it stays unread. Once the keyboard alone has been polled for a long run
    // with nothing but a release unread, the program waits for the user.
    bool releaseOnly = !waiting && pc::KeyboardPoll() && kb::BufferEmpty();
    releaseOnlyPolls_ = releaseOnly ? releaseOnlyPolls_ + 1 : 0;
    if (releaseOnlyPolls_ >= kMouseOnlyPolls) waiting = true;
    if (!waiting) {
      // Polling on and on without taking up the input it has (a key or a
      // release it never reads): the script cannot go on.
      mousePolls_ = 0;
      if (++busyPolls_ > kStalledPolls)
        End("input script ended: the program does not take up its input");
      return false;
    }
    busyPolls_ = 0;
    // A program that asks for a key waits for the user. One that only asks
    // the mouse may be testing the rectangles of a click it just read, so
    // steps reach it only after a long run of such polls.
    if (pc::KeyboardPoll())
      mousePolls_ = 0;
    else if (++mousePolls_ < kMouseOnlyPolls)
      return false;
    if (millis_ < waitUntil_) return false;
    mousePolls_ = 0;
    releaseOnlyPolls_ = 0;
    while (next_ < steps_.size()) {
      const Step& step = steps_[next_++];
      if (Run(step)) return true;
      if (millis_ < waitUntil_) return false;
    }
    End("input script ended");
  }

 private:
  // Carries out one step; true when it was input the program must take up
  // before the next step.
  bool Run(const Step& step) {
    switch (step.kind) {
      case Step::kKeys:
        for (const Key& key : step.keys) Type(key);
        return true;
      case Step::kMove:
        pc::mouse::HostMove(step.x, step.y);
        return true;
      case Step::kClick:
        if (step.hasPosition) pc::mouse::HostMove(step.x, step.y);
        pc::mouse::HostButton(step.button, true);
        pc::mouse::HostButton(step.button, false);
        return true;
      case Step::kPress:
      case Step::kRelease:
        pc::mouse::HostButton(step.button, step.kind == Step::kPress);
        return true;
      case Step::kWait:
        waitUntil_ = millis_ + static_cast<uint64_t>(step.ms);
        return false;
      case Step::kShot:
        Shot(step.path);
        return false;
      case Step::kScreen:
        if (!host::WriteWhole(step.path, pc::ScreenJson()))
          Report("screen " + step.path + ": cannot write");
        return false;
      case Step::kState:
        if (!host::WriteWhole(step.path, pc::StateJson()))
          Report("state " + step.path + ": cannot write");
        return false;
      case Step::kSemantics:
        if (!host::WriteWhole(step.path, pc::SemanticsJson()))
          Report("semantics " + step.path + ": cannot write");
        return false;
    }
    return false;
  }

  void Type(const Key& key) {
    switch (key.kind) {
      case Key::kChar:
        kb::TypeCharacter(key.code);
        break;
      case Key::kNamed:
        kb::KeyDown(key.code, key.extended);
        kb::KeyUp(key.code, key.extended);
        break;
      case Key::kCtrl: {
        // The key under the current Shift and lock state, with Ctrl held and Alt not.
        uint8_t status = pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus);
        uint16_t word = kb::TranslateKey(
            key.code, false, static_cast<uint8_t>((status | pc::kCtrlBit) & ~pc::kAltBit));
        if (word) kb::PushWord(word);
        break;
      }
    }
  }

  void Shot(const std::string& path) {
    pc::vga::Frame frame;
    pc::vga::Render(frame, true);
    std::string error;
    if (!host::WritePng(path, frame, error)) Report("shot " + error);
  }

  // Nothing more of the script can reach the program: the PC is switched off.
  [[noreturn]] void End(const char* message) {
    if (!quietEnd_) Report(message);
    throw ScriptEnded();
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  bool quietEnd_;
  uint64_t millis_ = 0;  // the clock at this poll
  uint64_t waitUntil_ = 0;
  int mousePolls_ = 0;
  int releaseOnlyPolls_ = 0;
  long busyPolls_ = 0;
  static constexpr int kMouseOnlyPolls = 1000;
  static constexpr long kStalledPolls = 2000000;
};

}  // namespace

namespace {

bool ReadScript(const host::Settings& settings, std::vector<Step>& steps, std::string& error) {
  if (settings.input.empty()) return true;
  std::ifstream in(settings.input, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(settings.input, ec)) {
    error = "input script " + settings.input + ": cannot be read";
    return false;
  }
  return ParseScript(in, steps, error);
}

std::unique_ptr<pc::Host> OnRuntime(std::unique_ptr<host::Medium> medium) {
  return std::make_unique<host::Runtime>(std::move(medium), host::MakeVirtualClock(),
                                         host::RuntimeOptions{});
}

}  // namespace

std::unique_ptr<host::Medium> MakeHeadlessMedium(const host::Settings& settings,
                                                 std::string& error) {
  std::vector<Step> steps;
  if (!ReadScript(settings, steps, error)) return nullptr;
  return std::make_unique<HeadlessMedium>(std::move(steps), false);
}

std::unique_ptr<pc::Host> MakeHeadlessHost(const host::Settings& settings, std::string& error) {
  std::unique_ptr<host::Medium> medium = MakeHeadlessMedium(settings, error);
  if (!medium) return nullptr;
  host::InstallSignalHandlers();
  return OnRuntime(std::move(medium));
}

std::unique_ptr<pc::Host> MakeTestHost(const host::Options&, std::string_view text,
                                       std::string& error) {
  std::vector<Step> steps;
  std::istringstream in{std::string(text)};
  if (!ParseScript(in, steps, error)) return nullptr;
  return OnRuntime(std::make_unique<HeadlessMedium>(std::move(steps), true));
}
