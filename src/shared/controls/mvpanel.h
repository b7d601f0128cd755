// A panel and a paint box that report the mouse entering and leaving them.
#pragma once

#include <QFrame>
#include <QWidget>

#include "shared/controls/control_events.h"

namespace brm {

class TMVPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TMVPanel(QWidget* parent = nullptr);
  TEnterExitEvent OnMouseEnter;
  TEnterExitEvent OnMouseExit;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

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
