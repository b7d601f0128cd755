// A paint box that reports the mouse entering and leaving it.
#pragma once

#include <QWidget>
#include <functional>

#include "shared/controls/control_events.h"

class QPainter;

namespace brm {

// A windowless drawing area: OnPaint draws it.
class TMVPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TMVPaintBox(QWidget* parent = nullptr);
  TEnterExitEvent OnMouseEnter;
  TEnterExitEvent OnMouseExit;
  std::function<void(QObject* sender, QPainter& canvas)> OnPaint;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brm
