// SPDX-License-Identifier: GPL-2.0-or-later
// Looks at a window on an X server as fast as the server hands out its
// pixels, for the window tests and the window bench:
//
//   xframes pointer WINDOW SECONDS          every frame seen shows the arrow?
//   xframes latency WINDOW COMMAND...       ms from running COMMAND to a change
//   xframes start NAME REF.rgb X Y COMMAND...
//                                           ms from starting COMMAND to its
//                                           window named NAME showing REF
//                                           with the arrow at (X, Y)
//   xframes compare WINDOW REF.rgb X Y      the window shows REF with the
//                                           arrow over it at (X, Y)?
//
// WINDOW is an X window id; the picture is its top-left 640 x 480 (scale 1).
// REF.rgb is a 640 x 480 raw RGB picture (as `stream -map rgb` writes it).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The window's top-left 640 x 480 as 0xRRGGBB; false when it cannot be read
// (not mapped yet, or smaller).
bool Grab(Display* d, Window w, std::vector<uint32_t>& out) {
  XImage* image = XGetImage(d, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
  if (!image) return false;
  out.resize(kW * kH);
  bool fast = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
              image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
              image->byte_order == LSBFirst;
  for (int y = 0; y < kH; ++y) {
    if (fast) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < kW; ++x) out[y * kW + x] = row[x] & 0xFFFFFF;
    } else {
      for (int x = 0; x < kW; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        out[y * kW + x] = static_cast<uint32_t>(p & 0xFFFFFF);
      }
    }
  }
  XDestroyImage(image);
  return true;
}

// The driver's arrow, tip at (0, 0): 'X' black, 'o' white.
constexpr std::string_view kArrow[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
    "XoooooooooX", "XooooooXXXX", "XoooXooX   ", "XooXXooX   ", "XoX  XooX  ",
    "XX   XooX  ", "X     XooX ", "      XooX ", "       XX  ",
};

bool ArrowAt(const std::vector<uint32_t>& f, int x0, int y0) {
  for (int r = 0; r < static_cast<int>(std::size(kArrow)); ++r)
    for (int c = 0; c < static_cast<int>(kArrow[r].size()); ++c) {
      char k = kArrow[r][c];
      if (k == ' ') continue;
      uint32_t want = k == 'X' ? 0x000000 : 0xFFFFFF;
      if (f[(y0 + r) * kW + x0 + c] != want) return false;
    }
  return true;
}

bool HasArrow(const std::vector<uint32_t>& f) {
  for (int y = 0; y + static_cast<int>(std::size(kArrow)) <= kH; ++y)
    for (int x = 0; x + 11 <= kW; ++x)
      if (f[y * kW + x] == 0 && f[(y + 2) * kW + x + 1] == 0xFFFFFF && ArrowAt(f, x, y))
        return true;
  return false;
}

void WritePpm(const char* path, const std::vector<uint32_t>& f) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kW << " " << kH << "\n255\n";
  for (uint32_t p : f) {
    char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

pid_t Spawn(char** argv) {
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(2);
  }
  return pid;
}

// The shown window named `name` (SDL may replace a program's first window).
Window FindNamed(Display* d, Window w, const char* name) {
  char* got = nullptr;
  if (XFetchName(d, w, &got) && got) {
    bool same = std::strcmp(got, name) == 0;
    XFree(got);
    XWindowAttributes a;
    if (same && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i) found = FindNamed(d, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

int Pointer(Display* d, Window w, double seconds) {
  std::vector<uint32_t> frame, last;
  long grabs = 0, distinct = 0, missing = 0;
  auto start = Clock::now();
  while (MsSince(start) < seconds * 1000) {
    if (!Grab(d, w, frame)) continue;
    ++grabs;
    if (frame == last) continue;
    ++distinct;
    if (!HasArrow(frame)) {
      if (missing == 0)
        if (const char* path = std::getenv("XFRAMES_MISSING")) WritePpm(path, frame);
      ++missing;
    }
    last.swap(frame);
  }
  std::printf("grabs %ld distinct %ld without_pointer %ld\n", grabs, distinct, missing);
  return 0;
}

int Latency(Display* d, Window w, char** command) {
  std::vector<uint32_t> before, now;
  if (!Grab(d, w, before)) return 2;
  auto start = Clock::now();
  pid_t pid = Spawn(command);
  int status = 0;
  waitpid(pid, &status, 0);
  double sent = MsSince(start);
  while (MsSince(start) < 5000) {
    if (Grab(d, w, now) && now != before) {
      double seen = MsSince(start);
      std::printf("command %.1f ms changed %.1f ms after it ended\n", sent, seen - sent);
      return 0;
    }
  }
  std::printf("no change within 5 s\n");
  return 1;
}

bool ReadRgb(const char* path, std::vector<uint32_t>& ref) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != static_cast<size_t>(kW * kH * 3)) return false;
  ref.resize(kW * kH);
  for (int i = 0; i < kW * kH; ++i)
    ref[i] = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i * 3]) << 16 |
                                   static_cast<uint8_t>(bytes[i * 3 + 1]) << 8 |
                                   static_cast<uint8_t>(bytes[i * 3 + 2]));
  return true;
}

void DrawArrow(std::vector<uint32_t>& f, int px, int py) {
  for (int r = 0; r < static_cast<int>(std::size(kArrow)); ++r)
    for (int c = 0; c < static_cast<int>(kArrow[r].size()); ++c) {
      int x = px + c, y = py + r;
      char k = kArrow[r][c];
      if (k != ' ' && x < kW && y < kH) f[y * kW + x] = k == 'X' ? 0x000000 : 0xFFFFFF;
    }
}

int Compare(Display* d, Window w, const char* refPath, int px, int py) {
  std::vector<uint32_t> ref, frame;
  if (!ReadRgb(refPath, ref)) return 2;
  DrawArrow(ref, px, py);
  long differ = -1;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (Grab(d, w, frame)) {
      differ = 0;
      for (int i = 0; i < kW * kH; ++i) differ += frame[i] != ref[i];
      if (differ == 0) return 0;
    }
    usleep(100000);
  }
  if (const char* path = std::getenv("XFRAMES_MISSING")) WritePpm(path, frame);
  std::printf("%ld pixels differ\n", differ);
  return 1;
}

int Start(Display* d, const char* name, const char* refPath, int px, int py, char** command) {
  std::vector<uint32_t> ref, frame;
  if (!ReadRgb(refPath, ref)) return 2;
  DrawArrow(ref, px, py);
  auto start = Clock::now();
  pid_t pid = Spawn(command);
  Window w = 0;
  double mapped = -1;
  int result = 1;
  while (MsSince(start) < 10000) {
    w = FindNamed(d, DefaultRootWindow(d), name);
    if (!w || !Grab(d, w, frame)) continue;
    if (mapped < 0) mapped = MsSince(start);
    if (frame == ref) {
      std::printf("window %.1f ms picture %.1f ms\n", mapped, MsSince(start));
      result = 0;
      break;
    }
  }
  if (result != 0) {
    std::printf("the picture did not appear within 10 s\n");
    if (const char* path = std::getenv("XFRAMES_MISSING")) WritePpm(path, frame);
  }
  // The program has shown what was asked of it; it ends here.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xframes: no X display\n");
    return 2;
  }
  static Display* display = d;  // closed at the end, whichever way main returns
  std::atexit([] { XCloseDisplay(display); });
  // Windows come and go while we look (not mapped yet, a program ending):
  // a request about one that is gone just fails.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (mode == "pointer" && argc == 4)
    return Pointer(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atof(argv[3]));
  if (mode == "latency" && argc >= 4)
    return Latency(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv + 3);
  if (mode == "start" && argc >= 7)
    return Start(d, argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argv + 6);
  if (mode == "compare" && argc == 6)
    return Compare(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv[3],
                   std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr,
               "usage: xframes pointer WINDOW SECONDS | latency WINDOW COMMAND... | "
               "start NAME REF.rgb X Y COMMAND... | compare WINDOW REF.rgb X Y\n");
  return 2;
}
