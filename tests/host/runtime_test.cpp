// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one runtime with a medium of the test's own: all a backend
// supplies is a way to show a frame, a descriptor to wait on and its input
// drained into the runtime's input policy (and a row in the registry). The
// runtime shows the program's picture before it sleeps for the user, wakes
// for input on the medium's descriptor, and takes keys as the policy says.
#include "host/runtime.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/attach.h"
#include "host/keys.h"
#include "host/run.h"
#include "platform/crt.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/headless.h"

namespace {

// A medium in a few lines: frames are counted, input comes from a pipe
// (one byte a key: the letter the test writes).
class PipeMedium : public host::Medium {
 public:
  PipeMedium() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeMedium() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }

  void Show(const pc::vga::Frame&, const std::vector<host::Rect>&, bool all) override {
    ++frames;
    if (all) ++whole;
    // The program has drawn and waits: the user types a letter and Enter.
    if (frames == 1 && write(fds_[1], "q\r", 2) != 2) ADD_FAILURE() << "cannot type";
  }
  int WakeFd() const override { return fds_[0]; }
  bool Drain(host::Input& input, uint64_t, bool) override {
    char buf[16];
    bool any = false;
    // Only what is there: the pipe is read after poll said so.
    while (Readable()) {
      ssize_t n = read(fds_[0], buf, sizeof buf);
      for (ssize_t i = 0; i < n; ++i) {
        const host::HostKey* key =
            buf[i] == '\r' ? host::KeyByCode("Enter")
                           : host::KeyByCode(std::string("Key") + static_cast<char>(buf[i] - 32));
        input.Key({key, true});
        input.Text(std::string_view(&buf[i], 1));
        input.Key({key, false});
        any = true;
      }
    }
    return any;
  }

  int frames = 0, whole = 0;

 private:
  bool Readable() const {
    pollfd p{fds_[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  int fds_[2];
};

int ReadsALine() {
  pc::crt::Init();
  pc::crt::Write("NAME?");
  std::string line;
  for (char c; (c = pc::crt::ReadKey()) != '\r';) line += c;
  return line == "q" ? 5 : 1;
}

TEST(Runtime, AMediumOfItsOwnShowsAndFeedsTheProgram) {
  host::Settings s;
  s.drives[2] = testing_support::TempDir("runtime-medium");
  auto medium = std::make_unique<PipeMedium>();
  PipeMedium* seen = medium.get();
  host::Runtime runtime(std::move(medium), host::MakeRealClock(), {});
  EXPECT_EQ(host::RunToEnd(s, runtime, ReadsALine), 5);
  EXPECT_GE(seen->frames, 1);
  EXPECT_EQ(seen->whole, 1);  // the first frame whole, the rest as changes
}

}  // namespace
