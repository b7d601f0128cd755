// The "Merge Layer" dialog and the merge it chooses: the active image layer merged into another
// image layer in one of 25 styles ("Normal" blending, "Deletion " erasing, and the 23 blend
// modes) at an intensity.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/bitmap32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QGroupBox;

namespace brm {

class TBalloon;
class TGlyphButton;

// The merge styles of the "Merge Style:" list, in its order.
const std::vector<std::string>& MergeStyleNames();

// Merges the source picture into the target of the same size with the style (0 "Normal" ...
// 24 "Red") and the intensity. Where the source has alpha the target's alpha becomes the larger
// of both ("Deletion ": 0, and into the background layer the colour moves toward the paper
// colour by the intensity); elsewhere the target is unchanged. The blend modes first copy the
// source where the target is fully transparent. Pictures of other sizes are merged over the
// part they share.
void MergeLayerPictures(const TBitmap32& source, TBitmap32& target, int32_t style, uint8_t intensity,
                        bool targetIsBackground, TColor32 paper);

class TMergeLayerForm : public QDialog {
 public:
  explicit TMergeLayerForm(QWidget* owner);

  // Fills the list with the layers' display names (row 0 chosen) and the label with the active
  // layer's name.
  void Prepare(const std::vector<std::string>& layerNames, const std::string& activeName);
  void FormShow();
  void QelBitBtn3Click();

  QLabel* spSkinStdLabel1;
  QListWidget* spSkinListBox1;
  QGroupBox* fillpanel;
  QLabel *Label126, *Label125;
  QComboBox* ComboBox14;
  QScrollBar* GaugeBar12;
  QCheckBox* RadioButton1;
  TBalloon* Prompt;
  QLabel* Image2;
  QWidget* MVScrollBox1;
  TGlyphButton *QelBitBtn1, *QelBitBtn2, *QelBitBtn3;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace brm
