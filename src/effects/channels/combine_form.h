// The "Combine Color Channels" dialog: which open document supplies which channel of an RGB,
// CMYK or HSV combination.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "effects/channels/channel_split.h"

class QComboBox;
class QLabel;
class QWidget;

namespace brm {

class TBalloon;
class TGlyphButton;

class TCombineForm : public QDialog {
 public:
  // FormCreate runs here: the skin's dialog picture is shown when there is one.
  explicit TCombineForm(QWidget* owner);

  // Fills the four lists with the captions (the same list in each, item 0 chosen) and sets the
  // labels for the mode; the fourth list is shown for CMYK only.
  void Prepare(TCombineMode mode, const std::vector<std::string>& captions);
  // The list rows chosen for the first to fourth channel (-1 when a list is empty).
  std::vector<int32_t> ChosenRows() const;
  void QelBitBtn3Click();

  QWidget *Panel1, *Panel2;
  QLabel *Label1, *Label2, *Label3, *Label4;
  QComboBox *ComboBox3, *ComboBox1, *ComboBox2, *ComboBox4;
  TBalloon* Prompt;
  QLabel* Image2;
  TGlyphButton *QelBitBtn1, *QelBitBtn2, *QelBitBtn3;
};

}  // namespace brm
