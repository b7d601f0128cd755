// Driving the program's file dialogs as a person does, headless: a modal dialog is found while it
// runs, its list's items are clicked with the mouse (Ctrl for a second choice) and its buttons
// pressed.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
inline bool ClickItem(QAbstractItemView* view, const QModelIndex& index,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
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

// Waits until the file model lists the paths, in this order (the model sorts what it has read a
// little later, as a list a person looks at has long done).
inline bool WaitForListOrder(const QFileSystemModel* model, const std::vector<std::string>& paths) {
  return WaitUntil([&] {
    int previous = -1;
    for (const std::string& path : paths) {
      const QModelIndex index = model->index(QString::fromStdString(path));
      if (!index.isValid() || index.row() <= previous) return false;
      previous = index.row();
    }
    return true;
  });
}

// Runs `drive` on the application's modal dialog once one shows (tried for a few seconds); the
// dialog is rejected afterwards when `drive` left it open, so that no test waits for ever.
template <typename Dialog>
void WhenModal(const std::function<void(Dialog&)>& drive, bool* seen = nullptr) {
  // A timer that looks every 20 ms, for five seconds at most, and goes with its last look.
  auto* timer = new QTimer;
  timer->setInterval(20);
  auto left = std::make_shared<int>(250);
  QObject::connect(timer, &QTimer::timeout, [timer, left, drive, seen] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (--*left <= 0) timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    if (seen) *seen = true;
    drive(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
}

}  // namespace brm::testing_tools
