#include "platform/trace.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/json.h"
#include "platform/machine.h"

namespace pc::trace {
namespace {

std::FILE*& File() { return CurrentMachine().trace; }

// Each line is flushed at once, so a crash loses nothing already traced.
void Line(const json::Json& object) {
  std::FILE* file = File();
  if (!file) return;
  std::fputs(json::Line(object).c_str(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

}  // namespace

void Open(const std::string& path) {
  std::FILE*& file = File();
  Close();
  if (path.empty()) return;
  file = std::fopen(path.c_str(), "w");
  if (!file) std::fprintf(stderr, "RETROPC_TRACE: cannot write %s\n", path.c_str());
}

void Close() {
  std::FILE*& file = File();
  if (file) std::fclose(file);
  file = nullptr;
}

bool Active() { return File() != nullptr; }

void Text(int x, int y, int colour, bool vertical, std::string_view cp437) {
  if (!Active()) return;
  Line(json::Json{{"op", "text"},
                  {"x", x},
                  {"y", y},
                  {"colour", colour},
                  {"dir", vertical ? "v" : "h"},
                  {"text", Utf8FromCp437(cp437)}});
}

void BiosText(int row, int column, int attribute, std::string_view cp437) {
  if (!Active()) return;
  Line(json::Json{{"op", "bios-text"},
                  {"row", row},
                  {"col", column},
                  {"attr", attribute},
                  {"text", Utf8FromCp437(cp437)}});
}

void Dos(std::string_view call, std::string_view path, bool ok, int error) {
  if (!Active()) return;
  Line(json::Json{{"op", "dos"},
                  {"call", std::string(call)},
                  {"path", Utf8FromCp437(path)},
                  {"ok", ok},
                  {"error", error}});
}

void Exit(int code) {
  if (!Active()) return;
  Line(json::Json{{"op", "exit"}, {"code", code}});
}

void Port(bool write, int port, int value, uint64_t count) {
  if (!Active()) return;
  Line(json::Json{{"op", "port"},
                  {"dir", write ? "out" : "in"},
                  {"port", port},
                  {"value", value},
                  {"count", count}});
}

}  // namespace pc::trace
