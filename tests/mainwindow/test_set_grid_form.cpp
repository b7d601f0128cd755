// Options > "Set Drawing Grid" through the main window with the "Set Grid" dialog, and the
// dialog's own least step, help and hidden grid colour.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/set_grid_form.h"
#include "shared/controls/shape.h"
#include "shared/help_recorder.h"

namespace brm {
namespace {

using SetGrid = test::LayeredDocuments;

TEST_F(SetGrid, TheDialogShowsTheGridAndStoresItsStepsAtLeastFour) {
  // The qualified name reaches the field in the window's base class TMainSettings.
  form->TMainSettings::GridX = 16;
  form->TMainSettings::GridY = 24;
  form->SnapCursortoDrawingGrid1->setChecked(false);
  struct Case {
    int x, y;
    bool snap;
    int storedX, storedY;
  } cases[] = {{2, 3, true, 4, 4}, {0, 4, false, 4, 4}, {5, 31, true, 5, 31}};
  // Cover both steps below the limit (2, 3), the limit itself (0, 4) and steps kept as entered (5,
  // 31). 31 shows that steps are not rounded to a multiple of four.
  int32_t shownX = -1, shownY = -1;
  bool shownSnap = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    form->RunModal = [&](QDialog& d) {
      auto* g = dynamic_cast<TSetGridForm*>(&d);
      if (!g) return 2;
      shownX = g->SpinEdit1->value();
      shownY = g->SpinEdit2->value();
      shownSnap = g->snapgrid->isChecked();
      g->SpinEdit1->setValue(c.x);
      g->SpinEdit2->setValue(c.y);
      g->snapgrid->setChecked(c.snap);
      // Clicking the button runs the dialog's own OK handling, and the result it sets is passed on
      // as the modal answer.
      g->BitBtn1->click();
      return g->result();
    };
    form->MenuBarMainMenuItemClick();
    ASSERT_TRUE(form->SetGrid1->isVisible());
    // Every round must open with what the one before it stored, starting from 16 and 24, so the
    // expected values are read just before the command.
    const int32_t beforeX = form->TMainSettings::GridX, beforeY = form->TMainSettings::GridY;
    const bool beforeSnap = form->SnapCursortoDrawingGrid1->isChecked();
    form->SetGrid1->trigger();
    EXPECT_EQ(shownX, beforeX);
    EXPECT_EQ(shownY, beforeY);
    EXPECT_EQ(shownSnap, beforeSnap);
    EXPECT_EQ(form->TMainSettings::GridX, c.storedX);
    EXPECT_EQ(form->TMainSettings::GridY, c.storedY);
    EXPECT_EQ(form->SnapCursortoDrawingGrid1->isChecked(), c.snap);
  }
  // Cancel keeps the grid.
  form->RunModal = [](QDialog& d) {
    auto* g = dynamic_cast<TSetGridForm*>(&d);
    if (g) g->SpinEdit1->setValue(99);
    return 2;
  };
  form->SetGrid1->trigger();
  // 5 is the step stored by the last case; the 99 typed before Cancel must not reach the settings.
  EXPECT_EQ(form->TMainSettings::GridX, 5);
  form->RunModal = nullptr;
}

// Returning 1 without clicking OK skips the button's handler, so the limit must also hold when the
// window takes over the values: 2 and 3 both become 4.
TEST_F(SetGrid, AnAnswerWithoutTheOkButtonStillKeepsTheLeastStep) {
  form->RunModal = [](QDialog& d) {
    auto* g = dynamic_cast<TSetGridForm*>(&d);
    if (!g) return 2;
    g->SpinEdit1->setValue(2);
    g->SpinEdit2->setValue(3);
    return 1;
  };
  form->SetGrid1->trigger();
  form->RunModal = nullptr;
  EXPECT_EQ(form->TMainSettings::GridX, 4);
  EXPECT_EQ(form->TMainSettings::GridY, 4);
}

TEST(SetGridForm, StartsAtTenWithSnapAndHidesTheGridColour) {
  test::TMainWindowEnv env;
  // Has to exist before the help button is clicked, so that it catches the topic.
  test::THelpRecorder help;
  TSetGridForm g;
  EXPECT_EQ(g.windowTitle().toStdString(), "Set Grid");
  EXPECT_EQ(g.SpinEdit1->value(), 10);
  EXPECT_EQ(g.SpinEdit2->value(), 10);
  EXPECT_TRUE(g.snapgrid->isChecked());
  EXPECT_EQ(g.snapgrid->text().toStdString(), "Snap to Grid");
  // The dialog is never shown here, so isVisible would be false for any child. isVisibleTo tells
  // whether the control itself is hidden.
  EXPECT_FALSE(g.GridColorShape->isVisibleTo(&g));
  EXPECT_FALSE(g.GridColorLabel->isVisibleTo(&g));
  g.BitBtn3->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{1500}));
}

}  // namespace
}  // namespace brm
