/*
 * Gives the small dialogs a common caption, font, fixed size and place on the screen, and fetches
 * the picture the skin holds for them.
 */
#include "shared/dialogs/form_layout.h"

#include <QGuiApplication>
#include <QScreen>

#include "codecs/skin_data.h"

namespace brm {

void SetUpFixedDialog(QDialog* form, const std::string& caption, int width, int height) {
  form->setWindowTitle(QString::fromStdString(caption));
  form->setFont(PixelFont("Arial", 13));
  form->setFixedSize(width, height);
  form->setWindowFlags((form->windowFlags() | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
  // Half of the requested size is taken off the centre, so a 406 x 265 form starts 203 left of it
  // and 132 above.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    form->move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
}

QImage SkinDialogPicture() {
  const TMainServices& s = MainServices();
  const TSkinData* skin = s.SkinData();
  return skin ? skin->Picture(s.SkinFormPictureIndex()) : QImage();
}

}  // namespace brm
