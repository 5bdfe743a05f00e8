#include "host/runtime.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "host/signals.h"
#include "host/speech.h"

namespace host {
namespace {

// The medium's input is taken at most this often by polls in tight loops.
constexpr uint64_t kDrainIntervalMs = 1;
// How long a notice stays in the title.
constexpr uint64_t kNoticeMs = 4000;

class RealClock : public Clock {
 public:
  RealClock() : start_(Now()) {}
  uint64_t Millis() override { return Now() - start_; }

 private:
  static uint64_t Now() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint64_t start_;
};

class VirtualClock : public Clock {
 public:
  uint64_t Millis() override { return millis_; }
  void Polled() override { ++millis_; }
  void Advance(uint64_t ms) override { millis_ += ms; }
  bool Virtual() const override { return true; }

 private:
  uint64_t millis_ = 0;
};

int Timeout(uint64_t now, uint64_t next) {
  if (next == kNever) return -1;
  return static_cast<int>(std::min<uint64_t>(next > now ? next - now : 0, INT32_MAX));
}

}  // namespace

std::unique_ptr<Clock> MakeRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> MakeVirtualClock() { return std::make_unique<VirtualClock>(); }

void Medium::Wait(int timeoutMs, int signalFd) {
  pollfd fds[3];
  nfds_t n = 0;
  if (WakeFd() >= 0) fds[n++] = {WakeFd(), POLLIN, 0};
  if (OutputFd() >= 0) fds[n++] = {OutputFd(), POLLOUT, 0};
  if (signalFd >= 0) fds[n++] = {signalFd, POLLIN, 0};
  poll(fds, n, timeoutMs);
}

Runtime::Runtime(std::unique_ptr<Medium> medium, std::unique_ptr<Clock> clock,
                 RuntimeOptions options)
    : medium_(std::move(medium)), clock_(std::move(clock)), options_(std::move(options)) {
  if (medium_->ShowsText())
    presenter_.SetTextCells([this](uint64_t now, bool all) { return medium_->ShowText(now, all); });
  if (options_.speech && !clock_->Virtual())
    speech_ = std::make_unique<Speech>(MakeSpdSay(options_.title), [this](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      Notice(line);
    });
}

Runtime::~Runtime() {
  if (!closed_) medium_->Close();
}

void Runtime::SwitchOff(int status) {
  closed_ = true;
  medium_->Close();
  pc::SwitchOff(status);
}

void Runtime::Look(uint64_t now) {
  if (int sig = EndingSignal()) SwitchOff(kSignalStatusBase + sig);
  if (TakeSignal(SIGTSTP) && ProcessCanStop()) {
    medium_->Suspend();
    StopProcess();
    medium_->Resume();
    presenter_.RedrawAll();
  }
  if (TakeSignal(SIGCONT)) {
    // Stopped and continued from outside (kill -STOP, then fg).
    medium_->Resume();
    presenter_.RedrawAll();
  }
  if (TakeSignal(SIGWINCH)) medium_->Resized();
  if (medium_->TakeRedraw()) presenter_.RedrawAll();
  if (noticeEnd_ != 0 && now >= noticeEnd_) {
    noticeEnd_ = 0;
    medium_->SetTitle("");
  }
  if (speech_) speech_->Poll(now);
}

bool Runtime::Drain(uint64_t now, bool waiting) {
  lastDrain_ = now;
  bool input = medium_->Drain(input_, now, waiting);
  if (medium_->TakeRedraw()) presenter_.RedrawAll();
  return input;
}

void Runtime::Poll(bool waiting) {
  if (!medium_->ShowsFrames()) {
    // The headless script: its own rule says when a step is taken.
    SwitchOffOnSignal();
    clock_->Polled();
    medium_->Drain(input_, clock_->Millis(), waiting);
    return;
  }
  clock_->Polled();
  uint64_t now = Millis();
  Look(now);
  bool input = now - lastDrain_ >= kDrainIntervalMs && Drain(now, waiting);
  if (!presenter_.Poll(now, input)) {
    Present(now, true);
    return;
  }
  Present(now, false);
  Wait(now, kNever);
}

void Runtime::Delay(uint32_t ms) {
  if (clock_->Virtual()) {
    SwitchOffOnSignal();
    clock_->Advance(ms);
    return;
  }
  uint64_t end = Millis() + ms;
  Drain(Millis(), false);
  for (uint64_t now = Millis();; now = Millis()) {
    Look(now);
    if (medium_->ShowsFrames()) {
      presenter_.Observe(now);
      Present(now, false);
    }
    if (now >= end) break;
    Wait(now, end);
  }
  lastDrain_ = Millis();
  presenter_.Restart();
}

void Runtime::Notice(const std::string& text) {
  if (!medium_->HasTitle()) return;
  medium_->SetTitle(text);
  noticeEnd_ = Millis() + kNoticeMs;
}

void Runtime::ProgramEnded(int code) {
  medium_->ProgramEnded(presenter_, code);
  closed_ = true;
  medium_->Close();
}

void Runtime::Present(uint64_t now, bool busy) {
  if (!medium_->ShowsFrames()) return;
  if (!medium_->Visible() || !medium_->TakesFrame()) return;
  presenter_.Present(now, busy,
                     [this](const pc::vga::Frame& picture, const std::vector<Rect>& rects,
                            bool all) { medium_->Show(picture, rects, all); });
}

uint64_t Runtime::NextDeadline(uint64_t now, uint64_t until) const {
  uint64_t next = presenter_.NextDeadline(now, until, medium_->Visible() && medium_->TakesFrame());
  if (noticeEnd_ != 0) next = std::min(next, noticeEnd_);
  if (speech_) next = std::min(next, speech_->NextDeadline(now));
  return std::min(next, medium_->NextDeadline(now));
}

void Runtime::Wait(uint64_t now, uint64_t until) {
  int timeout = Timeout(now, NextDeadline(now, until));
  medium_->Wait(timeout, SignalFd());
  DrainSignalFd();
  now = Millis();
  Look(now);
  if (Drain(now, false)) presenter_.Restart();
}

}  // namespace host
