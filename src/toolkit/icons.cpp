// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/icons.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/pc.h"
#include "toolkit/draw.h"

namespace {

constexpr int kNameMax = 8;
constexpr int kBitmapOffset = 9;

struct IconNode {
  uint8_t record[kIconRecordSize];
  IconNode* next;
};

// The icon set: built once at start and kept for the whole run.
struct IconsState {
  IconNode* iconSet = nullptr;
};
IconNode*& IconSet() { return pc::ProgramMemory<IconsState>().iconSet; }

bool NameIs(const IconNode& node, std::string_view name) {
  int length = node.record[0];
  return length <= kNameMax && length == static_cast<int>(name.size()) &&
         std::memcmp(node.record + 1, name.data(), name.size()) == 0;
}

}  // namespace

void ReleaseIcons() {
  while (IconSet() != nullptr) {
    IconNode* next = IconSet()->next;
    pc::dos::FreeMem(IconSet(), sizeof(IconNode));
    IconSet() = next;
  }
}

bool LoadIcons(std::string_view fileName) {
  ReleaseIcons();
  IconNode** tail = &IconSet();
  pc::dos::RecordFile file;
  if (!file.Reset(fileName, kIconRecordSize)) return false;
  uint8_t record[kIconRecordSize];
  while (!file.Eof()) {
    if (!file.ReadRecord(record)) {
      file.Close();
      return false;
    }
    // Without a heap block for it the set cannot be complete.
    void* block = pc::dos::GetMem(sizeof(IconNode));
    if (block == nullptr) {
      file.Close();
      return false;
    }
    auto* node = new (block) IconNode;
    std::memcpy(node->record, record, kIconRecordSize);
    node->next = nullptr;
    *tail = node;
    tail = &node->next;
  }
  file.Close();
  return true;
}

void DrawIcon(std::string_view name, int x, int y, int framed) {
  if (framed != 0) DrawPanel(0, 8, 8, x, y, x + 31, y + 31, "");
  // An empty set (a 0-byte icon file) has no picture to fall back on: the frame stays empty.
  if (IconSet() == nullptr) return;
  const IconNode* icon = IconSet();
  while (!NameIs(*icon, name) && icon->next != nullptr) icon = icon->next;

  const uint8_t* bitmap = icon->record + kBitmapOffset;
  for (int i = 1; i <= 30; ++i) {
    int pair = (i + 1) / 2;
    for (int j = 1; j <= 30; ++j) {
      uint8_t b = bitmap[30 * (pair - 1) + (j - 1)];
      int colour = (i % 2 == 1) ? b >> 4 : b & 0x0F;
      pc::graph::PutPixel(x + i, y + j, colour);
    }
  }
}

int IconCount() {
  int n = 0;
  for (const IconNode* node = IconSet(); node != nullptr; node = node->next) ++n;
  return n;
}
