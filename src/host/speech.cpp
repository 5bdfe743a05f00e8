// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/speech.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace host {
namespace {

// How often the host looks at the speech under way while nothing else
// wakes it: the next utterance starts at most this late.
constexpr uint64_t kLookMs = 25;
// Assertive texts joined while an important one is said: beyond this only
// the newest is kept.
constexpr std::size_t kMostJoined = 1000;
// The host's own utterances waiting: beyond this the oldest go.
constexpr std::size_t kMostOwn = 64;

// Two texts as one utterance, a pause between them.
std::string Join(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  char last = first.back();
  bool ended = last == '.' || last == '!' || last == '?' || last == ':';
  return first + (ended ? " " : ". ") + second;
}

}  // namespace

Speech::Speech(std::unique_ptr<SpeechRunner> runner, std::function<void(const std::string&)> tell)
    : runner_(std::move(runner)), tell_(std::move(tell)) {}

void Speech::Poll(uint64_t now) {
  std::vector<pc::semantics::Announcement> heard = pc::TakeAnnouncements();
  if (!heard.empty()) {
    Hear(heard, now);
  } else if (runner_->Running()) {
    Tick(now);
  }
}

void Speech::Hear(const std::vector<pc::semantics::Announcement>& announcements, uint64_t now) {
  Tick(now);
  for (const pc::semantics::Announcement& a : announcements) {
    if (silent_) return;
    if (a.text.empty()) continue;
    if (a.live == "assertive") {
      if (!speaking_ || !speakingImportant_) {
        waiting_.reset();
        Start({a.text, true}, now);
        continue;
      }
      if (!waiting_) waiting_.emplace();
      std::string joined = Join(waiting_->urgent, a.text);
      waiting_->urgent = joined.size() > kMostJoined ? a.text : std::move(joined);
      waiting_->polite.clear();
    } else if (!speaking_) {
      Start({a.text, false}, now);
    } else {
      if (!waiting_) waiting_.emplace();
      waiting_->polite = a.text;
    }
  }
}

void Speech::Say(const Utterance& u, uint64_t now) {
  Tick(now);
  if (silent_ || u.text.empty()) return;
  if (!speaking_ && !waiting_) {
    Start({u.text, false, u.character}, now);
    return;
  }
  if (!u.character) std::erase_if(own_, [](const Utterance& o) { return !o.character; });
  own_.push_back({u.text, false, u.character});
  if (own_.size() > kMostOwn) own_.pop_front();
}

void Speech::Tick(uint64_t now) {
  if (!runner_->Running()) {
    speaking_ = false;
  } else if (now != lastTick_) {
    lastTick_ = now;
    std::string error;
    speaking_ = runner_->Speaking(now, error);
    if (!error.empty()) Silence(error);
  }
  if (speaking_ || silent_) return;
  if (waiting_) {
    Waiting w = std::move(*waiting_);
    waiting_.reset();
    Start({Join(w.urgent, w.polite), !w.urgent.empty()}, now);
  } else if (!own_.empty()) {
    Utterance u = std::move(own_.front());
    own_.pop_front();
    Start(u, now);
  }
}

uint64_t Speech::NextDeadline(uint64_t now) const {
  return runner_->Running() ? now + kLookMs : kNever;
}

void Speech::Start(const Utterance& u, uint64_t now) {
  std::string error;
  if (!runner_->Say(u, now, error)) {
    Silence(error);
    return;
  }
  speaking_ = true;
  speakingImportant_ = u.important;
  lastTick_ = now;
}

void Speech::Silence(const std::string& error) {
  if (silent_) return;
  silent_ = true;
  speaking_ = false;
  waiting_.reset();
  own_.clear();
  if (tell_) tell_("RETROPC_SPEECH: " + error + "; the window stays silent");
}

std::vector<std::string> SpdSayArguments(const Utterance& u, const std::string& application) {
  std::vector<std::string> args{"spd-say",
                                "--wait",
                                "--language",
                                "de",
                                "--application-name",
                                application,
                                "--priority",
                                u.important ? "important" : "text"};
  if (u.character) args.push_back("--character");
  // The text is one argument after "--": whatever it holds, spd-say takes
  // no option from it.
  args.push_back("--");
  args.push_back(u.text);
  return args;
}

namespace {

class SpdSay : public SpeechRunner {
 public:
  SpdSay(std::string application, uint64_t patienceMs)
      : application_(std::move(application)), patienceMs_(patienceMs) {}

  // Children still speaking are left to end by themselves.
  ~SpdSay() override {
    std::string ignored;
    Reap(0, ignored, false);
  }

  bool Say(const Utterance& u, uint64_t now, std::string& error) override {
    std::vector<std::string> args = SpdSayArguments(u, application_);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Nothing of the child's reaches the user's terminal, nothing of the
    // PC's process reaches the child: every signal at its default, nothing
    // blocked, no descriptor beyond 0-2.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__)
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, fresh;
    sigemptyset(&none);
    sigfillset(&fresh);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &fresh);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "spd-say", &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc == ENOENT) {
      error = "spd-say is not installed (Debian package speech-dispatcher)";
      return false;
    }
    if (rc != 0) {
      error = std::string("cannot start spd-say: ") + std::strerror(rc);
      return false;
    }
    children_.push_back({pid, now, false});
    last_ = pid;
    return true;
  }

  bool Speaking(uint64_t now, std::string& error) override {
    Reap(now, error, true);
    return std::any_of(children_.begin(), children_.end(),
                       [this](const Child& c) { return c.pid == last_; });
  }

  bool Running() const override { return !children_.empty(); }

 private:
  struct Child {
    pid_t pid;
    uint64_t started;
    bool ended;  // we ended it: no failure of its own
  };

  // Takes up every child that has ended; `patience`: ends those that have
  // run too long.
  void Reap(uint64_t now, std::string& error, bool patience) {
    for (std::size_t i = 0; i < children_.size();) {
      Child& c = children_[i];
      int status = 0;
      pid_t done = waitpid(c.pid, &status, WNOHANG);
      if (done == 0) {
        if (patience && !c.ended && now - c.started >= patienceMs_) {
          kill(c.pid, SIGTERM);
          c.ended = true;
        }
        ++i;
        continue;
      }
      if (done > 0 && !c.ended && error.empty()) {
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
          error = "spd-say failed with status " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
          error = "spd-say was ended by signal " + std::to_string(WTERMSIG(status));
      }
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  std::string application_;
  uint64_t patienceMs_;
  std::vector<Child> children_;
  pid_t last_ = 0;
};

}  // namespace

std::unique_ptr<SpeechRunner> MakeSpdSay(const std::string& application, uint64_t patienceMs) {
  return std::make_unique<SpdSay>(application, patienceMs);
}

}  // namespace host
