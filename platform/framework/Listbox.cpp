/*
 * Builds the Listbox control on a QTreeView subclass that shows a flat table model and draws every
 * cell through one PaintCell routine, which the delegate also uses. User actions reach the owner's
 * Event_ methods through RunGuarded, and a handler returning true means it took the event, so the
 * default behaviour is skipped. Rows can be reordered by dragging inside the list; the drag data
 * holds a token with the owner's address and the row. Local files are accepted when their names
 * match the accepted file types. The owner caches the selection as one flag per row, and the
 * model's and selection model's change signals discard that cache.
 */
#include "platform/framework/Listbox.h"

#include <QAbstractTableModel>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <numeric>

#include "platform/framework/Application.h"
#include "platform/framework/FileType.h"

namespace {

const char* const kRowMime = "application/x-foliary-listbox-row";
const char* const kUriList = "text/uri-list";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The key as the program sees it: control keys as their character codes.
std::string KeyText(const QKeyEvent* e) {
  // Keys the program handles by code become single control characters: Up gives 0x1E, and Return
  // and Enter both give '\r'. Any other key gives its Qt text, which may be empty.
  switch (e->key()) {
    case Qt::Key_Delete: return std::string(1, '\x7f');
    case Qt::Key_Backspace: return std::string(1, '\x08');
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, '\r');
    case Qt::Key_Escape: return std::string(1, '\x1b');
    case Qt::Key_Tab: return std::string(1, '\t');
    case Qt::Key_Home: return std::string(1, '\x01');
    case Qt::Key_End: return std::string(1, '\x04');
    case Qt::Key_PageUp: return std::string(1, '\x0b');
    case Qt::Key_PageDown: return std::string(1, '\x0c');
    case Qt::Key_Left: return std::string(1, '\x1c');
    case Qt::Key_Right: return std::string(1, '\x1d');
    case Qt::Key_Up: return std::string(1, '\x1e');
    case Qt::Key_Down: return std::string(1, '\x1f');
    default: return e->text().toStdString();
  }
}

// Any action other than copy, move or link maps to 0.
int DragActionCode(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    case Qt::LinkAction: return 3;
    default: return 0;
  }
}

Color ToColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

template <class F>
bool GuardedResult(F&& f) {
  // result keeps false unless f runs to the end inside RunGuarded.
  bool result = false;
  RunGuarded([&] { result = f(); });
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
class ListboxModel : public QAbstractTableModel {
 public:
  struct Row {
    // cells[0] is the row's text. A row may hold fewer cells than there are columns, and the
    // missing cells read as empty.
    std::vector<QString> cells;
    Ref<Picture> picture;
  };
  std::vector<Row> rows;
  // Starts with one unnamed column, and SetColumns never goes below one.
  std::vector<QString> headings{QString()};

  int rowCount(const QModelIndex& parent = {}) const override {
    // The table is flat: a valid parent never has children.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(headings.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only display text is served; PaintCell draws the pictures itself.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const auto& cells = rows[static_cast<size_t>(index.row())].cells;
    size_t c = static_cast<size_t>(index.column());
    return c < cells.size() ? cells[c] : QString();
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return headings[static_cast<size_t>(section)];
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  }

  void Append(QString text) {
    int n = rowCount();
    beginInsertRows({}, n, n);
    rows.push_back(Row{{std::move(text)}, nullptr});
    endInsertRows();
  }
  void Clear() {
    beginResetModel();
    rows.clear();
    endResetModel();
  }
  void SetColumns(int count) {
    // A count below 1 becomes 1. resize keeps the existing headings and adds empty ones.
    count = std::max(1, count);
    beginResetModel();
    headings.resize(static_cast<size_t>(count));
    endResetModel();
  }
  void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
  void Move(int from, int to) {
    if (from == to) return;
    // Qt's destination is the row before which the moved row lands in the old order, so a downward
    // move passes to + 1. Moving row 1 to 3 passes 4, while the vector's erase and insert put the
    // row at index 3.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    Row r = std::move(rows[static_cast<size_t>(from)]);
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, std::move(r));
    endMoveRows();
  }
  // A stable sort by one column; the selection follows its rows.
  void Sort(int column, bool ascending) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each key is read once as a string and compared with StrComp; a row lacking the column sorts
    // with an empty key.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (auto& r : rows) {
      size_t c = static_cast<size_t>(column);
      keys.push_back(c < r.cells.size() ? r.cells[c].toStdString() : std::string());
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending uses c > 0 rather than reversing the result, so equal keys keep their former
    // order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      int c = StrComp(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
      return ascending ? c < 0 : c > 0;
    });
    std::vector<Row> sorted;
    // newRow maps each old row to its new place: order {2,0,1} gives newRow {1,2,0}. Every
    // persistent index, the selection and the current item included, then moves with its row.
    std::vector<int> newRow(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
      newRow[static_cast<size_t>(order[i])] = static_cast<int>(i);
      sorted.push_back(std::move(rows[static_cast<size_t>(order[i])]));
    }
    rows = std::move(sorted);
    QModelIndexList from = persistentIndexList(), to;
    for (const auto& idx : from) to << index(newRow[static_cast<size_t>(idx.row())], idx.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
};

// ---------------------------------------------------------------------------
// The focus ring: a band in the highlight colour around a control, outside its
// border, while the control has the keyboard focus. Linux styles draw none for a list.
class FocusRing : public QWidget {
 public:
  static constexpr int kWidth = 3;
  // The ring is created in the control's parent as a sibling, so it can draw outside the control's
  // bounds. It ignores the mouse and never takes focus.
  explicit FocusRing(QWidget* around) : QWidget(around->parentWidget()), around_(around) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }
  void Follow() {
    setGeometry(around_->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth));
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kWidth));
    // The pen is centred on the path, so the rectangle is inset by half the width to keep the
    // whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0), 2, 2);
  }

 private:
  QWidget* around_;
};

class ListboxView : public QTreeView {
 public:
  explicit ListboxView(Listbox* owner) : owner_(owner) {}
  ~ListboxView() override { delete ring_; }

  // Paints one cell through the owner's paint events; text is nullptr for the
  // empty rows below the last one.
  void PaintCell(QPainter* p, const QRect& rect, int row, int column, const QString* text) const;
  int RowHeight() const { return owner_->rowHeight_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QModelIndex idx = indexAt(e->position().toPoint());
    // Kept for startDrag, which otherwise falls back to the current row.
    pressedRow_ = idx.isValid() ? idx.row() : -1;
    if (idx.isValid()) {
      QRect r = visualRect(idx);
      QPoint pos = e->position().toPoint();
      // Click coordinates are relative to the cell's top-left corner. A true result consumes the
      // press, so the selection does not change.
      if (GuardedResult([&] { return owner_->Event_CellClick(idx.row(), idx.column(), pos.x() - r.x(), pos.y() - r.y()); })) {
        e->accept();
        return;
      }
    }
    QTreeView::mousePressEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    std::string key = KeyText(e);
    // Only keys that produce some text reach the handler.
    if (!key.empty() && GuardedResult([&] { return owner_->Event_KeyDown(key); })) {
      e->accept();
      return;
    }
    QTreeView::keyPressEvent(e);
  }

  // A menu opening over the window leaves the focus where it is.
  void focusInEvent(QFocusEvent* e) override {
    QTreeView::focusInEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;
    ShowRing(true);
    RunGuarded([this] { owner_->Event_GotFocus(); });
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QTreeView::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;
    ShowRing(false);
    RunGuarded([this] { owner_->Event_LostFocus(); });
    viewport()->update();
  }
  void resizeEvent(QResizeEvent* e) override {
    QTreeView::resizeEvent(e);
    // The ring follows moves and resizes only while it is shown; ShowRing places it again when it
    // reappears.
    if (ring_ && ring_->isVisible()) ring_->Follow();
  }
  void moveEvent(QMoveEvent* e) override {
    QTreeView::moveEvent(e);
    if (ring_ && ring_->isVisible()) ring_->Follow();
  }
  void hideEvent(QHideEvent* e) override {
    QTreeView::hideEvent(e);
    if (ring_) ring_->hide();
  }

  void startDrag(Qt::DropActions) override {
    int row = pressedRow_ >= 0 ? pressedRow_ : currentIndex().row();
    if (row < 0 || row >= model()->rowCount() || !owner_->dragReorder_) return;
    // A handler returning true takes over the drag, and the list starts none of its own.
    if (GuardedResult([&] { return owner_->Event_DragRow(New<DragItem>(), row); })) return;
    auto* mime = new QMimeData;
    // The token ties the data to this owner, so a drop on another list does not read it as one of
    // its own rows.
    mime->setData(kRowMime, Token(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QRect r = visualRect(model()->index(row, 0));
    r.setLeft(0);
    r.setRight(viewport()->width() - 1);
    // The drag image is a snapshot of the whole row across the viewport, held at its left edge and
    // vertical middle.
    drag->setPixmap(viewport()->grab(r));
    drag->setHotSpot(QPoint(0, r.height() / 2));
    // exec returns when the drag ends, and the insertion line is cleared whatever the outcome.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    dropGap_ = -1;
    viewport()->update();
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    int from;
    // Rows of this list are accepted as proposed; a file drag is accepted only when at least one
    // file matches an accepted type.
    if (InternalRow(e->mimeData(), &from)) e->acceptProposedAction();
    else if (!DroppedFiles(e->mimeData()).empty()) AcceptAsCopy(e);
    else e->ignore();
  }

  void dragMoveEvent(QDragMoveEvent* e) override {
    QTreeView::dragMoveEvent(e);  // scrolls near the edges
    int from;
    QPoint pos = e->position().toPoint();
    if (InternalRow(e->mimeData(), &from)) {
      // The gap under the pointer is stored so paintEvent can draw the insertion line there.
      dropGap_ = GapAt(pos);
      e->setDropAction(Qt::MoveAction);
      e->accept();
      viewport()->update();
    } else if (!DroppedFiles(e->mimeData()).empty()) {
      AcceptAsCopy(e);
    } else {
      e->ignore();
    }
  }

  void dragLeaveEvent(QDragLeaveEvent* e) override {
    QTreeView::dragLeaveEvent(e);
    dropGap_ = -1;
    viewport()->update();
  }

  void dropEvent(QDropEvent* e) override {
    int from;
    QPoint pos = e->position().toPoint();
    if (InternalRow(e->mimeData(), &from)) {
      dropGap_ = -1;
      int count = model()->rowCount();
      // A token row that is no longer in the list is refused.
      if (from >= count) return e->ignore();
      // The gap is counted before the row is removed, so a gap below the dragged row is one too
      // high. With 5 rows, row 1 dropped at gap 4 lands at 3, row 3 at gap 1 lands at 1, and gap 5
      // clamps to 4.
      int gap = GapAt(pos);
      // The position the row has once it is moved.
      int to = std::clamp(gap > from ? gap - 1 : gap, 0, count - 1);
      e->setDropAction(Qt::MoveAction);
      e->accept();
      // The handler gets the target row and -1 for the parent. If it returns true the rows are
      // left alone; otherwise MoveRow does the move.
      if (!GuardedResult([&] { return owner_->Event_DragReorderRows(to, -1); })) owner_->MoveRow(from, to);
      viewport()->update();
      return;
    }
    auto files = DroppedFiles(e->mimeData());
    if (files.empty()) return e->ignore();
    AcceptAsCopy(e);
    // This is read after AcceptAsCopy, so the handler sees 1.
    int action = DragActionCode(e->dropAction());
    RunGuarded([&] { owner_->Event_DropObject(New<DragItem>(std::move(files)), action); });
  }

  void paintEvent(QPaintEvent* e) override {
    QTreeView::paintEvent(e);
    QPainter p(viewport());
    p.setFont(font());
    // The rows below the last one get the owner's background too.
    int count = model()->rowCount();
    // y starts just below the last row, or at the top for an empty list, and steps by RowHeight
    // until the viewport is full. These cells get no text, so only their background is drawn.
    int y = count > 0 ? visualRect(model()->index(count - 1, 0)).bottom() + 1 : 0;
    for (int row = count; y < viewport()->height(); ++row, y += RowHeight()) {
      for (int c = 0; c < header()->count(); ++c) {
        QRect cell(header()->sectionViewportPosition(c), y, header()->sectionSize(c), RowHeight());
        if (cell.intersects(e->rect())) PaintCell(&p, cell, row, c, nullptr);
      }
    }
    if (dropGap_ >= 0) {
      // A gap past the last row puts the line below that row. The 2-pixel line starts one pixel
      // above the gap's y, so it straddles the boundary.
      int lineY = dropGap_ < count ? visualRect(model()->index(dropGap_, 0)).top()
                                   : (count > 0 ? visualRect(model()->index(count - 1, 0)).bottom() + 1 : 0);
      p.fillRect(QRect(0, std::max(0, lineY - 1), viewport()->width(), 2), palette().color(QPalette::Highlight));
    }
  }

 private:
  void ShowRing(bool show) {
    // No ring is shown when hiding was asked, when the owner turned rings off, or when the view
    // has no parent to hold the sibling.
    if (!show || !owner_->focusRing_ || !parentWidget()) {
      if (ring_) ring_->hide();
      return;
    }
    // A ring made under an earlier parent is replaced once the view has a new one.
    if (!ring_ || ring_->parentWidget() != parentWidget()) {
      delete ring_;
      ring_ = new FocusRing(this);
    }
    ring_->Follow();
    ring_->show();
  }

  // Dropped files are only ever copied: a file manager told "moved" would delete them.
  static void AcceptAsCopy(QDropEvent* e) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  }
  QByteArray Token(int row) const {
    return QByteArray::number(reinterpret_cast<quintptr>(owner_)) + ':' + QByteArray::number(row);
  }
  // True (with the row) when the drag is a row of this list.
  bool InternalRow(const QMimeData* mime, int* row) const {
    if (!mime || !mime->hasFormat(kRowMime)) return false;
    QList<QByteArray> parts = mime->data(kRowMime).split(':');
    // A drag from another Listbox carries a different address and is not taken as a row move.
    if (parts.size() != 2 || parts[0] != QByteArray::number(reinterpret_cast<quintptr>(owner_))) return false;
    bool ok = false;
    *row = parts[1].toInt(&ok);
    return ok && *row >= 0;
  }
  // The dropped local files of an accepted type, in the order delivered.
  std::vector<Ref<FolderItem>> DroppedFiles(const QMimeData* mime) const {
    std::vector<Ref<FolderItem>> files;
    // With no accepted types no files are taken, even while drops are on for reordering.
    if (!mime || !mime->hasUrls() || owner_->acceptedTypes_.empty()) return files;
    for (const std::string& path : LocalPaths(mime)) {
      // Only the file name is matched against the types.
      if (MatchesFileTypes(owner_->acceptedTypes_, std::filesystem::path(path).filename().string()))
        files.push_back(New<FolderItem>(path));
    }
    return files;
  }
  // The local paths of a drop as bytes. A name that is not UTF-8 comes percent-encoded
  // in the URI list; QUrl would turn its odd bytes into U+FFFD.
  static std::vector<std::string> LocalPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    // Without a URI list the URLs Qt has already decoded are used, converted with the local
    // file-name encoding.
    if (!mime->hasFormat(kUriList)) {
      for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
      return paths;
    }
    for (QByteArray line : mime->data(kUriList).split('\n')) {
      line = line.trimmed();
      // Blank lines and '#' comment lines of the URI list are skipped.
      if (line.isEmpty() || line.startsWith('#')) continue;
      QUrl url = QUrl::fromEncoded(line);
      // Only file URLs with no host or with localhost are taken.
      if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != "localhost")) continue;
      // The path is taken in encoded form and percent-decoded into raw bytes, so non-UTF-8 names
      // stay intact.
      paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return paths;
  }
  // The gap between rows nearest to pos: 0 above the first row, ListCount below the last.
  int GapAt(const QPoint& pos) const {
    QModelIndex idx = indexAt(pos);
    // A point above the viewport gives gap 0; any other point outside the rows, such as the empty
    // area below them, gives the end.
    if (!idx.isValid()) return pos.y() < 0 ? 0 : model()->rowCount();
    QRect r = visualRect(idx);
    // The upper half of a row gives the gap before it and the lower half the gap after. In a row
    // spanning y 20 to 39 the centre is 29, so y 25 gives that row's index.
    return pos.y() < r.center().y() ? idx.row() : idx.row() + 1;
  }

  Listbox* owner_;
  int pressedRow_ = -1;
  int dropGap_ = -1;
  QPointer<FocusRing> ring_;
};

void ListboxView::PaintCell(QPainter* p, const QRect& rect, int row, int column, const QString* text) const {
  // The owner's cached flags answer the question, so painting many rows does not query the
  // selection model for each one.
  bool selected = owner_->Selected(row);
  QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  p->save();
  // Clipping and translating give the handlers a Graphics whose origin is the cell's top-left
  // corner.
  p->setClipRect(rect, Qt::IntersectClip);
  p->translate(rect.topLeft());
  Graphics g(p, rect.width(), rect.height());
  // A background handler returning true replaces the default fill, which is Highlight for selected
  // rows and Base for the rest.
  if (!GuardedResult([&] { return owner_->Event_CellBackgroundPaint(g, row, column); }))
    p->fillRect(0, 0, rect.width(), rect.height(), palette().color(group, selected ? QPalette::Highlight : QPalette::Base));
  if (text) {
    // Text starts 3 pixels in. A picture in column 0 is centred vertically and moves the text past
    // it, leaving another 3-pixel gap.
    int x = 3;
    if (column == 0) {
      if (auto pic = owner_->RowPicture(row)) {
        QImage img = pic->Composed();
        p->drawImage(QPoint(x, (rect.height() - img.height()) / 2), img);
        x += img.width() + 3;
      }
    }
    QFontMetrics fm(p->font());
    // Centres the font's ascent and descent in the cell: height 20, ascent 13 and descent 3 give a
    // baseline of 15.
    int baseline = (rect.height() + fm.ascent() - fm.descent()) / 2;
    // The default text colour is set on g first, so a handler can read or change it. When the
    // handler declines, whatever colour g then holds is used.
    g.ForeColor(ToColor(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text)));
    if (!GuardedResult([&] { return owner_->Event_CellTextPaint(g, row, column, x, baseline); })) {
      Color c = g.ForeColor();
      p->setPen(QColor(c.r, c.g, c.b));
      // Text that is too wide ends in an ellipsis, with 3 pixels kept free at the right.
      p->drawText(x, baseline, fm.elidedText(*text, Qt::ElideRight, std::max(0, rect.width() - x - 3)));
    }
  }
  p->restore();
}

// The delegate hands every cell to the view's painting.
class ListboxDelegate : public QStyledItemDelegate {
 public:
  explicit ListboxDelegate(ListboxView* view) : QStyledItemDelegate(view), view_(view) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QString text = index.data(Qt::DisplayRole).toString();
    p->save();
    p->setFont(option.font);
    view_->PaintCell(p, option.rect, index.row(), index.column(), &text);
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every row takes the owner's row height, whatever its content.
    return QSize(option.rect.width(), view_->RowHeight());
  }

 private:
  ListboxView* view_;
};

// ---------------------------------------------------------------------------
Listbox::Listbox() : model_(nullptr) {
  auto* view = new ListboxView(this);
  model_ = new ListboxModel;
  // Parented to the view, so the model is destroyed with it.
  static_cast<QObject*>(model_)->setParent(view);
  view->setModel(model_);
  view->setItemDelegate(new ListboxDelegate(view));
  view->setRootIsDecorated(false);
  view->setIndentation(0);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setDragDropMode(QAbstractItemView::DragDrop);
  // Drag and drop stay off until EnableDragReorder or AcceptFileDrop turns them on. The built-in
  // indicator is off because paintEvent draws its own line.
  view->setDragEnabled(false);
  view->setAcceptDrops(false);
  view->setDropIndicatorShown(false);
  view->setAutoScroll(true);
  view->setSortingEnabled(false);
  view->header()->setSectionsMovable(false);
  // After setSortingEnabled, which turns heading clicks off as it goes.
  view->header()->setSectionsClickable(true);
  view->header()->setStretchLastSection(true);
  view->header()->setSortIndicatorShown(false);
  SetWidget(view);

  QObject::connect(view->header(), &QHeaderView::sectionClicked, [this](int column) {
    // A heading click goes to HeaderPressed first; the list sorts by that column only when the
    // handler does not return true.
    if (!GuardedResult([&] { return Event_HeaderPressed(column); })) SortByColumn(column);
  });
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    // Any selection change or structural model change discards the cached flags, so SelectedRows
    // rebuilds them on its next call.
    ForgetSelection();
    RunGuarded([this] { Event_Change(); });
  });
  auto forget = [this] { ForgetSelection(); };
  QObject::connect(model_, &QAbstractItemModel::rowsInserted, forget);
  QObject::connect(model_, &QAbstractItemModel::rowsRemoved, forget);
  QObject::connect(model_, &QAbstractItemModel::rowsMoved, forget);
  QObject::connect(model_, &QAbstractItemModel::modelReset, forget);
  QObject::connect(model_, &QAbstractItemModel::layoutChanged, forget);
}

Listbox::~Listbox() {
  // The view is deleted later, from the event loop: until then it must neither be
  // shown nor call back into this control.
  ListboxView* view = View();
  // Blocking signals stops the constructor's connections, whose lambdas capture this.
  for (QObject* o : {static_cast<QObject*>(view), static_cast<QObject*>(view->header()),
                     static_cast<QObject*>(view->selectionModel()), static_cast<QObject*>(model_)})
    o->blockSignals(true);
  view->hide();
}

ListboxView* Listbox::View() const { return static_cast<ListboxView*>(Widget()); }

void Listbox::ColumnCount(int count) {
  model_->SetColumns(count);
  // One sort direction per column, all reset to 0 whenever the column count changes.
  sortDirections_.assign(static_cast<size_t>(model_->columnCount()), 0);
}
int Listbox::ColumnCount() const { return model_->columnCount(); }
void Listbox::HasHeading(bool value) { View()->setHeaderHidden(!value); }
bool Listbox::HasHeading() const { return !View()->isHeaderHidden(); }
void Listbox::Heading(int column, const std::string& text) {
  if (column < 0 || column >= ColumnCount()) throw OutOfBoundsException("Column index out of bounds");
  model_->headings[static_cast<size_t>(column)] = Q(text);
  // Asks the header to repaint just that section.
  emit model_->headerDataChanged(Qt::Horizontal, column, column);
}
std::string Listbox::Heading(int column) const {
  if (column < 0 || column >= ColumnCount()) throw OutOfBoundsException("Column index out of bounds");
  return model_->headings[static_cast<size_t>(column)].toStdString();
}
// A negative column hides the sort indicator; any other shows it ascending on that column. No sort
// is run.
void Listbox::HeadingIndex(int column) {
  headingIndex_ = column;
  View()->header()->setSortIndicatorShown(column >= 0);
  if (column >= 0) View()->header()->setSortIndicator(column, Qt::AscendingOrder);
}
void Listbox::DefaultRowHeight(int height) {
  rowHeight_ = std::max(1, height);
  // The layout is redone so the delegate's size hint is read again with the new height.
  View()->doItemsLayout();
}
void Listbox::SelectionType(int type) {
  selectionType_ = type;
  // Type 1 allows several rows to be selected; any other value allows one.
  View()->setSelectionMode(type == 1 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}
void Listbox::EnableDrag(bool value) { dragOut_ = value; }
void Listbox::EnableDragReorder(bool value) {
  dragReorder_ = value;
  View()->setDragEnabled(value);
  // Drops stay on while file types are accepted, even with reordering off.
  View()->setAcceptDrops(value || !acceptedTypes_.empty());
}
void Listbox::ColumnsResizable(bool value) {
  // When columns are not resizable, the sections stretch to share the width.
  View()->header()->setSectionResizeMode(value ? QHeaderView::Interactive : QHeaderView::Stretch);
}
void Listbox::ScrollBarVertical(bool value) {
  View()->setVerticalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void Listbox::ScrollBarHorizontal(bool value) {
  View()->setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void Listbox::AutoHideScrollbars(bool value) {
  // Only a vertical bar that is not turned off is changed: auto-hiding means "as needed", and no
  // auto-hiding means "always shown".
  if (View()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    View()->setVerticalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}
void Listbox::TabStop(bool value) { View()->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }
void Listbox::UseFocusRing(bool value) {
  focusRing_ = value;
  View()->setAttribute(Qt::WA_MacShowFocusRect, value);
}
void Listbox::AcceptFileDrop(const std::string& fileTypeName) {
  // Types build up into a ';'-separated list, the form MatchesFileTypes takes; the same name can
  // be added twice.
  acceptedTypes_ += (acceptedTypes_.empty() ? "" : ";") + fileTypeName;
  View()->setAcceptDrops(true);
}

void Listbox::AddRow(const std::string& text) { model_->Append(Q(text)); }

void Listbox::DeleteAllRows() {
  bool hadSelection = View()->selectionModel()->hasSelection();
  model_->Clear();
  // Change is raised here only when some row was selected before the clear.
  if (hadSelection) RunGuarded([this] { Event_Change(); });
}

int Listbox::ListCount() const { return model_->rowCount(); }

std::string Listbox::Cell(int row, int column) const {
  if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
    throw OutOfBoundsException("Cell index out of bounds");
  // Reads through the model, so a column beyond the row's stored cells reads as empty.
  return model_->data(model_->index(row, column), Qt::DisplayRole).toString().toStdString();
}

const std::vector<char>& Listbox::SelectedRows() const {
  if (!selectionKnown_) {
    // The selection's ranges, not one query per row: thousands of scattered
    // selected rows stay cheap.
    selectedRows_.assign(static_cast<size_t>(ListCount()), 0);
    for (const QItemSelectionRange& range : View()->selectionModel()->selection())
      for (int row = std::max(0, range.top()); row <= range.bottom() && row < ListCount(); ++row)
        selectedRows_[static_cast<size_t>(row)] = 1;
    selCount_ = static_cast<int>(std::count(selectedRows_.begin(), selectedRows_.end(), 1));
    selectionKnown_ = true;
  }
  return selectedRows_;
}

bool Listbox::Selected(int row) const {
  if (row < 0 || row >= ListCount()) return false;
  return SelectedRows()[static_cast<size_t>(row)] != 0;
}

void Listbox::Selected(int row, bool value) {
  if (row < 0 || row >= ListCount()) throw OutOfBoundsException("Row index out of bounds");
  // The Rows flag acts on the whole row. In multiple selection the row is added, in single
  // selection it replaces the selection, and deselecting removes only this row.
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
  if (!value) flags |= QItemSelectionModel::Deselect;
  else if (selectionType_ == 1) flags |= QItemSelectionModel::Select;
  else flags |= QItemSelectionModel::ClearAndSelect;
  View()->selectionModel()->select(model_->index(row, 0), flags);
}

int Listbox::SelCount() const {
  // Builds the cache if needed, which also sets selCount_.
  SelectedRows();
  return selCount_;
}

void Listbox::RowPicture(int row, const Ref<Picture>& picture) {
  if (row < 0 || row >= ListCount()) throw OutOfBoundsException("Row index out of bounds");
  model_->rows[static_cast<size_t>(row)].picture = picture;
  // Repaints the row. An out-of-range row throws here, while the getter returns nil instead.
  model_->RowChanged(row);
}

Ref<Picture> Listbox::RowPicture(int row) const {
  if (row < 0 || row >= ListCount()) return nullptr;
  return model_->rows[static_cast<size_t>(row)].picture;
}

int Listbox::ScrollPosition() const { return View()->verticalScrollBar()->value(); }

void Listbox::ScrollPosition(int row) {
  if (ListCount() == 0) return;
  // The row is clamped into the list, so 50 in a 10-row list asks for row 9 at the top.
  row = std::clamp(row, 0, ListCount() - 1);
  View()->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

void Listbox::MoveRow(int from, int to) { model_->Move(from, to); }

void Listbox::SortByColumn(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  // The resize covers columns that have no direction stored yet.
  sortDirections_.resize(static_cast<size_t>(ColumnCount()), 0);
  int& dir = sortDirections_[static_cast<size_t>(column)];
  // Each sort of a column flips its direction, starting with ascending, so clicks go ascending,
  // descending, ascending. Other columns keep their own direction.
  dir = dir == 1 ? -1 : 1;
  model_->Sort(column, dir == 1);
}

// ---------------------------------------------------------------------------
void Listbox::Event_Open() {
  // Each Event_ method calls the owner's handler if one is set. The bool-returning ones give false
  // without a handler, so the list's default behaviour runs.
  if (Open) Open();
}
bool Listbox::Event_CellClick(int row, int column, int x, int y) {
  return CellClick ? CellClick(row, column, x, y) : false;
}
void Listbox::Event_DropObject(const Ref<DragItem>& item, int action) {
  if (DropObject) DropObject(item, action);
}
bool Listbox::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
bool Listbox::Event_DragRow(const Ref<DragItem>& item, int row) { return DragRow ? DragRow(item, row) : false; }
bool Listbox::Event_DragReorderRows(int newPosition, int parentRow) {
  return DragReorderRows ? DragReorderRows(newPosition, parentRow) : false;
}
bool Listbox::Event_HeaderPressed(int column) { return HeaderPressed ? HeaderPressed(column) : false; }
void Listbox::Event_Change() {
  if (Change) Change();
}
bool Listbox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
  return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}
bool Listbox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
  return CellTextPaint ? CellTextPaint(g, row, column, x, y) : false;
}
void Listbox::Event_GotFocus() {
  if (GotFocus) GotFocus();
}
void Listbox::Event_LostFocus() {
  if (LostFocus) LostFocus();
}
