// SPDX-License-Identifier: GPL-2.0-or-later
// The window as an accessible application on the desktop's accessibility
// bus (AT-SPI), through ATK and its bridge, without a toolkit: an
// application object, a frame for the window, and the screen's meaning as
// accessible objects a screen reader reads and works. Everything of ATK,
// GLib and D-Bus runs on a thread of the bridge's own; the runtime only
// hands it documents and takes back what a screen reader asked for, and
// never waits for it. The bridge is a module of its own (kModuleName),
// loaded only where an accessibility bus can be.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::atspi {

inline constexpr const char* kModuleName = "zechomat-atspi.so";

// Where the picture lies on the desktop, in screen pixels.
struct Geometry {
  int windowX = 0, windowY = 0, windowW = 640, windowH = 480;
  int pictureX = 0, pictureY = 0, pictureW = 640, pictureH = 480;  // the picture's place
};

struct Announcement {
  std::string text;  // UTF-8
  bool assertive = false;
};

// What the screen shows now: its semantics document, the focus the host's
// navigator holds (a node's key as model.h names it; empty: the program's
// own), and the announcements made since the last one.
struct Snapshot {
  std::string semantics;
  std::string focus;
  std::vector<Announcement> announcements;
  Geometry geometry;
};

// What a screen reader asked for: a click at a point of the picture (its
// pixels), or the focus on a node.
struct Request {
  enum class What : uint8_t { kClick, kFocus } what = What::kClick;
  int x = 0, y = 0;
  std::string key;
};

class Bridge {
 public:
  // Starts the bridge for `application` ("ZECHOMAT"), titled `title`;
  // `wake` is called on the bridge's thread when a request waits, to wake
  // the window's wait. nullptr when no accessibility bus can be there (no
  // session bus, NO_AT_BRIDGE=1): then nothing runs at all.
  static std::unique_ptr<Bridge> Start(const std::string& application, const std::string& title,
                                       std::function<void()> wake);
  virtual ~Bridge() = default;
  // Whether the application is on the bus; until then (and when it never
  // gets there) a snapshot is not worth making.
  virtual bool Connected() const = 0;
  // Whether a screen reader is running (the bus's setting, or Orca's process).
  virtual bool ScreenReader() const = 0;
  // Whether the bridge is on the bus or knows it never will be: until then
  // nobody can say whether a screen reader runs.
  virtual bool Settled() const = 0;
  // Hands the newest state over; a snapshot not yet shown is replaced.
  virtual void Publish(Snapshot snapshot) = 0;
  virtual std::vector<Request> TakeRequests() = 0;
};

}  // namespace host::atspi
