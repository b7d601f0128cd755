// TAniEffectForm ("Animation Effects"): collects the settings of one animation effect for the
// active document: which of the twenty effects, over which frames, how many frames to generate and
// the effect's own values. The document window prepares it (Prepare), shows it and, on OK, reads
// its controls and computes the frames itself; the dialog changes no document. Its "Wipe" page
// plays the chosen transition on the main window's work image as a preview.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/color32.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace brm {

class TColorPalette;
class TEditTarget;
struct TFrameEffectValues;
class TEffectSwatch;
class TMyPicShow;

// The effects of the list, in order; the notebook's pages carry the same captions.
const std::vector<std::string>& AniEffectNames();
// The number of wipe styles of the "Wipe" page and the icon number ("zicon_<n>") of entry k
// (1..122).
constexpr int32_t kAniWipeCount = 122;

// A group of radio choices with the index of the checked one.
class TAniRadioGroup : public QWidget {
 public:
  TAniRadioGroup(QWidget* parent, const std::string& caption, const std::vector<std::string>& items,
                 int32_t itemIndex = 0);
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t index);
  std::vector<QRadioButton*> Buttons;

 private:
  QButtonGroup* group_;
};

// A frame thumbnail of 60 x 48 pixels.
class TAniFrameThumb : public QWidget {
 public:
  explicit TAniFrameThumb(QWidget* parent);
  // The picture shown scaled into the box; empty shows nothing.
  void SetPicture(const TBitmap32* picture);
  const TBitmap32& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBitmap32 picture_;
};

class TAniEffectForm : public QDialog {
 public:
  // Reads the user filters from filterFile into the "Filters" list.
  explicit TAniEffectForm(QWidget* owner = nullptr, const std::string& filterFile = std::string());
  ~TAniEffectForm() override;

  // ---- what the caller gives ----
  // The caller's preparation: the folder of the "Texture" page, the frame spins' maximum (the
  // frame count) and value (current, from 1), the start of the scroll text up to the smaller side
  // of the picture, the whirlpool centre at the picture's middle, "Curl Left" and the first effect
  // chosen, and the work image (the main window's hidden image, which the wipe preview plays)
  // holding the current frame. `document` may be nullptr: the thumbnails then stay empty.
  void Prepare(TEditTarget* document, TBitmap32* workImage, const std::string& textureDir, int32_t currentFrame);
  TEditTarget* Document = nullptr;
  TBitmap32* WorkImage = nullptr;
  TColor32 PaperColor = 0xFFFFFFFFu;
  // The main window's font dialog and its font (the "Scroll Text" font).
  TCanvasFont Font;
  std::function<bool(TCanvasFont&)> ChooseFont;
  // The folder chooser of "Texture" (empty: cancelled); the chosen folder is stored through
  // OnTextureDir.
  std::function<std::string(const std::string& start)> ChooseFolder;
  std::function<void(const std::string& folder)> OnTextureDir;
  // The colour palette pop-up of the swatches (tests answer it).
  std::function<int32_t(TColorPalette&)> RunColorPalette;

  int ShowModal();
  // The caption of the page shown.
  std::string ActivePage() const;
  // What the dialog collected, for the frame effects to compute: the chosen effect and frames
  // and every page's values.
  TFrameEffectValues Values() const;

  // ---- common controls ----
  QListWidget* ListBox1;
  QStackedWidget* Notebook1;
  QWidget* GeneratePanel;
  QSpinBox* SpinEdit1;   // "Generate " ... "Frames "
  QCheckBox* CheckBox2;  // "Apply effects only to existing frames"
  QSpinBox* SpinEdit2;   // "From frame"
  TAniFrameThumb* PaintBox1;
  QWidget* ToFramePanel;
  QSpinBox* SpinEdit3;  // "To frame"
  TAniFrameThumb* PaintBox2;
  QPushButton *OKBtn, *CancelBtn, *HelpBtn;

  // ---- the pages' controls ----
  QSlider* brightbar;
  QLineEdit* Edit2;
  TAniRadioGroup* RadioGroup5;
  QComboBox* ComboBox4;
  QSlider *Curlbar, *GaugeBar6;
  TEffectSwatch* MVShape4;
  QCheckBox *CheckBox13, *CheckBox14;
  QComboBox* ComboBox3;  // the user filters, each shown by its name
  TAniRadioGroup* RadioGroup7;
  QSpinBox* spSkinSpinEdit1;
  QSlider *MotionBar, *anglebar;
  QLineEdit *MotionEdit, *AngleEdit;
  QRadioButton *Linear, *Radial, *Zoom;
  TAniRadioGroup* RadioGroup2;
  QSlider *ampbar, *Wavelenbar, *phasebar;
  QCheckBox* CheckBox6;
  TAniRadioGroup* RadioGroup4;
  QSpinBox* SpinEdit5;
  TAniRadioGroup* RadioGroup3;
  QLineEdit* Edit1;
  QSpinBox* SpinEdit6;
  TEffectSwatch *Patterns, *MVShape1;
  QCheckBox* CheckBox5;
  QLabel* FontStylePanel;
  QToolButton* FontButton;
  TEffectSwatch* MVShape6;
  QSpinBox *SpinEdit35, *SpinEdit36, *SpinEdit37, *SpinEdit38;
  QRadioButton *RadioButton5, *RadioButton6;
  QSlider* TrackBar4;
  QLineEdit* Edit4;
  QToolButton* FolderButton;
  QListWidget* ListBox4;
  TEffectSwatch* MVShape2;
  TAniRadioGroup* RadioGroup8;
  QSlider *TrackBar2, *Trackbar3;
  QSlider* Whirlpoolbar;
  TAniRadioGroup* RadioGroup6;
  QSpinBox *SpinEdit40, *SpinEdit41;
  QComboBox* ComboBox1;  // "Wipe Effect:"
  QCheckBox* CheckBox1;  // "Reverse Effect"
  QPushButton* ReplayButton;
  TMyPicShow* MyPicShow1;
  // The decorative pictures of the pages without controls.
  std::vector<QLabel*> PagePictures;

  // ---- handlers ----
  void FormCreate(const std::string& filterFile);
  void ListBox1Click();
  void SpinEdit2Change();
  void SpinEdit3Change();
  // Changing ComboBox1 and "Replay Effect": the wipe preview starts again.
  void ComboBox1Change();
  void spSkinSpinEdit1Change();
  void SpinEdit35Change();
  void Edit4Change();
  void FolderButtonClick();
  void FontButtonClick();

 private:
  QWidget* AddPage(const std::string& caption);
  void ShowFrameThumb(TAniFrameThumb* box, int32_t number);
};

}  // namespace brm
