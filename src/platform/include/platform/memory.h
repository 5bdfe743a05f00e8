// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's address space and I/O ports, as the programs see them: the BIOS
// data area, the memory windows, the text screen and the video modes.
#pragma once

#include <cstdint>

namespace pc {

// BIOS data area (segment 0040h).
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kKeyboardStatus = 0x0017;      // the bits below
inline constexpr uint16_t kKeyboardHeldStatus = 0x0018;  // kLeftCtrlBit, kLeftAltBit
inline constexpr uint16_t kKeyboardHead = 0x001A;
inline constexpr uint16_t kKeyboardTail = 0x001C;
inline constexpr uint16_t kKeyboardBuffer = 0x001E;  // 16 words, to 003Dh
inline constexpr uint16_t kKeyboardBufferEnd = 0x003E;
inline constexpr uint16_t kVideoMode = 0x0049;
inline constexpr uint16_t kScreenColumns = 0x004A;
inline constexpr uint16_t kPageBytes = 0x004C;
inline constexpr uint16_t kPageStart = 0x004E;       // of the active page
inline constexpr uint16_t kCursorPosition = 0x0050;  // page 0: column, then row
inline constexpr uint16_t kCursorShape = 0x0060;     // end line, then start line
inline constexpr uint16_t kActivePage = 0x0062;
inline constexpr uint16_t kCrtControllerPort = 0x0063;
inline constexpr uint16_t kLastRow = 0x0084;  // rows - 1
inline constexpr uint16_t kCharacterHeight = 0x0085;
inline constexpr uint16_t kTimerTicks = 0x006C;
inline constexpr uint16_t kKeyboardMode = 0x0096;  // kRightCtrlBit, kRightAltBit

// The keyboard status byte (0040h:0017h). Ctrl and Alt are held while either
// key of the pair is: the left ones are kept at 0018h, the right ones at 0096h.
inline constexpr uint8_t kRightShiftBit = 0x01;
inline constexpr uint8_t kLeftShiftBit = 0x02;
inline constexpr uint8_t kShiftBits = kRightShiftBit | kLeftShiftBit;
inline constexpr uint8_t kCtrlBit = 0x04;
inline constexpr uint8_t kAltBit = 0x08;
inline constexpr uint8_t kScrollLockBit = 0x10;
inline constexpr uint8_t kNumLockBit = 0x20;
inline constexpr uint8_t kCapsLockBit = 0x40;
inline constexpr uint8_t kInsertBit = 0x80;
inline constexpr uint8_t kLeftCtrlBit = 0x01;   // at 0018h
inline constexpr uint8_t kLeftAltBit = 0x02;    // at 0018h
inline constexpr uint8_t kRightCtrlBit = 0x04;  // at 0096h
inline constexpr uint8_t kRightAltBit = 0x08;   // at 0096h

// Memory windows: the VGA's (A000h..AFFFh, planar) and colour text memory.
inline constexpr uint16_t kVideoSegment = 0xA000;
inline constexpr uint16_t kTextSegment = 0xB800;
inline constexpr uint32_t kVideoWindow = 0xA0000, kVideoWindowEnd = 0xB0000;  // linear
inline constexpr uint32_t kTextMemory = 0xB8000, kTextMemoryEnd = 0xC0000;    // linear

// The colour text screen: 80 x 25 cells of character and attribute.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextRowBytes = 2 * kTextColumns;

// Video modes (INT 10h AH = 00h).
inline constexpr uint8_t kTextMode = 0x03;      // 80 x 25 colour text
inline constexpr uint8_t kGraphicsMode = 0x12;  // 640 x 480, 16 colours
inline constexpr uint16_t kRomFontSegment = 0xF000;
inline constexpr uint16_t kRomFontOffset = 0xFA6E;

// The VGA's ports.
inline constexpr uint16_t kAttributePort = 0x3C0;      // index and data in turn
inline constexpr uint16_t kGraphicsIndexPort = 0x3CE;  // graphics controller
inline constexpr uint16_t kGraphicsDataPort = 0x3CF;
inline constexpr uint16_t kCrtIndexPort = 0x3D4;  // CRT controller
inline constexpr uint16_t kCrtDataPort = 0x3D5;
inline constexpr uint16_t kInputStatusPort = 0x3DA;  // reading it sets the attribute port to index
inline constexpr uint16_t kMonoInputStatusPort = 0x3BA;

uint8_t Peek(uint16_t segment, uint16_t offset);
void Poke(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekW(uint16_t segment, uint16_t offset);
void PokeW(uint16_t segment, uint16_t offset, uint16_t value);

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
void PortOutW(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1

// CLI / STI. Nothing interrupts the single-threaded PC between polls, so these
// only mark the critical sections.
void DisableInterrupts();
void EnableInterrupts();

}  // namespace pc
