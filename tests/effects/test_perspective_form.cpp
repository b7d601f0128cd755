// The perspective dialog's preview: the result shown whole inside the preview's frame, keeping its
// shape, and fitted alike whether the picture lies across or stands upright.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>

#include "effects/transform/perspective_form.h"

namespace brm {
namespace {

QSize ShownSize(int32_t w, int32_t h) {
  TPerspectiveform form;
  form.Image323.SetSize(w, h);
  form.Image323.Clear(0xFF336699u);
  form.ApplyPerspective();
  const QPixmap shown = form.Preview->pixmap();
  const QRect inside = form.Preview->contentsRect();
  EXPECT_LE(shown.width(), inside.width()) << w << " x " << h;
  EXPECT_LE(shown.height(), inside.height()) << w << " x " << h;
  return shown.size();
}

TEST(PerspectivePreview, ThePictureIsFittedAlikeAcrossAndUpright) {
  const QSize across = ShownSize(200, 100), upright = ShownSize(100, 200), square = ShownSize(60, 60);
  // The longer side takes the same room either way, the other side half of it.
  EXPECT_EQ(across.width(), upright.height());
  EXPECT_EQ(across.height(), upright.width());
  EXPECT_EQ(across.width(), 2 * across.height());
  EXPECT_EQ(square.width(), square.height());
  EXPECT_EQ(square.width(), across.width());
  // Fitted, not merely shown: the picture fills the preview but for its frame.
  TPerspectiveform form;
  EXPECT_GE(across.width(), form.Preview->width() - 4);
}

}  // namespace
}  // namespace brm
