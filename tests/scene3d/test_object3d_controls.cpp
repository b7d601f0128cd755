// The "3d Scene" dialog's controls as built, before any scene is shown (no OpenGL needed).
#include <gtest/gtest.h>

#include <QSpinBox>

#include "scene3d/object3d_form.h"

namespace brm {
namespace {

TEST(Object3dControls, TheTextDepthBoxRunsFromZeroToAHundredAndStartsAtSix) {
  TObject3dForm form;
  EXPECT_EQ(form.SpinEdit2->minimum(), 0);
  EXPECT_EQ(form.SpinEdit2->maximum(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 6);
}

}  // namespace
}  // namespace brm
