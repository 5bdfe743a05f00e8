#include "platform/trace.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace pc::trace {
namespace {

std::FILE*& File() { return CurrentMachine().trace; }

// Each line is flushed at once, so a crash loses nothing already traced.
void Line(const std::string& json) {
  std::FILE* file = File();
  if (!file) return;
  std::fputs(json.c_str(), file);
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

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void Text(int x, int y, int colour, bool vertical, std::string_view cp437) {
  if (!Active()) return;
  Line("{\"op\": \"text\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
       ", \"colour\": " + std::to_string(colour) + ", \"dir\": \"" + (vertical ? "v" : "h") +
       "\", \"text\": " + JsonString(Utf8FromCp437(cp437)) + "}");
}

void BiosText(int row, int column, int attribute, std::string_view cp437) {
  if (!Active()) return;
  Line("{\"op\": \"bios-text\", \"row\": " + std::to_string(row) +
       ", \"col\": " + std::to_string(column) + ", \"attr\": " + std::to_string(attribute) +
       ", \"text\": " + JsonString(Utf8FromCp437(cp437)) + "}");
}

void Dos(std::string_view call, std::string_view path, bool ok, int error) {
  if (!Active()) return;
  Line("{\"op\": \"dos\", \"call\": " + JsonString(call) +
       ", \"path\": " + JsonString(Utf8FromCp437(path)) + ", \"ok\": " + (ok ? "true" : "false") +
       ", \"error\": " + std::to_string(error) + "}");
}

void Exit(int code) {
  if (!Active()) return;
  Line("{\"op\": \"exit\", \"code\": " + std::to_string(code) + "}");
}

}  // namespace pc::trace
