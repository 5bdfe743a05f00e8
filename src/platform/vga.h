// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA adapter: 256 KiB of planar memory, the graphics controller, the
// sequencer's map mask, the attribute controller and the DAC, modes 03h and 12h.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::vga {

inline constexpr int kPlaneBytes = 65536;
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
// Text mode's blinking characters blink at about 1.9 Hz: 267 ms on, 267 ms off.
inline constexpr uint64_t kBlinkHalfPeriodMs = 267;
// Whether blinking characters show at `ms` on the PC's clock.
inline constexpr bool BlinkOn(uint64_t ms) { return (ms / kBlinkHalfPeriodMs) % 2 == 0; }

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb6&) const = default;
};

void Reset();  // power-on: mode 03h
// Sets mode 03h (80 x 25 colour text) or 12h (640 x 480 x 16); reloads the
// default DAC and attribute palette, clears the screen, updates the BIOS data area.
void SetMode(uint8_t mode);
uint8_t Mode();

// CPU access to the A000h window, through the graphics controller.
uint8_t CpuRead(uint16_t offset);
void CpuWrite(uint16_t offset, uint8_t value);
// Ports 3C0h..3DAh.
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// Direct access for the graphics library, the BIOS and the display.
uint8_t* Plane(int plane);
void SetPixel(int x, int y, uint8_t colour);  // mode 12h, ignores the controller's state
uint8_t GetPixel(int x, int y);

bool DisplayOn();  // the attribute controller's palette address source bit
uint8_t AttributePalette(int index);
void SetAttributePalette(int index, uint8_t value);
Rgb6 Dac(int reg);
void SetDac(int reg, Rgb6 colour);
Rgb6 ShownColour(int logical);  // what logical colour 0..15 shows now
inline uint8_t To8Bit(uint8_t v6) { return static_cast<uint8_t>((v6 << 2) | (v6 >> 4)); }

// Text-mode cursor shape (start and end scan line; start bit 5 or start > end hides it).
void SetCursorShape(uint8_t start, uint8_t end);
bool CursorShown();

// Grows whenever something that shows on the screen may have changed.
uint64_t ChangeCount();
void MarkChanged();

// The picture as a real screen shows it, 0x00RRGGBB per pixel: 640 x 480 in
// graphics mode, 720 x 400 in text mode (9 x 16 cells), black while blanked.
// `blinkOn` is the phase of blinking characters and of the cursor.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
void Render(Frame& frame, bool blinkOn);
// Graphics mode: the pixel values logical colours 0..15 show as now.
void GraphicsColours(uint32_t colours[16]);
// Graphics mode: renders anew only lines first..first+count-1 of a frame
// Render made in graphics mode; does nothing in text mode or while blanked.
// A host that finds which plane bytes changed redraws only those lines.
void RenderLines(Frame& frame, int first, int count);

}  // namespace pc::vga
