// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/view_screen.h"

#include "host/terminal/deliver.h"
#include "platform/mouse_host.h"

namespace host::terminal {

void ViewScreen::Hear(const std::vector<pc::semantics::Announcement>& announcements) {
  for (const pc::semantics::Announcement& a : announcements) {
    // The status line shows the status already, the frame the dialog.
    if (a.kind != "error" && a.kind != "question" && a.kind != "result") continue;
    notice_ = {a.text, a.kind != "result"};
    noticeAsks_ = a.kind == "question";
    askedSeen_ = false;
    changed_ = true;
  }
}

void ViewScreen::Tell(const std::string& line) {
  notice_ = {line, true};
  changed_ = true;
}

void ViewScreen::Refresh() {
  uint64_t count = pc::SemanticsChangeCount();
  if (count == seen_) return;
  seen_ = count;
  Meaning m;
  if (!ParseMeaning(pc::SemanticsJson(), m) || m == meaning_) return;
  meaning_ = std::move(m);
  navigator_.Update(meaning_);
  changed_ = true;
  // A question's line goes with the question, once it has been answered.
  const MeaningNode* dialog = NewestDialog(meaning_);
  bool asking = dialog && !dialog->question.empty();
  if (noticeAsks_ && asking) askedSeen_ = true;
  if (noticeAsks_ && askedSeen_ && !asking) {
    notice_ = {};
    noticeAsks_ = false;
  }
}

bool ViewScreen::Pending(int cols, int rows) {
  Refresh();
  return changed_ || cols != cols_ || rows != rows_;
}

std::string ViewScreen::Present(int cols, int rows) {
  Refresh();
  if (!changed_ && cols == cols_ && rows == rows_) return "";
  const Control* f = navigator_.Focused();
  shown_ = RenderView(meaning_, f ? f->id : 0, notice_, cols, rows);
  cols_ = cols;
  rows_ = rows;
  changed_ = false;
  return writer_.Render(shown_);
}

bool ViewScreen::Key(const InputEvent& e) {
  Refresh();
  const Control* f = navigator_.Focused();
  const uint32_t at = f ? f->id : 0;
  if (at != typedAt_) typed_ = false;  // the focus moved since
  if (e.kind == InputEvent::kChar && e.ch != U' ') {
    // Typed to the program (the calculator's digits, a field's text): Enter
    // and Space now go with the typing, until the focus moves.
    typed_ = true;
    typedAt_ = at;
    return false;
  }
  if (e.kind != InputEvent::kKey && e.kind != InputEvent::kChar) return false;
  if (e.ctrl || e.alt) return false;
  // A field being edited takes its cursor keys.
  const bool editing = f && f->editing;
  bool moved = false;
  if (e.key == "Tab") {
    moved = e.shift ? navigator_.Previous() : navigator_.Next();
  } else if ((e.key == "Left" || e.key == "Right") && !editing) {
    moved = e.key == "Left" ? navigator_.Previous() : navigator_.Next();
  } else if ((e.key == "Up" || e.key == "Down") && !editing && !Scrolls()) {
    moved = e.key == "Up" ? navigator_.Previous() : navigator_.Next();
  } else if ((e.key == "Enter" || e.kind == InputEvent::kChar) && !typed_) {
    Activation a = navigator_.Activate();
    // Without a mouse driver (RETROPC_MOUSE=none) nothing can be clicked:
    // the key is the program's.
    if (a.kind == Activation::kClick && !pc::mouse::Installed()) return false;
    if (a.kind == Activation::kClick) {
      Click(a.x, a.y);
      return true;
    }
    if (a.kind != Activation::kKeys) return false;
    for (const std::string& k : a.keys) {
      InputEvent key;
      key.kind = InputEvent::kChar;
      key.ch = static_cast<unsigned char>(k[0]);
      DeliverKey(key);
    }
    return true;
  } else {
    return false;
  }
  typed_ = false;
  if (moved) changed_ = true;
  return true;
}

bool ViewScreen::Scrolls() const {
  const MeaningNode* dialog = NewestDialog(meaning_);
  for (const MeaningNode& n : dialog ? dialog->children : meaning_.children)
    if (n.role == MeaningRole::kList ||
        (n.role == MeaningRole::kText && n.value.find('\n') != std::string::npos))
      return true;
  return false;
}

void ViewScreen::Mouse(const InputEvent& e) {
  if (e.kind != InputEvent::kMouse || !e.press || e.motion || e.button != 0) return;
  Refresh();
  const ViewPlace* p = shown_.PlaceAt(e.y - 1, e.x - 1);
  if (!p) return;
  // The title line's close box is out of reach while a dialog is open.
  bool known = false;
  for (const Control& c : navigator_.Controls()) known = known || c.id == p->id;
  if (!known && p->row == 0) return;
  if (navigator_.FocusAt(p->x, p->y)) changed_ = true;
  Click(p->x, p->y);
}

void ViewScreen::Click(int x, int y) { click_ = {true, x, y}; }

bool ViewScreen::ApplyClick() {
  // At a poll of the keyboard only, as an input script's click comes: a
  // pointer moved while the program asks the mouse where it is would have
  // it show the hover help of where the click lands.
  if (!click_.due || !pc::KeyboardPoll()) return false;
  click_.due = false;
  // Press and release together: the program reads the driver's counts.
  pc::mouse::HostMove(click_.x, click_.y);
  pc::mouse::HostButton(0, true);
  pc::mouse::HostButton(0, false);
  return true;
}

std::string ViewScreen::TakeSpokenFocus() {
  Refresh();
  const Control* f = navigator_.Focused();
  if (!f) {
    spokenAny_ = false;
    return "";
  }
  const MeaningNode* dialog = NewestDialog(meaning_);
  const uint32_t in = dialog ? dialog->id : 0;
  if (spokenAny_ && *f == spoken_ && in == spokenIn_) return "";
  bool sameControl = spokenAny_ && f->id == spoken_.id;
  bool newDialog = !spokenAny_ || in != spokenIn_;
  spoken_ = *f;
  spokenIn_ = in;
  spokenAny_ = true;
  // A field typed into says only its text: the typing is heard anyway.
  if (sameControl && f->editing && !newDialog) return "";
  // Coming into a dialog, its name first.
  return (newDialog && dialog ? dialog->name + ", " : "") + SpokenControl(*f);
}

std::string SpokenControl(const Control& c) {
  switch (c.role) {
    case MeaningRole::kTextbox:
      return c.name + ", Eingabefeld" + (c.value.empty() ? "" : ", " + c.value);
    case MeaningRole::kOption:
      return c.list + ", " + c.name + (c.selected ? ", ausgewählt" : "");
    default:
      return c.name + ", Schalter" +
             (c.action.empty() || c.action == c.name ? "" : ", " + c.action);
  }
}

}  // namespace host::terminal
