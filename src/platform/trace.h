// SPDX-License-Identifier: GPL-2.0-or-later
// The trace (RETROPC_TRACE): one JSON object per line, in the order things happened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc::trace {

// The host gives the machine where each line goes (a file for
// RETROPC_TRACE); an empty one: no trace.
void Attach(std::function<void(const std::string&)> lineSink);
void Close();  // the trace ends: no further lines
bool Active();
void Text(int x, int y, int colour, bool vertical, std::string_view cp437);
void BiosText(int row, int column, int attribute, std::string_view cp437);
void Dos(std::string_view call, std::string_view path, bool ok, int error);
void Exit(int code);
// A port access no device answers: `write` an OUT of `value`, else an IN
// (answered with `value`, FFh); `count` the machine's such accesses so far.
void Port(bool write, int port, int value, uint64_t count);

}  // namespace pc::trace
