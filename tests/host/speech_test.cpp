// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/speech.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/headless.h"

namespace {

// Says nothing aloud: keeps what it was asked to say, and speaks until told
// that the last one ended.
class FakeRunner : public host::SpeechRunner {
 public:
  struct Log {
    std::vector<std::string> said;  // "!" before an important one, "'" before a character
    bool speaking = false;
    std::string failure;   // Say fails with it
    std::string reported;  // Speaking reports it once
  };
  explicit FakeRunner(Log& log) : log_(log) {}

  bool Say(const host::Utterance& u, uint64_t, std::string& error) override {
    if (!log_.failure.empty()) {
      error = log_.failure;
      return false;
    }
    log_.said.push_back((u.important ? "!" : "") + std::string(u.character ? "'" : "") + u.text);
    log_.speaking = true;
    return true;
  }
  bool Speaking(uint64_t, std::string& error) override {
    error = std::exchange(log_.reported, "");
    return log_.speaking;
  }
  // A failure to report is taken up like a process that has ended.
  bool Running() const override { return log_.speaking || !log_.reported.empty(); }

 private:
  Log& log_;
};

pc::semantics::Announcement Polite(const std::string& text) {
  return {0, "status", "polite", text};
}
pc::semantics::Announcement Assertive(const std::string& text) {
  return {0, "error", "assertive", text};
}

struct Voice {
  FakeRunner::Log log;
  std::vector<std::string> told;
  host::Speech speech{std::make_unique<FakeRunner>(log),
                      [this](const std::string& line) { told.push_back(line); }};
  uint64_t now = 0;

  // "P text": a polite announcement, "A text": an assertive one, "S text":
  // the host's own words, "C x": a typed character, "end": what is being
  // said ends, and the host looks again.
  void Run(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      now += 10;
      if (step == "end") {
        log.speaking = false;
        speech.Tick(now);
      } else {
        std::string text = step.substr(2);
        if (step[0] == 'S' || step[0] == 'C')
          speech.Say({text, false, step[0] == 'C'}, now);
        else
          speech.Hear({step[0] == 'A' ? Assertive(text) : Polite(text)}, now);
      }
    }
  }
};

TEST(Speech, OneIsSaidAtATimeAndTheNewestPoliteOneWaits) {
  struct Case {
    const char* what;
    std::vector<std::string> steps, said;
  };
  const Case cases[] = {
      {"each in turn when the one before has been said",
       {"P DATEN LADEN..", "end", "P LADEN", "end"},
       {"DATEN LADEN..", "LADEN"}},
      {"the newest of those that came while one was said",
       {"P A", "P B", "P C", "end", "end", "end"},
       {"A", "C"}},
      {"an assertive one at once, the polite one waiting dropped",
       {"P A", "P B", "A FEHLER", "end", "end"},
       {"A", "!FEHLER"}},
      {"assertive ones behind an important one wait joined",
       {"A FEHLER..", "A ZWEI", "A DREI", "end", "end"},
       {"!FEHLER..", "!ZWEI. DREI"}},
      {"a polite one after an assertive one in the same utterance, after it",
       {"A E1", "A E2", "P OK", "P NEUER", "end", "end"},
       {"!E1", "!E2. NEUER"}},
      {"a polite one before an assertive one behind an important one is dropped",
       {"A E1", "P OK", "A E2", "end", "end"},
       {"!E1", "!E2"}},
      {"a polite one waits behind an important one", {"A E1", "P OK", "end", "end"}, {"!E1", "OK"}},
      {"nothing to say is not said", {"P ", "A ", "P X", "S ", "end"}, {"X"}},
      {"the host's own words at once when nothing is said", {"S Laden", "end"}, {"Laden"}},
      {"the host's own words after the announcements",
       {"P A", "S Laden, Schalter", "P B", "end", "end", "end"},
       {"A", "B", "Laden, Schalter"}},
      {"a newer word of the host's in place of an older one, typed characters all in turn",
       {"P A", "S X", "C M", "C U", "S Y", "end", "end", "end", "end"},
       {"A", "'M", "'U", "Y"}},
      {"an assertive one before the host's words waiting",
       {"S X", "C M", "A FEHLER", "end", "end"},
       {"X", "!FEHLER", "'M"}},
  };
  for (const Case& c : cases) {
    Voice v;
    v.Run(c.steps);
    EXPECT_EQ(v.log.said, c.said) << c.what;
    EXPECT_TRUE(v.told.empty()) << c.what;
  }
}

TEST(Speech, AnnouncementsHeardTogetherKeepTheirOrder) {
  Voice v;
  v.speech.Hear({Polite("BLUTALKOHOLKONZENTRATION / ZEIT"), Polite("Höchstwert 2,40 Promille")},
                10);
  v.Run({"end", "end"});
  EXPECT_EQ(v.log.said, (std::vector<std::string>{"BLUTALKOHOLKONZENTRATION / ZEIT",
                                                  "Höchstwert 2,40 Promille"}));
}

// A voice that cannot speak says so once, then nothing is said any more.
TEST(Speech, AVoiceThatCannotSpeakIsToldOnceAndFallsSilent) {
  {
    Voice v;
    v.log.failure = "spd-say is not installed (Debian package speech-dispatcher)";
    v.Run({"P A", "A B", "P C"});
    EXPECT_TRUE(v.log.said.empty());
    ASSERT_EQ(v.told.size(), 1u);
    EXPECT_EQ(v.told[0],
              "RETROPC_SPEECH: spd-say is not installed (Debian package speech-dispatcher); the "
              "window stays silent");
    EXPECT_TRUE(v.speech.Silent());
  }
  {
    Voice v;
    v.Run({"P A", "P B"});
    v.log.reported = "spd-say failed with status 1";
    v.Run({"end", "P C", "A D", "end"});
    EXPECT_EQ(v.log.said, std::vector<std::string>{"A"});
    ASSERT_EQ(v.told.size(), 1u);
    EXPECT_NE(v.told[0].find("status 1"), std::string::npos);
  }
}

TEST(Speech, TheHostLooksAgainOnlyWhileSomethingIsSaid) {
  Voice v;
  EXPECT_EQ(v.speech.NextDeadline(5), host::kNever);
  v.Run({"P A", "P B"});
  uint64_t next = v.speech.NextDeadline(v.now);
  EXPECT_GT(next, v.now);
  EXPECT_LE(next, v.now + 100);
  v.Run({"end", "end"});
  EXPECT_EQ(v.speech.NextDeadline(v.now), host::kNever);
}

// --- spd-say itself, as fake commands on PATH -------------------------------

class SpdSayTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = testing_support::TempDir("speech-bin");
    path_ = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override { setenv("PATH", path_.c_str(), 1); }

  // An spd-say that runs `body` (sh); `alone`: PATH holds nothing else.
  void Fake(const std::string& body, bool alone = false) {
    std::ofstream(bin_ + "/spd-say") << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(bin_ + "/spd-say", std::filesystem::perms::owner_all);
    setenv("PATH", (alone ? bin_ : bin_ + ":" + path_).c_str(), 1);
  }

  // Looks until nothing runs any more, as a host does; the error reported.
  static std::string Settle(host::SpeechRunner& runner, uint64_t& now) {
    std::string error;
    for (int i = 0; i < 500 && runner.Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      now += 10;
      std::string e;
      runner.Speaking(now, e);
      if (error.empty()) error = e;
    }
    return error;
  }

  static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

  std::string bin_, path_;
};

// The text is program data: it reaches spd-say as one argument, whatever it
// holds, and nothing of it is read as an option or by a shell.
TEST_F(SpdSayTest, TheTextIsOneArgumentAfterTheOptions) {
  const std::string log = bin_ + "/argv.txt";
  Fake("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >>" + log);
  auto runner = host::MakeSpdSay("ZECHOMAT");
  const host::Utterance cases[] = {
      {"-5 \"GRAD\" $(touch " + bin_ + "/x) `id`; ÄÖÜ ß", false},
      {"FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN..", true},
  };
  uint64_t now = 0;
  std::string expected;
  for (const host::Utterance& u : cases) {
    std::string error;
    ASSERT_TRUE(runner->Say(u, now, error)) << error;
    EXPECT_EQ(Settle(*runner, now), "");
    for (const std::string& a : host::SpdSayArguments(u, "ZECHOMAT")) expected += a + "\n";
  }
  std::stringstream got;
  got << std::ifstream(log).rdbuf();
  // The program's own name aside, one line per argument.
  std::string gotArgs, line;
  while (std::getline(got, line)) gotArgs += line + "\n";
  std::string expectedArgs;
  std::istringstream exp(expected);
  while (std::getline(exp, line))
    if (line != "spd-say") expectedArgs += line + "\n";
  EXPECT_EQ(gotArgs, expectedArgs);
  EXPECT_FALSE(std::filesystem::exists(bin_ + "/x"));
  EXPECT_EQ(host::SpdSayArguments(cases[1], "ZECHOMAT"),
            (std::vector<std::string>{"spd-say", "--wait", "--language", "de", "--application-name",
                                      "ZECHOMAT", "--priority", "important", "--",
                                      "FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."}));
  EXPECT_EQ(host::SpdSayArguments(cases[0], "INSTALL")[7], "text");
  // A typed character is said as a character, however it reads as an option.
  EXPECT_EQ(host::SpdSayArguments({"-", false, true}, "ZECHOMAT"),
            (std::vector<std::string>{"spd-say", "--wait", "--language", "de", "--application-name",
                                      "ZECHOMAT", "--priority", "text", "--character", "--", "-"}));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(SpdSayTest, WhatGoesWrongIsOneLine) {
  uint64_t now = 0;
  {
    Fake("exit 0", true);
    std::filesystem::remove(bin_ + "/spd-say");
    auto runner = host::MakeSpdSay("ZECHOMAT");
    std::string error;
    EXPECT_FALSE(runner->Say({"A", false}, now, error));
    EXPECT_EQ(error, "spd-say is not installed (Debian package speech-dispatcher)");
    EXPECT_FALSE(runner->Running());
  }
  {
    Fake("echo 'Failed to connect to Speech Dispatcher' >&2; exit 1");
    auto runner = host::MakeSpdSay("ZECHOMAT");
    std::string error;
    ASSERT_TRUE(runner->Say({"A", false}, now, error)) << error;
    EXPECT_EQ(Settle(*runner, now), "spd-say failed with status 1");
  }
  // A child that hangs is ended after the patience, and that is no failure.
  {
    Fake("exec sleep 30");
    auto runner = host::MakeSpdSay("ZECHOMAT", 200);
    std::string error;
    ASSERT_TRUE(runner->Say({"A", false}, now, error)) << error;
    EXPECT_TRUE(runner->Speaking(now, error));
    EXPECT_EQ(Settle(*runner, now), "");
    EXPECT_FALSE(runner->Running());
  }
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
