// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal medium. Text mode goes out as characters and colours, cell by
// changed cell; graphics mode as sixel or kitty images of the changed bands
// of cell rows. Input is read from standard input and decoded as it comes.
// When to show a frame and when to sleep are the runtime's; a frame goes
// out only once the terminal has taken the last one.
#include "host/terminal/terminal_host.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "host/pacing.h"
#include "host/picture.h"
#include "host/runtime.h"
#include "host/signals.h"
#include "host/speech.h"
#include "host/terminal/deliver.h"
#include "host/terminal/graphics.h"
#include "host/terminal/input.h"
#include "host/terminal/text_screen.h"
#include "host/terminal/tty.h"
#include "host/terminal/view_screen.h"
#include "host/text_dump.h"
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

// A cut-off escape sequence is taken as keys when nothing follows so long.
constexpr uint64_t kSequenceWaitMs = 40;
// How long the terminal gets to answer the questions at the start.
constexpr int kAnswerMs = 1000;
// A terminal that has not said within this time that it has shown a frame
// gets the next one anyway.
constexpr uint64_t kShownPatienceMs = 2000;
// The question whose answer says the terminal has taken everything before it.
constexpr char kStatusQuestion[] = "\x1b[5n";
// The least the text view is drawn on.
constexpr int kViewColumns = 40, kViewRows = 12;

uint64_t Now() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class TerminalMedium : public host::Medium {
 public:
  TerminalMedium(const host::Settings& settings, Capabilities caps, ColourDepth depth,
                 std::vector<InputEvent> early, bool noColour)
      : settings_(settings), caps_(caps), text_(depth), early_(std::move(early)) {
    // Graphics as the screen's meaning in text where the terminal shows no
    // pictures, or when asked.
    using View = host::Options::TerminalView;
    if (settings.terminalView == View::kText ||
        (settings.terminalView == View::kAuto && !caps.sixel && !caps.kitty))
      view_ = std::make_unique<ViewScreen>(noColour ? ViewColours::kNone : ViewColours::k16);
    if (settings.speech)
      speech_ = std::make_unique<host::Speech>(
          host::MakeSpdSay(std::filesystem::path(settings.programHostPath).stem().string()),
          [this](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());  // shown when the terminal is back
            if (view_) view_->Tell(line);
          });
    Resized();
  }

  ~TerminalMedium() override { Close(); }

  // --- Showing --------------------------------------------------------------
  //
  // A frame comes from the runtime's presenter: text mode through ShowText,
  // graphics through Show, as pictures or, where the terminal shows none,
  // as the text view of the screen's meaning.

  bool ShowsText() const override { return true; }

  bool ShowText(uint64_t now, bool all) override {
    PresentText(now, all || shownMode_ != pc::kTextMode);
    return blinks_;
  }

  void Show(const pc::vga::Frame& frame, const std::vector<host::Rect>& rects, bool all) override {
    if (Viewed())
      PresentView();
    else
      PresentGraphics(frame, rects, all);
  }

  // The view is drawn again when the meaning or the focus changed, not only
  // the picture; it sends only the cells that differ.
  bool TakeRedraw() override {
    return std::exchange(redraw_, false) || (Viewed() && view_->Pending(size_.cols, size_.rows));
  }

  // The terminal's own voice, which speaks the view's focus as well.
  bool Speaks() const override { return speech_ != nullptr; }

  // A slow link still carrying the last frame takes no new one: the next
  // shows everything that changed meanwhile at once.
  bool TakesFrame() const override { return out_.empty() && !awaitingAnswer_; }

  // --- Waiting and input ----------------------------------------------------

  int WakeFd() const override { return kIn; }
  int OutputFd() const override { return out_.empty() ? -1 : terminal::OutputFd(); }

  uint64_t NextDeadline(uint64_t now) const override {
    uint64_t next = kNever;
    if (decoder_.Pending()) next = lastBytes_ + kSequenceWaitMs;
    if (awaitingAnswer_) next = std::min(next, askedAt_ + kShownPatienceMs);
    if (speech_) next = std::min(next, speech_->NextDeadline(now));
    if (view_ && view_->ClickWaiting()) next = std::min(next, now + 1);
    return next;
  }

  void Look(uint64_t now) override { Hear(now); }

  bool Drain(host::Input& input, uint64_t, bool) override {
    uint64_t now = Now();
    // A click the view makes for a control is input like the terminal's.
    bool any = view_ && view_->ApplyClick();
    Flush();
    if (awaitingAnswer_ && now - askedAt_ >= kShownPatienceMs) awaitingAnswer_ = false;
    // Mouse reports only once a program has reset the mouse driver: the
    // terminal's own selection keeps working for programs of the keyboard.
    if (!mouseOn_ && settings_.mouse && pc::mouse::DriverActive()) {
      EnableMouse(caps_.sgrPixels && !view_);
      mouseOn_ = true;
    }
    if (!early_.empty()) {
      std::vector<InputEvent> held = std::move(early_);
      early_.clear();
      Deliver(input, held);
      any = true;
    }
    return ReadInput(input, now) || any;
  }

  // --- The terminal's size, a suspend, the end ------------------------------

  void Resized() override {
    size_ = CurrentSize(kOut);
    if (size_.cols > 0 && size_.xpixels > 0 && caps_.cellWidth == 0)
      fallbackCell_ = {size_.xpixels / size_.cols, size_.ypixels / std::max(size_.rows, 1)};
    // The cell's size may have changed with the font: ask again.
    if (caps_.cellWidth > 0) Write("\x1b[16t");
    Redraw();
  }

  void Suspend() override {
    FinishOutput();
    Restore();
  }
  void Resume() override {
    terminal::Resume();
    Redraw();
  }

  void ProgramEnded(int) override {
    Close();
    if (pc::vga::Mode() == pc::kTextMode) DumpTextScreen();
  }

  void Close() override {
    FinishOutput();
    Restore();
  }

 private:
  // The last text screen stays on the terminal as plain text, in the
  // terminal's own colours: black cells would stand out on a light one.
  void DumpTextScreen() {
    WriteAll(host::LastTextScreen([](uint32_t, uint32_t) { return std::string(); }));
  }

  void Redraw() {
    redraw_ = true;
    tooSmallShown_.clear();
    if (view_) view_->Invalidate();
  }

  // Graphics shown as the text view.
  bool Viewed() const { return view_ && pc::vga::Mode() == pc::kGraphicsMode; }

  // The announcements for the view's line and the voice, and the focus
  // for the voice.
  void Hear(uint64_t now) {
    if (!view_ && !speech_) return;
    std::vector<pc::semantics::Announcement> heard = pc::TakeAnnouncements();
    if (view_) view_->Hear(heard);
    if (!speech_) return;
    if (Viewed()) {
      // The focus says the dialog it comes into: its announcement would say
      // it twice.
      std::erase_if(heard, [](const auto& a) { return a.kind == "dialog"; });
      std::string focus = view_->TakeSpokenFocus();
      if (!focus.empty()) heard.push_back({now, "focus", "polite", focus});
    }
    if (!heard.empty())
      speech_->Hear(heard, now);
    else
      speech_->Tick(now);
  }

  int CellWidth() const { return caps_.cellWidth > 0 ? caps_.cellWidth : fallbackCell_.first; }
  int CellHeight() const { return caps_.cellHeight > 0 ? caps_.cellHeight : fallbackCell_.second; }

  bool Text() const { return pc::vga::Mode() == pc::kTextMode; }

  // --- Output ---------------------------------------------------------------

  // Queues `bytes` and sends what the terminal takes without waiting.
  void Write(const std::string& bytes) {
    if (bytes.empty()) return;
    bytesSent_ += bytes.size();
    out_ += bytes;
    Flush();
  }

  // A frame is out: where the terminal answers, it says when it has taken it.
  void FrameWritten() {
    if (!caps_.statusReports) return;
    Write(kStatusQuestion);
    awaitingAnswer_ = true;
    askedAt_ = Now();
  }

  void Flush() {
    while (outAt_ < out_.size()) {
      ssize_t k = write(terminal::OutputFd(), out_.data() + outAt_, out_.size() - outAt_);
      if (k > 0) {
        outAt_ += static_cast<size_t>(k);
        continue;
      }
      if (k < 0 && (errno == EINTR)) continue;
      if (k < 0 && errno == EAGAIN) return;
      // The terminal went away: as its hang-up would.
      host::NoteSignal(SIGHUP);
      out_.clear();
      outAt_ = 0;
      return;
    }
    out_.clear();
    outAt_ = 0;
  }

  // What waits to go out, before the terminal is given back: a terminal
  // that takes nothing gets half a second, then the rest is dropped.
  void FinishOutput() {
    if (out_.empty()) return;
    std::string rest = out_.substr(outAt_);
    out_.clear();
    outAt_ = 0;
    // A cut image or sequence is ended first.
    if (!WriteAll(rest)) WriteAll("\x18\x1b\\");
  }

  // One line, on a cleared screen, while the terminal is too small.
  bool TooSmall(const std::string& why) {
    if (tooSmallShown_ != why) {
      // Kitty's pictures would stay over the line.
      std::string out = caps_.kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "";
      out += "\x1b[0m\x1b[2J";
      // Autowrap is off: each line is placed, none longer than the terminal.
      std::vector<std::string> lines = WrapLines(why, size_.cols);
      for (size_t i = 0; i < lines.size(); ++i)
        out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
      Write(out);
      tooSmallShown_ = why;
    }
    shownMode_ = 0xFF;  // once big enough, everything is drawn anew
    return true;
  }

  void PresentText(uint64_t now, bool fresh) {
    if (size_.cols < kTextColumns || size_.rows < kTextRows) {
      TooSmall("The terminal is " + std::to_string(size_.cols) + " x " +
               std::to_string(size_.rows) + "; the PC's screen needs 80 x 25: please enlarge it.");
      blinks_ = false;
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
    Write(out);
    if (!out.empty()) FrameWritten();
    shownMode_ = pc::kTextMode;
    tooSmallShown_.clear();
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

  void PresentView() {
    if (size_.cols < kViewColumns || size_.rows < kViewRows) {
      TooSmall("The terminal is " + std::to_string(size_.cols) + " x " +
               std::to_string(size_.rows) + "; the text view needs " +
               std::to_string(kViewColumns) + " x " + std::to_string(kViewRows) +
               ": please enlarge it.");
      return;
    }
    if (shownMode_ != pc::vga::Mode()) view_->Invalidate();
    std::string out = view_->Present(size_.cols, size_.rows);
    Write(out);
    if (!out.empty()) FrameWritten();
    shownMode_ = pc::vga::Mode();
    redraw_ = false;
    tooSmallShown_.clear();
  }

  void PresentGraphics(const pc::vga::Frame& frame, const std::vector<host::Rect>& taken,
                       bool fresh) {
    if (!caps_.sixel && !caps_.kitty) {
      Close();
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
    // Bands of another cell's size: all of the picture again.
    fresh = fresh || shownMode_ != pc::vga::Mode() || cw != bandCellW_ || ch != bandCellH_;
    const std::vector<host::Rect> whole{{0, 0, frame.width, frame.height}};
    const std::vector<host::Rect>& rects = fresh ? whole : taken;
    bandCellW_ = cw;
    bandCellH_ = ch;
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
    Write(out);
    FrameWritten();
    shownMode_ = pc::vga::Mode();
    redraw_ = false;
    tooSmallShown_.clear();
  }

  // --- Input ------------------------------------------------------------------

  // Reads what the terminal sent, if anything, and delivers it; true when
  // anything came.
  bool ReadInput(host::Input& input, uint64_t now) {
    pollfd fd{kIn, POLLIN, 0};
    int n = poll(&fd, 1, 0);
    std::vector<InputEvent> events;
    if (n <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) {
      if (decoder_.Pending() && now - lastBytes_ >= kSequenceWaitMs) decoder_.Flush(events);
    } else {
      char buf[4096];
      ssize_t k = read(kIn, buf, sizeof buf);
      if (k == 0 || (k < 0 && errno != EINTR && errno != EAGAIN)) {
        host::NoteSignal(SIGHUP);  // the connection is lost
        return false;
      }
      if (k > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(k)), events);
        lastBytes_ = now;
      }
    }
    Deliver(input, events);
    return !events.empty();
  }

  // Hands `events` on in order. A click the view makes for a control goes
  // to the program at its next look at the keyboard: what came after it
  // waits its turn (two Enters on "Gewicht weniger" are two clicks).
  void Deliver(host::Input& input, const std::vector<InputEvent>& events) {
    size_t i = 0;
    for (; i < events.size() && !(view_ && view_->ClickWaiting()); ++i) Handle(input, events[i]);
    early_.insert(early_.end(), events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
  }

  void Handle(host::Input& input, const InputEvent& e) {
    switch (e.kind) {
      case InputEvent::kKey:
      case InputEvent::kChar: {
        // In the kitty keyboard protocol the terminal sends its interrupt
        // and suspend characters as keys: they signal as the terminal would.
        int sig = 0;
        if (caps_.kittyKeyboard && TtySignal(e, sig)) {
          pid_t group = tcgetpgrp(kIn);
          if (group <= 0 || kill(-group, sig) != 0) raise(sig);
          break;
        }
        if (Viewed() && view_->Key(e)) {
          redraw_ = true;  // the focus moved: the view shows it
          break;
        }
        DeliverKey(e);
        break;
      }
      case InputEvent::kMouse: {
        if (!settings_.mouse) break;
        if (Viewed()) {
          view_->Mouse(e);
          break;
        }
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
        input.Move(x, y);
        int button = DriverButton(e.button);
        if (button >= 0 && !e.motion) input.Button(button, e.press);
        break;
      }
      case InputEvent::kReply: {
        if (e.introducer == '[' && e.marker == 0 && e.final == 'n') {
          awaitingAnswer_ = false;  // the terminal has shown what went before
          break;
        }
        int w = caps_.cellWidth, h = caps_.cellHeight;
        NoteReply(e, caps_);
        if (w != caps_.cellWidth || h != caps_.cellHeight) Redraw();
        break;
      }
    }
  }

  host::Settings settings_;
  Capabilities caps_;
  TextRenderer text_;
  std::vector<InputEvent> early_;
  InputDecoder decoder_;
  uint64_t lastBytes_ = 0;
  Size size_;
  std::pair<int, int> fallbackCell_{0, 0};

  uint8_t shownMode_ = 0xFF;  // the mode on the terminal; FF: nothing drawn
  bool redraw_ = false;
  std::string tooSmallShown_;
  bool blinks_ = false;
  int bandCellW_ = 0, bandCellH_ = 0;
  uint64_t bytesSent_ = 0;

  std::string out_;  // bytes the terminal has not taken yet, from outAt_
  size_t outAt_ = 0;
  bool awaitingAnswer_ = false;  // the status question after a frame is unanswered
  uint64_t askedAt_ = 0;

  bool mouseOn_ = false;
  std::unique_ptr<ViewScreen> view_;      // null: graphics as pictures
  std::unique_ptr<host::Speech> speech_;  // RETROPC_SPEECH=1
};

}  // namespace

std::unique_ptr<host::Medium> MakeTerminalMedium(const host::Settings& settings,
                                                 std::string& error) {
  if (!Open(kIn, kOut, error)) return nullptr;
  Capabilities caps;
  std::vector<InputEvent> early;
  // The title first, so that the one before it is kept for the end.
  const std::string title = std::filesystem::path(settings.programHostPath).stem().string();
  SetTitle(title);
  if (!WriteAll(CapabilityQueries())) {
    Restore();
    error = "cannot use the terminal: it takes no output";
    return nullptr;
  }
  InputDecoder decoder;
  uint64_t deadline = Now() + kAnswerMs;
  while (!caps.answered) {
    uint64_t now = Now();
    if (now >= deadline || host::EndingSignal() != 0) break;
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
  // Again: tmux takes the kitty question (an APC string) for a title.
  SetTitle(title);
  host::SetSteadyBlink(settings.steadyBlink);
  const char* noColour = std::getenv("NO_COLOR");
  ColourDepth depth = caps.trueColour ? ColourDepth::kTrue : DetectDepth();
  return std::make_unique<TerminalMedium>(settings, caps, depth, std::move(early),
                                          noColour && *noColour);
}

}  // namespace host::terminal
