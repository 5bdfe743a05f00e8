// The terminal host. Text mode goes out as characters and colours, cell by
// changed cell; graphics mode as sixel or kitty images of the changed bands
// of cell rows. Input is read from standard input and decoded as it comes;
// while the program waits for the user the host sleeps in poll() until a
// byte arrives or the next blink is due.
#include "host/terminal/terminal_host.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/pacing.h"
#include "host/picture.h"
#include "host/signals.h"
#include "host/text_dump.h"
#include "host/terminal/deliver.h"
#include "host/terminal/graphics.h"
#include "host/terminal/input.h"
#include "host/terminal/text_screen.h"
#include "host/terminal/tty.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/vga.h"

namespace host::terminal {

std::string NoGraphicsMessage() {
  return "this terminal shows no pictures (neither sixel nor the kitty graphics protocol), so "
         "the PC's graphics cannot be shown here; terminals that show them: xterm -ti vt340, "
         "mlterm, foot, WezTerm, kitty, Ghostty, Konsole";
}

namespace {

constexpr int kIn = 0, kOut = 1;
using host::kNever;
// A terminal that went away ends the run as its hang-up signal would.
constexpr int kHungUp = host::kSignalStatusBase + SIGHUP;

// The input is read at most this often by polls in tight loops.
constexpr uint64_t kReadIntervalMs = 1;
// A cut-off escape sequence is taken as keys when nothing follows so long.
constexpr uint64_t kSequenceWaitMs = 40;
// How long the terminal gets to answer the questions at the start.
constexpr int kAnswerMs = 1000;

uint64_t Now() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class TerminalHost : public pc::Host {
 public:
  TerminalHost(const host::Settings& settings, Capabilities caps, ColourDepth depth,
               std::vector<InputEvent> early)
      : settings_(settings),
        caps_(caps),
        depth_(depth),
        text_(depth),
        early_(std::move(early)),
        start_(Now()) {
    Resized();
  }

  ~TerminalHost() override { Restore(); }

  void Poll(bool /*waiting*/) override {
    uint64_t now = Millis();
    CheckSignals();
    // Mouse reports only once a program has reset the mouse driver: the
    // terminal's own selection keeps working for programs of the keyboard.
    if (!mouseOn_ && settings_.mouse && pc::mouse::DriverActive()) {
      EnableMouse(caps_.sgrPixels);
      mouseOn_ = true;
    }
    bool input = false;
    if (!early_.empty()) {
      for (const InputEvent& e : early_) Handle(e);
      early_.clear();
      input = true;
    }
    if (now - lastRead_ >= kReadIntervalMs) {
      lastRead_ = now;
      input = ReadInput(0) || input;
    }
    // When to show a frame and when the program waits: the hosts' one policy.
    bool waits = pacing_.Poll(
        {input, pc::vga::ChangeCount(), pc::printer::WriteCount(), host::CurrentPointer()});
    Observe(now);
    if (!waits) {
      if (pacing_.PresentDue(now, true)) Present(now);
      return;
    }
    if (pacing_.PresentDue(now, false)) Present(now);
    Wait(now, kNever);
  }

  void Delay(uint32_t ms) override {
    uint64_t end = Millis() + ms;
    for (uint64_t now = Millis();; now = Millis()) {
      CheckSignals();
      Observe(now);
      if (pacing_.PresentDue(now, false)) Present(now);
      if (now >= end) break;
      Wait(now, end);
    }
    lastRead_ = Millis();
    pacing_.Restart();
  }

  uint64_t Millis() override { return Now() - start_; }

  void ProgramEnded(int) override {
    Restore();
    if (pc::vga::Mode() == pc::kTextMode) DumpTextScreen();
  }

 private:
  // The last text screen stays on the terminal, in the colours it has.
  void DumpTextScreen() {
    WriteAll(host::LastTextScreen([this](uint32_t fg, uint32_t bg) {
      return "\x1b[" + ColourParameters(fg, bg, depth_) + "m";
    }));
  }

  // --- Signals and the terminal's size ------------------------------------

  void CheckSignals() {
    // As in every host: switched off, with the status a shell gives a
    // process that signal ended.
    if (StopSignal() != 0) SwitchOff(host::kSignalStatusBase + StopSignal());
    if (TakeResized()) Resized();
    if (TakeRedraw()) Redraw();
  }

  // Ctrl-C, a signal to end, a lost terminal: the PC is switched off, as the
  // window's close box does.
  [[noreturn]] void SwitchOff(int status) {
    Restore();
    pc::SwitchOff(status);
  }

  void Resized() {
    size_ = CurrentSize(kOut);
    if (size_.cols > 0 && size_.xpixels > 0 && caps_.cellWidth == 0)
      fallbackCell_ = {size_.xpixels / size_.cols, size_.ypixels / std::max(size_.rows, 1)};
    // The cell's size may have changed with the font: ask again.
    if (caps_.cellWidth > 0) Write("\x1b[16t");
    Redraw();
  }

  void Redraw() {
    redraw_ = true;
    tooSmallShown_.clear();
  }

  int CellWidth() const { return caps_.cellWidth > 0 ? caps_.cellWidth : fallbackCell_.first; }
  int CellHeight() const { return caps_.cellHeight > 0 ? caps_.cellHeight : fallbackCell_.second; }

  // --- Presenting -----------------------------------------------------------

  bool Text() const { return pc::vga::Mode() == 0x03; }

  bool Pending() const {
    if (redraw_ || shownMode_ != pc::vga::Mode()) return true;
    if (Text())
      return pc::vga::ChangeCount() != textChange_ || !(host::CurrentPointer() == textPointer_) ||
             (blinks_ && host::BlinkShown(Now() - start_) != textPhase_);
    return picture_.Stale() || !(host::CurrentPointer() == picture_.LastPointer());
  }

  void Observe(uint64_t now) {
    pacing_.Observe(now, Pending(), pc::mouse::DriverActive() && !pc::mouse::PointerVisible());
  }

  void Present(uint64_t now) {
    pacing_.Settled();
    if (!Pending()) return;
    pacing_.Presented(now);
    uint8_t mode = pc::vga::Mode();
    bool fresh = redraw_ || shownMode_ != mode;
    if (mode == 0x03)
      PresentText(now, fresh);
    else
      PresentGraphics(fresh);
  }

  // One line, on a cleared screen, while the terminal is too small.
  bool TooSmall(const std::string& why) {
    if (tooSmallShown_ != why) {
      // Kitty's pictures would stay over the line.
      Write(std::string(caps_.kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "") + "\x1b[0m\x1b[2J\x1b[H" +
            why);
      tooSmallShown_ = why;
    }
    shownMode_ = 0xFF;  // once big enough, everything is drawn anew
    redraw_ = false;
    return true;
  }

  void PresentText(uint64_t now, bool fresh) {
    if (size_.cols < kTextColumns || size_.rows < kTextRows) {
      TooSmall("The terminal is " + std::to_string(size_.cols) + " x " +
               std::to_string(size_.rows) + "; the PC's screen needs 80 x 25: please enlarge it.");
      return;
    }
    bool phase = host::BlinkShown(now);
    TextFrame frame;
    blinks_ = TakeText(frame, phase);
    std::string out;
    if (fresh) {
      // Kitty's pictures stay over the text unless deleted.
      out = caps_.kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[2J" : "\x1b[0m\x1b[2J";
      text_.Invalidate();
    }
    out += text_.Render(frame);
    if (!out.empty() && !Write(out)) SwitchOff(kHungUp);
    shownMode_ = 0x03;
    redraw_ = false;
    tooSmallShown_.clear();
    textChange_ = pc::vga::ChangeCount();
    textPointer_ = host::CurrentPointer();
    textPhase_ = phase;
  }

  // The text screen as it shows now; true when some character blinks.
  bool TakeText(TextFrame& frame, bool phase) {
    Rgb colours[16];
    bool on = pc::vga::DisplayOn();
    for (int i = 0; i < 16; ++i) {
      pc::vga::Rgb6 c = pc::vga::ShownColour(i);
      colours[i] = on ? (static_cast<Rgb>(pc::vga::To8Bit(c.r)) << 16) |
                            (static_cast<Rgb>(pc::vga::To8Bit(c.g)) << 8) | pc::vga::To8Bit(c.b)
                      : 0;
    }
    bool blinks = false;
    for (int i = 0; i < kTextColumns * kTextRows; ++i) {
      uint8_t code = pc::Peek(pc::kTextSegment, static_cast<uint16_t>(i * 2));
      uint8_t attr = pc::Peek(pc::kTextSegment, static_cast<uint16_t>(i * 2 + 1));
      TextFrame::Cell& cell = frame.cells[i];
      cell.code = on ? code : ' ';
      CellColours(attr, colours, phase, cell.fg, cell.bg);
      blinks = blinks || ((attr & 0x80) && (attr & 0x0F) != ((attr >> 4) & 0x07));
    }
    host::Pointer p = host::CurrentPointer();
    if (p.visible && p.text) {
      TextFrame::Cell& cell = frame.cells[p.y * kTextColumns + p.x];
      cell.fg ^= 0xFFFFFF;
      cell.bg ^= 0xFFFFFF;
    }
    frame.cursor.visible = on && pc::vga::CursorShown();
    frame.cursor.col = std::min<int>(pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition), 79);
    frame.cursor.row = std::min<int>(pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition + 1), 24);
    frame.cursor.block = BlockCursor(pc::Peek(pc::kBiosDataSegment, pc::kCursorShape + 1),
                                     pc::Peek(pc::kBiosDataSegment, pc::kCursorShape));
    return blinks;
  }

  void PresentGraphics(bool fresh) {
    if (!caps_.sixel && !caps_.kitty) {
      Restore();
      std::fprintf(stderr, "%s\n", NoGraphicsMessage().c_str());
      pc::SwitchOff(1);
    }
    int cw = CellWidth(), ch = CellHeight();
    bool known = cw > 0 && ch > 0;
    if (!known) {
      // Nothing said the cell's size: the picture goes whole from the top
      // left each time, where no cell's size matters.
      cw = pc::vga::kWidth;
      ch = pc::vga::kHeight;
    }
    int needCols = (pc::vga::kWidth + cw - 1) / cw;
    int needRows = (pc::vga::kHeight + ch - 1) / ch + 1;  // a row to spare below: no scrolling
    if (known && (size_.cols < needCols || size_.rows < needRows)) {
      TooSmall("The terminal is " + std::to_string(size_.cols) + " x " +
               std::to_string(size_.rows) + " cells of " + std::to_string(cw) + " x " +
               std::to_string(ch) + " pixels; the PC's picture of 640 x 480 needs " +
               std::to_string(needCols) + " x " + std::to_string(needRows) +
               ": please enlarge it.");
      return;
    }
    const std::vector<host::Rect>& rects =
        picture_.Take(true, host::CurrentPointer(), fresh || cw != bandCellW_ || ch != bandCellH_);
    bandCellW_ = cw;
    bandCellH_ = ch;
    const pc::vga::Frame& frame = picture_.Shown();
    int bands = (frame.height + ch - 1) / ch;
    // The columns of cells each band row must send again.
    std::vector<int> left(bands, INT32_MAX), right(bands, -1);
    for (const host::Rect& r : rects) {
      if (r.w <= 0 || r.h <= 0) continue;
      for (int b = r.y / ch; b <= (r.y + r.h - 1) / ch && b < bands; ++b) {
        left[b] = std::min(left[b], r.x / cw);
        right[b] = std::max(right[b], (r.x + r.w - 1) / cw);
      }
    }
    std::string out;
    if (fresh) out = caps_.kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[2J" : "\x1b[0m\x1b[2J";
    out += "\x1b[?25l";
    for (int b = 0; b < bands;) {
      if (right[b] < 0) {
        ++b;
        continue;
      }
      Band band;
      band.pixels = frame.pixels.data();
      band.stride = frame.width;
      band.y = b * ch;
      if (caps_.kitty) {
        // One image per band row, replaced whole.
        band.x = 0;
        band.w = frame.width;
        band.h = std::min(ch, frame.height - band.y);
        out += "\x1b[" + std::to_string(b + 1) + ";1H";
        out += EncodeKitty(band, b + 1);
        UsedKittyGraphics();
        ++b;
        continue;
      }
      // Sixel: neighbouring band rows go as one image over their columns.
      int e = b, l = left[b], r = right[b];
      while (e + 1 < bands && right[e + 1] >= 0) {
        ++e;
        l = std::min(l, left[e]);
        r = std::max(r, right[e]);
      }
      band.x = l * cw;
      band.w = std::min((r + 1) * cw, frame.width) - band.x;
      band.h = std::min((e + 1) * ch, frame.height) - band.y;
      out += "\x1b[" + std::to_string(b + 1) + ";" + std::to_string(l + 1) + "H";
      out += EncodeSixel(band);
      b = e + 1;
    }
    if (!Write(out)) SwitchOff(kHungUp);
    shownMode_ = pc::vga::Mode();
    redraw_ = false;
    tooSmallShown_.clear();
  }

  // --- Input ------------------------------------------------------------------

  // Sleeps until input arrives, the next thing is due or `until`, and takes
  // the input.
  void Wait(uint64_t now, uint64_t until) {
    uint64_t next = std::min(until, pacing_.FrameDue(now));
    if (Text() && blinks_ && !host::SteadyBlink()) next = std::min(next, host::NextBlink(now));
    if (decoder_.Pending()) next = std::min(next, lastBytes_ + kSequenceWaitMs);
    next = std::min(next, pc::printer::NextTickDue());
    int timeout =
        next == kNever
            ? -1
            : static_cast<int>(std::min<uint64_t>(next > now ? next - now : 0, INT32_MAX));
    if (ReadInput(timeout)) pacing_.Restart();
    lastRead_ = Millis();
  }

  // Reads what the terminal sent, waiting up to `timeout` ms for it (-1:
  // for ever), and delivers it; true when anything came. A signal ends the
  // wait early.
  bool ReadInput(int timeout) {
    pollfd fds[2] = {{kIn, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    int n = poll(fds, WakeFd() >= 0 ? 2 : 1, timeout);
    if (n > 0 && (fds[1].revents & POLLIN)) DrainWake();
    CheckSignals();
    std::vector<InputEvent> events;
    if (n <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (decoder_.Pending() && Millis() - lastBytes_ >= kSequenceWaitMs) decoder_.Flush(events);
    } else {
      char buf[4096];
      ssize_t k = read(kIn, buf, sizeof buf);
      if (k == 0 || (k < 0 && errno != EINTR && errno != EAGAIN)) SwitchOff(kHungUp);  // connection lost
      if (k > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(k)), events);
        lastBytes_ = Millis();
      }
    }
    for (const InputEvent& e : events) Handle(e);
    return !events.empty();
  }

  void Handle(const InputEvent& e) {
    switch (e.kind) {
      case InputEvent::kKey:
      case InputEvent::kChar:
        DeliverKey(e);
        break;
      case InputEvent::kMouse: {
        if (!settings_.mouse) break;
        MouseGeometry g;
        g.pixels = caps_.sgrPixels;
        g.cellWidth = CellWidth() > 0 ? CellWidth() : 10;
        g.cellHeight = CellHeight() > 0 ? CellHeight() : 20;
        g.text = Text();
        int x1, y1, x2, y2;
        pc::mouse::Range(x1, y1, x2, y2);
        g.rows200 = y2 < 200;
        int x, y;
        MousePosition(e, g, x, y);
        pc::mouse::HostMove(x, y);
        int button = DriverButton(e.button);
        if (button >= 0 && !e.motion) pc::mouse::HostButton(button, e.press);
        break;
      }
      case InputEvent::kReply: {
        int w = caps_.cellWidth, h = caps_.cellHeight;
        NoteReply(e, caps_);
        if (w != caps_.cellWidth || h != caps_.cellHeight) Redraw();
        break;
      }
    }
  }

  bool Write(const std::string& bytes) {
    bytesSent_ += bytes.size();
    return WriteAll(bytes);
  }

  host::Settings settings_;
  Capabilities caps_;
  ColourDepth depth_;
  TextRenderer text_;
  std::vector<InputEvent> early_;
  InputDecoder decoder_;
  uint64_t start_;
  uint64_t lastRead_ = 0, lastBytes_ = 0;
  Size size_;
  std::pair<int, int> fallbackCell_{0, 0};

  uint8_t shownMode_ = 0xFF;  // the mode on the terminal; FF: nothing drawn
  bool redraw_ = true;
  std::string tooSmallShown_;
  uint64_t textChange_ = 0;
  host::Pointer textPointer_;
  bool textPhase_ = true, blinks_ = false;
  host::Picture picture_;
  int bandCellW_ = 0, bandCellH_ = 0;
  uint64_t bytesSent_ = 0;

  bool mouseOn_ = false;
  host::Pacing pacing_;
};

}  // namespace

std::unique_ptr<pc::Host> MakeTerminalHost(const host::Settings& settings, std::string& error) {
  if (!Open(kIn, kOut, error)) return nullptr;
  Capabilities caps;
  std::vector<InputEvent> early;
  if (!WriteAll(CapabilityQueries())) {
    Restore();
    error = "cannot use the terminal: it takes no output";
    return nullptr;
  }
  InputDecoder decoder;
  uint64_t deadline = Now() + kAnswerMs;
  while (!caps.answered) {
    uint64_t now = Now();
    if (now >= deadline || StopSignal() != 0) break;
    pollfd fd{kIn, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(deadline - now)) <= 0) continue;
    char buf[1024];
    ssize_t k = read(kIn, buf, sizeof buf);
    if (k <= 0) break;
    std::vector<InputEvent> events;
    decoder.Feed(std::string_view(buf, static_cast<size_t>(k)), events);
    for (const InputEvent& e : events) {
      if (e.kind == InputEvent::kReply)
        NoteReply(e, caps);
      else
        early.push_back(e);  // typed ahead: the program gets it
    }
  }
  if (caps.kittyKeyboard) EnableKittyKeyboard();
  host::SetSteadyBlink(settings.steadyBlink);
  return std::make_unique<TerminalHost>(settings, caps, DetectDepth(), std::move(early));
}

}  // namespace host::terminal
