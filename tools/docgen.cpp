// Converts the documentation text of data/ (UTF-8, LF lines) into the file
// the disk ships: CP437 with CR LF lines. INSTALL prints every line after a
// margin of four blanks, so a line of more than 76 characters would wrap on
// an 80-column printer. A character CP437 lacks or a line too long stops the
// build with the line it stands on; the output appears whole or not at all.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/write_whole.h"
#include "platform/cp437.h"

namespace {

constexpr int kPrinterColumns = 80;
constexpr int kMargin = 4;  // the blanks INSTALL prints before each line
constexpr int kMaxLine = kPrinterColumns - kMargin;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: docgen INPUT.txt OUTPUT.DOC\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "docgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  const std::string text = source.str();

  std::string out;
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
      std::cerr << "docgen: " << argv[1] << ":" << line << ": character " << code
                << " is not in code page 437\n";
      return 1;
    }
    if (++column > kMaxLine) {
      std::cerr << "docgen: " << argv[1] << ":" << line << ": line has more than " << kMaxLine
                << " characters; with the printer's margin of " << kMargin
                << " it would not fit " << kPrinterColumns << " columns\n";
      return 1;
    }
    out += static_cast<char>(c);
  }

  if (!host::WriteWhole(argv[2], out)) {
    std::cerr << "docgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
