// SPDX-License-Identifier: GPL-2.0-or-later
// Compiles the lexicon's text (data/lexicon.txt) into ZECHOMAT.LEX.
//
// The text is UTF-8 and holds articles:
//   @article KEY        begins the article KEY (letters, digits, '-' and '_');
//                       the first article is the index and becomes line 1
//   any other line      one line of the current article, at most 67 characters
//   ... {KEY}           at the end of a line with text: the line links to
//                       article KEY; the mark is not part of the text
// Lines starting with '#' are comments; blank lines are blank lexicon lines,
// those at the end of an article included.
//
// What a reader would trip over is refused:
//   - an article begins with a blank line, its heading and a line that
//     underlines the heading with '-' or '=' from the same column to exactly
//     its last character, and it ends with a blank line: the viewer shows
//     one line past an article's end, and the lines after a short article,
//     so a blank line stands between the article and the next heading;
//   - a link line names its target: it holds the target's heading;
//   - the index links to every article; every other article links to a
//     related one, and each such link is answered by one back.
//
// Each line becomes a 73-byte record: the text in CP437 padded with blanks to
// 67 bytes, then ArticleStart, ArticleLines and LinkTarget (the first line of
// the linked article) as little-endian 16-bit numbers.
//
// Usage: lexgen TEXT OUTPUT. Any fault names its source line, writes no
// output and ends with status 1.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/write_whole.h"
#include "platform/cp437.h"

namespace {

constexpr int kTextSize = 67;
constexpr int kMaxLines = 65535;

struct Line {
  std::string text;  // CP437
  std::string link;  // key of the linked article, or empty
  int source = 0;    // line of the source text
};

struct Article {
  std::string key;
  int source = 0;
  std::vector<Line> lines;
  int start = 0;        // its first lexicon line
  std::string heading;  // CP437, without the blanks around it
};

struct Failure {
  int line;
  std::string message;
};

bool ValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// UTF-8 to CP437; false for bad UTF-8, control characters or characters CP437 lacks.
bool ToCp437(const std::string& utf8, std::string& out, std::string& bad) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const char32_t u = pc::DecodeUtf8(utf8, i);
    const int code = u == 0xFFFD ? -1 : pc::Cp437FromUnicode(u);
    if (code < 32 || code == 127) {
      bad = utf8.substr(at, i - at);
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}

bool Parse(std::istream& in, std::vector<Article>& articles, Failure& failure) {
  std::string raw;
  int n = 0;
  std::set<std::string> keys;
  while (std::getline(in, raw)) {
    ++n;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!raw.empty() && raw[0] == '#') continue;
    if (raw.rfind("@article", 0) == 0) {
      std::string key = raw.substr(8);
      if (key.empty() || key[0] != ' ' || !ValidKey(key.substr(1))) {
        failure = {n, "expected \"@article KEY\" with a key of letters, digits, '-' or '_'"};
        return false;
      }
      key = key.substr(1);
      if (!keys.insert(key).second) {
        failure = {n, "article \"" + key + "\" is defined twice"};
        return false;
      }
      articles.push_back({key, n, {}, 0, ""});
      continue;
    }
    if (articles.empty()) {
      if (Blank(raw)) continue;
      failure = {n, "text before the first \"@article\""};
      return false;
    }
    Line line{"", "", n};
    std::string body = raw;
    if (!body.empty() && body.back() == '}') {
      const std::size_t open = body.rfind('{');
      if (open == std::string::npos) {
        failure = {n, "link mark without '{'"};
        return false;
      }
      line.link = body.substr(open + 1, body.size() - open - 2);
      if (!ValidKey(line.link)) {
        failure = {n, "link mark \"" + body.substr(open) + "\" does not name an article key"};
        return false;
      }
      body.erase(open);
      while (!body.empty() && body.back() == ' ') body.pop_back();
      // A blank link is invisible on the screen: nobody would find it.
      if (Blank(body)) {
        failure = {n, "link mark on a line without text"};
        return false;
      }
    }
    std::string bad;
    if (!ToCp437(body, line.text, bad)) {
      failure = {n, "character \"" + bad + "\" has no place in code page 437 or is a control"};
      return false;
    }
    if (static_cast<int>(line.text.size()) > kTextSize) {
      failure = {n, "line has " + std::to_string(line.text.size()) + " characters, at most " +
                        std::to_string(kTextSize) + " fit"};
      return false;
    }
    articles.back().lines.push_back(line);
  }
  if (articles.empty()) {
    failure = {n, "no article: the index must come first"};
    return false;
  }
  return true;
}

// The blank line, the heading and its underline that begin the article, and
// the blank line that ends it.
bool CheckShape(Article& a, Failure& failure) {
  const std::string name = "article \"" + a.key + "\"";
  bool empty = true;
  for (const Line& l : a.lines) empty = empty && Blank(l.text);
  if (empty) {
    failure = {a.source, name + " has no lines"};
    return false;
  }
  if (!Blank(a.lines[0].text) || !a.lines[0].link.empty()) {
    failure = {a.lines[0].source, name + " must begin with a blank line"};
    return false;
  }
  if (a.lines.size() < 2 || Blank(a.lines[1].text)) {
    failure = {a.lines.size() < 2 ? a.lines[0].source : a.lines[1].source,
               name + " must begin with a blank line and its heading"};
    return false;
  }
  const Line& heading = a.lines[1];
  if (!heading.link.empty()) {
    failure = {heading.source, "the heading of " + name + " is a link"};
    return false;
  }
  a.heading = Trimmed(heading.text);
  const std::size_t column = heading.text.find_first_not_of(' ');
  const std::string expected = std::string(column, ' ');
  bool underlined = a.lines.size() > 2 && a.lines[2].link.empty();
  if (underlined) {
    const std::string under = a.lines[2].text.substr(0, a.lines[2].text.find_last_not_of(' ') + 1);
    const char mark = under.size() > column ? under[column] : ' ';
    underlined = (mark == '-' || mark == '=') &&
                 under == expected + std::string(a.heading.size(), mark);
  }
  if (!underlined) {
    failure = {a.lines.size() > 2 ? a.lines[2].source : heading.source,
               "the heading of " + name + " is not underlined with " +
                   std::to_string(a.heading.size()) + " '-' or '=' from its column " +
                   std::to_string(column + 1)};
    return false;
  }
  const Line& last = a.lines.back();
  if (a.lines.size() < 4 || !Blank(last.text)) {
    failure = {last.source, name + " does not end with a blank line"};
    return false;
  }
  return true;
}

bool Resolve(std::vector<Article>& articles, Failure& failure) {
  std::map<std::string, const Article*> byKey;
  int next = 1;
  for (Article& a : articles) {
    if (!CheckShape(a, failure)) return false;
    a.start = next;
    next += static_cast<int>(a.lines.size());
    if (next - 1 > kMaxLines) {
      failure = {a.source, "the lexicon grows beyond " + std::to_string(kMaxLines) + " lines"};
      return false;
    }
    byKey[a.key] = &a;
  }
  const Article& index = articles[0];
  // links[a][b]: the first line of a that links to b.
  std::map<std::string, std::map<std::string, int>> links;
  for (const Article& a : articles)
    for (const Line& l : a.lines) {
      if (l.link.empty()) continue;
      const auto target = byKey.find(l.link);
      if (target == byKey.end()) {
        failure = {l.source, "link to unknown article \"" + l.link + "\""};
        return false;
      }
      if (l.text.find(target->second->heading) == std::string::npos) {
        failure = {l.source, "the link to \"" + l.link + "\" does not name it: the line lacks " +
                                 "its heading \"" + target->second->heading + "\""};
        return false;
      }
      links[a.key].emplace(l.link, l.source);
    }
  for (const Article& a : articles) {
    if (&a == &index) continue;
    if (!links[index.key].count(a.key)) {
      failure = {a.source, "article \"" + a.key + "\" is not linked from the index \"" +
                               index.key + "\""};
      return false;
    }
    bool related = false;
    for (const auto& [target, line] : links[a.key]) {
      if (target == index.key || target == a.key) continue;
      related = true;
      if (!links[target].count(a.key)) {
        failure = {line, "article \"" + target + "\" does not link back to \"" + a.key + "\""};
        return false;
      }
    }
    if (!related) {
      failure = {a.source, "article \"" + a.key + "\" links to no related article"};
      return false;
    }
  }
  return true;
}

void PutWord(std::string& record, int value) {
  record += static_cast<char>(value & 0xFF);
  record += static_cast<char>(value >> 8 & 0xFF);
}

std::string Records(const std::vector<Article>& articles) {
  std::map<std::string, int> startOf;
  for (const Article& a : articles) startOf[a.key] = a.start;
  std::string out;
  for (const Article& a : articles)
    for (const Line& l : a.lines) {
      std::string record = l.text;
      record.resize(kTextSize, ' ');
      PutWord(record, a.start);
      PutWord(record, static_cast<int>(a.lines.size()));
      PutWord(record, l.link.empty() ? 0 : startOf.at(l.link));
      out += record;
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lexgen TEXT OUTPUT\n";
    return 1;
  }
  const std::string textPath = argv[1], outPath = argv[2];
  std::ifstream in(textPath, std::ios::binary);
  if (!in) {
    std::cerr << "lexgen: cannot read " << textPath << "\n";
    return 1;
  }
  std::vector<Article> articles;
  Failure failure;
  if (!Parse(in, articles, failure) || !Resolve(articles, failure)) {
    std::cerr << "lexgen: " << textPath << ":" << failure.line << ": " << failure.message << "\n";
    return 1;
  }

  if (!host::WriteWhole(outPath, Records(articles))) {
    std::cerr << "lexgen: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}
