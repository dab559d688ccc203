/*
 * Maps the framework's windows and controls onto Qt widgets. Each Window owns a WindowHost whose
 * ContentArea holds the content controls' widgets; ContentArea::resizeEvent moves them from their
 * design bounds by their locks. Build lists the window in OpenList, lays it out, creates controls,
 * sizes the host, raises the Open events and shows it. Closing raises Close, hides the host and
 * moves the window from OpenList to Graveyard, emptied on the next event loop pass. A counter
 * stamped by NoteRaised orders windows for FrontWindow and BringAllToFront.
 */
#include "platform/framework/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/framework/Application.h"
#include "platform/framework/Menu.h"
#include "platform/framework/WindowHost.h"

namespace {

// Holds a shared pointer to each open window in the order Build added them; the list keeps them
// alive while open.
std::vector<std::shared_ptr<Window>>& OpenList() {
  static std::vector<std::shared_ptr<Window>> list;
  return list;
}

// Closed windows wait here until the event that closed them has finished.
std::vector<std::shared_ptr<Window>>& Graveyard() {
  static std::vector<std::shared_ptr<Window>> list;
  return list;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

QFont FontFor(const std::string& name, int size, bool bold) {
  QFont f = QApplication::font();
  // SmallSystem is the application font one point smaller, never below 6 points; System or an
  // empty name keeps the application family.
  if (name == "SmallSystem") {
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
  } else if (!name.empty() && name != "System") {
    f.setFamily(Q(name));
  }
  // Sizes are given in the 72-dpi points the layouts were drawn with.
  if (size > 0) f.setPixelSize(size + 1);
  f.setBold(bold);
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------
ContentArea::ContentArea(Window* owner, int w, int h) : owner_(owner), design_(w, h) {}

void ContentArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Offsets are taken from the design size, not the previous size, so each control moves from its
  // stored bounds: a 300x300 design shown at 400x350 gives dw 100 and dh 50.
  int dw = width() - design_.width();
  int dh = height() - design_.height();
  for (auto& c : owner_->Controls()) c->FollowLocks(dw, dh);
}

WindowHost::WindowHost(Window* owner) : owner_(owner), content_(new ContentArea(owner, 300, 300)) {
  setCentralWidget(content_);
  // The host belongs to the Window through a unique pointer, so closing must only hide it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setProperty("foliaryWindow", true);
  // Five seconds of checks after each show.
  frameWatch_.callOnTimeout(this, [this] {
    // At 50 ms a tick, 100 checks make the five seconds; whenever the platform reports frame
    // margins other than those KeepOnScreen last fitted, the window is fitted again.
    if (!isVisible() || ++frameChecks_ > 100) frameWatch_.stop();
    else if (windowHandle() && windowHandle()->frameMargins() != fittedFrame) owner_->KeepOnScreen();
  });
}

void WindowHost::SetContentSize(int w, int h) {
  // Once shown, the chrome is whatever the host has beyond the content, such as a menu bar and
  // toolbars.
  QSize extra = size() - content_->size();
  if (!isVisible()) {
    // Before the first show the layout has not run: ask it for the chrome's size.
    int chrome = 0;
    if (menuBar() && menuBar()->isVisibleTo(this)) chrome += menuBar()->sizeHint().height();
    // Only direct toolbar children that are not hidden count, and only their heights.
    for (auto* tb : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (tb->inherits("QToolBar") && !tb->isHidden()) chrome += tb->sizeHint().height();
    extra = QSize(0, chrome);
  }
  // For content 400x300 with a 24-pixel menu bar and a 40-pixel toolbar, the host becomes 400x364.
  resize(w + extra.width(), h + extra.height());
  content_->resize(w, h);
}

bool WindowHost::event(QEvent* e) {
  // Each activation stamps the window, so FrontWindow and BringAllToFront follow the order the
  // user raised windows in.
  if (e->type() == QEvent::WindowActivate) owner_->NoteRaised();
  return QMainWindow::event(e);
}

void WindowHost::WatchFrame() {
  frameChecks_ = 0;
  frameWatch_.start(50);
}

void WindowHost::closeEvent(QCloseEvent* event) {
  // Close and the destructor set closedByFramework, so only a close from the window system raises
  // ClosedByUser here.
  if (!closedByFramework) {
    owner_->ClosedByUser();
  }
  // The close is always accepted; the Close event cannot veto it.
  event->accept();
}

Window* FrameworkWindowOf(QWidget* widget) {
  // Climbs the parent chain to the nearest WindowHost; a null widget, or one outside any framework
  // window, gives null.
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* host = qobject_cast<WindowHost*>(w)) return host->Owner();
  return nullptr;
}

// ---------------------------------------------------------------------------
Control::Control() = default;

Control::~Control() {
  // Deferred deletion lets the control be released from inside one of its widget's own signal
  // handlers.
  if (widget_) widget_->deleteLater();
}

void Control::SetWidget(QWidget* widget) {
  widget_ = widget;
  // Uses Name as it is now; AddControl sets the object name again from the current Name.
  widget_->setObjectName(Q(Name));
}

void Control::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The stored bounds are the design bounds FollowLocks starts from; a control outside the content
  // area only records them.
  if (widget_ && InContentArea()) widget_->setGeometry(left, top, width, height);
}

int Control::Width() const { return widget_ ? widget_->width() : width_; }
int Control::Height() const { return widget_ ? widget_->height() : height_; }

void Control::SetLocks(bool left, bool top, bool right, bool bottom) {
  lockLeft_ = left;
  lockTop_ = top;
  lockRight_ = right;
  lockBottom_ = bottom;
}

void Control::FollowLocks(int dw, int dh) {
  if (!widget_ || !InContentArea()) return;
  int x = left_, y = top_, w = width_, h = height_;
  // Both horizontal locks stretch the width; only the right lock slides the control. For left 10,
  // width 100 and dw 50 that gives width 150, or left 60.
  if (lockRight_) {
    if (lockLeft_) w += dw;
    else x += dw;
  }
  if (lockBottom_) {
    if (lockTop_) h += dh;
    else y += dh;
  }
  // A shrinking window can push widths and heights below zero; they are held at zero.
  widget_->setGeometry(x, y, std::max(0, w), std::max(0, h));
}

bool Control::Enabled() const { return widget_ && widget_->isEnabled(); }
void Control::Enabled(bool value) {
  if (widget_) widget_->setEnabled(value);
}
bool Control::Visible() const { return visible_; }
void Control::Visible(bool value) {
  visible_ = value;
  // A widget without a parent would open as a window of its own.
  if (widget_ && widget_->parentWidget()) widget_->setVisible(value);
}
void Control::HelpTag(const std::string& text) {
  if (widget_) widget_->setToolTip(Q(text));
}
void Control::TextFont(const std::string& font, int size, bool bold) {
  if (widget_) widget_->setFont(FontFor(font, size, bold));
}
void Control::Refresh() {
  if (widget_) widget_->repaint();
}

// ---------------------------------------------------------------------------
PushButton::PushButton() {
  auto* b = new QPushButton;
  b->setAutoDefault(false);
  SetWidget(b);
  QObject::connect(b, &QPushButton::clicked, [this] {
    if (Action) RunGuarded(Action);
  });
}
void PushButton::Caption(const std::string& text) { static_cast<QPushButton*>(Widget())->setText(Q(text)); }
std::string PushButton::Caption() const { return static_cast<QPushButton*>(Widget())->text().toStdString(); }
void PushButton::Default(bool value) {
  auto* b = static_cast<QPushButton*>(Widget());
  b->setDefault(value);
  // Outside a dialog Qt gives the default button no key: Return and Enter press it.
  for (auto* s : b->findChildren<QShortcut*>("foliaryDefaultKey", Qt::FindDirectChildrenOnly)) delete s;
  if (!value) return;
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* s = new QShortcut(QKeySequence(key), b);
    s->setObjectName("foliaryDefaultKey");
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, b, [b] {
      if (b->isEnabled() && b->isVisible()) b->click();
    });
  }
}
bool PushButton::Default() const { return static_cast<QPushButton*>(Widget())->isDefault(); }
void PushButton::Push() { static_cast<QPushButton*>(Widget())->click(); }

Label::Label() {
  auto* l = new QLabel;
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetWidget(l);
}
void Label::Text(const std::string& text) {
  // QLabel breaks lines at LF only; stored texts may end their lines with CR.
  QString t = Q(ReplaceLineEndings(text, "\n"));
  t.replace("&&", "&");
  static_cast<QLabel*>(Widget())->setText(t);
}
std::string Label::Text() const { return static_cast<QLabel*>(Widget())->text().toStdString(); }
void Label::TextAlign(int align) {
  auto* l = static_cast<QLabel*>(Widget());
  // 1 centres, 2 aligns right and any other value aligns left; the text always starts at the top.
  Qt::Alignment h = align == 1 ? Qt::AlignHCenter : (align == 2 ? Qt::AlignRight : Qt::AlignLeft);
  l->setAlignment(h | Qt::AlignTop);
}
void Label::Multiline(bool value) { static_cast<QLabel*>(Widget())->setWordWrap(value); }
void Label::TextColor(Color c) {
  QPalette p = Widget()->palette();
  p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
  Widget()->setPalette(p);
}

// The text area: QPlainTextEdit keeps plain text only.
TextArea::TextArea() {
  auto* t = new QPlainTextEdit;
  // Lines wrap at the widget's width, so no horizontal scroll bar is needed; Tab moves the focus
  // until AcceptTabs(true).
  t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setTabChangesFocus(true);
  SetWidget(t);
  QObject::connect(t, &QPlainTextEdit::selectionChanged, [this] {
    if (SelChange) RunGuarded(SelChange);
  });
}
static QPlainTextEdit* Edit(QWidget* w) { return static_cast<QPlainTextEdit*>(w); }
void TextArea::Text(const std::string& text) { Edit(Widget())->setPlainText(Q(text)); }
std::string TextArea::Text() const {
  // toPlainText() would turn no-break spaces into blanks; give back what the area holds.
  QString s = Edit(Widget())->document()->toRawText();
  // Paragraph and line separators come back as line feeds.
  s.replace(QChar::ParagraphSeparator, QChar('\n')).replace(QChar::LineSeparator, QChar('\n'));
  return s.toStdString();
}
int TextArea::SelStart() const { return Edit(Widget())->textCursor().selectionStart(); }
void TextArea::SelStart(int pos) {
  QTextCursor c = Edit(Widget())->textCursor();
  // characterCount includes the final paragraph separator, so len is the last cursor position: for
  // abc it is 3, SelStart(10) goes to 3 and SelStart(-2) to 0. Setting the position also drops the
  // selection.
  int len = Edit(Widget())->document()->characterCount() - 1;
  c.setPosition(std::clamp(pos, 0, std::max(0, len)));
  Edit(Widget())->setTextCursor(c);
}
int TextArea::SelLength() const {
  QTextCursor c = Edit(Widget())->textCursor();
  return c.selectionEnd() - c.selectionStart();
}
void TextArea::SelLength(int length) {
  QTextCursor c = Edit(Widget())->textCursor();
  int start = c.selectionStart();
  int len = Edit(Widget())->document()->characterCount() - 1;
  c.setPosition(start);
  // The anchor stays at the selection start and the cursor moves by length, clamped to the text;
  // start 5 with length -2 selects positions 3 to 5.
  c.setPosition(std::clamp(start + length, 0, std::max(0, len)), QTextCursor::KeepAnchor);
  Edit(Widget())->setTextCursor(c);
}
std::string TextArea::SelText() const {
  // QTextCursor writes paragraph breaks as U+2029; give them back as line feeds.
  QString s = Edit(Widget())->textCursor().selectedText();
  s.replace(QChar(0x2029), QChar('\n'));
  return s.toStdString();
}
void TextArea::SelText(const std::string& text) {
  QTextCursor c = Edit(Widget())->textCursor();
  // The inserted text replaces the selection, and the cursor then sits after it.
  c.insertText(Q(text));
  Edit(Widget())->setTextCursor(c);
}
void TextArea::ReadOnly(bool value) { Edit(Widget())->setReadOnly(value); }
bool TextArea::ReadOnly() const { return Edit(Widget())->isReadOnly(); }
void TextArea::ScrollBarVertical(bool value) {
  Edit(Widget())->setVerticalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void TextArea::AcceptTabs(bool value) {
  acceptTabs_ = value;
  // Tab inserts a tab only when it no longer changes the focus.
  Edit(Widget())->setTabChangesFocus(!value);
}

namespace {
class CanvasWidget : public QWidget {
 public:
  explicit CanvasWidget(Canvas* owner) : owner_(owner) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The background is filled first, so the area is cleared even when no Paint handler is set.
    p.fillRect(rect(), palette().window());
    if (!owner_->Paint) return;
    Graphics g(&p, width(), height());
    RunGuarded([&] { owner_->Paint(g); });
  }

 private:
  Canvas* owner_;
};
}  // namespace

Canvas::Canvas() {
  auto* w = new CanvasWidget(this);
  w->setFocusPolicy(Qt::NoFocus);
  SetWidget(w);
}

ProgressBar::ProgressBar() {
  auto* p = new QProgressBar;
  p->setTextVisible(false);
  p->setRange(0, 100);
  SetWidget(p);
}
void ProgressBar::Maximum(int value) { static_cast<QProgressBar*>(Widget())->setMaximum(value); }
int ProgressBar::Maximum() const { return static_cast<QProgressBar*>(Widget())->maximum(); }
void ProgressBar::Value(int value) { static_cast<QProgressBar*>(Widget())->setValue(value); }
int ProgressBar::Value() const { return static_cast<QProgressBar*>(Widget())->value(); }

GroupBox::GroupBox() { SetWidget(new QGroupBox); }
void GroupBox::Caption(const std::string& text) { static_cast<QGroupBox*>(Widget())->setTitle(Q(text)); }
std::string GroupBox::Caption() const { return static_cast<QGroupBox*>(Widget())->title().toStdString(); }

// ---------------------------------------------------------------------------
Window::Window() : host_(std::make_unique<WindowHost>(this)) {}

Window::~Window() {
  if (host_) {
    // The flag keeps the host's closeEvent from reporting a user close while the window is torn
    // down.
    host_->closedByFramework = true;
    host_->hide();
  }
  // Releases the window's references to its controls while host_, which parents their widgets,
  // still exists.
  controls_.clear();
}

std::vector<Ref<Window>> Window::OpenWindows() {
  std::vector<Ref<Window>> out;
  for (auto& w : OpenList()) out.emplace_back(w);
  return out;
}

Ref<Window> Window::FrontWindow() {
  QWidget* active = QApplication::activeWindow();
  if (!active) active = QApplication::activeModalWidget();
  if (Window* w = FrameworkWindowOf(active)) {
    for (auto& open : OpenList())
      if (open.get() == w) return Ref<Window>(open);
  }
  // No window has the focus (a menu is open, or there is no window manager): the
  // one the user raised last.
  Ref<Window> front;
  for (auto& open : OpenList())
    if (open->host_->isVisible() && (!front || open->raisedAt_ > front->raisedAt_)) front = Ref<Window>(open);
  return front;
}

void Window::BringAllToFront() {
  std::vector<Window*> shown;
  for (auto& w : OpenList())
    if (w->host_->isVisible()) shown.push_back(w.get());
  // Raising the oldest first leaves the most recently raised window on top, and NoteRaised
  // renumbers them in the same order.
  std::sort(shown.begin(), shown.end(), [](Window* a, Window* b) { return a->raisedAt_ < b->raisedAt_; });
  for (Window* w : shown) {
    w->host_->setWindowState(w->host_->windowState() & ~Qt::WindowMinimized);
    w->host_->raise();
    w->NoteRaised();
  }
  if (!shown.empty()) shown.back()->host_->activateWindow();
}

void Window::ReleaseClosedWindows() {
  // Windows are destroyed from a local vector, so any destructor that touches Graveyard finds it
  // empty and valid.
  auto closed = std::move(Graveyard());
  Graveyard().clear();
  closed.clear();
}

void Window::ReleaseAllWindows() {
  auto open = std::move(OpenList());
  OpenList().clear();
  // Cleared first, so Show, Close and ClosedByUser do nothing for windows being released.
  for (auto& w : open) w->open_ = false;
  open.clear();
  ReleaseClosedWindows();
}

QMainWindow* Window::Host() const { return host_.get(); }
QWidget* Window::Content() const { return host_->Content(); }

void Window::Build() {
  open_ = true;
  building_ = true;
  // shared_from_this requires the window to be owned by a shared pointer already.
  OpenList().push_back(shared_from_this());
  Layout();
  // A window without its own menu bar takes the application's; MenuBarVisible decides whether it
  // shows as a bar or only supplies shortcuts.
  if (auto* app = Application::Current(); app && !menuBar_ && app->MenuBar())
    ShowMenuBar(app->MenuBar(), menuBarVisible_);
  // The laid-out size is the one the controls were placed for; later sizes (bounds
  // restored by the window's Open event, the user's resizing) move them by their locks.
  host_->Content()->SetDesignSize(QSize(width_, height_));
  CreateControls();
  AddMenuHandlers();
  host_->SetContentSize(width_, height_);
  // Controls open before the window's Open event, so a toolbar is already in place when the
  // owner's handler runs.
  for (auto& c : controls_) c->Event_Open();
  RunGuarded([this] { Event_Open(); });
  building_ = false;
  // The Open handler may have closed the window or cleared Visible; then it is not shown.
  if (visible_ && open_) Show();
}

void Window::Title(const std::string& title) { host_->setWindowTitle(Q(title)); }
std::string Window::Title() const { return host_->windowTitle().toStdString(); }
void Window::Width(int w) {
  width_ = w;
  host_->SetContentSize(width_, Height());
}
int Window::Width() const { return host_->Content()->isVisible() ? host_->Content()->width() : width_; }
void Window::Height(int h) {
  height_ = h;
  host_->SetContentSize(Width(), height_);
}
int Window::Height() const { return host_->Content()->isVisible() ? host_->Content()->height() : height_; }
void Window::Left(int x) {
  placed_ = true;
  host_->setGeometry(x, host_->geometry().y(), host_->geometry().width(), host_->geometry().height());
}
int Window::Left() const { return host_->geometry().x(); }
void Window::Top(int y) {
  placed_ = true;
  host_->setGeometry(host_->geometry().x(), y, host_->geometry().width(), host_->geometry().height());
}
int Window::Top() const { return host_->geometry().y(); }
void Window::MinWidth(int w) { host_->Content()->setMinimumWidth(w); }
void Window::MinHeight(int h) { host_->Content()->setMinimumHeight(h); }
void Window::MaxWidth(int w) { host_->Content()->setMaximumWidth(w); }
void Window::MaxHeight(int h) { host_->Content()->setMaximumHeight(h); }
void Window::Frame(int frame) {
  frame_ = frame;
  // A frame of 3 makes a tool window, which NoteRaised also keeps above the other windows.
  if (frame == 3) host_->setWindowFlag(Qt::Tool, true);
}
void Window::Placement(int placement) { placement_ = placement; }
void Window::Visible(bool visible) {
  visible_ = visible;
  // While the window is being built the property only says how it starts.
  if (open_ && !building_ && host_->isVisible() != visible) visible ? Show() : Hide();
}
bool Window::Visible() const { return host_->isVisible(); }
void Window::Resizeable(bool value) {
  if (!value) host_->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
  // ApplyPlacement reads this property and fixes the size at the first show.
  host_->setProperty("foliaryFixedSize", !value);
}
void Window::CloseButton(bool value) { host_->setWindowFlag(Qt::WindowCloseButtonHint, value); }
void Window::MinimizeButton(bool value) { host_->setWindowFlag(Qt::WindowMinimizeButtonHint, value); }
void Window::MaximizeButton(bool value) { host_->setWindowFlag(Qt::WindowMaximizeButtonHint, value); }
void Window::MenuBarVisible(bool value) {
  menuBarVisible_ = value;
  host_->menuBar()->setVisible(value);
}

void Window::MenuBar(const Ref<::MenuBar>& bar) {
  menuBar_ = bar;
  ShowMenuBar(bar, true);
}

void Window::ShowMenuBar(const Ref<::MenuBar>& bar, bool asMenuBar) {
  // With asMenuBar false the menus contribute only their shortcuts.
  QMenuBar* mb = asMenuBar ? host_->menuBar() : nullptr;
  if (mb) mb->clear();
  if (!bar) return;
  for (int i = 0; i < bar->Count(); ++i) {
    auto menu = bar->Item(i);
    if (mb) mb->addAction(menu->Action());
    // Shortcuts keep working while a menu is hidden, and where no menu bar is shown.
    for (int j = 0; j < menu->Count(); ++j) host_->addAction(menu->Item(j)->Action());
  }
}

void Window::ApplyPlacement() {
  // A window that may not be resized keeps the size it was laid out with, also
  // when its position was set before it was first shown.
  if (host_->property("foliaryFixedSize").toBool()) host_->setFixedSize(host_->size());
  // placed_ makes placement happen once; Left and Top set it to keep an explicit position.
  if (placed_) return;
  placed_ = true;
  // Placement 2 centres horizontally and puts the window a third of the way down: in a 1920x1040
  // free area at the origin, an 800x600 window goes to 560, 146.
  if (placement_ == 2) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      QRect avail = s->availableGeometry();
      QSize sz = host_->size();
      host_->move(avail.x() + (avail.width() - sz.width()) / 2, avail.y() + (avail.height() - sz.height()) / 3);
    }
  }
}

// Bounds kept from another screen (one unplugged since, or a damaged preferences
// file) would open the window out of reach, or huge: it comes onto the screen that
// holds most of it (else the main one), frame and all no larger than that screen's
// free area. Run again when the frame becomes known (WindowHost::WatchFrame).
void Window::KeepOnScreen() {
  // The native window, made now, knows its frame where the platform tells it early.
  host_->winId();
  const QMargins frame = host_->windowHandle() ? host_->windowHandle()->frameMargins() : QMargins();
  host_->fittedFrame = frame;
  const QRect bounds = host_->geometry().marginsAdded(frame);
  QScreen* screen = nullptr;
  qint64 most = 0;
  // Picks the screen sharing the largest area with the window; a tie keeps the first, and no
  // overlap falls back to the primary screen.
  for (QScreen* s : QGuiApplication::screens()) {
    QRect common = s->availableGeometry().intersected(bounds);
    qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    if (area > most) {
      screen = s;
      most = area;
    }
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  // The largest window that fits, frame included, inside the free area.
  const QSize room = free.size().shrunkBy(frame);
  if (host_->width() > room.width() || host_->height() > room.height())
    host_->resize(host_->size().boundedTo(room));
  // A window that was never placed is left to the window manager.
  if (!host_->testAttribute(Qt::WA_Moved)) return;
  const QSize outer = host_->size().grownBy(frame);
  // A free area from 0 to 1919 and an 820-pixel outer width allow x up to 1100, so x 1500 becomes
  // 1100; a window wider than the area is pinned to the left edge.
  int x = std::clamp(bounds.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width()));
  int y = std::clamp(bounds.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()));
  if (QPoint(x, y) != bounds.topLeft())
    host_->setGeometry(x + frame.left(), y + frame.top(), host_->width(), host_->height());
}

void Window::Show() {
  if (!open_) return;
  ApplyPlacement();
  const bool shown = host_->isVisible();
  // Fitting before the show, and watching the frame after it, happen only when the window was
  // hidden.
  if (!shown) KeepOnScreen();
  host_->show();
  if (!shown) host_->WatchFrame();
  host_->raise();
  NoteRaised();
  host_->activateWindow();
}

void Window::ShowModal() {
  if (!open_) return;
  // Keeps the window alive while the loop runs, even if it is closed and released meanwhile.
  auto keep = shared_from_this();
  host_->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  // Events are pumped until the window closes or is hidden, or the application is shutting down.
  while (open_ && host_->isVisible()) {
    loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (QCoreApplication::closingDown()) break;
  }
  host_->setWindowModality(Qt::NonModal);
}

void Window::Hide() { host_->hide(); }

void Window::NoteRaised() {
  static long long counter = 0;
  // A process-wide counter: a higher stamp means raised later.
  raisedAt_ = ++counter;
  if (frame_ == 3) return;
  // Floating windows stay above the others, also where no window manager keeps them there.
  for (auto& w : OpenList())
    if (w->frame_ == 3 && w->host_->isVisible()) w->host_->raise();
}

void Window::Close() {
  if (!open_) return;
  // The Close event sees the window as it was shown, as when the user closes it.
  ClosedByUser();
  host_->closedByFramework = true;
  // closeEvent sees the flag and skips ClosedByUser; the flag is cleared afterwards, so later
  // closes by the user are reported.
  host_->close();
  host_->closedByFramework = false;
}

void Window::ClosedByUser() {
  // closing_ stops re-entry when the Close handler itself closes the window; the handler cannot
  // keep it open, as open_ is cleared whatever it does.
  if (!open_ || closing_) return;
  closing_ = true;
  RunGuarded([this] { Event_Close(); });
  open_ = false;
  host_->hide();
  // Let go of the window once the event that closed it has finished.
  auto& list = OpenList();
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  if (it != list.end()) {
    // Moving the pointer into Graveyard keeps this object alive until the next event loop pass,
    // past the call stack that closed it.
    Graveyard().push_back(*it);
    list.erase(it);
    QTimer::singleShot(0, [] { Window::ReleaseClosedWindows(); });
  }
  closing_ = false;
  // Quit once no window is left, when the application asks for it.
  if (auto* app = Application::Current(); app && app->AutoQuit()) {
    bool anyVisible = false;
    for (auto& w : OpenList())
      if (w->host_->isVisible()) anyVisible = true;
    // Quitting is deferred to the event loop, and happens only when no remaining open window is
    // visible.
    if (!anyVisible) QTimer::singleShot(0, [] { Quit(0); });
  }
}

void Window::MouseCursor(::MouseCursor cursor) {
  cursor_ = cursor;
  switch (cursor) {
    case ::MouseCursor::Wait:
      host_->setCursor(Qt::WaitCursor);
      break;
    case ::MouseCursor::FingerPointer:
      host_->setCursor(Qt::PointingHandCursor);
      break;
    default:
      host_->setCursor(Qt::ArrowCursor);
  }
}

void Window::AddControl(const std::shared_ptr<Control>& control) {
  control->owner_ = this;
  if (control->widget_) {
    control->widget_->setObjectName(Q(control->Name));
    // Content-area widgets go into the content widget at their stored bounds; other controls, such
    // as a toolbar, are placed by their own Event_Open.
    if (control->InContentArea()) {
      control->widget_->setParent(host_->Content());
      control->widget_->setGeometry(control->left_, control->top_, control->width_, control->height_);
      control->widget_->setVisible(control->visible_);
    }
  }
  controls_.push_back(control);
}

Ref<Control> Window::FindControl(const std::string& name) const {
  for (auto& c : controls_)
    if (c->Name == name) return Ref<Control>(c);
  return nullptr;
}

void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Window::HandleMenu(const std::string& itemName, bool* found) {
  auto it = menuHandlers_.find(itemName);
  // found tells whether a handler exists; the result is the handler's, or false when there is
  // none.
  if (found) *found = it != menuHandlers_.end();
  if (it == menuHandlers_.end()) return false;
  return it->second();
}
