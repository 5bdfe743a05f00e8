// SPDX-License-Identifier: GPL-2.0-or-later
// Compiles a sample evening of data/samples into an 81-byte data file.
//
//   samplegen INPUT.txt OUTPUT.ZEC
//
// The input has one item per line; blank lines and lines starting with '#'
// are skipped:
//   BIER size content       glass size (cl, 0..100) and alcohol (%, 0..100)
//   WEIN size content
//   KLAR size content
//   GROESSE cm              body size, 24..254
//   GEWICHT kg              weight, 24..254
//   GESCHLECHT M|W
//   H: beer wine spirits    glasses in hour H (1..24), 0..10 each
// Every item but the hours appears exactly once; hours not given stay 0.
// The file is written through a temporary file, so a failure leaves no
// half-written data file behind.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/write_whole.h"

namespace {

constexpr int kRecordSize = 81;

struct Failure {
  std::string message;
};

// A whole number from `word` within lo..hi, or a failure naming `what`.
int Number(const std::string& word, int lo, int hi, const std::string& what) {
  if (word.empty() || word.size() > 4 || word.find_first_not_of("0123456789") != std::string::npos)
    throw Failure{what + " is not a number: \"" + word + "\""};
  const int value = std::stoi(word);
  if (value < lo || value > hi)
    throw Failure{what + " " + word + " is outside " + std::to_string(lo) + ".." +
                  std::to_string(hi)};
  return value;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::array<uint8_t, kRecordSize> Compile(std::istream& in, const std::string& source) {
  std::array<uint8_t, kRecordSize> record{};
  std::map<std::string, int> seen;  // item -> line
  std::array<int, 25> hourLine{};
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    try {
      const std::string& key = words[0];
      auto expect = [&](size_t n) {
        if (words.size() != n)
          throw Failure{key + " takes " + std::to_string(n - 1) + " value(s), not " +
                        std::to_string(words.size() - 1)};
      };
      auto once = [&] {
        if (seen.count(key))
          throw Failure{key + " already given in line " + std::to_string(seen[key])};
        seen[key] = lineNo;
      };
      if (key.back() == ':') {
        const int hour = Number(key.substr(0, key.size() - 1), 1, 24, "hour");
        expect(4);
        if (hourLine[hour])
          throw Failure{"hour " + std::to_string(hour) + " already given in line " +
                        std::to_string(hourLine[hour])};
        hourLine[hour] = lineNo;
        for (int kind = 1; kind <= 3; ++kind)
          record[9 + 24 * (kind - 1) + (hour - 1)] =
              static_cast<uint8_t>(Number(words[kind], 0, 10, "glasses"));
      } else if (key == "BIER" || key == "WEIN" || key == "KLAR") {
        expect(3);
        once();
        const int row = key == "BIER" ? 0 : key == "WEIN" ? 1 : 2;
        record[3 * row] = static_cast<uint8_t>(Number(words[1], 0, 100, "glass size"));
        record[3 * row + 1] = static_cast<uint8_t>(Number(words[2], 0, 100, "alcohol content"));
      } else if (key == "GROESSE" || key == "GEWICHT") {
        expect(2);
        once();
        record[key == "GROESSE" ? 2 : 5] = static_cast<uint8_t>(
            Number(words[1], 24, 254, key == "GROESSE" ? "body size" : "weight"));
      } else if (key == "GESCHLECHT") {
        expect(2);
        once();
        if (words[1] != "M" && words[1] != "W")
          throw Failure{"GESCHLECHT is M or W, not \"" + words[1] + "\""};
        record[8] = words[1] == "W" ? 1 : 0;
      } else {
        throw Failure{"unknown item \"" + key + "\""};
      }
    } catch (const Failure& f) {
      throw Failure{source + ":" + std::to_string(lineNo) + ": " + f.message};
    }
  }
  // A read error (a directory, say) must not pass for a short input.
  if (in.bad()) throw Failure{"cannot read " + source};
  for (const char* key : {"BIER", "WEIN", "KLAR", "GROESSE", "GEWICHT", "GESCHLECHT"})
    if (!seen.count(key)) throw Failure{source + ": " + key + " is missing"};
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: samplegen INPUT.txt OUTPUT.ZEC\n";
    return 1;
  }
  const std::string source = argv[1], target = argv[2];
  std::ifstream in(source);
  if (!in) {
    std::cerr << "samplegen: cannot read " << source << "\n";
    return 1;
  }
  std::array<uint8_t, kRecordSize> record;
  try {
    record = Compile(in, source);
  } catch (const Failure& f) {
    std::cerr << "samplegen: " << f.message << "\n";
    return 1;
  }
  if (!host::WriteWhole(
          target, std::string_view(reinterpret_cast<const char*>(record.data()), kRecordSize))) {
    std::cerr << "samplegen: cannot write " << target << "\n";
    return 1;
  }
  return 0;
}
