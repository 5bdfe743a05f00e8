// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/meaning.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace host {
namespace {

using nlohmann::json;

bool RoleOf(const std::string& name, MeaningRole& role) {
  static const std::pair<const char*, MeaningRole> kRoles[] = {
      {"dialog", MeaningRole::kDialog},   {"button", MeaningRole::kButton},
      {"textbox", MeaningRole::kTextbox}, {"list", MeaningRole::kList},
      {"option", MeaningRole::kOption},   {"value", MeaningRole::kValue},
      {"text", MeaningRole::kText},       {"table", MeaningRole::kTable},
      {"row", MeaningRole::kRow},         {"status", MeaningRole::kStatus}};
  for (const auto& [n, r] : kRoles)
    if (name == n) {
      role = r;
      return true;
    }
  return false;
}

std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

MeaningRect RectOf(const json& j) {
  auto it = j.find("rect");
  if (it == j.end() || !it->is_array() || it->size() != 4) return {};
  for (const json& v : *it)
    if (!v.is_number_integer()) return {};
  return {(*it)[0].get<int>(), (*it)[1].get<int>(), (*it)[2].get<int>(), (*it)[3].get<int>()};
}

std::vector<std::string> Texts(const json& j, const char* key) {
  std::vector<std::string> out;
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return out;
  for (const json& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

void Children(const json& j, std::vector<MeaningNode>& out);

bool NodeOf(const json& j, MeaningNode& n) {
  if (!j.is_object() || !RoleOf(Text(j, "role"), n.role)) return false;
  auto id = j.find("id");
  if (id != j.end() && id->is_number_unsigned()) n.id = id->get<uint32_t>();
  n.name = Text(j, "name");
  n.value = Text(j, "value");
  n.action = Text(j, "action");
  n.question = Text(j, "question");
  n.rect = RectOf(j);
  n.editing = Flag(j, "editing");
  n.insert = Flag(j, "insert");
  n.selected = Flag(j, "selected");
  auto cursor = j.find("cursor");
  if (cursor != j.end() && cursor->is_number_integer()) n.cursor = cursor->get<int>();
  n.columns = Texts(j, "columns");
  n.cells = Texts(j, "cells");
  Children(j, n.children);
  return true;
}

void Children(const json& j, std::vector<MeaningNode>& out) {
  auto it = j.find("children");
  if (it == j.end() || !it->is_array()) return;
  for (const json& c : *it) {
    MeaningNode n;
    if (NodeOf(c, n)) out.push_back(std::move(n));
  }
}

}  // namespace

bool ParseMeaning(std::string_view text, Meaning& out) {
  out = {};
  json j = json::parse(text, nullptr, false);
  if (!j.is_object() || Text(j, "role") != "screen") return false;
  out.name = Text(j, "name");
  out.text = Text(j, "mode") == "text";
  out.rect = RectOf(j);
  auto focus = j.find("focus");
  if (focus != j.end() && focus->is_number_unsigned()) out.focus = focus->get<uint32_t>();
  out.rows = Texts(j, "rows");
  Children(j, out.children);
  return true;
}

std::vector<std::vector<const MeaningNode*>> ReadingLines(const std::vector<MeaningNode>& nodes) {
  std::vector<const MeaningNode*> sorted;
  for (const MeaningNode& n : nodes) sorted.push_back(&n);
  std::stable_sort(sorted.begin(), sorted.end(), [](const MeaningNode* a, const MeaningNode* b) {
    return a->rect.y1 != b->rect.y1 ? a->rect.y1 < b->rect.y1 : a->rect.x1 < b->rect.x1;
  });
  std::vector<std::vector<const MeaningNode*>> lines;
  for (size_t i = 0; i < sorted.size();) {
    const MeaningNode* first = sorted[i];
    size_t j = i + 1;
    while (j < sorted.size() && sorted[j]->rect.y1 + sorted[j]->rect.y2 <= 2 * first->rect.y2) ++j;
    std::vector<const MeaningNode*> line(sorted.begin() + static_cast<long>(i),
                                         sorted.begin() + static_cast<long>(j));
    std::stable_sort(line.begin(), line.end(), [](const MeaningNode* a, const MeaningNode* b) {
      return a->rect.x1 < b->rect.x1;
    });
    lines.push_back(std::move(line));
    i = j;
  }
  return lines;
}

std::vector<const MeaningNode*> ReadingOrder(const std::vector<MeaningNode>& nodes) {
  std::vector<const MeaningNode*> out;
  for (const auto& line : ReadingLines(nodes)) out.insert(out.end(), line.begin(), line.end());
  return out;
}

const MeaningNode* NewestDialog(const Meaning& meaning) {
  for (auto it = meaning.children.rbegin(); it != meaning.children.rend(); ++it)
    if (it->role == MeaningRole::kDialog) return &*it;
  return nullptr;
}

}  // namespace host
