/*
 * Sends synthetic Qt events straight to widgets and searches images pixel by pixel. DropOn
 * delivers an enter event and then a drop event to the viewport, and ClickHeading clicks the
 * centre of section 0 through QTest. FindPicture tries every placement of pic that fits inside
 * area, top row first.
 */
#include "tests/support/Widgets.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

namespace testing_support {

Qt::DropAction DropOn(QTreeView* view, QMimeData* mime, QPoint pos) {
  QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view->viewport(), &enter);
  QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view->viewport(), &drop);
  // A drop the view did not accept reports IgnoreAction, whatever dropAction holds.
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

std::optional<QPoint> FindPicture(const QImage& img, QRect area, const QImage& pic) {
  for (int y = area.top(); y + pic.height() - 1 <= area.bottom(); ++y) {
    for (int x = area.left(); x + pic.width() - 1 <= area.right(); ++x) {
      bool same = true;
      for (int py = 0; same && py < pic.height(); ++py) {
        for (int px = 0; same && px < pic.width(); ++px) {
          QRgb want = pic.pixel(px, py), got = img.pixel(x + px, y + py);
          // Transparent pixels of pic match anything; an opaque one matches when its red, green
          // and blue differences add up to at most 24, e.g. 10+10+4 matches.
          if (qAlpha(want) < 255) continue;
          same = std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                     std::abs(qBlue(want) - qBlue(got)) <= 24;
        }
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

void ClickHeading(QTreeView* view) {
  QHeaderView* header = view->header();
  QPoint centre(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace testing_support
