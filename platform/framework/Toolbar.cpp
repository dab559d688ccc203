/*
 * Builds toolbar entries on QActions and routes their signals to a Toolbar's owner callbacks.
 * Toolbar::Insert reparents an item's action to the QToolBar, sets the item's toolbar_
 * back-pointer and calls Attached; Remove undoes both. A triggered action reaches Event_Action and
 * then Action, and a ToolButton's drop-down menu reaches Event_DropDownMenuAction through the
 * menu's SubmenuAction. A null toolbar_ makes both paths do nothing.
 */
#include "platform/framework/Toolbar.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/framework/Application.h"
#include "platform/framework/WindowHost.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---------------------------------------------------------------------------
ToolItem::ToolItem() : action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, [this] {
    if (!toolbar_) return;
    // The item must already be owned by a shared pointer, or shared_from_this throws; bar is read
    // once, before the handler can change toolbar_.
    auto self = Ref<ToolItem>(shared_from_this());
    Toolbar* bar = toolbar_;
    RunGuarded([&] { bar->Event_Action(self); });
  });
}

ToolItem::~ToolItem() {
  // Disconnecting first keeps the triggered lambda, which captures this, from running during
  // destruction.
  QObject::disconnect(action_, nullptr, nullptr, nullptr);
  // An action that a toolbar's widget holds goes with that widget.
  if (!action_->parent()) delete action_;
}

void ToolItem::Name(const std::string& name) {
  name_ = name;
  action_->setObjectName(Q(name));
}
void ToolItem::Caption(const std::string& text) {
  caption_ = text;
  action_->setText(Q(text));
}
void ToolItem::HelpTag(const std::string& text) {
  helpTag_ = text;
  action_->setToolTip(Q(text));
}
void ToolItem::Icon(const Ref<Picture>& picture) {
  icon_ = picture;
  action_->setIcon(picture ? QIcon(QPixmap::fromImage(picture->Composed())) : QIcon());
}
void ToolItem::Enabled(bool value) {
  enabled_ = value;
  action_->setEnabled(value);
}

// ---------------------------------------------------------------------------
ToolButton::~ToolButton() {
  // Drops the menu's callback, so choosing its entries no longer reaches this button.
  if (menu_) menu_->SubmenuAction = nullptr;
  action_->setMenu(static_cast<QMenu*>(nullptr));
}

void ToolButton::Style(int style) {
  style_ = style;
  action_->setSeparator(style == ToolStyleSeparator);
  action_->setCheckable(style == ToolStyleToggleButton);
  Attached();
}

void ToolButton::DropDownMenu(const Ref<MenuItem>& menu) {
  // The previous menu forgets this button before the new one is wired up; a null menu only clears
  // the action's menu.
  if (menu_) menu_->SubmenuAction = nullptr;
  menu_ = menu;
  if (!menu) {
    action_->setMenu(static_cast<QMenu*>(nullptr));
    return;
  }
  // A weak pointer keeps the menu's callback from holding the button alive while the button holds
  // the menu.
  std::weak_ptr<ToolButton> weakSelf = std::static_pointer_cast<ToolButton>(shared_from_this());
  menu->SubmenuAction = [weakSelf](const Ref<MenuItem>& chosen) {
    auto self = weakSelf.lock();
    if (!self || !self->toolbar_) return;
    // The handler may rebuild the menu: the chosen entry (and its action, which is
    // still delivering its signal) lives on until the event loop is back.
    QTimer::singleShot(0, [keep = chosen] {});
    self->toolbar_->Event_DropDownMenuAction(Ref<ToolItem>(self), chosen);
  };
  action_->setMenu(menu->Menu());
  Attached();
}

void ToolButton::Attached() {
  // Runs after Insert and after Style or DropDownMenu; before insertion there is no button widget
  // to configure.
  if (!toolbar_ || style_ != ToolStyleDropDown) return;
  // A drop-down button opens its menu at once.
  if (auto* button = qobject_cast<QToolButton*>(toolbar_->Bar()->widgetForAction(action_)))
    button->setPopupMode(QToolButton::InstantPopup);
}

// ---------------------------------------------------------------------------
Toolbar::Toolbar() {
  auto* bar = new QToolBar;
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setIconSize(QSize(32, 32));
  bar->toggleViewAction()->setVisible(false);
  // Small captions and narrow buttons: all ten items fit the window's least width.
  bar->setStyleSheet(
      "QToolBar { spacing: 0px; padding: 0px; }"
      "QToolButton { padding: 0px 1px; margin: 0px; font-size: 11px; }");
  bar->layout()->setContentsMargins(0, 0, 0, 0);
  SetWidget(bar);
}

Toolbar::~Toolbar() {
  // Clearing back-pointers makes items that outlive the toolbar ignore their triggers.
  for (auto& item : items_) item->toolbar_ = nullptr;
}

QToolBar* Toolbar::Bar() const { return static_cast<QToolBar*>(Widget()); }

void Toolbar::Append(const Ref<ToolItem>& item) { Insert(Count(), item); }

void Toolbar::Insert(int index, const Ref<ToolItem>& item) {
  // An index equal to Count appends; a null before makes insertAction add at the end.
  if (index < 0 || index > Count()) throw OutOfBoundsException("Toolbar index out of bounds");
  QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->action_ : nullptr;
  item->toolbar_ = this;
  // Parented to the bar, the action is deleted with it, and ToolItem's destructor leaves it alone.
  item->action_->setParent(Bar());
  Bar()->insertAction(before, item->action_);
  items_.insert(items_.begin() + index, item);
  // Attached comes last because widgetForAction finds the button only once the action is inserted.
  item->Attached();
}

void Toolbar::Remove(int index) {
  auto item = Item(index);
  Bar()->removeAction(item->action_);
  // Unparented, the action is owned by the item again and deleted with it.
  item->action_->setParent(nullptr);
  item->toolbar_ = nullptr;
  items_.erase(items_.begin() + index);
}

Ref<ToolItem> Toolbar::Item(int index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("Toolbar index out of bounds");
  return items_[static_cast<size_t>(index)];
}

void Toolbar::Event_Open() {
  if (Window* w = Owner()) {
    auto* host = static_cast<WindowHost*>(w->Host());
    host->addToolBar(Qt::TopToolBarArea, Bar());
    Bar()->setVisible(Visible());
    // The content area keeps its laid-out size below the toolbar.
    host->SetContentSize(w->Width(), w->Height());
  }
  if (Open) Open();
}

void Toolbar::Event_Action(const Ref<ToolItem>& item) {
  if (Action) Action(item);
}

void Toolbar::Event_DropDownMenuAction(const Ref<ToolItem>& item, const Ref<MenuItem>& chosen) {
  if (DropDownMenuAction) DropDownMenuAction(item, chosen);
}
