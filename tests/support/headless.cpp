// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/headless.h"

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// A program that has not ended after this long is stopped: a test must not hang.
constexpr auto kTimeLimit = std::chrono::seconds(120);

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// The folders a test program made go when it ends, so that runs with copies
// of the programs do not fill the disk; KEEP_TEST_DIRS=1 keeps them for a
// look after a failure. Only the process that made them removes them, not a
// forked child that ends normally.
class TempDirs {
 public:
  ~TempDirs() {
    if (getpid() != owner_ || std::getenv("KEEP_TEST_DIRS")) return;
    std::error_code ec;
    for (const fs::path& dir : dirs_) fs::remove_all(dir, ec);
  }
  void Add(const fs::path& dir) { dirs_.push_back(dir); }

 private:
  pid_t owner_ = getpid();
  std::vector<fs::path> dirs_;
};

TempDirs& MadeDirs() {
  static TempDirs dirs;
  return dirs;
}

}  // namespace

std::string TempDir(const std::string& name) {
  fs::path dir = fs::path(TEST_BIN_DIR) / "tmp" / (name + "-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  MadeDirs().Add(dir);
  return dir.string();
}

void CopyDiskInto(const std::string& dir) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(DISK_DIR))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

std::string CopyOfDisk(const std::string& name) {
  std::string dir = TempDir(name);
  CopyDiskInto(dir);
  return dir;
}

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

RunResult RunHeadless(const std::string& exe, const std::string& script,
                      const std::vector<std::pair<std::string, std::string>>& env) {
  static std::atomic<int> runs{0};
  std::string dir = TempDir("run" + std::to_string(runs++));
  std::string scriptPath = dir + "/input.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::string outPath = dir + "/stdout.txt", errPath = dir + "/stderr.txt";

  std::vector<std::pair<std::string, std::string>> all = {{"RETROPC_DISPLAY", "headless"},
                                                          {"RETROPC_INPUT", scriptPath}};
  all.insert(all.end(), env.begin(), env.end());
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    for (const auto& [k, v] : all) replaced = replaced || var.rfind(k + "=", 0) == 0;
    if (!replaced) vars.push_back(var);
  }
  for (const auto& [k, v] : all) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string exeCopy = exe;
  char* argv[] = {exeCopy.data(), nullptr};

  RunResult result;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !std::freopen(outPath.c_str(), "w", stdout) ||
        !std::freopen(errPath.c_str(), "w", stderr))
      _exit(126);
    execve(exe.c_str(), argv, envp.data());
    std::fprintf(stderr, "cannot run %s: %s\n", exe.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  bool stopped = false;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  if (stopped) {
    result.err += "\n[stopped after the time limit]\n";
    result.status = -1;
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  return result;
}

bool ReadPng(const std::string& path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] =
        uint32_t{bytes[i * 3]} << 16 | uint32_t{bytes[i * 3 + 1]} << 8 | bytes[i * 3 + 2];
  return true;
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    lines.push_back(j.is_discarded() ? nlohmann::json(nullptr) : j);
  }
  return lines;
}

}  // namespace testing_support
