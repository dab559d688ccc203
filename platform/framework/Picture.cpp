/*
 * Picture keeps a QImage plus an optional mask picture and a white-is-transparent flag. Graphics
 * draws either into a picture, through a QPainter it makes and owns, or through a painter lent by
 * a control while it paints. Drawing a picture goes through Composed, which folds the mask and
 * transparency into alpha on a copy, so the stored image never changes.
 */
#include "platform/framework/Picture.h"

#include <QImage>
#include <QPainter>

// The depth argument is ignored: every picture is 32-bit ARGB and starts white.
Picture::Picture(int width, int height, int) : image_(std::make_unique<QImage>(width, height, QImage::Format_ARGB32)) {
  image_->fill(Qt::white);
}

Picture::Picture(const QImage& image) : image_(std::make_unique<QImage>(image)) {}

Picture::~Picture() = default;

Ref<Picture> Picture::Open(const std::filesystem::path& path) {
  QImage img;
  if (!img.load(QString::fromStdString(path.string()))) return nullptr;
  return New<Picture>(img);
}

int Picture::Width() const { return image_->width(); }
int Picture::Height() const { return image_->height(); }
QImage& Picture::Image() { return *image_; }
const QImage& Picture::Image() const { return *image_; }

Ref<Picture> Picture::Mask(bool create) {
  if (!mask_ && create) {
    mask_ = std::make_shared<Picture>(Width(), Height());
    mask_->Image().fill(Qt::black);  // a new mask leaves the picture opaque
  }
  return Ref<Picture>(mask_);
}

// shared_from_this needs the picture to be held by a shared_ptr; the Graphics keeps it alive while
// drawing.
Ref<Graphics> Picture::Graphics() { return New<::Graphics>(shared_from_this()); }

QImage Picture::Composed() const {
  QImage out = image_->convertToFormat(QImage::Format_ARGB32);
  const bool useMask = static_cast<bool>(mask_);
  QImage mask;
  if (useMask) mask = mask_->Image().convertToFormat(QImage::Format_ARGB32);
  // With no mask and no transparency the copy is returned as it is, with no per-pixel pass.
  if (!useMask && transparent_ != 1) return out;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QRgb px = line[x];
      int alpha = qAlpha(px);
      // With Transparent(1), any pure white pixel gets alpha 0 whatever its own alpha.
      if (transparent_ == 1 && (px & 0xffffff) == 0xffffff) alpha = 0;
      if (useMask) {
        // Mask pixels beyond the mask's size count as black, so they stay opaque. A grey of 128 on
        // alpha 255 gives 255 * 127 / 255 = 127.
        int m = (x < mask.width() && y < mask.height()) ? qGray(mask.pixel(x, y)) : 0;
        alpha = alpha * (255 - m) / 255;  // black opaque, white transparent
      }
      line[x] = qRgba(qRed(px), qGreen(px), qBlue(px), alpha);
    }
  }
  return out;
}

Graphics::Graphics(QPainter* painter, int width, int height) : painter_(painter), width_(width), height_(height) {}

// Members initialise in declaration order, so painter_ reads target before it is moved into
// target_, and width_ and height_ read target_ after.
Graphics::Graphics(std::shared_ptr<Picture> target)
    : painter_(new QPainter(&target->Image())),
      ownsPainter_(true),
      target_(std::move(target)),
      width_(target_->Width()),
      height_(target_->Height()) {}

// A borrowed painter belongs to the control and is left alone.
Graphics::~Graphics() {
  if (ownsPainter_) {
    painter_->end();
    delete painter_;
  }
}

void Graphics::FillRect(int x, int y, int w, int h) {
  painter_->fillRect(x, y, w, h, QColor(fore_.r, fore_.g, fore_.b));
}

void Graphics::DrawPicture(const Ref<Picture>& pic, int x, int y) {
  DrawPicture(pic, x, y, pic->Width(), pic->Height(), 0, 0, pic->Width(), pic->Height());
}

void Graphics::DrawPicture(const Ref<Picture>& pic, int x, int y, int dw, int dh, int sx, int sy, int sw, int sh) {
  // The whole picture is composed on every call, even when only part of it is drawn.
  QImage img = pic->Composed();
  painter_->drawImage(QRect(x, y, dw, dh), img, QRect(sx, sy, sw, sh));
}
