// The text entry dialog "Enter the text below...": the text (typed, imported from a text or
// rich-text file, or picked from the character map), its alignment, edge style, outline and 3D
// extrusion, with a small preview. The dialog changes no document: the caller fills it, shows it
// and reads its controls back.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "raster/bitmap32.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace brm {

class TColorPalette;
class TMVShape;

// What the dialog reads of the program around it.
struct TLabelFormSetting {
  TCanvasFont Font;             // the main window's font-dialog font
  TColor MemoColor = 0xFFFFFF;  // the preview's background
  std::string ProgramDir;       // where imports start and relative names are looked for
  bool HasDocument = false;     // a document is active
};

class TLabelForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLabelForm(QWidget* parent, TLabelFormSetting setting);
  ~TLabelForm() override;

  // Left panel.
  QFrame* LeftPanel;
  QLineEdit* FileEdit;           // "Text File:"
  QToolButton* SpeedButton1;     // "Import text from file"
  QToolButton* SpeedButton2;     // "Characters"
  QToolButton* SpeedButton6;     // "Align Left"
  QToolButton* SpeedButton5;     // "Center"
  QToolButton* SpeedButton4;     // "Align Right"
  QComboBox* ComboBox1;          // edge style: "Hard Edge" ... "Fuzzy"
  QPushButton* TextTool;         // "Font"
  QPushButton* FontStyleButton;  // "Select New Font" (hidden)
  QCheckBox* SRCheckBox3;        // "Word Wrap" (hidden, checked)
  QFrame* Panel1;
  QPlainTextEdit* Memo1;
  QTextEdit* RichEdit1;             // shown instead of the memo for an imported rich-text file
  QCheckBox* spSkinCheckRadioBox1;  // outline
  QGroupBox* spSkinGroupBox2;       // "3D Text"
  QCheckBox* SRCheckBox1;           // "Extrude Text"
  QCheckBox* SRCheckBox2;           // "Fade" (hidden, checked)
  TMVShape* MVShape2;               // extrusion colour
  QToolButton* SpeedButton3;        // chooses it
  QLabel* DepthLabel;               // "Depth:"
  QSpinBox* SpinEdit6;              // extrusion depth, 1 to 255
  QToolButton* spSkinSpeedButton1;  // upper left
  QToolButton* spSkinSpeedButton2;  // upper right
  QToolButton* spSkinSpeedButton3;  // lower right
  QToolButton* spSkinSpeedButton4;  // lower left (down at first)
  QLabel* Image321;                 // "Preview:", 60 x 50
  // Right panel.
  QPushButton* BitBtn2;  // "OK"
  QPushButton* BitBtn3;  // "Cancel"
  QPushButton* BitBtn1;  // "&Help"

  static constexpr int32_t kHelpContext = 1133;

  void FormCreate();
  void BitBtn3Click();
  void BitBtn1Click();
  void SpeedButton6Click();
  void SpeedButton5Click();
  void SpeedButton4Click();
  // A new edge style: "Align Left" pressed; the alignment buttons only for "Hard Edge".
  void ComboBox1Change();
  void SRCheckBox3Click();
  void spSkinGroupBox2Click();
  // The direction buttons change only the preview's extrusion.
  void spSkinSpeedButton1Click();
  void spSkinSpeedButton2Click();
  void spSkinSpeedButton3Click();
  void spSkinSpeedButton4Click();
  void SpeedButton3Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void FileEditChange();
  void FontStyleButtonClick();
  void UpdatePreview();
  // Inserts s at the memo's caret; the caret ends just after it.
  void InsertTextAtPos(const std::string& s);
  // 1 OK, 2 Cancel.
  int ShowModal();

  // The text to place: the memo's lines joined by carriage returns (none after the last), or,
  // while the rich-text box is shown instead, the rich text's lines.
  std::string TypedText() const;
  // The memo receives a text whose lines end at carriage returns.
  void SetTypedText(const std::string& text);
  // The alignment whose button is down.
  TTextDir Alignment() const;
  void SetAlignment(TTextDir dir);
  // The extrusion colour shown.
  TColor ExtrusionColor() const;
  void SetExtrusionColor(TColor color);

  // The preview's picture and its extrusion direction.
  const TBitmap32& PreviewBitmap() const { return preview_; }
  TPoint PreviewDirection{1, -1};
  // The preview's text colour (the font dialog's colour).
  TColor PreviewTextColor = 0;

  // Seams a caller or test replaces: the colour pop-up (its result), the character map and the
  // font dialog (each 1 OK), the import chooser (the chosen name, empty on Cancel); and what
  // the chosen font changes beyond the memo (the document's text).
  std::function<int32_t(TColorPalette&)> RunColorPalette;
  std::function<int(QDialog&)> RunModal;
  std::function<bool(TCanvasFont& font)> ChooseFont;
  std::function<std::string(const std::string& title, const std::string& folder)> ChooseTextFile;
  std::function<void(const TCanvasFont& font)> OnFontChosen;

 private:
  void SetMemoAlignment(TTextDir dir);
  TLabelFormSetting setting_;
  TBitmap32 preview_;
};

}  // namespace brm
