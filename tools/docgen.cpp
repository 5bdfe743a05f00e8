// SPDX-License-Identifier: GPL-2.0-or-later
// Converts the documentation text of data/ (UTF-8, LF lines) into the file
// the disk ships: CP437 with CR LF lines. INSTALL prints every line after a
// margin of four blanks, so a line of more than 76 characters would wrap on
// an 80-column printer. A character CP437 lacks or a line too long stops the
// build with the line it stands on; the output appears whole or not at all.
//
// Usage: docgen INPUT.txt OUTPUT.DOC [--size KEY FILE...]...
// Each --size puts into the text, for "@KEY@", the space that the FILEs and
// the converted documentation itself take together: the installed files'
// figure in the manual is that of this build's files, not one from another
// time. The figure is in MB of 1024 x 1024 bytes, rounded up to a tenth,
// with a decimal comma ("0,6"). A KEY the text lacks, or "@NAME@" in the text
// without a value, is a fault as well.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/write_whole.h"
#include "platform/cp437.h"

namespace {

constexpr int kPrinterColumns = 80;
constexpr int kMargin = 4;  // the blanks INSTALL prints before each line
constexpr int kMaxLine = kPrinterColumns - kMargin;

struct Fault {
  int line = 0;  // 0: not tied to a line
  std::string message;
};

bool PlaceholderChar(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }

// The source text with every "@KEY@" replaced; a placeholder without a value
// is a fault.
bool Substitute(const std::string& text, const std::map<std::string, std::string>& values,
                std::string& out, Fault& fault) {
  out.clear();
  int line = 1;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '@') {
      std::size_t end = i + 1;
      while (end < text.size() && PlaceholderChar(text[end])) ++end;
      if (end > i + 1 && end < text.size() && text[end] == '@') {
        const std::string key = text.substr(i + 1, end - i - 1);
        const auto value = values.find(key);
        if (value == values.end()) {
          fault = {line, "\"@" + key + "@\" has no value (docgen --size " + key + " FILE...)"};
          return false;
        }
        out += value->second;
        i = end + 1;
        continue;
      }
    }
    if (text[i] == '\n') ++line;
    out += text[i++];
  }
  return true;
}

bool Convert(const std::string& text, std::string& out, Fault& fault) {
  out.clear();
  int line = 1;
  int column = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t u = pc::DecodeUtf8(text, i);
    if (u == '\n') {
      out += "\r\n";
      ++line;
      column = 0;
      continue;
    }
    if (u == '\r') continue;  // a source saved with CR LF gives the same file
    int c = u < 32 || u == 127 ? -1 : pc::Cp437FromUnicode(u);
    if (c < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
      fault = {line, std::string("character ") + code + " is not in code page 437"};
      return false;
    }
    if (++column > kMaxLine) {
      fault = {line, "line has more than " + std::to_string(kMaxLine) +
                         " characters; with the printer's margin of " + std::to_string(kMargin) +
                         " it would not fit " + std::to_string(kPrinterColumns) + " columns"};
      return false;
    }
    out += static_cast<char>(c);
  }
  return true;
}

// Bytes in MB, rounded up to a tenth: "0,6".
std::string Megabytes(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMegabyte = 1024 * 1024;
  const std::uintmax_t tenths = (bytes * 10 + kMegabyte - 1) / kMegabyte;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

struct Size {
  std::string key;
  std::vector<std::string> files;
  std::uintmax_t bytes = 0;  // of the files, without the documentation
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: docgen INPUT.txt OUTPUT.DOC [--size KEY FILE...]...\n";
    return 2;
  }
  std::vector<Size> sizes;
  for (int a = 3; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--size") {
      if (a + 1 >= argc || std::string(argv[a + 1]).empty()) {
        std::cerr << "usage: docgen INPUT.txt OUTPUT.DOC [--size KEY FILE...]...\n";
        return 2;
      }
      sizes.push_back({argv[++a], {}, 0});
      continue;
    }
    if (sizes.empty()) {
      std::cerr << "usage: docgen INPUT.txt OUTPUT.DOC [--size KEY FILE...]...\n";
      return 2;
    }
    sizes.back().files.push_back(arg);
  }

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "docgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  const std::string text = source.str();

  for (Size& s : sizes) {
    bool keyOk = !s.key.empty();
    for (char c : s.key) keyOk = keyOk && PlaceholderChar(c);
    if (!keyOk || text.find("@" + s.key + "@") == std::string::npos) {
      std::cerr << "docgen: " << argv[1] << ": no \"@" << s.key << "@\" in the text\n";
      return 1;
    }
    for (const std::string& file : s.files) {
      std::error_code error;
      const std::uintmax_t bytes = std::filesystem::is_regular_file(file, error)
                                       ? std::filesystem::file_size(file, error)
                                       : static_cast<std::uintmax_t>(-1);
      if (error || bytes == static_cast<std::uintmax_t>(-1)) {
        std::cerr << "docgen: cannot read the size of " << file << "\n";
        return 1;
      }
      s.bytes += bytes;
    }
  }

  // The documentation counts in its own figures, and the figures change its
  // length: convert until they agree with the result (a figure only grows
  // with the length, so this ends after a few rounds).
  std::string out;
  std::uintmax_t docBytes = 0;
  for (int round = 0;; ++round) {
    std::map<std::string, std::string> values;
    for (const Size& s : sizes) values[s.key] = Megabytes(s.bytes + docBytes);
    std::string substituted;
    Fault fault;
    if (!Substitute(text, values, substituted, fault) || !Convert(substituted, out, fault)) {
      std::cerr << "docgen: " << argv[1] << ":" << fault.line << ": " << fault.message << "\n";
      return 1;
    }
    if (out.size() == docBytes) break;
    if (round == 8) {
      std::cerr << "docgen: the size figures do not settle\n";
      return 1;
    }
    docBytes = out.size();
  }

  if (!host::WriteWhole(argv[2], out)) {
    std::cerr << "docgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
