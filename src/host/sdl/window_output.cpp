// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/window_output.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

constexpr int kPcWidth = pc::vga::kWidth;
constexpr int kPcHeight = pc::vga::kHeight;

// The window surface, drawn by us: each picture pixel becomes a whole block
// of window pixels (nearest neighbour, sampled at the window pixel's centre),
// and only the changed rectangles go to the display.
class SurfaceOutput : public WindowOutput {
 public:
  explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

  bool Show(const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all) override {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    SDL_Rect place = PicturePlace(s->w, s->h);
    if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_ || picture.width != frameW_ ||
        picture.height != frameH_ || !SDL_RectEquals(&place, &place_)) {
      surface_ = s;
      surfaceW_ = s->w;
      surfaceH_ = s->h;
      place_ = place;
      Map(picture.width, picture.height);
      all = true;
    }
    if (all) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    out_.clear();
    if (all) {
      Draw(s, picture, {0, 0, picture.width, picture.height});
    } else {
      for (const Rect& r : rects) Draw(s, picture, r);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (all) return SDL_UpdateWindowSurface(window_) == 0;
    if (out_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, out_.data(), static_cast<int>(out_.size())) == 0;
  }

  void DrawableSize(int& w, int& h) override {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s) {
      w = s->w;
      h = s->h;
    } else {
      SDL_GetWindowSize(window_, &w, &h);
    }
  }

  const char* Name() const override { return "window surface"; }

 private:
  // Window pixel -> picture pixel along one axis, and the first window pixel
  // of each picture pixel.
  static void MapAxis(int from, int to, std::vector<int>& map, std::vector<int>& start) {
    map.resize(to);
    for (int o = 0; o < to; ++o) map[o] = static_cast<int>((2LL * o + 1) * from / (2LL * to));
    start.assign(from + 1, to);
    for (int o = to - 1; o >= 0; --o) start[map[o]] = o;
    for (int x = from - 1; x >= 0; --x) start[x] = std::min(start[x], start[x + 1]);
  }

  void Map(int frameW, int frameH) {
    frameW_ = frameW;
    frameH_ = frameH;
    MapAxis(frameW, place_.w, xmap_, xstart_);
    MapAxis(frameH, place_.h, ymap_, ystart_);
  }

  void Draw(SDL_Surface* s, const pc::vga::Frame& picture, const Rect& r) {
    int ox1 = xstart_[r.x], ox2 = xstart_[r.x + r.w];
    int oy1 = ystart_[r.y], oy2 = ystart_[r.y + r.h];
    if (ox1 >= ox2 || oy1 >= oy2) return;
    const int bpp = s->format->BytesPerPixel;
    const uint32_t format = s->format->format;
    const size_t span = static_cast<size_t>(ox2 - ox1) * bpp;
    auto* base = static_cast<uint8_t*>(s->pixels);
    uint32_t lastIn = 0, lastOut = SDL_MapRGB(s->format, 0, 0, 0);
    for (int oy = oy1; oy < oy2; ++oy) {
      uint8_t* dst = base + static_cast<size_t>(place_.y + oy) * s->pitch +
                     static_cast<size_t>(place_.x + ox1) * bpp;
      if (oy > oy1 && ymap_[oy] == ymap_[oy - 1]) {
        std::memcpy(dst, dst - s->pitch, span);
        continue;
      }
      const uint32_t* src = &picture.pixels[static_cast<size_t>(ymap_[oy]) * picture.width];
      if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        uint32_t alpha = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        auto* out = reinterpret_cast<uint32_t*>(dst);
        for (int ox = ox1; ox < ox2; ++ox) *out++ = src[xmap_[ox]] | alpha;
        continue;
      }
      for (int ox = ox1; ox < ox2; ++ox, dst += bpp) {
        uint32_t in = src[xmap_[ox]];
        if (in != lastIn) {
          lastIn = in;
          lastOut = SDL_MapRGB(s->format, (in >> 16) & 0xFF, (in >> 8) & 0xFF, in & 0xFF);
        }
        std::memcpy(dst, &lastOut, bpp);  // little-endian: the low bytes
      }
    }
    out_.push_back({place_.x + ox1, place_.y + oy1, ox2 - ox1, oy2 - oy1});
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0, frameW_ = 0, frameH_ = 0;
  SDL_Rect place_{};
  std::vector<int> xmap_, ymap_, xstart_, ystart_;
  std::vector<SDL_Rect> out_;
};

// An SDL renderer: the picture is a texture of its own size that the
// renderer scales; only changed rectangles are uploaded.
class RendererOutput : public WindowOutput {
 public:
  explicit RendererOutput(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) name_ += info.name;
  }
  ~RendererOutput() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Show(const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all) override {
    if (!texture_ || textureW_ != picture.width || textureH_ != picture.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   picture.width, picture.height);
      if (!texture_) return false;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      textureW_ = picture.width;
      textureH_ = picture.height;
      all = true;
    }
    const int pitch = picture.width * static_cast<int>(sizeof(uint32_t));
    if (all) {
      SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), pitch);
    } else {
      for (const Rect& r : rects) {
        SDL_Rect sr{r.x, r.y, r.w, r.h};
        SDL_UpdateTexture(texture_, &sr,
                          &picture.pixels[static_cast<size_t>(r.y) * picture.width + r.x], pitch);
      }
    }
    int w = 0, h = 0;
    DrawableSize(w, h);
    SDL_Rect dst = PicturePlace(w, h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    return true;
  }

  void DrawableSize(int& w, int& h) override { SDL_GetRendererOutputSize(renderer_, &w, &h); }

  const char* Name() const override { return name_.c_str(); }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  std::string name_ = "renderer ";
};

// Whether this machine has a graphics device that OpenGL could use; without
// one, SDL's OpenGL is a software rasteriser that costs far more than our
// own scaling.
bool HasGraphicsDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("render", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// Whether `renderer` draws on a graphics processor, not in a software
// rasteriser (llvmpipe, softpipe, swrast) behind OpenGL.
bool OnGraphicsProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (!(info.flags & SDL_RENDERER_ACCELERATED)) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned);
  auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!glGetString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* text = glGetString(kGlRenderer);
  if (!text) return false;
  std::string name(reinterpret_cast<const char*>(text));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
    if (name.find(soft) != std::string::npos) return false;
  return true;
}

}  // namespace

SDL_Rect PicturePlace(int w, int h) {
  int scale = std::min(w / kPcWidth, h / kPcHeight);
  SDL_Rect r;
  if (scale >= 1) {
    r.w = kPcWidth * scale;
    r.h = kPcHeight * scale;
  } else if (w * 3 > h * 4) {
    r.h = h;
    r.w = h * 4 / 3;
  } else {
    r.w = w;
    r.h = w * 3 / 4;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

std::unique_ptr<WindowOutput> MakeWindowOutput(SDL_Window* window, std::string& error) {
  // X11 takes a window surface (ours, or that of SDL's software renderer) as
  // shared memory; SDL would otherwise put it behind an OpenGL texture.
  // Other video drivers keep SDL's own choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0))
      return std::make_unique<RendererOutput>(renderer);
  } else if (HasGraphicsDevice()) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && OnGraphicsProcessor(renderer))
      return std::make_unique<RendererOutput>(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
  }
  if (!SDL_GetWindowSurface(window)) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfaceOutput>(window);
}

}  // namespace host
