// The animation sub-range dialog, which doubles as the palette options of a paletted save: two
// pages in one place, of which the caller shows one.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace brm {

class TGlyphButton;
class TSRCheckBox;

class TMediaform : public QDialog {
  Q_OBJECT
 public:
  explicit TMediaform(QWidget* parent = nullptr);

  TGlyphButton* FindButton;    // "Continue"
  TGlyphButton* CancelButton;  // "Close" (hidden)
  TGlyphButton* HelpButton;
  // The sub-range page.
  QFrame* Panel3;
  QLabel *Label2, *Label4, *Label3, *spSkinStdLabel1, *spSkinStdLabel2;
  QSpinBox *SpinEdit2, *SpinEdit3;  // "From frame", "To frame"
  // The palette page (hidden).
  QFrame* spSkinPanel1;
  QLabel *spSkinStdLabel3, *spSkinStdLabel7;
  QRadioButton *spSkinCheckRadioBox2, *spSkinCheckRadioBox3;
  TSRCheckBox *spSkinCheckRadioBox4, *spSkinCheckRadioBox1;
  QFrame* spSkinBevel2;

  // Help topic 3540 while the palette page is shown, else 3550.
  void HelpButtonClick();
  int ShowModal() { return exec(); }
};

// The frames a sub-range of From and To (counted from 1) takes, from 0: From - 1 to To - 1, the
// two swapped when To is below From.
void SubRangeFrames(int32_t from, int32_t to, int32_t& first, int32_t& last);

}  // namespace brm
