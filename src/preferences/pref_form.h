// TPrefForm: the "Set Preferences..." dialog. Eight pages of controls for the main window's
// settings, which the caller copies in before showing it and back after OK; the buttons that act
// at once whatever the dialog's result (default font, skin, default palette, JPEG preview,
// temporary files, the file associations); the start-up brush style with its preview; the ten
// cursor slots over the cursor library. What the dialog needs of the main window comes through
// the services the caller fills in.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/document_saving.h"
#include "raster/bitmap32.h"
#include "raster/color32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace brm {

class TColorPalette;
class TMVHeader;
class TMVShape;

// A cursor slot's up-and-down control: two buttons and the number of the library's picture.
class TCursorSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit TCursorSpinner(QWidget* parent);
  QToolButton* Up;
  QToolButton* Down;
  int32_t Tag = 0;
};

// What the dialog asks of the main window and the desktop; each may be left empty.
struct TPrefServices {
  // Whether a document window is active (the paper and grid colour buttons need one).
  std::function<bool()> DocumentActive;
  // The active document's picture for the JPEG preview; nullptr without a document.
  std::function<const TBitmap32*()> ActiveDocumentImage;
  // Shows a dialog modally (1 OK, 2 Cancel); empty: exec().
  std::function<int(QDialog&)> RunModal;
  // Shows a filled colour palette and returns its result; empty: its own pop-up.
  std::function<int(TColorPalette&)> RunColorPalette;
  // The main window's font dialog for the default font, which keeps the font chosen.
  std::function<void()> ChooseDefaultFont;
  // A skin folder chosen by the user (false on Cancel), and the skin loaded and shown: a
  // folder, or the built-in look for an empty name.
  std::function<bool(std::string& folder)> ChooseSkin;
  std::function<void(const std::string& folder)> LoadSkin;
  // A folder (the temporary folder) and a file (the HTML editor, the cursor library) chosen by
  // the user; false on Cancel.
  std::function<bool(std::string& folder)> ChooseFolder;
  std::function<bool(std::string& file)> ChooseHtmlEditor;
  std::function<bool(std::string& file)> ChooseCursorFile;
  // The main window's file operation.
  std::function<bool(const std::string& from, const std::string& to, bool flag, TFileOpKind kind)> FileOp;
  // The number of pictures of a cursor library (0 when it cannot be read) and one of them
  // (an empty picture outside the library).
  std::function<int32_t(const std::string& library)> CursorImageCount;
  std::function<QImage(const std::string& library, int32_t index)> CursorImage;
  // Opens a help topic.
  std::function<void(int32_t topic)> ShowHelp;
  bool TabletPresent = false;
  std::string ProgramDir;  // the program's folder, no trailing "/"
  std::string TempDir;     // where work files go
  std::string ImageDir;    // where the HTML editor chooser starts
  std::string TextureDir;  // the brush style dialog's pattern folder
};

class TPrefForm : public QDialog {
  Q_OBJECT
 public:
  TPrefForm(QWidget* owner, TPrefServices services);
  ~TPrefForm() override;

  TPrefServices Services;
  // The number of pictures of the cursor library named in Edit6.
  int32_t CursorImageCount = 0;
  // The running program's full path, which the association page makes the opener.
  std::string ProgramPath;
  // The palette the "Set Default &Palette" editor was cancelled from comes back (true after
  // that editor has run; tests read it).
  bool DefaultPaletteEdited = false;

  // ---- frame ----
  QTabWidget* PageControl1;
  QWidget *TabSheet1, *spSkinTabSheet1, *TabSheet2, *TabSheet3, *Tabsheet4, *TabSheet5, *TabSheet6, *TabSheet7;
  QPushButton *BitBtn1, *BitBtn5, *BitBtn6;  // OK, Cancel, Help

  // ---- "Interface " ----
  TMVShape *MVShape1, *MVShape2;  // paper and grid colour
  QToolButton *FontStyleButton, *SpeedButton1;
  QLineEdit* Edit5;  // the skin
  QToolButton *SpeedButton3, *SpeedButton39;
  QCheckBox *CheckBox3, *CheckBox5, *CheckBox9, *CheckBox1, *CheckBox10, *CheckBox11;
  QPushButton *TextTool, *ResetPal;

  // ---- "Start-Up" ----
  QCheckBox* spSkinCheckRadioBox3;  // "Use Tool:"
  QComboBox* spSkinComboBox1;
  QCheckBox* spSkinCheckRadioBox6;  // "Use Brush Size of:"
  QSpinBox* spSkinTrackEdit1;
  QCheckBox* spSkinCheckRadioBox5;  // "Use Brush Color:"
  TMVShape* MVShape3;
  QToolButton* spSkinSpeedButton1;
  QCheckBox* spSkinCheckRadioBox4;  // "Use Brush Style:"
  QPushButton* FillPatternButton;
  QLabel* Image321;  // shows Image321Bitmap
  TBitmap32 Image321Bitmap;

  // ---- "Saving" ----
  QComboBox* ComboBox2;
  QCheckBox* CheckBox15;
  QSlider *TrackBar4, *TrackBar5;
  QPushButton* BitBtn2;
  QSpinBox* SpinEdit2;
  QCheckBox* CheckBox8;
  QComboBox* ComboBox1;

  // ---- "Palette" ----
  QTextEdit* Memo1;
  QCheckBox *CheckBox4, *CheckBox13;
  QRadioButton *RadioButton4, *RadioButton5;

  // ---- "3D Objects" ----
  QRadioButton *RadioButton1, *RadioButton2;
  QSpinBox* SpinEdit1;

  // ---- "Misc" ----
  QLineEdit* Command;
  QToolButton *TempBrowseButton, *SpeedButton4;
  QSlider* TrackBar1;
  QLineEdit* Edit1;
  QSlider* trackbar2;
  QLineEdit* Edit2;
  QSlider* TrackBar3;
  QLineEdit* Edit3;
  QCheckBox* CheckBox6;
  QLineEdit* Edit4;
  QToolButton* SpeedButton2;

  // ---- "File Association" ----
  TMVHeader* Header;
  QListWidget* Applist;
  QPushButton *SpeedButton5, *SpeedButton6;

  // ---- "Cursors" ----
  QLineEdit* Edit6;
  QToolButton* SpeedButton7;
  QPushButton* BitBtn3;
  QCheckBox* CheckBox7;
  // The slots in table order: drawing, colour extractor, circle, line, rectangle, scissors,
  // retouching, text, eraser, flood fill (Image16 .. Image9, OvcSpinner1 .. OvcSpinner11).
  std::array<QLabel*, 10> CursorImages{};
  std::array<TCursorSpinner*, 10> CursorSpinners{};

  // ---- handlers ----
  void FormCreate();
  void FontStyleButtonClick();  // paper colour
  void SpeedButton1Click();     // grid colour
  void TextToolClick();
  void SpeedButton3Click();
  void SpeedButton39Click();
  void Edit5Change();
  void ResetPalClick();
  void spSkinComboBox1Change();
  void spSkinTrackEdit1Change();
  void spSkinSpeedButton1Click();
  void FillPatternButtonClick();
  void BitBtn2Click();
  void TrackBar1Change();
  void TrackBar2Change();
  void TrackBar3Change();
  void TempBrowseButtonClick();
  void SpeedButton4Click();
  void SpeedButton2Click();
  void SpeedButton7Click();
  void Edit6Change();
  void BitBtn3Click();
  // A slot's up-and-down buttons: the upper one lowers its number, the lower one raises it.
  void OvcSpinner1Click(int32_t slot, bool upper);
  void BitBtn6Click();
  void BitBtn1Click() {}

  // ---- the start-up brush style ----
  // The preview drawn from a packed style value; the value packed from the preview and the tick.
  void ShowBrushStyle(int32_t packed, const std::string& patternFile);
  int32_t PackedBrushStyle() const;
  // The preview drawn again from its bitmap's style fields and MVShape3's colours.
  void RedrawBrushStylePreview();

  // ---- the association page ----
  void FillAssociationList();
  void SetAssociation(const std::string& ext, const std::string& command);
  static void SplitAssociationItem(const std::string& item, std::string& ext, std::string& cls, std::string& command);
  void SpeedButton5Click();
  void SpeedButton6Click();
  // Draws item `index` into its rectangle.
  void ApplistDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected);
  void HeaderSized();
  // What the item's command column shows: the program's quoted path without its arguments,
  // cut at the beginning until it is narrower than the column (its width minus 20).
  static QString ShownCommand(const std::string& command, const QFontMetrics& metrics, int32_t columnWidth);
  // The editor's own open command: its quoted path and "%1" in quotes.
  std::string OwnCommand() const;

  int ShowModal();

 private:
  int RunModal(QDialog& dialog);
  void ShowSlotPicture(int32_t slot);
  void RunGuarded(const std::function<void()>& action);
  void BuildInterfacePage();
  void BuildStartUpPage();
  void BuildSavingPage();
  void BuildPalettePage();
  void Build3DPage();
  void BuildMiscPage();
  void BuildAssociationPage();
  void BuildCursorsPage();
  // Chooses a colour with the colour palette under `button` for `swatch` (both colours when
  // `both`).
  void PickSwatchColor(QToolButton* button, TMVShape* swatch, bool both);
};

// The dialog while it exists (the command's one), else nullptr.
extern TPrefForm* PrefForm;

}  // namespace brm
