// TFillPalette: the "Brush Style" dialog. The user picks how shapes, lines, polygons and text are
// filled: two colours, a pattern bitmap of the pattern folder (tiled or stretched), solid or
// hollow, or a gradient in one of seven drawn styles or 27 predefined ones, with its angle and
// centre. The preview bitmap carries the same drawing-style fields as a document's bitmap, so the
// caller copies them over. The pattern folder is managed here too (add, remove, change folder).
// Results: 1 OK, 2 Cancel, 3 "Edit pattern", 5 "Create new pattern".
#pragma once

#include <QDialog>
#include <QListWidget>
#include <array>
#include <functional>
#include <string>

#include "raster/bitmap32.h"
#include "raster/color32.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

namespace brm {

class TChildForm;
class TColorPalette;
class TGradientform;
class TImage32;
struct TFileRequest;

class TFillPalette : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t kHelpContext = 70;

  // textureDir: the pattern folder, whose bitmaps fill the list.
  TFillPalette(QWidget* owner, const std::string& textureDir);
  ~TFillPalette() override;

  // ---- state ----
  TColor32 Color1 = 0xFF000000u;
  TColor32 Color2 = 0xFFFFFFFFu;
  int32_t GradientStyle = 1;
  TPoint GradientCentre{55, 50};
  // The preview point the user last clicked (preview pixels); the gradient bitmap keeps it.
  TPoint ClickPoint{0, 0};
  // The pattern folder; "Change Pattern Directory" sets it (the caller stores it back).
  std::string TextureDir;
  // What the caller gives for the colour palette and the "Add pattern" selector.
  TChildForm* ActiveDocument = nullptr;
  std::string LastSavePictureName;

  // ---- handlers ----
  void FormCreate();
  void FormActivate();
  void GradientButtonClick(QToolButton* button);  // the seven gradient buttons
  void SpeedButton2Click();                       // "Center Gradient"
  void Trackbar4Change();                         // angle
  void Image321MouseUp(int32_t X, int32_t Y);     // bitmap coordinates of the preview
  void CheckBox1Click();                          // gradients "On"
  void CheckBox2Click();                          // patterns "On"
  void ListBox1Click();                           // a pattern chosen
  void SpeedButton12Click();                      // the two colours
  void SpeedButton9Click();                       // predefined gradients
  void BitBtn1Click();                            // OK
  void BitBtn2Click();                            // Cancel
  void BitBtn3Click();                            // Help
  void changedir1Click();                         // "Change Pattern Directory"
  void TilePattern1Click();                       // "Tile Pattern when filling"
  void SpeedButton4Click();                       // "Add pattern"
  void MVSpeedButton2Click();                     // "Remove pattern"
  void SpeedButton3Click() { done(5); }           // "Create new pattern"
  void SpeedButton7Click();                       // "Edit pattern"

  // The preview drawn again by what is on: the gradient, the pattern, or colour 1.
  void RedrawGradient();
  void RedrawPattern();
  void RedrawPreview();
  // Lists the "*.bmp" files of TextureDir.
  void FillPatternList();
  // The full path of the selected pattern; empty when none is selected.
  std::string SelectedPattern() const;
  // The preview bitmap, whose drawing-style fields the caller reads.
  TBitmap32& Preview() const;

  int ShowModal();

  // Seams the tests answer; each defaults to the real window. RunColorPalette shows the filled
  // colour palette and returns its result; RunGradientList shows the predefined-gradient list
  // under the button and returns its result; ChooseFiles asks for pattern files; ChooseFolder
  // asks for the pattern folder (false on Cancel).
  std::function<int(TColorPalette&)> RunColorPalette;
  std::function<int(TGradientform&)> RunGradientList;
  std::function<bool(TFileRequest&)> ChooseFiles;
  std::function<bool(std::string& folder)> ChooseFolder;

  // The predefined-gradient list while it is up (nullptr otherwise).
  TGradientform* GradientList() const { return gradientList_; }

  // ---- controls ----
  TImage32* Image321 = nullptr;  // the preview: 110 x 92, its bitmap 110 x 100, centred
  QLabel* QelImage1 = nullptr;   // the skin's dialog picture
  QToolButton *SpeedButton12 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
              *MVSpeedButton2 = nullptr, *SpeedButton7 = nullptr, *SpeedButton9 = nullptr;
  std::array<QToolButton*, 7> GradientButtons{};  // SpeedButton1, 8, 5, 6, 14, 15, 16
  QSlider* Trackbar4 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *changedir1 = nullptr, *TilePattern1 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
  QLabel* Balloon2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  // The flags of the preview bitmap (gradient, pattern, hollow, tile) take the controls' state.
  void done(int result) override;

 private:
  void ShowAngleControls(bool visible);
  void SyncStyleFlags();
  TGradientform* gradientList_ = nullptr;
};

}  // namespace brm
