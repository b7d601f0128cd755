/*
 * Runs a frameless pop-up as a blocking call: Popup places and shows the window, then turns a
 * local event loop until ModalResult is no longer 0. Results are not returned by the handlers; the
 * application-wide filter, the timer, the application signals and descendants write ModalResult,
 * and the loop sees it once the current event is done. InLoop_ joins the two halves, since the
 * filter judges events only while the loop runs.
 */
#include "palettes/popup_form.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace brm {

TPopupForm::TPopupForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(25, 25);
  QFont f("Arial");
  f.setPixelSize(12);
  setFont(f);
  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  QObject::connect(FTimer, &QTimer::timeout, this, [this] { ModalResult = 2; });
}

TPopupForm::~TPopupForm() {
  if (InLoop_) qApp->removeEventFilter(this);
}

// With a screen 1920 wide, a pop-up 165 wide asked for at x = 1900 moves to 1755. One larger than
// the screen gets a negative coordinate, as the left and top edges are not corrected.
QPoint TPopupForm::PlaceOnScreen(int32_t x, int32_t y, QSize size, QSize screen) {
  if (screen.width() < x + size.width()) x = screen.width() - size.width();
  if (screen.height() < y + size.height()) y = screen.height() - size.height();
  return {x, y};
}

int32_t TPopupForm::Popup(int32_t X, int32_t Y) {
  QScreen* screen = QGuiApplication::screenAt(QPoint(X, Y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize(X + width(), Y + height());
  move(PlaceOnScreen(X, Y, size(), screenSize));
  // Hidden again and the filter removed on every way out.
  struct TRestore {
    TPopupForm& f;
    ~TRestore() {
      qApp->removeEventFilter(&f);
      f.InLoop_ = false;
      f.hide();
    }
  } restore{*this};
  show();
  qApp->installEventFilter(this);
  InLoop_ = true;
  if (OnActivate) OnActivate();
  // Cleared after OnActivate has run, so a result left from an earlier showing, or set by that
  // callback, does not end the new loop at once.
  ModalResult = 0;
  // Losing the application's activation or its end ends the pop-up with Cancel.
  QMetaObject::Connection stateConn =
      QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
        if (st != Qt::ApplicationActive) ModalResult = 2;
      });
  QMetaObject::Connection quitConn =
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { ModalResult = 2; });
  QEventLoop loop;
  while (ModalResult == 0) {
    if (QCoreApplication::closingDown()) ModalResult = 2;
    // Sleeps until an event arrives, so whatever sets ModalResult must do so from an event handler
    // in this thread for the loop to wake and end.
    if (ModalResult == 0) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
  QObject::disconnect(stateConn);
  QObject::disconnect(quitConn);
  FTimer->stop();
  // Copied before OnDeactivate, which may run code that changes ModalResult.
  const int32_t result = ModalResult;
  if (OnDeactivate) OnDeactivate();
  return result;
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event) {
  if (InLoop_ && AppMessage(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

bool TPopupForm::AppMessage(QObject* target, QEvent* event) {
  // The pop-up's own window, and everything while it is disabled, pass.
  if (target == this || !isEnabled()) return false;
  // Qt delivers mouse input to the native window first and then to the widget under it, so holding
  // it back here would cut off the pop-up's own controls.
  if (auto* win = qobject_cast<QWindow*>(target); win && win == windowHandle()) return false;
  const QEvent::Type type = event->type();
  const bool leftOrMove =
      type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
  auto* w = qobject_cast<QWidget*>(target);
  const bool inside = w && isAncestorOf(w);
  if (leftOrMove && inside) {
    const auto* me = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove || me->button() == Qt::LeftButton) return false;
  }
  switch (type) {
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease: ModalResult = 2; return true;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) {
        ModalResult = 2;
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ModalResult = 1;
        return true;
      }
      return false;
    }
    case QEvent::MouseMove:
      if (inside) return false;
      return !Dragging;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      if (inside || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      if (Dragging) return false;
      ModalResult = 2;
      return true;
    }
    default: return false;
  }
}

void TPopupForm::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TPopupForm::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseExit) OnMouseExit(this);
}

}  // namespace brm
