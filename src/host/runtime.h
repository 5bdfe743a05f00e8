// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one runtime: pc::Host implemented once for every backend. It
// owns the run loop (polls, delays, waiting for the user with deadlines on
// the clock it is given), the Presenter, notices, speech, the end of the run
// and switching off on a signal. A backend supplies only its medium: what
// shows a frame, what it waits on, how its input gets in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/input_policy.h"
#include "host/picture.h"
#include "host/presenter.h"
#include "platform/host.h"
#include "platform/vga.h"

namespace host {

// Where the runtime's time comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t Millis() = 0;
  // A poll of the program's: a virtual clock advances 1 ms.
  virtual void Polled() {}
  // A delay: a virtual clock advances by it at once and nothing sleeps.
  virtual void Advance(uint64_t /*ms*/) {}
  virtual bool Virtual() const { return false; }
};
// The host's monotonic clock, from 0 at the run's start.
std::unique_ptr<Clock> MakeRealClock();
// Headless time: 1 ms a poll, a delay its length, nothing sleeps.
std::unique_ptr<Clock> MakeVirtualClock();

// A way of showing and feeding the PC: the window, the terminal, the page,
// the headless script.
class Medium {
 public:
  virtual ~Medium() = default;

  // Whether it shows frames at all (headless does not: its pictures are
  // the script's shots).
  virtual bool ShowsFrames() const { return true; }
  // Puts `rects` of `picture` on the medium; `all`: the whole of it.
  virtual void Show(const pc::vga::Frame& /*picture*/, const std::vector<Rect>& /*rects*/,
                    bool /*all*/) {}
  // Whether it shows text mode as characters (the terminal): ShowText then
  // shows the text screen, all of it anew with `all`, and says whether
  // something on it blinks.
  virtual bool ShowsText() const { return false; }
  virtual bool ShowText(uint64_t /*now*/, bool /*all*/) { return false; }
  // The runtime has shown what was due at `now` (a frame, or nothing new):
  // what goes with the picture goes now (the page's screen meaning).
  virtual void Presented(uint64_t /*now*/) {}
  // Whether anybody can see it now (not minimised).
  virtual bool Visible() const { return true; }
  // Whether it can take a frame now without a backlog (a slow link still
  // carrying the last one says no; what changes meanwhile is shown together).
  virtual bool TakesFrame() const { return true; }
  // Each look of the runtime's, at every poll and every turn of a delay:
  // what follows the screen's meaning (the terminal's text view, its
  // voice) reads it here.
  virtual void Look(uint64_t /*now*/) {}
  // Whether the medium lost what it showed (uncovered, resized) since the
  // last call: all of it again.
  virtual bool TakeRedraw() { return false; }

  // Readable when input waits; -1: none to wait on.
  virtual int WakeFd() const { return -1; }
  // Writable when the medium can go on with output it holds; -1 while it
  // holds none.
  virtual int OutputFd() const { return -1; }
  // When the medium must look again by itself (a cut-off escape sequence);
  // kNever: nothing.
  virtual uint64_t NextDeadline(uint64_t /*now*/) const { return kNever; }
  // Takes what arrived (and goes on with held output) at `now`, giving input
  // to `input`; true when any input was delivered. `waiting`: the PC says
  // the program waits for the user (the headless script's rule takes it).
  virtual bool Drain(Input& input, uint64_t now, bool waiting) = 0;
  // A sleep of the runtime's: up to `timeoutMs` (-1: for ever) for input,
  // room for held output, or a signal on `signalFd`. `inputWakes`: input
  // ends it (not so in a delay, for a medium that must choose); `idle`: the
  // program waits for the user meanwhile.
  struct Sleep {
    int timeoutMs = -1;
    int signalFd = -1;
    bool inputWakes = true;
    bool idle = false;
  };
  // The default polls WakeFd, OutputFd and the signals' descriptor; a
  // medium without a descriptor waits its own way.
  virtual void Wait(const Sleep& sleep);
  // Whether input is taken while the program delays (the page leaves it
  // queued until the program looks again).
  virtual bool TakesInputInDelays() const { return true; }
  // A medium that shares its thread with others (the browser's page) gets a
  // turn this often from a busy program; kNever: none needed.
  virtual uint64_t YieldIntervalMs() const { return kNever; }
  virtual void Yield() {}

  // Whether the medium gives the screen a voice of its own (the window's
  // desktop access, the terminal's view: the focus too); then the runtime's
  // voice stays silent, so that nothing is said twice.
  virtual bool Speaks() const { return false; }

  // The title with a notice; empty notice: the title alone.
  virtual void SetTitle(const std::string& /*notice*/) {}
  // A notice's line when there is no title: the terminal keeps it for the end.
  virtual bool HasTitle() const { return false; }

  // The process is to stop (Ctrl-Z): give the terminal back. Resume: take
  // it again and draw everything anew.
  virtual void Suspend() {}
  virtual void Resume() {}
  // The terminal's size changed.
  virtual void Resized() {}

  // Whether the last frame of a run is shown when the program ends (the page
  // keeps showing its exit screen).
  virtual bool ShowsLastFrame() const { return false; }
  // The program ended (after its last frame): a text dump, the page's end.
  virtual void ProgramEnded(int /*code*/) {}
  // The run is over: give back what was taken (the terminal's modes).
  virtual void Close() {}
};

// What speaks the screen's announcements (RETROPC_SPEECH): the runtime
// gives it its looks and waits for its deadlines.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual void Poll(uint64_t now) = 0;
  virtual uint64_t NextDeadline(uint64_t now) const = 0;
};

struct RuntimeOptions {
  std::unique_ptr<Voice> voice;  // nullptr: silent
};

class Runtime : public pc::Host {
 public:
  Runtime(std::unique_ptr<Medium> medium, std::unique_ptr<Clock> clock, RuntimeOptions options);
  ~Runtime() override;

  void Poll(bool waiting) override;
  void Delay(uint32_t ms) override;
  uint64_t Millis() override { return clock_->Millis(); }
  void Notice(const std::string& text) override;
  void ProgramEnded(int code) override;

  Medium& medium() { return *medium_; }
  Presenter& presenter() { return presenter_; }
  Input& input() { return input_; }

 private:
  // Signals, the title's notice, speech: what every look does.
  void Look(uint64_t now);
  void Present(uint64_t now, bool busy);
  // Sleeps until input, output room, a signal or the next deadline (at most
  // `until`), then takes the input.
  void Wait(uint64_t now, uint64_t until, bool inputWakes, bool idle);
  uint64_t NextDeadline(uint64_t now, uint64_t until) const;
  bool Drain(uint64_t now, bool waiting);
  [[noreturn]] void SwitchOff(int status);

  std::unique_ptr<Medium> medium_;
  std::unique_ptr<Clock> clock_;
  Presenter presenter_;
  Input input_;
  std::unique_ptr<Voice> voice_;
  uint64_t lastDrain_ = 0, lastYield_ = 0;
  bool lastLookFoundNothing_ = false;  // the last poll waited and found no input
  uint64_t noticeEnd_ = 0;             // 0: the title shows no notice
  bool closed_ = false;
};

}  // namespace host
