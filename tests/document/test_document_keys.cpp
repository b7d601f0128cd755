/*
 * Sends key and mouse events straight to a document window and checks the state they leave, with
 * no modal dialog run. Function keys are tested first on the shape settings, which live partly in
 * the host and partly in the painting options, then on a clone marker, where F7 also writes status
 * text. The last test clicks the animation panel's delay label and answers the dialog through a
 * replaced RunModal hook.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <memory>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "painting_fixture.h"
#include "raster/bitmap_layer.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/size_dialogs.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

// Only the release is sent, so the form has to act on key release. sendEvent delivers before it
// returns, which lets the event live on the stack and the caller check results at once.
void ReleaseKey(TChildForm& form, int key) {
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &release);
}

TEST(DocumentKeys, FunctionKeysStepTheShapeSettingsWithinTheirLimits) {
  struct Case {
    int key;
    int32_t shade, poly, round, shadow;  // before
    int32_t shadeAfter, polyAfter, roundAfter, shadowAfter;
  };
  // Rows near a limit show clamping instead of a full step: F7 takes round from 198 to 200, not
  // 203, while poly stays at 40. Away from the limits the same key moves both, 6 to 7 and 50 to
  // 55.
  const Case cases[] = {
      {Qt::Key_F5, 198, 6, 50, 96, 200, 6, 50, 96},   {Qt::Key_F6, 7, 6, 50, 96, 5, 6, 50, 96},
      {Qt::Key_F7, 80, 40, 198, 96, 80, 40, 200, 96}, {Qt::Key_F7, 80, 6, 50, 96, 80, 7, 55, 96},
      {Qt::Key_F8, 80, 3, 7, 96, 80, 3, 5, 96},       {Qt::Key_F8, 80, 9, 50, 96, 80, 8, 45, 96},
      {Qt::Key_F9, 80, 6, 50, 248, 80, 6, 50, 250},   {Qt::Key_F10, 80, 6, 50, 12, 80, 6, 50, 10},
      {Qt::Key_F10, 80, 6, 50, 10, 80, 6, 50, 10},
  };
  for (const Case& c : cases) {
    // A fresh document for each row keeps one row's settings from reaching the next.
    PaintDoc d;
    d.host.S.Shadevalue = c.shade;
    d.host.S.Polycount = c.poly;
    d.host.S.RoundRect = c.round;
    d.painting.O.ShadowPercent = c.shadow;
    ReleaseKey(*d.form, c.key);
    EXPECT_EQ(d.host.S.Shadevalue, c.shadeAfter) << c.key;
    EXPECT_EQ(d.host.S.Polycount, c.polyAfter) << c.key;
    EXPECT_EQ(d.host.S.RoundRect, c.roundAfter) << c.key;
    EXPECT_EQ(d.painting.O.ShadowPercent, c.shadowAfter) << c.key;
    EXPECT_TRUE(d.painting.Status.empty()) << "no clone marker, no crosshair text";
  }
}

TEST(DocumentKeys, F7TogglesTheCloneCrosshair) {
  PaintDoc d;
  auto* marker = new TBitmapLayer(d.form->ImgView321->Layers());
  marker->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  d.form->CloneMarker = marker;
  ReleaseKey(*d.form, Qt::Key_F7);
  EXPECT_FALSE(marker->GetVisible());
  // Only the visible bit may change; the overlay and mouse bits must survive the toggle.
  EXPECT_EQ(marker->LayerOptions(), LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  EXPECT_EQ(d.painting.Status[2], "F7 - Show Crosshairs");
  ReleaseKey(*d.form, Qt::Key_F7);
  EXPECT_TRUE(marker->GetVisible());
  EXPECT_EQ(d.painting.Status[2], "F7 - Hide Crosshairs");
}

struct DelayAnimation {
  // Declared before the form so that it is destroyed after it, as the form holds its address.
  testing_tools::TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  DelayAnimation() {
    form = std::make_unique<TChildForm>(&host);
    // The unique_ptr owns the form, so Qt must not delete it on close as well.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->IsAnimation = 1;
    form->ImgView321->Bitmap()->SetSize(4, 3);
    // Delays 5, 6 and 7 differ, so an unwanted change to a single frame shows.
    for (int32_t i = 0; i < 3; ++i) AddLayer(*form, "Frame " + std::to_string(i + 1))->FrameDelay = 5 + i;
    form->AniPanel->HomeBtnClick();
  }
};

TEST(DocumentKeys, ChangeDelaySetsEveryFrameOrNothing) {
  for (const int answer : {1, 2}) {
    DelayAnimation a;
    bool seen = false;
    a.form->AniPanel->RunModal = [&](QDialog& dialog) {
      auto& form = static_cast<TEnlargeForm&>(dialog);
      seen = true;
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Change Delay");
      EXPECT_EQ(form.SpinEdit1->value(), 5) << "the active frame's delay";
      // isHidden works here because it reports an explicit hide even while the dialog itself is
      // not shown.
      EXPECT_TRUE(form.SpinEdit2->isHidden());
      EXPECT_TRUE(form.QelBitBtn3->isHidden());
      form.SpinEdit1->setValue(20);
      return answer;
    };
    // A right-button click on the delay label does nothing; a left-button click asks.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
      // The right button must go first: seen is never reset, so after a left click it would stay
      // true.
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), button, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(a.form->AniPanel->Label19, &release);
      EXPECT_EQ(seen, button == Qt::LeftButton);
    }
    ASSERT_TRUE(seen);
    // Answer 1 gives 20, 20, 20; answer 2 must leave 5, 6, 7 although the spin box was changed.
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(a.form->ImageLayer(i)->FrameDelay, answer == 1 ? 20 : 5 + i) << "answer " << answer << " frame " << i;
    EXPECT_EQ(a.form->AniPanel->SpinEdit7.Value, answer == 1 ? 20 : 5);
  }
}

}  // namespace
}  // namespace brm
