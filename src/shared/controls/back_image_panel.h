// The back-image panel: a panel that tiles one shared back picture, so that all panels of all
// forms show one continuous texture aligned to their form; and the back image that holds the
// picture and the list of panels showing it.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <string>
#include <vector>

#include "shared/controls/control_events.h"

namespace brm {

class TEBackImage;

enum TTileAlignMent { taTopLeft, taTopRight, taBottomLeft, taBottomRight };

class TEPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TEPanel(QWidget* parent = nullptr);
  ~TEPanel() override;

  TTileAlignMent TileAlignment() const { return tileAlignment_; }
  void SetTileAlignment(TTileAlignMent value);
  TEBackImage* BackImage() const { return backImage_; }
  void SetBackImage(TEBackImage* image);
  bool AbsoluteShow() const { return absoluteShow_; }
  void SetAbsoluteShow(bool value);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // The component the panel belongs to: when it is a form (a window), the texture is aligned to
  // that form. Unset, the panel's own window counts as its owner.
  QWidget* Owner = nullptr;

  TNotifyEvent onNCMouseMove;  // the mouse capture changed
  TNotifyEvent onMouseenter;
  TNotifyEvent onMouseleave;

  // The reference offset and size of the tiling (see Paint).
  void ReferenceArea(QPoint& offset, QSize& size) const;
  // Where the first tile starts for the alignment, the offset of the panel in its reference
  // area, the size of that area and the picture's size.
  static QPoint TileStart(TTileAlignMent alignment, QPoint offset, QSize area, int pictureWidth, int pictureHeight);
  void TileBackImage(QPainter& painter, QPoint offset, QSize area);
  // Paints the panel as it shows (used by paintEvent, and by tests through a QImage).
  void Paint(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TTileAlignMent tileAlignment_ = taTopLeft;
  TEBackImage* backImage_ = nullptr;
  bool absoluteShow_ = false;
  std::string caption_;
};

class TEBackImage : public QWidget {
  Q_OBJECT
 public:
  explicit TEBackImage(QWidget* parent = nullptr);
  ~TEBackImage() override;

  const QPixmap& Picture() const { return picture_; }
  // Replaces the picture and runs the change notification (MyOnchange).
  void SetPicture(const QPixmap& picture);
  void MyOnchange(QObject* sender);
  void AddPanel(TEPanel* panel);
  void RemovePanel(TEPanel* panel);

  std::vector<TEPanel*> EPanels;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace brm
