// SPDX-License-Identifier: GPL-2.0-or-later
// DOS's date and time on the PC's clock, and the heap with its free-memory
// count.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/dos_internal.h"
#include "platform/host.h"

namespace pc::dos {
namespace {

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int64_t SecondsSincePowerOn() {
  return S().startSecond + static_cast<int64_t>(CurrentHost().Millis() / 1000);
}

long HeapCost(std::size_t size) { return static_cast<long>((size + 7) & ~std::size_t{7}); }

}  // namespace

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

Date GetDate() {
  int64_t days = S().startDay + SecondsSincePowerOn() / 86400;
  Date d{};
  CivilFromDays(days, d.year, d.month, d.day);
  d.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return d;
}

Time GetTime() {
  int64_t second = SecondsSincePowerOn() % 86400;
  Time t{};
  t.hour = static_cast<int>(second / 3600);
  t.minute = static_cast<int>(second / 60 % 60);
  t.second = static_cast<int>(second % 60);
  t.hundredths = static_cast<int>(CurrentHost().Millis() % 1000 / 10);
  return t;
}

void Now(uint16_t& time, uint16_t& date) {
  Date d = GetDate();
  Time t = GetTime();
  int year = std::clamp(d.year, 1980, 2107);
  date = static_cast<uint16_t>(((year - 1980) << 9) | (d.month << 5) | d.day);
  time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

void* GetMem(std::size_t size) {
  if (S().heapFree < 0 || size > static_cast<std::size_t>(S().heapFree)) return nullptr;
  long cost = HeapCost(size);
  if (cost > S().heapFree) return nullptr;
  void* block = S().heapBlocks.Take(size ? size : 1);
  if (!block) return nullptr;
  S().heapFree -= cost;
  return block;
}

void FreeMem(void* block, std::size_t size) {
  if (block && S().heapBlocks.Give(block)) S().heapFree += HeapCost(size);
}

HeapBlocks::~HeapBlocks() {
  while (first_) {
    Header* next = first_->next;
    std::free(first_);
    first_ = next;
  }
}

void* HeapBlocks::Take(std::size_t size) {
  if (size > SIZE_MAX - sizeof(Header)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!h) return nullptr;
  *h = {nullptr, first_, this};
  if (first_) first_->prev = h;
  first_ = h;
  return h + 1;
}

bool HeapBlocks::Give(void* block) {
  Header* h = static_cast<Header*>(block) - 1;
  if (h->owner != this) return false;
  (h->prev ? h->prev->next : first_) = h->next;
  if (h->next) h->next->prev = h->prev;
  h->owner = nullptr;
  std::free(h);
  return true;
}

long MemAvail() { return S().heapFree; }

}  // namespace pc::dos
