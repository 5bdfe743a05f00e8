// SPDX-License-Identifier: GPL-2.0-or-later
// The JSON documents the PC writes (trace lines, machine state, text screen):
// ordered nlohmann-json values written in one layout, a blank after every
// colon and comma outside strings: {"op": "exit", "code": 0}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pc::json {

using Json = nlohmann::ordered_json;

// `value` on one line.
std::string Line(const Json& value);
// The object `object` with each member on a line of its own and the elements
// of its arrays one per line, indented.
std::string Tall(const Json& object);

}  // namespace pc::json
