// Helpers that lay out the small dialogs the way the program's dialogs look: buttons of 87 x 25
// that end the dialog with their modal result, back-image panels tied to the main window's back
// image, and labels in Arial.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <string>

#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/main_services.h"

namespace brm {

// A button at (x, y); a modal result other than 0 ends `form` with it when clicked.
inline TGlyphButton* FormButton(QDialog* form, QWidget* parent, const std::string& caption, int modalResult, int x,
                                int y) {
  auto* b = new TGlyphButton(parent);
  b->SetCaption(caption);
  b->ModalResult = modalResult;
  b->setGeometry(x, y, 87, 25);
  b->setAutoDefault(false);
  if (modalResult != 0)
    QObject::connect(b, &QPushButton::clicked, form, [form, modalResult] { form->done(modalResult); });
  return b;
}

// A back-image panel showing the main window's shared back picture.
inline TEPanel* FormBackPanel(QWidget* parent, const QRect& geometry) {
  auto* p = new TEPanel(parent);
  p->setGeometry(geometry);
  p->SetBackImage(MainServices().BackImage());
  return p;
}

inline QLabel* FormLabel(QWidget* parent, const std::string& caption, int x, int y, int w = 0, int h = 0) {
  auto* l = new QLabel(QString::fromStdString(caption), parent);
  l->setFont(PixelFont("Arial", 13));
  if (w > 0 && h > 0)
    l->setGeometry(x, y, w, h);
  else {
    l->adjustSize();
    l->move(x, y);
  }
  return l;
}

// An integer spin box of min..max showing `value`.
inline QSpinBox* FormSpin(QWidget* parent, int minimum, int maximum, int value, const QRect& geometry) {
  auto* s = new QSpinBox(parent);
  s->setRange(minimum, maximum);
  s->setValue(value);
  s->setGeometry(geometry);
  return s;
}

// A dialog of a fixed client size, centred on the screen, in the program's dialog font.
void SetUpFixedDialog(QDialog* form, const std::string& caption, int width, int height);

// The skin's dialog picture (the main window's skin picture list at SkinFormPictureIndex); empty
// without a skin.
QImage SkinDialogPicture();

}  // namespace brm
