// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/trace.h"

#include <utility>

#include "platform/cp437.h"
#include "platform/json.h"
#include "platform/machine.h"

namespace pc::trace {
namespace {

std::function<void(const std::string&)>& Sink() { return CurrentMachine().trace; }

void Line(const json::Json& object) {
  if (Sink()) Sink()(json::Line(object));
}

}  // namespace

void Attach(std::function<void(const std::string&)> lineSink) { Sink() = std::move(lineSink); }

void Close() { Sink() = nullptr; }

bool Active() { return static_cast<bool>(Sink()); }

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
