// SPDX-License-Identifier: GPL-2.0-or-later
// DOS names: 8.3 upper case, the directory-entry form searches match in, the
// device names, and normalised paths.
#include <algorithm>
#include <utility>

#include "platform/dos_internal.h"

namespace pc::dos {
namespace {

// The code page's small accented letters with their capitals: ü é ä å ç æ ö ñ.
constexpr std::pair<unsigned char, unsigned char> kCapitals[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

bool ForbiddenInName(unsigned char c) {
  return c < 0x20 || c == 0x7F ||
         std::string_view("\"*+,/:;<=>?[\\]|.").find(c) != std::string_view::npos;
}

}  // namespace

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  for (auto [small, capital] : kCapitals)
    if (c == small) return capital;
  return c;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<std::string> DosName(std::string_view name, bool wildcards) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return std::nullopt;
  base = TrimRight(base.substr(0, std::min<std::size_t>(base.size(), 8)));
  ext = TrimRight(ext.substr(0, std::min<std::size_t>(ext.size(), 3)));
  if (base.empty()) return std::nullopt;
  std::string out;
  auto add = [&](std::string_view part) {
    for (unsigned char c : part) {
      if (ForbiddenInName(c) && !(wildcards && (c == '*' || c == '?'))) return false;
      out.push_back(static_cast<char>(Upper(c)));
    }
    return true;
  };
  if (!add(base)) return std::nullopt;
  if (!ext.empty()) {
    out.push_back('.');
    if (!add(ext)) return std::nullopt;
  }
  return out;
}

std::string EntryForm(std::string_view name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), out.begin());
    return out;
  }
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
    for (std::size_t i = 0, k = 0; i < part.size() && k < len; ++i, ++k) {
      if (part[i] == '*') {
        for (; k < len; ++k) out[at + k] = '?';
        return;
      }
      out[at + k] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool Matches(const std::string& pattern11, const std::string& name11) {
  for (int i = 0; i < 11; ++i)
    if (pattern11[i] != '?' && pattern11[i] != name11[i]) return false;
  return true;
}

std::string UpperPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<Kind> DeviceOf(std::string_view path) {
  std::size_t sep = path.find_last_of("\\/:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.empty() && sep != std::string_view::npos && path[sep] == ':' && sep > 1) {
    // "LPT1:" — the colon ends the device name.
    std::string_view before = path.substr(0, sep);
    std::size_t start = before.find_last_of("\\/:");
    name = start == std::string_view::npos ? before : before.substr(start + 1);
  }
  name = name.substr(0, name.find('.'));
  std::string upper = UpperPath(TrimRight(name));
  if (upper == "LPT1" || upper == "PRN") return Kind::kPrinter;
  if (upper == "NUL") return Kind::kNul;
  return std::nullopt;
}

std::string DeviceName(std::string_view path) {
  std::string upper = UpperPath(path);
  std::size_t sep = upper.find_last_of("\\/");
  if (sep != std::string::npos) upper = upper.substr(sep + 1);
  if (upper.size() > 2 && upper[1] == ':') upper = upper.substr(2);
  while (!upper.empty() && upper.back() == ':') upper.pop_back();
  return upper.substr(0, upper.find('.'));
}

std::string DosPathOf(int drive, const std::vector<std::string>& parts) {
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":";
  if (parts.empty()) return out + "\\";
  for (const std::string& p : parts) out += "\\" + p;
  return out;
}

}  // namespace pc::dos
