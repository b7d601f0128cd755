/*
 * Keeps the header's captions in an item model it owns and forwards mouse input to optional
 * callbacks. Qt's own handler runs before the matching callback, so a callback sees the section
 * state already updated.
 */
#include "shared/controls/header_control.h"

#include <QMouseEvent>
#include <QStandardItemModel>

namespace brm {

TMVHeader::TMVHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent), model_(new QStandardItemModel(this)) {
  // The header is the model's parent, so Qt deletes the model with it.
  setModel(model_);
  // The whole area is painted each time; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setSectionsClickable(true);
}

void TMVHeader::SetSections(const std::vector<std::string>& captions) {
  // Clearing drops the old captions as well as the columns, so nothing is left over when the new
  // list is shorter.
  model_->clear();
  model_->setColumnCount(int(captions.size()));
  for (size_t i = 0; i < captions.size(); ++i)
    model_->setHorizontalHeaderItem(int(i), new QStandardItem(QString::fromStdString(captions[i])));
}

std::vector<std::string> TMVHeader::Sections() const {
  std::vector<std::string> captions;
  for (int i = 0; i < model_->columnCount(); ++i) {
    QStandardItem* item = model_->horizontalHeaderItem(i);
    // A column without a header item yields an empty string, which keeps the list's indexes equal
    // to the section numbers.
    captions.push_back(item ? item->text().toStdString() : std::string());
  }
  return captions;
}

void TMVHeader::mousePressEvent(QMouseEvent* event) {
  QHeaderView::mousePressEvent(event);
  if (OnMouseDown)
    OnMouseDown(this, event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TMVHeader::mouseMoveEvent(QMouseEvent* event) {
  QHeaderView::mouseMoveEvent(event);
  if (OnMouseMove) OnMouseMove(this, event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TMVHeader::mouseReleaseEvent(QMouseEvent* event) {
  QHeaderView::mouseReleaseEvent(event);
  if (OnMouseUp)
    OnMouseUp(this, event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
  // OnClick follows OnMouseUp, and only for a left button released inside the header.
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClick(this);
}

}  // namespace brm
