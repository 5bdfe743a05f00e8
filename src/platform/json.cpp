// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/json.h"

namespace pc::json {

std::string Line(const Json& value) {
  // Texts reach here converted from CP437, so they are valid UTF-8; replace
  // rather than throw should one ever not be.
  std::string compact = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(compact.size() + compact.size() / 4);
  bool inString = false, escaped = false;
  for (char c : compact) {
    out += c;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ',' || c == ':') {
      out += ' ';
    }
  }
  return out;
}

std::string Tall(const Json& object) {
  std::string out = "{";
  const char* between = "";
  for (const auto& [key, value] : object.items()) {
    out += between + Line(key) + ": ";
    between = ",\n ";
    if (!value.is_array()) {
      out += Line(value);
      continue;
    }
    out += "[\n  ";
    const char* next = "";
    for (const Json& element : value) {
      out += next + Line(element);
      next = ",\n  ";
    }
    out += "]";
  }
  return out + "}";
}

}  // namespace pc::json
