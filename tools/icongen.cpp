// SPDX-License-Identifier: GPL-2.0-or-later
// Compiles the icon art (data/icons.txt) into ZECHOMAT.ICN.
//
// The art file is text. Lines starting with '#' and blank lines are comments.
//   colour C N [words]   the character C stands for logical colour N (0..15)
//   icon NAME            a picture named NAME (1..8 characters), followed by
//                        30 rows of 30 colour characters, top row first
// Each icon becomes a 459-byte record: the name's length, 8 name bytes (unused
// ones 0), and 450 bitmap bytes as 15 vertical strips of two columns, the byte
// of column pair k and row j at 9 + 30 (k - 1) + (j - 1), left column in the
// high nibble.
//
// Usage: icongen ART OUTPUT. Any fault in the art names its line, writes no
// output and ends with status 1.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/write_whole.h"

namespace {

constexpr int kSize = 30;
constexpr int kNameMax = 8;
constexpr int kRecordSize = 459;

struct Icon {
  std::string name;
  int line = 0;
  std::vector<std::string> rows;
};

struct Art {
  std::array<int, 256> colourOf;
  std::vector<Icon> icons;
  Art() { colourOf.fill(-1); }
};

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool StartsWord(const std::string& line, const std::string& word) {
  return line.compare(0, word.size(), word) == 0 &&
         (line.size() == word.size() || line[word.size()] == ' ');
}

bool IsComment(const std::string& line) { return line.empty() || line[0] == '#'; }

bool Fail(const std::string& file, int line, const std::string& message, std::string& error) {
  error = file + ":" + std::to_string(line) + ": " + message;
  return false;
}

bool ParseColour(const std::string& file, int n, const std::string& line, Art& art,
                 std::string& error) {
  std::istringstream in(line.substr(6));
  std::string ch, number;
  in >> ch >> number;
  if (ch.size() != 1 || ch[0] == '#' || static_cast<unsigned char>(ch[0]) > 126)
    return Fail(file, n, "a colour needs one printable ASCII character other than '#'", error);
  int value = -1;
  try {
    std::size_t used = 0;
    value = std::stoi(number, &used);
    if (used != number.size()) value = -1;
  } catch (...) {
    value = -1;
  }
  if (value < 0 || value > 15)
    return Fail(file, n, "colour '" + ch + "' needs a number from 0 to 15", error);
  auto c = static_cast<unsigned char>(ch[0]);
  if (art.colourOf[c] >= 0) return Fail(file, n, "colour '" + ch + "' is defined twice", error);
  art.colourOf[c] = value;
  return true;
}

bool ParseIconName(const std::string& file, int n, const std::string& line, Icon& icon,
                   std::string& error) {
  std::istringstream in(line.substr(4));
  std::string name, extra;
  in >> name >> extra;
  if (name.empty()) return Fail(file, n, "icon without a name", error);
  if (!extra.empty()) return Fail(file, n, "an icon name has no blanks", error);
  if (name.size() > kNameMax)
    return Fail(
        file, n,
        "icon name \"" + name + "\" is longer than " + std::to_string(kNameMax) + " characters",
        error);
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126)
      return Fail(file, n, "icon name \"" + name + "\" is not printable ASCII", error);
  }
  icon.name = name;
  icon.line = n;
  return true;
}

bool ParseRow(const std::string& file, int n, const std::string& row, const Art& art,
              const Icon& icon, std::string& error) {
  if (static_cast<int>(row.size()) != kSize)
    return Fail(file, n,
                "row " + std::to_string(icon.rows.size() + 1) + " of icon " + icon.name + " has " +
                    std::to_string(row.size()) + " pixels, expected " + std::to_string(kSize),
                error);
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (art.colourOf[static_cast<unsigned char>(row[i])] < 0)
      return Fail(file, n,
                  "unknown colour character '" + std::string(1, row[i]) + "' in column " +
                      std::to_string(i + 1) + " of icon " + icon.name,
                  error);
  }
  return true;
}

bool ParseArt(const std::string& file, std::istream& in, Art& art, std::string& error) {
  std::string raw;
  int n = 0;
  Icon* open = nullptr;  // the icon whose rows are being read
  auto tooFewRows = [&](int line) {
    return Fail(file, line,
                "icon " + open->name + " has " + std::to_string(open->rows.size()) +
                    " rows, expected " + std::to_string(kSize),
                error);
  };
  while (std::getline(in, raw)) {
    ++n;
    std::string line = Trimmed(raw);
    if (open != nullptr) {
      if (IsComment(line) || StartsWord(line, "icon") || StartsWord(line, "colour"))
        return tooFewRows(n);
      if (!ParseRow(file, n, line, art, *open, error)) return false;
      open->rows.push_back(line);
      if (static_cast<int>(open->rows.size()) == kSize) open = nullptr;
      continue;
    }
    if (IsComment(line)) continue;
    if (StartsWord(line, "colour")) {
      if (!ParseColour(file, n, line, art, error)) return false;
    } else if (StartsWord(line, "icon")) {
      Icon icon;
      if (!ParseIconName(file, n, line, icon, error)) return false;
      art.icons.push_back(icon);
      open = &art.icons.back();
    } else if (!art.icons.empty() && static_cast<int>(line.size()) == kSize) {
      return Fail(file, n, "icon " + art.icons.back().name + " has more than 30 rows", error);
    } else {
      return Fail(file, n, "expected \"icon NAME\" or \"colour C N\"", error);
    }
  }
  if (open != nullptr) return tooFewRows(n + 1);
  if (art.icons.empty()) return Fail(file, n, "no icons", error);
  return true;
}

std::array<unsigned char, kRecordSize> Record(const Art& art, const Icon& icon) {
  std::array<unsigned char, kRecordSize> r{};
  r[0] = static_cast<unsigned char>(icon.name.size());
  for (std::size_t i = 0; i < icon.name.size(); ++i) r[1 + i] = icon.name[i];
  for (int k = 1; k <= kSize / 2; ++k) {
    for (int j = 1; j <= kSize; ++j) {
      const std::string& row = icon.rows[j - 1];
      int left = art.colourOf[static_cast<unsigned char>(row[2 * k - 2])];
      int right = art.colourOf[static_cast<unsigned char>(row[2 * k - 1])];
      r[9 + 30 * (k - 1) + (j - 1)] = static_cast<unsigned char>(left << 4 | right);
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: icongen ART OUTPUT\n";
    return 1;
  }
  std::string artPath = argv[1], outPath = argv[2];
  std::ifstream in(artPath);
  if (!in) {
    std::cerr << "icongen: cannot read " << artPath << "\n";
    return 1;
  }
  Art art;
  std::string error;
  if (!ParseArt(artPath, in, art, error)) {
    std::cerr << "icongen: " << error << "\n";
    return 1;
  }

  std::string bytes;
  for (const Icon& icon : art.icons) {
    auto record = Record(art, icon);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  if (!host::WriteWhole(outPath, bytes)) {
    std::cerr << "icongen: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}
