/*
 * Builds two pages at the same spot in one dialog: one asks for a range of animation frames, the
 * other for the palette options of a save. The constructor leaves the range page up and the
 * palette page hidden, and the help button picks its topic from that hidden state. Continue ends
 * the dialog with result 1. No choice is stored here, so the opener reads the controls, and
 * SubRangeFrames turns two frame numbers into indexes counted from 0.
 */
#include "shared/dialogs/media_dialog.h"

#include <QFrame>
#include <QRadioButton>
#include <QSpinBox>

#include "shared/controls/check_box.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

TMediaform::TMediaform(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Animation Sub-Range", 526, 281);
  FindButton = FormButton(this, this, "Continue", 1, 526 - 112 + 12, 16);
  FindButton->setDefault(true);
  CancelButton = FormButton(this, this, "Close", 2, 526 - 112 + 12, 48);
  CancelButton->hide();
  // Result 0 means FormButton connects nothing, so the help click needs its own handler and leaves
  // the dialog open.
  HelpButton = FormButton(this, this, "&Help", 0, 526 - 112 + 12, 80);
  QObject::connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  Panel3 = new QFrame(this);
  Panel3->setGeometry(16, 16, 365, 233);
  // The wrapped texts have room for their lines in the program's font: three lines each on this
  // page (the opener's text on the frames runs to three), four for the palette page's first.
  Label2 = FormLabel(Panel3,
                     "Due to the size of the animation you are attempting to load. You may wish to use a sub-set "
                     "rather then the entire animation.",
                     8, 4, 349, 46);
  Label2->setWordWrap(true);
  Label4 = FormLabel(Panel3, "This file contains 100 frames what would you like to do with it select a subset", 8, 52,
                     349, 46);
  Label4->setWordWrap(true);
  Label3 = FormLabel(Panel3, "From frame", 8, 104, 90, 17);
  // The 9999 limit is a fixed ceiling, not the frame count, which the constructor doesn't know;
  // tighter limits have to come from the opener.
  SpinEdit2 = FormSpin(Panel3, 1, 9999, 1, QRect(100, 100, 80, 22));
  spSkinStdLabel1 = FormLabel(Panel3, "To frame", 192, 104, 70, 17);
  SpinEdit3 = FormSpin(Panel3, 1, 9999, 1, QRect(264, 100, 80, 22));
  spSkinStdLabel2 =
      FormLabel(Panel3, "Note: If you wish to load the entire animation then simply select the Continue button.", 8,
                150, 349, 36);
  spSkinStdLabel2->setWordWrap(true);

  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setGeometry(16, 16, 365, 233);
  spSkinStdLabel3 = FormLabel(spSkinPanel1,
                              "Because you are attempting to save a paletted image, You may have Brightmere either "
                              "create a palette for you based on the colors being used by that image or use the "
                              "default palette.",
                              8, 4, 349, 62);
  spSkinStdLabel3->setWordWrap(true);
  // The two radio buttons exclude each other because they share a parent. Neither is checked here,
  // so the starting choice is up to the opener.
  spSkinCheckRadioBox2 = new QRadioButton(QStringLiteral("Optimize Palette"), spSkinPanel1);
  spSkinCheckRadioBox2->setGeometry(8, 70, 349, 20);
  spSkinCheckRadioBox3 =
      new QRadioButton(QStringLiteral("Use the default Palette which came with the image"), spSkinPanel1);
  spSkinCheckRadioBox3->setGeometry(8, 94, 349, 20);
  spSkinCheckRadioBox4 = new TSRCheckBox(spSkinPanel1);
  spSkinCheckRadioBox4->SetCaption("Make Gif Transparent using the Paper Color");
  spSkinCheckRadioBox4->setGeometry(8, 122, 349, 17);
  spSkinBevel2 = new QFrame(spSkinPanel1);
  spSkinBevel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  spSkinBevel2->setGeometry(8, 148, 349, 2);
  spSkinCheckRadioBox1 = new TSRCheckBox(spSkinPanel1);
  spSkinCheckRadioBox1->SetCaption("Do not prompt me again");
  spSkinCheckRadioBox1->setGeometry(8, 158, 349, 17);
  spSkinStdLabel7 = FormLabel(
      spSkinPanel1, "Note: Palette optimization may be changed under the Set Preferences menu option", 8, 186, 349, 36);
  spSkinStdLabel7->setWordWrap(true);
  spSkinPanel1->hide();
}

// isHidden tells whether the page itself was hidden, whatever the state of the dialog around it.
void TMediaform::HelpButtonClick() { ApplicationHelpContext(spSkinPanel1->isHidden() ? 3550 : 3540); }

void SubRangeFrames(int32_t from, int32_t to, int32_t& first, int32_t& last) {
  first = from - 1;
  last = to - 1;
  // From 10 and To 3 give 9 and 2, swapped to 2 and 9; equal values give a single frame.
  if (to < from) std::swap(first, last);
}

}  // namespace brm
