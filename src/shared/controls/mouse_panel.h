// A panel that reports the mouse entering and leaving it.
#pragma once

#include <QFrame>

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

}  // namespace brm
