// TPopupForm: the base of every tool pop-up. A frameless window shown next to the button that
// opened it without taking the activation, holding its caller in a local event loop until a
// result is set: OK (1), Cancel (2) or a value of the descendant's own. While it runs, an
// application-wide filter ends it with Cancel on a left click outside or Esc, with OK on Enter,
// and keeps mouse moves from other windows (so they show no hover effects).
#pragma once

#include <QWidget>
#include <functional>

class QTimer;

namespace brm {

class TPopupForm : public QWidget {
 public:
  explicit TPopupForm(QWidget* owner = nullptr);
  ~TPopupForm() override;

  // Shows the pop-up with its top-left corner at the screen point (moved left or up when it
  // would stick out past the right or bottom edge of the screen), runs the local loop and returns
  // the result. Hides the pop-up before returning; does not free it.
  int32_t Popup(int32_t X, int32_t Y);

  // The application-wide filter while the loop runs: true when the event is held back.
  bool AppMessage(QObject* target, QEvent* event);

  // 0 none yet, 1 OK, 2 Cancel, or a descendant's own value.
  int32_t ModalResult = 0;
  // Set by a descendant while the left button drags one of its controls: mouse moves and
  // left-button events outside the pop-up then pass instead of ending it.
  bool Dragging = false;
  // The auto-close timer (disabled at creation); its time-out ends the pop-up with Cancel.
  QTimer* FTimer = nullptr;
  std::function<void(QObject*sender)> OnMouseEnter, OnMouseExit;
  // Runs when the loop starts and ends (the activation and deactivation of the pop-up).
  std::function<void()> OnActivate, OnDeactivate;

  // Where a pop-up of the given size shown at (x, y) goes on a screen of the given size: only the
  // right and bottom edges are corrected.
  static QPoint PlaceOnScreen(int32_t x, int32_t y, QSize size, QSize screen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool InLoop_ = false;
};

}  // namespace brm
