// The main window's pen panel and option panels: the colour and style swatches, the brush size,
// intensity, fade, colour similarity and channel controls, the brush and fill style buttons, the
// images to paint and fill with and the clip-art list. The handlers push what they set into the
// active document (its paint context and drawing style), its selected objects and the pen tip.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/bitmap32.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QToolButton;

namespace brm {

class TChildForm;
class TClipartform;
class TFillPalette;
class TImage32;
class TLineWidthPalette;
class TMVShape;
class TMainForm;
class TStamprefForm;
class TmergeImageForm;

class TPenPanel : public QWidget {
 public:
  explicit TPenPanel(TMainForm& form);
  ~TPenPanel() override;

  // ---- controls ----
  TMVShape* Patterns = nullptr;   // the colour swatch
  TImage32* Image321 = nullptr;   // the style swatch, 45 x 20
  QLineEdit* Edit7 = nullptr;     // brush size, at most 3 characters
  QMenu* Edit7Menu = nullptr;     // "Change Brush Directory"
  QAction* changedir1 = nullptr;  // "Change Brush Directory"
  QToolButton* LineWidthButton = nullptr;
  QLabel* Label17 = nullptr;                 // "Intensity:"
  QSlider* trackbar5 = nullptr;              // 0 to 255
  QLabel* Label25 = nullptr;                 // "Fade:"
  QSlider* GaugeBar2 = nullptr;              // 0 to 100
  QLabel* RippleLabel = nullptr;             // "Radius:"
  QSpinBox* SpinEdit11 = nullptr;            // the ripple brush's radius, 5 to 600
  QLabel* Label9 = nullptr;                  // "Color Similarity:"
  QSlider* TrackBar3 = nullptr;              // 0 to 100
  QCheckBox* SRCheckBox2 = nullptr;          // "Water Only "
  QLabel* Label11 = nullptr;                 // "Channel:"
  QComboBox* ComboBox3 = nullptr;            // the channel eraser's channels
  QToolButton* FillPatternButton = nullptr;  // "Brush Style"
  QToolButton* SpeedButton3 = nullptr;       // "Reset Brush/Line Style"
  QToolButton* SpeedButton2 = nullptr;       // "Create new brush"
  QLabel* Label8 = nullptr;                  // "Fill Style:"
  QComboBox* ComboBox4 = nullptr;            // the fill tool's styles
  QComboBox* ComboBox10 = nullptr;           // the blend fill's blend modes
  QLabel* Label13 = nullptr;                 // "Fill Image:"
  QLabel* Label10 = nullptr;                 // "Image to Paint With:"
  QComboBox* edit2 = nullptr;                // "Image to Paint With:"
  QComboBox* edit3 = nullptr;                // "Fill Image:"
  QToolButton *ImageBrowseButton = nullptr, *ImageAdvBtn = nullptr;
  QToolButton *SpeedButton27 = nullptr, *SpeedButton28 = nullptr;
  QWidget* PaintBox1 = nullptr;           // the current stamp, 41 x 20
  QToolButton* SpeedButton40 = nullptr;   // the clip-art pop-up
  QToolButton* SpeedButton42 = nullptr;   // "Edit Clipart"
  QToolButton* MVSpeedButton1 = nullptr;  // "Save Clipart to Clipart list"
  QToolButton* MVSpeedButton2 = nullptr;  // "Remove Clipart from Clipart list"

  // ---- members ----
  int32_t BrushListIndex = -1;
  std::string BrushFileName;
  bool RandomRotateBrush = false;
  int32_t PatternListIndex = 0;

  // ---- brush and line options ----
  // The brush and line palette: shown only for the button itself (fromButton); otherwise it is
  // prepared unseen and its values are applied again.
  void LineWidthButtonClick(bool fromButton);
  void Edit7Change();
  void TrackBar5Change();
  // One pen-tablet packet: the pen's pressure, 0 to 511.
  void Tablet1Packet(int32_t pressure);
  void SpeedButton3Click();
  void SpeedButton2Click();
  void changedir1Click();
  void SRCheckBox2Click();
  void GaugeBar2Change();
  void TrackBar3Change();
  void ComboBox3Change();

  // ---- fill style ----
  void FillPatternButtonClick();
  void ComboBox4Change();

  // ---- images to paint and fill with, clip art ----
  void ImageBrowseButtonClick();
  void SpeedButton27Click();
  void Edit2Change();
  void ImageAdvBtnClick();
  void SpeedButton28Click();
  void loadclipart();
  void listbox1Click();
  void MVSpeedButton1Click();
  void MVSpeedButton2Click();
  void SpeedButton40Click();
  void SpeedButton42Click();
  void PaintBox1Click();
  // The image lists from the recent-file values, "Use current image" first; and back.
  void LoadImageLists(const std::vector<std::string>& recent);
  std::vector<std::string> ImageListEntries() const;

  // Shows the controls the active document's option bar shows for the tool in use (the brush
  // size and style always); with no document only those.
  void Sync();

  // The style swatch shows the active document's gradient or pattern in the swatch colours, or
  // the left colour.
  void RedrawStyleSwatch(TChildForm* document);

  // Seams the tests answer; each defaults to the real window. The pop-ups return their result
  // (1 OK); ChooseFolder returns false on Cancel.
  std::function<int(TLineWidthPalette&)> RunLineWidthPalette;
  std::function<int(TFillPalette&)> RunFillPalette;
  std::function<int(TClipartform&)> RunClipartPopup;
  std::function<bool(const std::string& caption, std::string& folder)> ChooseFolder;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  bool ChooseImages(const std::string& dialogFilter, std::vector<std::string>& names);
  void InsertRecentImage(const std::string& name);
  void ApplyLineWidthPalette(TLineWidthPalette& palette, int result);
  void RefreshPenTips();
  // The main window's "Object is Hollow" / "Object is Solid" choice, set without its click.
  void SetObjectHollow(bool hollow);
  bool RunImageAttributes();
  TChildForm* Active() const;

  TMainForm& form_;
};

}  // namespace brm
