#pragma once
// Pictures and drawing.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/framework/Core.h"

class QImage;
class QPainter;
class Graphics;

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};
inline Color RGB(int r, int g, int b) {
  return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

class Picture : public std::enable_shared_from_this<Picture> {
 public:
  Picture(int width, int height, int depth = 32);
  explicit Picture(const QImage& image);
  ~Picture();

  // Loads a picture file; nil when it does not open as a picture.
  static Ref<Picture> Open(const std::filesystem::path& path);

  int Width() const;
  int Height() const;
  // 1: white pixels are drawn transparent.
  int Transparent() const { return transparent_; }
  void Transparent(int value) { transparent_ = value; }
  // The mask: black is opaque, white transparent, grey between. Made on request.
  Ref<Picture> Mask(bool create = true);
  bool HasMask() const { return static_cast<bool>(mask_); }
  Ref<::Graphics> Graphics();

  // The picture as it is drawn: mask and transparency applied (ARGB).
  QImage Composed() const;
  QImage& Image();
  const QImage& Image() const;

 private:
  std::unique_ptr<QImage> image_;
  std::shared_ptr<Picture> mask_;
  int transparent_ = 0;
};

// A drawing context: a picture's, or a control's while it paints.
class Graphics {
 public:
  Graphics(QPainter* painter, int width, int height);
  explicit Graphics(std::shared_ptr<Picture> target);  // draws into a picture
  ~Graphics();

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color ForeColor() const { return fore_; }
  void ForeColor(Color c) { fore_ = c; }
  void FillRect(int x, int y, int w, int h);
  void DrawPicture(const Ref<Picture>& pic, int x, int y);
  // Source rectangle (sx, sy, sw, sh) drawn into (x, y, dw, dh).
  void DrawPicture(const Ref<Picture>& pic, int x, int y, int dw, int dh, int sx, int sy, int sw, int sh);
  QPainter* Painter() const { return painter_; }

 private:
  QPainter* painter_;
  bool ownsPainter_ = false;
  std::shared_ptr<Picture> target_;
  int width_, height_;
  Color fore_{};
};
