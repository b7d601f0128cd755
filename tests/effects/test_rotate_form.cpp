// The "Rotate by Degree" dialog by itself: the preview fills its panel and shows the turned source
// fitted into it on the background colour, the bar opens at 45 degrees with its read-out, and Undo
// puts the unturned source back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>

#include "effects/transform/rotate_form.h"
#include "raster/color32.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/help_recorder.h"

namespace brm {
namespace {

// A 60 x 20 picture, one colour throughout.
struct WideSource : TBitmap32 {
  explicit WideSource(TColor32 colour) {
    SetSize(60, 20);
    Clear(colour);
  }
};

QSize PreviewSize(const TRotateForm& form) { return form.ImageEn1->pixmap().size(); }

TEST(RotateForm, ThePreviewFillsItsPanelAndFitsTheTurnedPictureIntoIt) {
  TRotateForm form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Rotate by Degree");
  EXPECT_EQ(form.Panel3->size(), QSize(192, 192));
  EXPECT_EQ(form.ImageEn1->parentWidget(), form.Panel3);
  EXPECT_EQ(form.ImageEn1->geometry(), form.Panel3->rect());
  EXPECT_EQ(form.GaugeBar4->minimum(), 0);
  EXPECT_EQ(form.GaugeBar4->maximum(), 360);

  form.Background = 0x336699;
  form.SetSource(WideSource(Color32FromRGBA(0xE0, 0x10, 0x20)));
  form.show();
  // Shown, the bar stands at 45 degrees and the picture grows to hold the turned source, a square
  // of (60 + 20) / sqrt 2 on each side; its uncovered corners take the background colour.
  EXPECT_EQ(form.GaugeBar4->value(), 45);
  EXPECT_EQ(form.Edit6->text().toStdString(), "45");
  EXPECT_NEAR(form.Rotated.width(), 57, 1);
  EXPECT_NEAR(form.Rotated.height(), 57, 1);
  EXPECT_EQ(form.Rotated.pixelColor(0, 0), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(form.Rotated.pixelColor(form.Rotated.width() / 2, form.Rotated.height() / 2), QColor(0xE0, 0x10, 0x20));

  // The longer side of the turned picture fills the panel, the other keeps the proportions.
  struct Case {
    int angle;
    QSize picture, preview;
  };
  for (const Case& c : {Case{0, {60, 20}, {192, 64}}, Case{90, {20, 60}, {64, 192}}, Case{180, {60, 20}, {192, 64}},
                        Case{360, {60, 20}, {192, 64}}}) {
    form.GaugeBar4->setValue(c.angle);
    EXPECT_EQ(form.Edit6->text().toStdString(), std::to_string(c.angle));
    EXPECT_EQ(form.Rotated.size(), c.picture) << c.angle;
    EXPECT_EQ(PreviewSize(form), c.preview) << c.angle;
  }
  form.GaugeBar4->setValue(45);
  EXPECT_EQ(PreviewSize(form), QSize(192, 192));

  // Undo shows the source as it was, fitted the same way, and disables itself and OK.
  form.UndoBtn->setEnabled(true);
  form.UndoBtnClick();
  EXPECT_EQ(form.Rotated.size(), QSize(60, 20));
  EXPECT_EQ(PreviewSize(form), QSize(192, 64));
  EXPECT_FALSE(form.UndoBtn->isEnabled());
  EXPECT_FALSE(form.QelBitBtn1->isEnabled());
}

TEST(RotateForm, HelpOpensItsTopic) {
  test::THelpRecorder help;
  TRotateForm form;
  form.QelBitBtn3->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{770}));
}

}  // namespace
}  // namespace brm
