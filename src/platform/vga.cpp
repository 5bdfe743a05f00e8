// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace pc::vga {
namespace {

constexpr int kBytesPerLine = kWidth / 8;
constexpr uint32_t kTextMemoryBytes = kTextMemoryEnd - kTextMemory;
constexpr int kCellWidth = 9, kCellHeight = 16;

// Attribute controller registers past the 16 palette entries.
constexpr int kModeControl = 0x10;
constexpr int kOverscan = 0x11;
constexpr int kPlaneEnable = 0x12;
constexpr int kPanning = 0x13;
constexpr int kColourSelect = 0x14;

// Graphics controller registers; 6, miscellaneous, is only set by a mode's table.
constexpr int kSetReset = 0, kEnableSetReset = 1, kColourCompare = 2, kDataRotate = 3, kReadMap = 4,
              kGcMode = 5, kColourDontCare = 7, kBitMask = 8;
constexpr int kSeqMapMask = 2;

State& S() { return CurrentMachine().vga; }

// The DAC as a VGA BIOS loads it: the 64 EGA colours, then the rest of the
// standard 256-colour table (hue wheels at three intensities and saturations,
// the last eight black).
std::array<Rgb6, 256> MakeDefaultDac() {
  std::array<Rgb6, 256> dac{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int twoThirds, int oneThird) {
      return static_cast<uint8_t>(((i >> twoThirds) & 1) * 42 + ((i >> oneThird) & 1) * 21);
    };
    dac[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  // The 256-colour table from 64 on: the tail of its first wheels block.
  static const uint8_t kWheelLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int reg = 64; reg < 248; ++reg) {
    int block = (reg - 32) / 24, k = (reg - 32) % 24;
    const uint8_t* v = kWheelLevels[block];
    uint8_t lo = v[0], hi = v[4];
    Rgb6 c;
    if (k < 4) {
      c = {v[k], lo, hi};
    } else if (k < 8) {
      c = {hi, lo, v[8 - k]};
    } else if (k < 12) {
      c = {hi, v[k - 8], lo};
    } else if (k < 16) {
      c = {v[16 - k], hi, lo};
    } else if (k < 20) {
      c = {lo, hi, v[k - 16]};
    } else {
      c = {lo, v[24 - k], hi};
    }
    dac[reg] = c;
  }
  return dac;
}

const std::array<Rgb6, 256>& DefaultDac() {
  static const std::array<Rgb6, 256> dac = MakeDefaultDac();
  return dac;
}

constexpr uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void PutBda8(uint16_t offset, uint8_t value) { Poke(kBiosDataSegment, offset, value); }
void PutBda16(uint16_t offset, uint16_t value) { PokeW(kBiosDataSegment, offset, value); }
uint8_t Bda8(uint16_t offset) { return Peek(kBiosDataSegment, offset); }

uint8_t Bit(uint8_t value, int bit) { return ((value >> bit) & 1) ? 0xFF : 0x00; }

uint8_t RotateRight(uint8_t value, int count) {
  count &= 7;
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

uint8_t Alu(uint8_t data, uint8_t latch, int function) {
  switch (function) {
    case 1:
      return data & latch;
    case 2:
      return data | latch;
    case 3:
      return data ^ latch;
    default:
      return data;
  }
}

// The DAC register a logical colour selects: the attribute palette entry,
// with bits 4-7 from the colour select register as the hardware combines them.
int DacIndex(int logical) {
  const State& s = S();
  int index = s.attr[logical & 0x0F] & 0x3F;
  uint8_t select = s.attr[kColourSelect];
  if (s.attr[kModeControl] & 0x80) index = (index & 0x0F) | ((select & 0x03) << 4);
  index |= (select & 0x0C) << 4;
  return index & s.pelMask;
}

uint32_t ToPixel(Rgb6 c) {
  return (static_cast<uint32_t>(To8Bit(c.r)) << 16) | (static_cast<uint32_t>(To8Bit(c.g)) << 8) |
         To8Bit(c.b);
}

// A cursor shape given in the 8-line terms of the CGA is scaled into the
// 16-line cell, so that 0607h and 0708h both give the underline at lines 13-14.
void CursorLines(uint8_t start, uint8_t end, int& first, int& last) {
  first = start & 0x1F;
  last = end & 0x1F;
  if ((start & 0xE0) || (end & 0xE0) || last <= 3) return;
  if (first + 2 < last) {
    if (first > 2) first = 8;
    last = 15;
  } else {
    first = first - last + 14;
    last = 14;
  }
}

void RenderText(Frame& frame, bool blinkOn) {
  const State& s = S();
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = ToPixel(s.dac[DacIndex(i)]);
  const uint8_t* text = Ram() + kTextMemory;
  bool blink = s.attr[kModeControl] & 0x08;
  bool lineGraphics = s.attr[kModeControl] & 0x04;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      uint8_t code = text[(row * kTextColumns + col) * 2];
      uint8_t attribute = text[(row * kTextColumns + col) * 2 + 1];
      int fg = attribute & 0x0F;
      int bg = attribute >> 4;
      if (blink) {
        bg &= 0x07;
        if ((attribute & 0x80) && !blinkOn) fg = bg;
      }
      uint32_t fgPixel = colours[fg], bgPixel = colours[bg];
      bool repeatLast = lineGraphics && code >= 0xC0 && code <= 0xDF;
      const uint8_t* glyph = bios::Glyph8x16(code);
      for (int line = 0; line < kCellHeight; ++line) {
        uint32_t* out = &frame.pixels[(row * kCellHeight + line) * frame.width + col * kCellWidth];
        uint8_t bits = glyph[line];
        for (int k = 0; k < 8; ++k) out[k] = (bits & (0x80 >> k)) ? fgPixel : bgPixel;
        out[8] = (repeatLast && (bits & 1)) ? fgPixel : bgPixel;
      }
    }
  }
  if (!blinkOn || !CursorShown()) return;
  int col = Bda8(kCursorPosition), row = Bda8(kCursorPosition + 1);
  if (col >= kTextColumns || row >= kTextRows) return;
  int first, last;
  CursorLines(Bda8(kCursorShape + 1), Bda8(kCursorShape), first, last);
  uint8_t attribute = text[(row * kTextColumns + col) * 2 + 1];
  uint32_t pixel = colours[attribute & 0x0F];
  for (int line = first; line <= last && line < kCellHeight; ++line) {
    uint32_t* out = &frame.pixels[(row * kCellHeight + line) * frame.width + col * kCellWidth];
    for (int k = 0; k < kCellWidth; ++k) out[k] = pixel;
  }
}

// Each bit of a plane byte spread into its pixel's 4-bit lane, leftmost pixel lowest.
const std::array<uint32_t, 256>& Spread() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k)
        if (b & (0x80 >> k)) t[b] |= 1u << (4 * k);
    return t;
  }();
  return table;
}

void RenderGraphicsLines(const State& s, Frame& frame, int first, int count) {
  uint32_t colours[16];
  GraphicsColours(colours);
  const auto& spread = Spread();
  uint32_t* out = frame.pixels.data() + static_cast<std::size_t>(first) * kWidth;
  for (int offset = first * kBytesPerLine; offset < (first + count) * kBytesPerLine; ++offset) {
    uint32_t v = spread[s.planes[0][offset]] | (spread[s.planes[1][offset]] << 1) |
                 (spread[s.planes[2][offset]] << 2) | (spread[s.planes[3][offset]] << 3);
    for (int k = 0; k < 8; ++k) *out++ = colours[(v >> (4 * k)) & 0x0F];
  }
}

}  // namespace

// The BIOS data area bytes that the display shows: mode, cursor positions,
// cursor shape.
constexpr uint32_t kShownBdaStart = (kBiosDataSegment << 4) + kVideoMode;
constexpr uint32_t kShownBdaEnd = (kBiosDataSegment << 4) + kCursorShape + 2;

void Reset() {
  // The adapter's ports (attribute controller, sequencer, DAC, graphics
  // controller, CRT controller, input status) and its memory window; the
  // text memory and the BIOS data it shows are RAM it watches.
  for (PortDevice ports : {PortDevice{kAttributePort, kGraphicsDataPort, PortIn, PortOut},
                           PortDevice{kCrtIndexPort, kCrtDataPort, PortIn, PortOut},
                           PortDevice{kInputStatusPort, kInputStatusPort, PortIn, PortOut},
                           PortDevice{kMonoInputStatusPort, kMonoInputStatusPort, PortIn, PortOut}})
    AddPortDevice(ports);
  AddMemoryDevice(
      {kVideoWindow, kVideoWindowEnd,
       [](uint32_t offset) { return CpuRead(static_cast<uint16_t>(offset)); },
       [](uint32_t offset, uint8_t value) { CpuWrite(static_cast<uint16_t>(offset), value); }});
  WatchMemory({kTextMemory, kTextMemoryEnd, MarkChanged});
  WatchMemory({kShownBdaStart, kShownBdaEnd, MarkChanged});

  State& s = S();
  std::memset(s.latches, 0, sizeof s.latches);
  s.seqIndex = s.gcIndex = s.crtcIndex = 0;
  std::memset(s.crtc, 0, sizeof s.crtc);
  s.misc = 0x63;
  s.status = 0;
  s.dacWriteIndex = s.dacReadIndex = 0;
  s.dacWriteComponent = s.dacReadComponent = 0;
  s.dacReading = false;
  SetMode(kTextMode);
}

void SetMode(uint8_t mode) {
  bool clear = !(mode & 0x80);
  mode &= 0x7F;
  if (mode != kTextMode && mode != kGraphicsMode) return;
  State& s = S();
  bool text = mode == kTextMode;
  s.mode = mode;

  static const uint8_t kTextSeq[5] = {0x03, 0x00, 0x03, 0x00, 0x02};
  static const uint8_t kGraphicsSeq[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
  std::memcpy(s.seq, text ? kTextSeq : kGraphicsSeq, sizeof s.seq);
  static const uint8_t kTextGc[kGcRegisters] = {0, 0, 0, 0, 0, 0x10, 0x0E, 0x00, 0xFF};
  static const uint8_t kGraphicsGc[kGcRegisters] = {0, 0, 0, 0, 0, 0x00, 0x05, 0x0F, 0xFF};
  std::memcpy(s.gc, text ? kTextGc : kGraphicsGc, sizeof s.gc);

  std::memcpy(s.attr, kDefaultPalette, sizeof kDefaultPalette);
  s.attr[kModeControl] = text ? 0x0C : 0x01;
  s.attr[kOverscan] = 0;
  s.attr[kPlaneEnable] = 0x0F;
  s.attr[kPanning] = text ? 0x08 : 0x00;
  s.attr[kColourSelect] = 0;
  s.attrIndex = 0x20;
  s.attrData = false;

  const auto& dac = DefaultDac();
  std::copy(dac.begin(), dac.end(), s.dac);
  s.pelMask = 0xFF;

  s.crtc[0x0A] = 0x0D;
  s.crtc[0x0B] = 0x0E;

  if (clear) {
    std::memset(s.planes, 0, sizeof s.planes);
    // Cleared in graphics mode too: it then holds only what the BIOS writes.
    uint8_t* t = Ram() + kTextMemory;
    for (uint32_t i = 0; i < kTextMemoryBytes; i += 2) {
      t[i] = ' ';
      t[i + 1] = 0x07;
    }
  }

  PutBda8(kVideoMode, mode);
  PutBda16(kScreenColumns, kTextColumns);
  PutBda16(kPageBytes, text ? 0x1000 : 0x9600);
  PutBda16(kPageStart, 0);
  for (int i = 0; i < 16; ++i) PutBda8(static_cast<uint16_t>(kCursorPosition + i), 0);
  if (text) PutBda16(kCursorShape, 0x0607);
  PutBda8(kActivePage, 0);
  PutBda16(kCrtControllerPort, kCrtIndexPort);
  PutBda8(kLastRow, text ? kTextRows - 1 : 29);
  PutBda16(kCharacterHeight, 16);
  MarkChanged();
}

uint8_t Mode() { return S().mode; }

uint8_t CpuRead(uint16_t offset) {
  State& s = S();
  for (int p = 0; p < 4; ++p) s.latches[p] = s.planes[p][offset];
  if (!(s.gc[kGcMode] & 0x08)) return s.latches[s.gc[kReadMap] & 3];
  // Read mode 1: a bit is set where every plane that counts matches the compare colour.
  uint8_t result = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if (!((s.gc[kColourDontCare] >> p) & 1)) continue;
    result &= static_cast<uint8_t>(~(s.latches[p] ^ Bit(s.gc[kColourCompare], p)));
  }
  return result;
}

void CpuWrite(uint16_t offset, uint8_t value) {
  State& s = S();
  int writeMode = s.gc[kGcMode] & 3;
  int function = (s.gc[kDataRotate] >> 3) & 3;
  uint8_t rotated = RotateRight(value, s.gc[kDataRotate] & 7);
  uint8_t mask = s.gc[kBitMask];
  if (writeMode == 3) mask &= rotated;
  for (int p = 0; p < 4; ++p) {
    if (!((s.seq[kSeqMapMask] >> p) & 1)) continue;
    uint8_t latch = s.latches[p];
    if (writeMode == 1) {
      s.planes[p][offset] = latch;
      continue;
    }
    uint8_t data;
    if (writeMode == 0) {
      data = ((s.gc[kEnableSetReset] >> p) & 1) ? Bit(s.gc[kSetReset], p) : rotated;
    } else if (writeMode == 2) {
      data = Bit(value, p);
    } else {
      data = Bit(s.gc[kSetReset], p);
    }
    data = Alu(data, latch, function);
    s.planes[p][offset] = static_cast<uint8_t>((data & mask) | (latch & ~mask));
  }
  ++s.changes;
}

uint8_t PortIn(uint16_t port) {
  State& s = S();
  switch (port) {
    case 0x3C0:
      return s.attrIndex;
    case 0x3C1:
      return (s.attrIndex & 0x1F) < kAttributeRegisters ? s.attr[s.attrIndex & 0x1F] : 0;
    case 0x3C4:
      return s.seqIndex;
    case 0x3C5:
      return s.seqIndex < 5 ? s.seq[s.seqIndex] : 0;
    case 0x3C6:
      return s.pelMask;
    case 0x3C7:
      return s.dacReading ? 0x03 : 0x00;
    case 0x3C8:
      return s.dacWriteIndex;
    case 0x3C9: {
      const Rgb6& c = s.dac[s.dacReadIndex];
      uint8_t v = s.dacReadComponent == 0 ? c.r : s.dacReadComponent == 1 ? c.g : c.b;
      if (++s.dacReadComponent == 3) {
        s.dacReadComponent = 0;
        ++s.dacReadIndex;
      }
      return v;
    }
    case 0x3CA:
      return 0x00;
    case 0x3CC:
      return s.misc;
    case 0x3CE:
      return s.gcIndex;
    case 0x3CF:
      return s.gcIndex < kGcRegisters ? s.gc[s.gcIndex] : 0;
    case 0x3D4:
      return s.crtcIndex;
    case 0x3D5:
      return s.crtcIndex < sizeof s.crtc ? s.crtc[s.crtcIndex] : 0;
    case 0x3BA:
    case 0x3DA:
      // Reading the input status resets the attribute flip-flop. The retrace
      // bits toggle on every read so that a wait for them ends.
      s.attrData = false;
      s.status ^= 0x09;
      return s.status;
    default:
      UnhandledPort(port, false, 0xFF);
      return 0xFF;
  }
}

void PortOut(uint16_t port, uint8_t value) {
  State& s = S();
  switch (port) {
    case 0x3C0:
      if (!s.attrData) {
        bool wasOn = s.attrIndex & 0x20;
        s.attrIndex = value & 0x3F;
        if (wasOn != static_cast<bool>(value & 0x20)) MarkChanged();
      } else if ((s.attrIndex & 0x1F) < kAttributeRegisters) {
        s.attr[s.attrIndex & 0x1F] = value;
        MarkChanged();
      }
      s.attrData = !s.attrData;
      break;
    case 0x3C2:
      s.misc = value;
      break;
    case 0x3C4:
      s.seqIndex = value;
      break;
    case 0x3C5:
      if (s.seqIndex < 5) s.seq[s.seqIndex] = value;
      break;
    case 0x3C6:
      s.pelMask = value;
      MarkChanged();
      break;
    case 0x3C7:
      s.dacReadIndex = value;
      s.dacReadComponent = 0;
      s.dacReading = true;
      break;
    case 0x3C8:
      s.dacWriteIndex = value;
      s.dacWriteComponent = 0;
      s.dacReading = false;
      break;
    case 0x3C9:
      s.dacPending[s.dacWriteComponent] = value & 0x3F;
      if (++s.dacWriteComponent == 3) {
        s.dacWriteComponent = 0;
        SetDac(s.dacWriteIndex++, {s.dacPending[0], s.dacPending[1], s.dacPending[2]});
      }
      break;
    case 0x3CE:
      s.gcIndex = value;
      break;
    case 0x3CF:
      if (s.gcIndex < kGcRegisters) s.gc[s.gcIndex] = value;
      break;
    case 0x3D4:
      s.crtcIndex = value;
      break;
    case 0x3D5:
      if (s.crtcIndex < sizeof s.crtc) s.crtc[s.crtcIndex] = value;
      break;
    default:
      UnhandledPort(port, true, value);
      break;
  }
}

uint8_t* Plane(int plane) { return S().planes[plane & 3]; }

void SetPixel(int x, int y, uint8_t colour) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  State& s = S();
  int offset = y * kBytesPerLine + x / 8;
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  for (int p = 0; p < 4; ++p) {
    if ((colour >> p) & 1) {
      s.planes[p][offset] |= bit;
    } else {
      s.planes[p][offset] &= static_cast<uint8_t>(~bit);
    }
  }
  ++s.changes;
}

uint8_t GetPixel(int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  const State& s = S();
  int offset = y * kBytesPerLine + x / 8;
  int shift = 7 - (x & 7);
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p)
    colour |= static_cast<uint8_t>(((s.planes[p][offset] >> shift) & 1) << p);
  return colour;
}

bool DisplayOn() { return S().attrIndex & 0x20; }

uint8_t AttributePalette(int index) { return S().attr[index & 0x0F]; }

void SetAttributePalette(int index, uint8_t value) {
  S().attr[index & 0x0F] = value & 0x3F;
  MarkChanged();
}

Rgb6 Dac(int reg) { return S().dac[reg & 0xFF]; }

void SetDac(int reg, Rgb6 colour) {
  S().dac[reg & 0xFF] = {static_cast<uint8_t>(colour.r & 0x3F),
                         static_cast<uint8_t>(colour.g & 0x3F),
                         static_cast<uint8_t>(colour.b & 0x3F)};
  MarkChanged();
}

Rgb6 ShownColour(int logical) { return S().dac[DacIndex(logical)]; }

void SetCursorShape(uint8_t start, uint8_t end) {
  // Writes to the shown part of the BIOS data area count as changes by themselves.
  PutBda8(kCursorShape, end);
  PutBda8(kCursorShape + 1, start);
}

bool CursorShown() {
  if (S().mode != kTextMode) return false;
  uint8_t start = Bda8(kCursorShape + 1), end = Bda8(kCursorShape);
  return !(start & 0x20) && (start & 0x1F) <= (end & 0x1F);
}

uint64_t ChangeCount() { return S().changes; }
void MarkChanged() { ++S().changes; }

void Render(Frame& frame, bool blinkOn) {
  bool text = S().mode == kTextMode;
  frame.width = text ? kTextColumns * kCellWidth : kWidth;
  frame.height = text ? kTextRows * kCellHeight : kHeight;
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  if (!DisplayOn()) {
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
    return;
  }
  if (text) {
    RenderText(frame, blinkOn);
  } else {
    RenderGraphicsLines(S(), frame, 0, kHeight);
  }
}

void GraphicsColours(uint32_t colours[16]) {
  const State& s = S();
  uint8_t enable = s.attr[kPlaneEnable] & 0x0F;
  for (int i = 0; i < 16; ++i) colours[i] = ToPixel(s.dac[DacIndex(i & enable)]);
}

void RenderLines(Frame& frame, int first, int count) {
  first = std::clamp(first, 0, kHeight);
  count = std::clamp(count, 0, kHeight - first);
  if (S().mode == kTextMode || !DisplayOn() || frame.width != kWidth || frame.height != kHeight ||
      frame.pixels.size() != static_cast<std::size_t>(kWidth) * kHeight)
    return;
  RenderGraphicsLines(S(), frame, first, count);
}

}  // namespace pc::vga
