// Small parts the shared dialogs are built of: a picture box that sizes itself to its picture,
// and a button with a glyph that can be changed or taken away.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <string>

namespace brm {

class TPictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPictureBox(QWidget* parent = nullptr);
  const QImage& Picture() const { return picture_; }
  // Shows the picture; with AutoSize the box takes the picture's size (an empty picture leaves
  // the size alone).
  void SetPicture(const QImage& picture);
  bool AutoSize = true;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

enum TButtonGlyph { bgNone, bgOk, bgYes, bgNo, bgCancel };

class TGlyphButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TGlyphButton(QWidget* parent = nullptr);
  TButtonGlyph Glyph() const { return glyph_; }
  void SetGlyph(TButtonGlyph glyph);
  std::string Caption() const { return text().toStdString(); }
  void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
  int ModalResult = 0;

 private:
  TButtonGlyph glyph_ = bgNone;
};

}  // namespace brm
