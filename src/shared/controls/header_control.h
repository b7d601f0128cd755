// A header control with sections that publishes its mouse events and does not erase its
// background before painting.
#pragma once

#include <QHeaderView>
#include <string>
#include <vector>

#include "shared/controls/control_events.h"

class QStandardItemModel;

namespace brm {

class TMVHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TMVHeader(QWidget* parent = nullptr);
  void SetSections(const std::vector<std::string>& captions);
  std::vector<std::string> Sections() const;

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QStandardItemModel* model_;
};

}  // namespace brm
