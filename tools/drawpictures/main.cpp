// Draws the program's pictures into a folder:
//   drawpictures <folder>                 the fourteen picture files
//   drawpictures --sheet <folder> <png>   a contact sheet of the files in <folder>
//   drawpictures --check <folder>         loads every file back, nonzero exit when one fails
//   drawpictures --zoom <folder> <n> <png> <file>...   chosen files, each pixel n x n
// The files are committed in Resources/; the build only copies them.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// One palette for the whole set.
const QColor kInk(0x33, 0x42, 0x5B);        // outlines, letters, gear
const QColor kPaper(0xFF, 0xFF, 0xFF);      // page fill
const QColor kPaperBack(0xE6, 0xEC, 0xF5);  // pages behind the front one
const QColor kRule(0xAE, 0xBB, 0xCF);       // text lines on a page
const QColor kBlue(0x2B, 0x6C, 0xDE);       // arrows, accents
const QColor kGreen(0x26, 0x9B, 0x55);      // add, done, the leaf
const QColor kRed(0xDD, 0x44, 0x3A);        // remove

// Stroke widths: 2 px on 32 px icons, 1 px on 16 px icons, 3 px on the 64 px icon.
constexpr double kStroke32 = 2.0;
constexpr double kStroke16 = 1.0;
constexpr double kStroke64 = 3.0;

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

QPen Pen(const QColor& c, double width) {
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Begin(QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }

// A page outline with a folded top-right corner.
QPainterPath PagePath(QRectF r, double fold, double radius) {
  QPainterPath path;
  path.moveTo(r.left() + radius, r.top());
  if (fold > 0) {
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
  } else {
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
  }
  path.lineTo(r.right(), r.bottom() - radius);
  path.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
  path.lineTo(r.left() + radius, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
  path.lineTo(r.left(), r.top() + radius);
  path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
  path.closeSubpath();
  return path;
}

void DrawPage(QPainter& p, QRectF r, double fold, double stroke, const QColor& fill, int lines,
              double lineGap) {
  const double radius = stroke;
  p.setPen(Pen(kInk, stroke));
  p.setBrush(fill);
  p.drawPath(PagePath(r, fold, radius));
  // the dog-ear
  QPainterPath ear;
  if (fold > 0) {
  ear.moveTo(r.right() - fold, r.top());
  ear.lineTo(r.right() - fold, r.top() + fold);
  ear.lineTo(r.right(), r.top() + fold);
  }
  p.setBrush(Qt::NoBrush);
  p.drawPath(ear);
  // text lines
  p.setPen(Pen(kRule, stroke));
  const double left = r.left() + 2.5 * stroke;
  const double right = r.right() - 2.5 * stroke;
  double y = r.top() + fold + 2 * stroke;
  for (int i = 0; i < lines; ++i, y += lineGap) {
    const double end = (i == lines - 1) ? left + (right - left) * 0.6 : right;
    p.drawLine(QPointF(left, y), QPointF(end, y));
  }
}

// Clears a disc so that a badge stands free of what lies beneath, on any background.
void KnockOut(QPainter& p, QPointF c, double r) {
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(c, r, r);
  p.restore();
}

enum class Glyph { Plus, Minus, Cross };

void Badge(QPainter& p, QPointF c, double r, const QColor& color, Glyph glyph, double stroke) {
  KnockOut(p, c, r + stroke);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
  const double a = r * 0.5;
  switch (glyph) {
    case Glyph::Plus:
      p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
      break;
    case Glyph::Minus:
      p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
      break;
    case Glyph::Cross: {
      const double d = a * 0.8;
      p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
      p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
      break;
    }
  }
}

// ---- toolbar icons, 32 x 32 ----

// One page with a badge: "Add Doc" and "Remove".
QImage DrawBadgedPage(const QColor& color, Glyph glyph) {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  Begin(p);
  DrawPage(p, QRectF(5, 3, 17, 26), 6, kStroke32, kPaper, 4, 4);
  Badge(p, QPointF(23.5, 23.5), 7, color, glyph, kStroke32);
  return img;
}

QImage DrawDeleteAll() {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  Begin(p);
  DrawPage(p, QRectF(10, 2, 16, 22), 5, kStroke32, kPaperBack, 0, 4);
  DrawPage(p, QRectF(4, 7, 16, 22), 5, kStroke32, kPaper, 3, 4);
  Badge(p, QPointF(23.5, 23.5), 7, kRed, Glyph::Cross, kStroke32);
  return img;
}

// Two pages on the left whose paths join into one arrow, pointing at the merged page.
QImage DrawSave() {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  Begin(p);
  DrawPage(p, QRectF(2, 2, 9, 12), 3.5, kStroke32, kPaperBack, 0, 0);
  DrawPage(p, QRectF(2, 18, 9, 12), 3.5, kStroke32, kPaperBack, 0, 0);
  DrawPage(p, QRectF(20, 3, 10, 26), 4.5, kStroke32, kPaper, 0, 0);
  p.setPen(QPen(kRule, kStroke32, Qt::SolidLine, Qt::RoundCap));
  for (double y : {13.0, 17.0, 21.0}) p.drawLine(QPointF(24, y), QPointF(26, y));
  p.setPen(Pen(kBlue, kStroke32));
  p.setBrush(Qt::NoBrush);
  QPainterPath join;
  join.moveTo(11, 8);
  join.cubicTo(14.5, 8, 13, 16, 15.5, 16);
  join.moveTo(11, 24);
  join.cubicTo(14.5, 24, 13, 16, 15.5, 16);
  join.lineTo(17.5, 16);
  p.drawPath(join);
  QPainterPath head;
  head.moveTo(15, 13.5);
  head.lineTo(17.5, 16);
  head.lineTo(15, 18.5);
  p.drawPath(head);
  return img;
}

// Letters drawn as strokes, so the icons do not hang on an installed font.
void LetterA(QPainter& p, QRectF box) {
  QPainterPath a;
  a.moveTo(box.left(), box.bottom());
  a.lineTo(box.center().x(), box.top());
  a.lineTo(box.right(), box.bottom());
  const double barY = box.top() + box.height() * 0.68;
  const double inset = box.width() * 0.5 * (barY - box.top()) / box.height();
  a.moveTo(box.center().x() - inset, barY);
  a.lineTo(box.center().x() + inset, barY);
  p.drawPath(a);
}

void LetterZ(QPainter& p, QRectF box) {
  QPainterPath z;
  z.moveTo(box.left(), box.top());
  z.lineTo(box.right(), box.top());
  z.lineTo(box.left(), box.bottom());
  z.lineTo(box.right(), box.bottom());
  p.drawPath(z);
}

QImage DrawSort(bool ascending) {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  Begin(p);
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(kInk, kStroke32));
  const QRectF top(4, 3, 10, 10), bottom(4, 19, 10, 10);
  if (ascending) {
    LetterA(p, top);
    LetterZ(p, bottom);
  } else {
    LetterZ(p, top);
    LetterA(p, bottom);
  }
  p.setPen(Pen(kBlue, kStroke32));
  const double x = 23, y0 = 4, y1 = 28;
  p.drawLine(QPointF(x, y0), QPointF(x, y1));
  QPainterPath head;
  if (ascending) {
    head.moveTo(x - 5, y1 - 5);
    head.lineTo(x, y1);
    head.lineTo(x + 5, y1 - 5);
  } else {
    head.moveTo(x - 5, y0 + 5);
    head.lineTo(x, y0);
    head.lineTo(x + 5, y0 + 5);
  }
  p.drawPath(head);
  return img;
}

QPainterPath GearPath(QPointF c, double outer, double root, double hole, int teeth) {
  QPainterPath gear;
  gear.addEllipse(c, root, root);
  const double toothWidth = 2 * std::numbers::pi * root / teeth * 0.5;
  for (int i = 0; i < teeth; ++i) {
    QPainterPath tooth;
    tooth.addRoundedRect(QRectF(-toothWidth / 2, -outer, toothWidth, outer - root + 2), 1.2, 1.2);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(360.0 * i / teeth);
    gear = gear.united(t.map(tooth));
  }
  QPainterPath center;
  center.addEllipse(c, hole, hole);
  return gear.subtracted(center);
}

QImage DrawSettings() {
  QImage img = Blank(32, 32);
  QPainter p(&img);
  Begin(p);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPath(GearPath(QPointF(16, 16), 14, 10.5, 4.5, 8));
  return img;
}

// ---- menu icons, 16 x 16 ----

// A page break: the foot of one page, a dashed break, the head of the next.
QImage DrawInsert() {
  QImage img = Blank(16, 16);
  QPainter p(&img);
  Begin(p);
  p.setPen(Pen(kInk, kStroke16));
  p.setBrush(kPaper);
  // a page's sides running off the picture at `open`, closed at `edge`
  const auto pageEnd = [&p](double open, double edge) {
    p.drawPolyline(QPolygonF({QPointF(3.5, open), QPointF(3.5, edge), QPointF(12.5, edge), QPointF(12.5, open)}));
  };
  pageEnd(0, 4.5);
  pageEnd(16, 11.5);
  p.setPen(QPen(kBlue, kStroke16 * 2, Qt::SolidLine, Qt::FlatCap));
  for (int x = 0; x < 16; x += 4) p.drawLine(QPointF(x + 1, 8), QPointF(x + 3, 8));
  return img;
}

// A page on its side.
QImage DrawLandscape() {
  QImage img = Blank(16, 16);
  QPainter p(&img);
  Begin(p);
  p.setPen(Pen(kInk, kStroke16));
  p.setBrush(kPaper);
  const QRectF r(1.5, 3.5, 13, 9);
  p.drawPath(PagePath(r, 3, 1));
  QPainterPath ear;
  ear.moveTo(r.right() - 3, r.top());
  ear.lineTo(r.right() - 3, r.top() + 3);
  ear.lineTo(r.right(), r.top() + 3);
  p.setBrush(Qt::NoBrush);
  p.drawPath(ear);
  // at this size the grey rules of the big pages fade out; the accent keeps them visible
  p.setPen(QPen(kBlue, kStroke16, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(4, 7.5), QPointF(10, 7.5));
  p.drawLine(QPointF(4, 9.5), QPointF(12, 9.5));
  return img;
}

// The row mark of a merged document: a green disc with a check, like the badges of the toolbar.
// The program draws pure white transparent, so the background is pure white and the check
// is a white just short of it, which stays opaque on a selected row. The disc's rim carries
// its coverage in alpha rather than being blended with white, which would leave a pale
// fringe on coloured rows.
QImage DrawChecked() {
  QImage img = Blank(16, 16);
  {
    QPainter p(&img);
    Begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(Pen(QColor(0xFA, 0xFA, 0xFA), 1.75));
    p.setBrush(Qt::NoBrush);
    QPainterPath check;
    check.moveTo(4.75, 8.25);
    check.lineTo(7, 10.5);
    check.lineTo(11.25, 5.75);
    p.drawPath(check);
  }
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(line[x]) == 0) line[x] = qRgba(255, 255, 255, 255);
  }
  return img;
}

// ---- selection backgrounds, one list row high ----

QImage DrawSelection(const QColor& top, const QColor& bottom, const QColor& edge) {
  QImage img(8, 17, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, 17);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(img.rect(), g);
  p.setPen(edge);
  p.drawLine(0, 0, 7, 0);
  return img;
}

// ---- the program's icon, 64 x 64 ----

QPainterPath LeafPath(QPointF base, QPointF tip, double width) {
  const QPointF axis = tip - base;
  const QPointF normal(-axis.y(), axis.x());
  const double len = std::hypot(axis.x(), axis.y());
  const QPointF n = normal / len * width;
  QPainterPath leaf;
  leaf.moveTo(base);
  leaf.cubicTo(base + axis * 0.2 + n, base + axis * 0.75 + n, tip);
  leaf.cubicTo(base + axis * 0.75 - n, base + axis * 0.2 - n, base);
  leaf.closeSubpath();
  return leaf;
}

QImage DrawAboutIcon() {
  QImage img = Blank(64, 64);
  QPainter p(&img);
  Begin(p);
  // two leaves fanned out behind, gathered into the front one
  const QRectF back(18, 12, 28, 44);
  const QColor tints[] = {QColor(0xD6, 0xE4, 0xFA), QColor(0xD8, 0xF0, 0xE0)};
  const double angles[] = {-13, 13};
  for (int i = 0; i < 2; ++i) {
    p.save();
    p.translate(32, 56);
    p.rotate(angles[i]);
    p.translate(-32, -56);
    DrawPage(p, back, 0, kStroke64, tints[i], 0, 0);
    p.restore();
  }
  const QRectF front(15, 12, 34, 46);
  DrawPage(p, front, 10, kStroke64, kPaper, 0, 0);
  // the folio's leaf
  const QPointF base(22.5, 50.5), tip(42.5, 24.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPath(LeafPath(base, tip, 7.5));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base + (tip - base) * 0.12, base + (tip - base) * 0.8);
  // the stem
  p.setPen(Pen(kGreen.darker(115), kStroke64 - 0.5));
  p.drawLine(base, base + QPointF(-3, 3));
  return img;
}

// Black opaque, white transparent, grey between: the icon's own coverage.
QImage MaskOf(const QImage& icon) {
  QImage mask(icon.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const int a = qAlpha(icon.pixel(x, y));
      mask.setPixel(x, y, qRgb(255 - a, 255 - a, 255 - a));
    }
  return mask;
}

struct Entry {
  const char* file;
  std::function<QImage()> draw;
};

std::vector<Entry> Entries() {
  return {
      {"abouticon.png", DrawAboutIcon},
      {"abouticonmask.png", [] { return MaskOf(DrawAboutIcon()); }},
      {"Delete.png", [] { return DrawBadgedPage(kRed, Glyph::Minus); }},
      {"DeleteAll.png", DrawDeleteAll},
      {"Open.png", [] { return DrawBadgedPage(kGreen, Glyph::Plus); }},
      {"checked.png", DrawChecked},
      {"Landscape.png", DrawLandscape},
      {"LibrarySelection.tif",
       [] { return DrawSelection(QColor(0x5C, 0x95, 0xEE), QColor(0x2A, 0x66, 0xD3), QColor(0x4C, 0x86, 0xE6)); }},
      {"LibrarySelectionGray.tif",
       [] { return DrawSelection(QColor(0xA9, 0xB2, 0xC0), QColor(0x86, 0x90, 0x9F), QColor(0x9B, 0xA5, 0xB4)); }},
      {"Up.png", [] { return DrawSort(false); }},
      {"Down.png", [] { return DrawSort(true); }},
      {"Save.png", DrawSave},
      {"Settings.png", DrawSettings},
      {"Insert.png", DrawInsert},
  };
}

int WriteAll(const QString& folder) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
    return 1;
  }
  for (const auto& e : Entries()) {
    const QString path = QDir(folder).filePath(e.file);
    if (!e.draw().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

int CheckAll(const QString& folder) {
  int failures = 0;
  for (const auto& e : Entries()) {
    QImage img;
    const QString path = QDir(folder).filePath(e.file);
    if (!img.load(path)) {
      std::fprintf(stderr, "does not load: %s\n", qPrintable(path));
      ++failures;
      continue;
    }
    std::printf("%-26s %3d x %-3d depth %d\n", e.file, img.width(), img.height(), img.depth());
  }
  return failures == 0 ? 0 : 1;
}

// What the program shows: `checked` with its white made transparent, the icon with its mask.
QImage AsShown(const QString& file, const QImage& img, const QImage& mask) {
  QImage out = img.convertToFormat(QImage::Format_ARGB32);
  if (file == "checked.png" || file == "abouticon.png") {
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        QRgb px = out.pixel(x, y);
        int a = qAlpha(px);
        if (file == "checked.png" && (px & 0xffffff) == 0xffffff) a = 0;
        if (file == "abouticon.png") a = 255 - qGray(mask.pixel(x, y));
        out.setPixel(x, y, qRgba(qRed(px), qGreen(px), qBlue(px), a));
      }
  }
  return out;
}

int Sheet(const QString& folder, const QString& outFile) {
  const QColor backgrounds[] = {QColor(0xF3, 0xF4, 0xF6), QColor(0xD1, 0xD7, 0xE2), QColor(0x2A, 0x66, 0xD3),
                                QColor(0x30, 0x33, 0x38)};
  const int scales[] = {1, 4};
  const int cell = 64 * 4 + 16, labelH = 18;
  const auto entries = Entries();
  QImage mask(QDir(folder).filePath("abouticonmask.png"));
  QImage sheet(cell * static_cast<int>(entries.size() / 2) + 16, (cell + labelH + 80) * 2 + 16 + 120,
               QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  p.setFont(font);
  for (size_t i = 0; i < entries.size(); ++i) {
    const QString file = entries[i].file;
    QImage img(QDir(folder).filePath(file));
    const QImage shown = AsShown(file, img, mask);
    const int col = static_cast<int>(i % 7), row = static_cast<int>(i / 7);
    const int x0 = 8 + col * cell, y0 = 8 + row * (cell + labelH + 80);
    p.setPen(Qt::black);
    p.drawText(x0, y0 + 12, QString("%1  %2x%3").arg(file).arg(img.width()).arg(img.height()));
    // at 1x on four backgrounds
    for (int b = 0; b < 4; ++b) {
      const QRect r(x0 + b * 68, y0 + labelH, 68, 68);
      p.fillRect(r, backgrounds[b]);
      const bool selection = file.startsWith("LibrarySelection");
      if (selection)
        p.drawImage(QRect(r.left() + 2, r.top() + 25, 64, img.height()), img);
      else
        p.drawImage(r.left() + (68 - img.width()) / 2, r.top() + (68 - img.height()) / 2, shown);
    }
    // at 4x, pixels kept square
    const QRect big(x0, y0 + labelH + 72, cell - 16, cell - 16 + labelH);
    p.fillRect(big, backgrounds[0]);
    const QImage scaled = shown.scaled(shown.width() * scales[1], shown.height() * scales[1]);
    p.drawImage(big.left() + (big.width() - scaled.width()) / 2, big.top() + (big.height() - scaled.height()) / 2,
                scaled);
  }
  // a mock toolbar and list rows, as the user meets them
  const int ty = sheet.height() - 112;
  p.fillRect(QRect(8, ty, sheet.width() - 16, 56), QColor(0xEC, 0xEE, 0xF1));
  const char* bar[] = {"Open.png", "Save.png", nullptr, "Delete.png", "DeleteAll.png", nullptr, "Down.png", "Up.png",
                       nullptr, "Settings.png"};
  const char* captions[] = {"Add Doc", "Merge Docs", "", "Remove", "Remove All", "", "Sort", "Reverse Sort", "",
                            "Settings"};
  int tx = 24;
  for (int i = 0; i < 10; ++i) {
    if (!bar[i]) {
      p.fillRect(QRect(tx + 6, ty + 8, 1, 40), QColor(0xC4, 0xC8, 0xCE));
      tx += 14;
      continue;
    }
    p.drawImage(tx + 20, ty + 4, QImage(QDir(folder).filePath(bar[i])));
    p.setPen(Qt::black);
    p.drawText(QRect(tx, ty + 38, 72, 16), Qt::AlignHCenter, captions[i]);
    tx += 80;
  }
  const QImage check = AsShown("checked.png", QImage(QDir(folder).filePath("checked.png")), mask);
  const QImage sel(QDir(folder).filePath("LibrarySelection.tif"));
  const QImage selGray(QDir(folder).filePath("LibrarySelectionGray.tif"));
  const int ly = ty + 60, lx = tx + 40, lw = sheet.width() - lx - 16;
  const char* names[] = {"Chapter 1.docx", "Chapter 2.docx", "Appendix.doc"};
  for (int r = 0; r < 3; ++r) {
    const QRect row(lx, ly - 56 + r * 17, lw / 2 - 8, 17);
    const QRect row2 = row.translated(lw / 2, 0);
    for (const QRect& rr : {row, row2}) {
      const bool selected = r == 1;
      if (selected)
        p.drawImage(rr, rr == row ? sel : selGray);
      else
        p.fillRect(rr, QColor(0xD1, 0xD7, 0xE2));
      if (r < 2) p.drawImage(rr.left() + 2, rr.top() + 1, check);
      p.setPen(selected ? Qt::white : Qt::black);
      p.drawText(rr.adjusted(22, 0, 0, 0), Qt::AlignVCenter, names[r]);
    }
  }
  // the menu icons as a menu
  const QImage ins(QDir(folder).filePath("Insert.png")), land(QDir(folder).filePath("Landscape.png"));
  p.fillRect(QRect(lx, ly, 180, 44), Qt::white);
  p.drawImage(lx + 6, ly + 4, ins);
  p.setPen(Qt::black);
  p.drawText(lx + 28, ly + 16, "Add Page Breaks");
  p.drawImage(lx + 6, ly + 24, land);
  p.drawText(lx + 28, ly + 36, "Landscape Mode");
  p.end();
  return sheet.save(outFile) ? 0 : 1;
}

// Chosen files side by side, each pixel an n x n square, for a close look.
int Zoom(const QString& folder, const QStringList& files, int n, const QString& outFile) {
  QImage out(files.size() * (64 * n + 8) + 8, 64 * n + 16, QImage::Format_ARGB32);
  out.fill(QColor(0xF3, 0xF4, 0xF6));
  QPainter p(&out);
  const QImage mask(QDir(folder).filePath("abouticonmask.png"));
  int x = 8;
  for (const QString& file : files) {
    const QImage shown = AsShown(file, QImage(QDir(folder).filePath(file)), mask);
    p.drawImage(x, 8, shown.scaled(shown.width() * n, shown.height() * n));
    x += 64 * n + 8;
  }
  p.end();
  return out.save(outFile) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 2 && !args[1].startsWith("--")) return WriteAll(args[1]);
  if (args.size() == 3 && args[1] == "--check") return CheckAll(args[2]);
  if (args.size() == 4 && args[1] == "--sheet") return Sheet(args[2], args[3]);
  if (args.size() >= 6 && args[1] == "--zoom") return Zoom(args[2], args.mid(5), args[3].toInt(), args[4]);
  std::fprintf(stderr,
               "usage: drawpictures <folder>\n"
               "       drawpictures --check <folder>\n"
               "       drawpictures --sheet <folder> <sheet.png>\n"
               "       drawpictures --zoom <folder> <scale> <out.png> <file>...\n");
  return 2;
}
