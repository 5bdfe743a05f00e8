// The trace (RETROPC_TRACE): one JSON object per line, in the order things happened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::trace {

void Open(const std::string& path);  // empty: no trace
void Close();
bool Active();
void Text(int x, int y, int colour, bool vertical, std::string_view cp437);
void BiosText(int row, int column, int attribute, std::string_view cp437);
void Dos(std::string_view call, std::string_view path, bool ok, int error);
void Exit(int code);
// A port access no device answers: `write` an OUT of `value`, else an IN
// (answered with `value`, FFh); `count` the machine's such accesses so far.
void Port(bool write, int port, int value, uint64_t count);

}  // namespace pc::trace
