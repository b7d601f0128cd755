// Driving the program's file dialogs as a person does, headless: a modal dialog is found while it
// runs, its list's items are clicked with the mouse (Ctrl for a second choice) and its buttons
// pressed.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace brm::testing_tools {

// Processes events until the condition holds or the time is up; the condition's last answer.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return condition();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A mouse click (press and release) on a widget at a point.
inline void ClickAt(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), button, button, modifiers);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), button, Qt::NoButton,
                      modifiers);
  QApplication::sendEvent(widget, &release);
}

// A click on an item of a list or tree view, where the view shows it.
inline bool ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (!index.isValid()) return false;
  view->scrollTo(index);
  QRect r;
  if (!WaitUntil([&] {
        r = view->visualRect(index);
        return r.isValid() && !r.isEmpty();
      }))
    return false;
  ClickAt(view->viewport(), r.center(), modifiers);
  return true;
}

// Runs `drive` on the application's modal dialog once one shows (tried for a few seconds); the
// dialog is rejected afterwards when `drive` left it open, so that no test waits for ever.
template <typename Dialog>
void WhenModal(const std::function<void(Dialog&)>& drive, bool* seen = nullptr) {
  auto attempt = std::make_shared<std::function<void(int)>>();
  *attempt = [=](int left) {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (left > 0) QTimer::singleShot(20, [=] { (*attempt)(left - 1); });
      return;
    }
    if (seen) *seen = true;
    drive(*dialog);
    if (dialog->isVisible()) dialog->reject();
  };
  QTimer::singleShot(0, [=] { (*attempt)(250); });
}

}  // namespace brm::testing_tools
