// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/navigator.h"

#include <algorithm>

namespace host {
namespace {

// Ids of the answers the navigator adds to a question that has no buttons:
// out of the PC's range, stable while the question stands.
constexpr uint32_t kAnswerIds = 0x80000000u;
// Openers remembered for dialogs that may come back; the PC numbers its
// nodes upwards, so the smallest ids are the oldest.
constexpr size_t kOpenersKept = 64;

bool Contains(const std::string& text, const char* word) {
  std::string lower = text;
  // ASCII only: the words looked for are ASCII but for "ß", which has no case.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find(word) != std::string::npos;
}

// A control whose work ends the program or closes the window it is in.
bool EndsOrCloses(const Control& c) {
  for (const std::string* t : {&c.action, &c.name})
    for (const char* word : {"beenden", "schließen", "ausschalten"})
      if (Contains(*t, word)) return true;
  return false;
}

void Collect(const std::vector<MeaningNode>& nodes, std::vector<Control>& out) {
  for (const MeaningNode* n : ReadingOrder(nodes)) {
    Control c;
    c.id = n->id;
    c.role = n->role;
    c.name = n->name;
    c.rect = n->rect;
    switch (n->role) {
      case MeaningRole::kButton:
        c.action = n->action;
        out.push_back(std::move(c));
        break;
      case MeaningRole::kTextbox:
        c.value = n->value;
        c.editing = n->editing;
        out.push_back(std::move(c));
        break;
      case MeaningRole::kList: {
        if (n->children.empty()) break;
        auto row = std::find_if(n->children.begin(), n->children.end(),
                                [](const MeaningNode& o) { return o.selected; });
        const MeaningNode& o = row != n->children.end() ? *row : n->children.front();
        c.id = o.id;
        c.role = MeaningRole::kOption;
        c.name = o.name;
        c.list = n->name;
        c.rect = o.rect;
        c.selected = o.selected;
        out.push_back(std::move(c));
        break;
      }
      default:
        break;
    }
  }
}

// A question of the text screen (INSTALL's), answered by J or N, as two
// controls side by side in its first cell.
void Answers(const MeaningNode& question, std::vector<Control>& out) {
  const char* names[2] = {"Ja", "Nein"};
  for (uint32_t i = 0; i < 2; ++i) {
    Control c;
    c.id = kAnswerIds | (question.id << 1) | i;
    c.name = names[i];
    c.key = std::string(1, names[i][0]);
    int x = question.rect.x1 + static_cast<int>(i);
    c.rect = {x, question.rect.y1, x, question.rect.y2};
    out.push_back(std::move(c));
  }
}

}  // namespace

bool Navigator::Update(const Meaning& meaning) {
  const bool had = focus_ >= 0;
  const Control before = had ? controls_[focus_] : Control{};

  const MeaningNode* dialog = NewestDialog(meaning);
  std::vector<uint32_t> open;
  for (const MeaningNode& n : meaning.children)
    if (n.role == MeaningRole::kDialog) open.push_back(n.id);
  auto isOpen = [&](uint32_t id) { return std::find(open.begin(), open.end(), id) != open.end(); };
  const bool fresh =
      dialog && std::find(dialogs_.begin(), dialogs_.end(), dialog->id) == dialogs_.end();
  // The dialog the focus was in went: back to the control that opened it.
  // A dialog painted over for a while keeps its opener for when it returns.
  uint32_t back = 0;
  if (dialog_ && !isOpen(dialog_)) {
    auto o = opener_.find(dialog_);
    if (o != opener_.end()) back = o->second;
  }
  if (fresh && had) opener_.emplace(dialog->id, before.id);
  while (opener_.size() > kOpenersKept) opener_.erase(opener_.begin());  // the oldest ids
  dialogs_ = std::move(open);

  text_ = meaning.text;
  dialog_ = dialog ? dialog->id : 0;
  controls_.clear();
  Collect(dialog ? dialog->children : meaning.children, controls_);
  if (dialog && meaning.text && !dialog->question.empty() && controls_.empty())
    Answers(*dialog, controls_);

  int target = -1;
  // The program moved its focus to a control: a field it edits, a row it
  // selected.
  if (meaning.focus != programFocus_ && meaning.focus != 0) target = IndexOf(meaning.focus);
  programFocus_ = meaning.focus;
  if (target < 0 && back) target = IndexOf(back);
  if (target < 0 && fresh) target = Default();
  if (target < 0 && had) target = IndexOf(before.id);
  // A list's row: the list itself may have moved its selection.
  if (target < 0 && had && before.role == MeaningRole::kOption)
    for (size_t i = 0; i < controls_.size() && target < 0; ++i)
      if (controls_[i].role == MeaningRole::kOption && controls_[i].list == before.list)
        target = static_cast<int>(i);
  if (target < 0) target = Default();
  focus_ = target;

  const Control* now = Focused();
  if (!now) return had;
  return !had || !(*now == before);
}

bool Navigator::Next() {
  if (controls_.empty()) return false;
  int n = static_cast<int>(controls_.size());
  int was = focus_;
  focus_ = focus_ < 0 ? Default() : (focus_ + 1) % n;
  return focus_ != was;
}

bool Navigator::Previous() {
  if (controls_.empty()) return false;
  int n = static_cast<int>(controls_.size());
  int was = focus_;
  focus_ = focus_ < 0 ? Default() : (focus_ + n - 1) % n;
  return focus_ != was;
}

bool Navigator::FocusAt(int x, int y) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    const MeaningRect& r = controls_[i].rect;
    if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) {
      focus_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

const Control* Navigator::Focused() const {
  return focus_ >= 0 && focus_ < static_cast<int>(controls_.size()) ? &controls_[focus_] : nullptr;
}

Activation Navigator::Activate() const {
  Activation a;
  const Control* c = Focused();
  if (!c) return a;
  if (!c->key.empty()) {
    a.kind = Activation::kKeys;
    a.keys = {c->key};
    return a;
  }
  if (c->editing) {
    a.kind = Activation::kType;
    return a;
  }
  // The text screen has no pointer to click with; a selected row takes the
  // program's own Enter.
  if (text_ || (c->role == MeaningRole::kOption && c->selected)) return a;
  a.kind = Activation::kClick;
  a.x = (c->rect.x1 + c->rect.x2) / 2;
  a.y = (c->rect.y1 + c->rect.y2) / 2;
  return a;
}

int Navigator::IndexOf(uint32_t id) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].id == id) return static_cast<int>(i);
  return -1;
}

int Navigator::Default() const {
  if (controls_.empty()) return -1;
  for (size_t i = 0; i < controls_.size(); ++i)
    if (!EndsOrCloses(controls_[i])) return static_cast<int>(i);
  return 0;
}

}  // namespace host
