// Converts the documentation text of data/ (UTF-8, LF lines) into the file
// the disk ships: CP437 with CR LF lines. A character CP437 lacks stops the
// build with the line it stands on; the output appears whole or not at all.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "write_whole.h"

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
  for (std::size_t i = 0; i < text.size();) {
    char32_t u = pc::DecodeUtf8(text, i);
    if (u == '\n') {
      out += "\r\n";
      ++line;
      continue;
    }
    if (u == '\r') continue;  // a source saved with CR LF gives the same file
    int c = u < 32 || u == 127 ? -1 : pc::Cp437FromUnicode(u);
    if (c < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
      std::cerr << argv[1] << ":" << line << ": character " << code << " is not in code page 437\n";
      return 1;
    }
    out += static_cast<char>(c);
  }

  if (!WriteWhole(argv[2], out)) {
    std::cerr << "docgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
