// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/runtime.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "host/signals.h"
#include "platform/keyboard.h"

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

void Medium::Wait(const Sleep& sleep) {
  pollfd fds[3];
  nfds_t n = 0;
  if (WakeFd() >= 0) fds[n++] = {WakeFd(), POLLIN, 0};
  if (OutputFd() >= 0) fds[n++] = {OutputFd(), POLLOUT, 0};
  if (sleep.signalFd >= 0) fds[n++] = {sleep.signalFd, POLLIN, 0};
  poll(fds, n, sleep.timeoutMs);
}

Runtime::Runtime(std::unique_ptr<Medium> medium, std::unique_ptr<Clock> clock,
                 RuntimeOptions options)
    : medium_(std::move(medium)), clock_(std::move(clock)), voice_(std::move(options.voice)) {
  if (medium_->ShowsText())
    presenter_.SetTextCells([this](uint64_t now, bool all) { return medium_->ShowText(now, all); });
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
  medium_->Look(now);
  if (medium_->TakeRedraw()) presenter_.RedrawAll();
  if (noticeEnd_ != 0 && now >= noticeEnd_) {
    noticeEnd_ = 0;
    medium_->SetTitle("");
  }
  if (voice_) voice_->Poll(now);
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
  // A release still unread does not keep the program busy: one of a button
  // the program never asks about stays unread for good.
  lastLookFoundNothing_ = (waiting || pc::keyboard::BufferEmpty()) && !input;
  if (!presenter_.Poll(now, input)) {
    Present(now, true);
    if (now - lastYield_ >= medium_->YieldIntervalMs()) {
      medium_->Yield();
      lastYield_ = Millis();
      if (Drain(lastYield_, false)) presenter_.Restart();
    }
    return;
  }
  Present(now, false);
  Wait(now, kNever, true, true);
  lastYield_ = Millis();
}

void Runtime::Delay(uint32_t ms) {
  if (clock_->Virtual()) {
    SwitchOffOnSignal();
    clock_->Advance(ms);
    return;
  }
  uint64_t end = Millis() + ms;
  if (medium_->TakesInputInDelays()) Drain(Millis(), false);
  for (uint64_t now = Millis();; now = Millis()) {
    Look(now);
    if (medium_->ShowsFrames()) {
      presenter_.Observe(now);
      Present(now, false);
    }
    if (now >= end) break;
    // The page tells its tests when the program waits for the user: also
    // while it delays between looks at an empty keyboard (a prompt that
    // blinks by itself).
    Wait(now, end, false, presenter_.Waits() || lastLookFoundNothing_);
  }
  // What came meanwhile was taken (or, on a medium that keeps it queued
  // through delays, is taken at the next look).
  if (medium_->TakesInputInDelays()) lastDrain_ = Millis();
  lastYield_ = Millis();
  presenter_.Restart();
}

void Runtime::Notice(const std::string& text) {
  if (!medium_->HasTitle()) return;
  medium_->SetTitle(text);
  noticeEnd_ = Millis() + kNoticeMs;
}

void Runtime::ProgramEnded(int code) {
  if (medium_->ShowsLastFrame())
    presenter_.PresentLast(
        Millis(), [this](const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all) {
          medium_->Show(picture, rects, all);
        });
  medium_->ProgramEnded(code);
  closed_ = true;
  medium_->Close();
}

void Runtime::Present(uint64_t now, bool busy) {
  if (!medium_->ShowsFrames()) return;
  if (!medium_->Visible() || !medium_->TakesFrame()) return;
  presenter_.Present(
      now, busy, [this](const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all) {
        medium_->Show(picture, rects, all);
      });
  medium_->Presented(now);
}

uint64_t Runtime::NextDeadline(uint64_t now, uint64_t until) const {
  uint64_t next = presenter_.NextDeadline(now, until, medium_->Visible() && medium_->TakesFrame());
  if (noticeEnd_ != 0) next = std::min(next, noticeEnd_);
  if (voice_) next = std::min(next, voice_->NextDeadline(now));
  return std::min(next, medium_->NextDeadline(now));
}

void Runtime::Wait(uint64_t now, uint64_t until, bool inputWakes, bool idle) {
  Medium::Sleep sleep;
  sleep.timeoutMs = Timeout(now, NextDeadline(now, until));
  sleep.signalFd = SignalFd();
  sleep.inputWakes = inputWakes;
  sleep.idle = idle;
  medium_->Wait(sleep);
  DrainSignalFd();
  now = Millis();
  Look(now);
  // What the host puts in for the user (a click for a focused control) goes
  // where the program still waits for the user.
  if ((inputWakes || medium_->TakesInputInDelays()) && Drain(now, idle)) {
    presenter_.Restart();
    lastLookFoundNothing_ = false;  // the program has input to look at now
  }
}

}  // namespace host
