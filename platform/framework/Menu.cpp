/*
 * Each MenuItem is backed by a Qt action that is made on first use, and by a Qt menu once it has
 * children. Every property setter stores its value and then copies it onto the action through
 * Update, so values set before the action exists still take effect later. Choosing an item goes to
 * the nearest ancestor that has a SubmenuAction. Otherwise it goes to the front window, then the
 * application, then the built-in quit and edit behaviour. All menus share one proxy style that
 * draws check marks beside icons.
 */
#include "platform/framework/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStringList>
#include <QStyleOptionMenuItem>

#include "platform/framework/Application.h"
#include "platform/framework/Window.h"

namespace {

// "Cmd+Z" -> Ctrl+Z; the Command key is Ctrl here, however often it is named.
QKeySequence ShortcutFor(const std::string& text) {
  // Only the last '+' part is the key. Modifiers are rebuilt in the fixed order Ctrl, Shift, Alt,
  // and unknown ones are dropped: "Shift+Cmd+Z" gives parts [Shift, Cmd] and key Z, which becomes
  // "Ctrl+Shift+Z".
  if (text.empty()) return {};
  QStringList parts = QString::fromStdString(text).split('+', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {};
  QString key = parts.takeLast();
  bool ctrl = false, shift = false, alt = false;
  for (const QString& m : parts) {
    if (m == "Cmd" || m == "Ctrl") ctrl = true;
    else if (m == "Shift") shift = true;
    else if (m == "Option" || m == "Alt") alt = true;
  }
  QString seq;
  if (ctrl) seq += "Ctrl+";
  if (shift) seq += "Shift+";
  if (alt) seq += "Alt+";
  return QKeySequence(seq + key);
}

// The standard behaviour of an item that nobody handled.
bool DefaultAction(MenuItem& item) {
  // Quit is handled whatever has the focus, before any text widget is checked.
  if (dynamic_cast<QuitMenuItem*>(&item)) {
    Quit(0);
    return true;
  }
  QWidget* focus = QApplication::focusWidget();
  const std::string name = item.Name();
  // Edit commands act only on a focused plain-text or single-line edit. Any other name returns
  // false, so the caller sees the item as unhandled.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(focus)) {
    if (name == "EditUndo") edit->undo();
    else if (name == "EditCut") edit->cut();
    else if (name == "EditCopy") edit->copy();
    else if (name == "EditPaste") edit->paste();
    else if (name == "EditClear") edit->textCursor().removeSelectedText();
    else return false;
    return true;
  }
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    if (name == "EditUndo") line->undo();
    else if (name == "EditCut") line->cut();
    else if (name == "EditCopy") line->copy();
    else if (name == "EditPaste") line->paste();
    else if (name == "EditClear") line->del();
    else return false;
    return true;
  }
  // Also reached when nothing has the focus, because qobject_cast of a null widget gives null.
  return false;
}

// Styles such as Fusion mark a checked entry that has an icon only by a faint frame
// around the icon. In a menu that holds checked entries, each entry with an icon
// gets a column of its own left of the icon, with a plain check mark while it is on.
class MenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The entry is widened by the mark column so that the shifted icon and text still fit.
    if (type == CT_MenuItem && item && HasMarkColumn(*item)) result.rwidth() += MarkColumn(option, widget);
    return result;
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                   const QWidget* widget) const override {
    auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !HasMarkColumn(*item))
      return QProxyStyle::drawControl(element, option, p, widget);
    const int column = MarkColumn(option, widget);
    const QRect whole = item->rect;

    // The entry's background (the highlight while it is under the mouse) over its whole width.
    QStyleOptionMenuItem background = *item;
    // Text, icon and check are cleared so this pass paints only the background and highlight.
    background.text.clear();
    background.icon = QIcon();
    background.checkType = QStyleOptionMenuItem::NotCheckable;
    background.checked = false;
    QProxyStyle::drawControl(element, &background, p, widget);

    if (item->checked) {
      bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
      QColor ink = item->palette.color(item->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                       selected ? QPalette::HighlightedText : QPalette::Text);
      // With a small-icon size of 16 the column is 22; in a row 24 high, side = min(22, 24) * 0.6
      // = 13.2 and the box starts (22 - 13.2) / 2 + 2 = 6.4 px from the left.
      qreal side = std::min(column, whole.height()) * 0.6;
      QRectF box(whole.left() + (column - side) / 2 + 2, whole.center().y() - side / 2 + 1, side, side);
      QPainterPath tick;
      tick.moveTo(box.left(), box.top() + side * 0.55);
      tick.lineTo(box.left() + side * 0.38, box.bottom());
      tick.lineTo(box.right(), box.top());
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      // The stroke is side/6 but never thinner than 2 px; in the example above that is 2.2.
      p->setPen(QPen(ink, std::max<qreal>(2.0, side / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p->drawPath(tick);
      p->restore();
    }

    // Icon and text as the style draws them, moved right past the column. Its own
    // frame and highlight edges are left out: the background above has them.
    QStyleOptionMenuItem content = *item;
    // The check state is cleared here too, so the style does not also draw its own faint frame
    // around the icon.
    content.rect.setLeft(whole.left() + column);
    content.checkType = QStyleOptionMenuItem::NotCheckable;
    content.checked = false;
    p->save();
    // Insetting the clip by 1 px keeps this pass's frame and highlight edges out, since the
    // background pass has already drawn them.
    p->setClipRect(content.rect.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    QProxyStyle::drawControl(element, &content, p, widget);
    p->restore();
  }

 private:
  static bool HasMarkColumn(const QStyleOptionMenuItem& item) {
    // Separators and submenu entries are excluded, and entries without an icon keep the style's
    // own check drawing.
    return item.menuHasCheckableItems && !item.icon.isNull() &&
           (item.menuItemType == QStyleOptionMenuItem::Normal || item.menuItemType == QStyleOptionMenuItem::DefaultItem);
  }
  int MarkColumn(const QStyleOption* option, const QWidget* widget) const {
    return pixelMetric(PM_SmallIconSize, option, widget) + 6;
  }
};

QStyle* MenuStyleInstance() {
  // A single style is shared by every menu and owned by the application object. The QPointer goes
  // null if that object is deleted, so a new style would then be made.
  static QPointer<MenuStyle> style;
  if (!style) {
    style = new MenuStyle;
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

MenuItem::MenuItem() = default;
MenuItem::MenuItem(const std::string& text) { Text(text); }

// The item owns its menu and action and deletes both with itself.
MenuItem::~MenuItem() {
  delete menu_;
  delete action_;
}

QAction* MenuItem::Action() {
  if (!action_) {
    action_ = new QAction;
    // The lambda captures this, which holds because the action lives no longer than the item that
    // deletes it.
    QObject::connect(action_, &QAction::triggered, [this] { Choose(); });
    // Copies every property that was set before the action existed.
    Update();
  }
  return action_;
}

QMenu* MenuItem::Menu() {
  if (!menu_) {
    menu_ = new QMenu;
    menu_->setStyle(MenuStyleInstance());
    // Children appended before the menu was made get their actions added here.
    for (auto& child : children_) menu_->addAction(child->Action());
    Action()->setMenu(menu_);
  }
  return menu_;
}

void MenuItem::Update() {
  // Before Action() is first called the setters only store their values.
  if (!action_) return;
  action_->setSeparator(IsSeparator());
  // A separator's "-" is only its marker: styles would draw it as a section title.
  action_->setText(IsSeparator() ? QString() : QString::fromStdString(text_));
  action_->setShortcut(ShortcutFor(shortcut_));
  action_->setVisible(visible_);
  action_->setEnabled(enabled_);
  // An item is checkable only while it is checked.
  action_->setCheckable(checked_);
  action_->setChecked(checked_);
  action_->setIconVisibleInMenu(true);
  if (icon_) action_->setIcon(QIcon(QPixmap::fromImage(icon_->Composed())));
  else action_->setIcon(QIcon());
  action_->setObjectName(QString::fromStdString(name_));
}

void MenuItem::Text(const std::string& text) {
  text_ = text;
  Update();
}
void MenuItem::KeyboardShortcut(const std::string& shortcut) {
  shortcut_ = shortcut;
  Update();
}
void MenuItem::Visible(bool value) {
  visible_ = value;
  Update();
}
void MenuItem::Enabled(bool value) {
  enabled_ = value;
  Update();
}
void MenuItem::Checked(bool value) {
  checked_ = value;
  Update();
}
void MenuItem::Icon(const Ref<Picture>& picture) {
  icon_ = picture;
  Update();
}

void MenuItem::Append(const Ref<MenuItem>& item) {
  // Choose walks these raw parent_ pointers to find a SubmenuAction.
  item->parent_ = this;
  children_.push_back(item);
  // An item with children shows them as its submenu.
  Menu()->addAction(item->Action());
}

Ref<MenuItem> MenuItem::Item(int index) const {
  // Throws for a negative index or one at or past Count().
  if (index < 0 || index >= Count()) throw OutOfBoundsException("Menu item index out of bounds");
  return children_[static_cast<size_t>(index)];
}

void MenuItem::Remove(int index) {
  auto item = Item(index);
  // Clearing parent_ stops the removed item from reaching this menu's SubmenuAction.
  if (menu_ && item->action_) menu_->removeAction(item->action_);
  item->parent_ = nullptr;
  children_.erase(children_.begin() + index);
}

Ref<MenuItem> MenuItem::Child(const std::string& name) const {
  // Direct children are searched first; only then does the search go depth-first into each child,
  // so a shallower match wins.
  for (auto& c : children_)
    if (c->Name() == name) return c;
  for (auto& c : children_)
    if (auto found = c->Child(name)) return found;
  return nullptr;
}

void MenuItem::Choose() {
  if (IsSeparator()) return;
  // The nearest ancestor with a SubmenuAction receives the item, and normal dispatch is skipped.
  for (MenuItem* p = parent_; p; p = p->parent_) {
    if (p->SubmenuAction) {
      auto self = shared_from_this();
      // Copying the handler keeps it alive even if the call reassigns the ancestor's
      // SubmenuAction.
      auto call = p->SubmenuAction;
      RunGuarded([&] { call(Ref<MenuItem>(self)); });
      return;
    }
  }
  RunGuarded([this] { DispatchMenuItem(*this); });
}

bool DispatchMenuItem(MenuItem& item) {
  // A window that waits modally for an answer holds the menu commands back.
  if (QApplication::activeModalWidget()) return false;
  bool found = false;
  // The front window is asked first, then the application; the first one to return true ends
  // dispatch.
  if (auto front = Window::FrontWindow()) {
    if (front->HandleMenu(item.Name(), &found)) return true;
  }
  if (auto* app = Application::Current()) {
    if (app->HandleMenu(item.Name(), &found)) return true;
  }
  return DefaultAction(item);
}
