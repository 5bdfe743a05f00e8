// SPDX-License-Identifier: GPL-2.0-or-later
// The window's voice: the announcements of the screen's meaning as the user
// hears them, through speech-dispatcher's command-line client. What is said
// when is decided here; saying it is a runner's, a process per utterance
// that the host never waits for.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/pacing.h"
#include "platform/host.h"

namespace host {

// One thing to say.
struct Utterance {
  std::string text;        // UTF-8
  bool important = false;  // an error or a question: said at once, never cut short
  bool character = false;  // one typed character, said as a character
};

// Says utterances without waiting for them.
class SpeechRunner {
 public:
  virtual ~SpeechRunner() = default;
  // Starts saying `u` at `now`; false with a one-line `error` when it cannot.
  virtual bool Say(const Utterance& u, uint64_t now, std::string& error) = 0;
  // Takes up what has ended by `now`; true while the utterance started last
  // is still being said. One that failed puts its one line into `error`.
  virtual bool Speaking(uint64_t now, std::string& error) = 0;
  // Whether anything started is still to be taken up.
  virtual bool Running() const = 0;
};

// The order and the priorities: one utterance is said at a time, and at most
// one waits behind it. A polite announcement that arrives while another waits
// replaces it: the newer status is what the screen says now. An assertive one
// is said at once when nothing important is being said (the speech server
// cuts a polite one short), drops the polite one waiting, and waits joined to
// the other assertive ones behind an important one. A polite announcement
// after an assertive one waits in the same utterance, after it.
class Speech {
 public:
  // `tell` gets the one line for the user when the voice cannot speak; from
  // then on nothing is said.
  Speech(std::unique_ptr<SpeechRunner> runner, std::function<void(const std::string&)> tell);

  // A poll or delay of the host's: takes the PC's announcements and goes on
  // with what is said.
  void Poll(uint64_t now);
  // The announcements, oldest first.
  void Hear(const std::vector<pc::semantics::Announcement>& announcements, uint64_t now);
  // What the host itself says (the focus, a list's choice, typing): after
  // the announcements, in order, a newer text in place of an older one that
  // waits (typed characters all wait their turn).
  void Say(const Utterance& u, uint64_t now);
  // Takes up what was said and starts what waits.
  void Tick(uint64_t now);
  // When the host must look again without input; kNever when nothing is
  // under way.
  uint64_t NextDeadline(uint64_t now) const;
  bool Silent() const { return silent_; }

 private:
  struct Waiting {
    std::string urgent, polite;
  };
  void Start(const Utterance& u, uint64_t now);
  void Silence(const std::string& error);

  std::unique_ptr<SpeechRunner> runner_;
  std::function<void(const std::string&)> tell_;
  std::optional<Waiting> waiting_;
  std::deque<Utterance> own_;  // the host's, behind the announcements
  bool speaking_ = false, speakingImportant_ = false;
  bool silent_ = false;
  uint64_t lastTick_ = 0;
};

// Runs `spd-say` (on PATH) for each utterance, in German, with the
// priority `important` or `text` and `application` as its application name;
// the child waits until it has been said or cut short. A child still
// running after `patienceMs` is ended: a stuck speech server holds up
// nothing.
std::unique_ptr<SpeechRunner> MakeSpdSay(const std::string& application,
                                         uint64_t patienceMs = 30000);

// The argument vector MakeSpdSay runs for `u`, program name first.
std::vector<std::string> SpdSayArguments(const Utterance& u, const std::string& application);

}  // namespace host
