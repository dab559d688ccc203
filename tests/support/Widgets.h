#pragma once
// What a user does to a widget, as the mouse and the desktop do it, and finding a
// picture in what a widget drew.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

class QMimeData;
class QTreeView;

namespace testing_support {

// Drops mime on the list's rows at pos, as the desktop would (proposing a move, as
// a file manager does with Shift held); returns the action the list took.
Qt::DropAction DropOn(QTreeView* view, QMimeData* mime, QPoint pos);

// Where pic is drawn at its own size inside area of img: every opaque pixel matches.
std::optional<QPoint> FindPicture(const QImage& img, QRect area, const QImage& pic);

// A click on the heading of the list's first column, as the mouse makes it.
void ClickHeading(QTreeView* view);

}  // namespace testing_support
