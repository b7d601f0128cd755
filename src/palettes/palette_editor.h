// TColorForm: the "Set Palette" dialog. It edits the program palette in place: a grid of 16 or 256
// cells, red, green, blue and brightness bars for the selected entry (the entry changes when the
// mouse button is released on a bar), loading from a palette file or an image's colour map,
// saving as JASC-PAL text, resetting, shifting, turning grey, the 16 standard colours in front,
// and a ramp between two entries (TGradForm). OK keeps the edited palette; Cancel puts back the
// palette as it was when the dialog opened. In default mode (the preferences) Reset Palette goes
// back to the built-in table and makes it the default table too.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "raster/palette.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace brm {

class TColorForm;
class TGlyphButton;
class TGradForm;

// What the editor reads of the main window when it opens.
struct TPaletteEditorStart {
  // The main window's selected palette index; any value outside 0-255 (the preferences give 256)
  // selects no entry.
  int32_t SelectedIndex = 256;
  // The active document's colour-depth code; -1 without a document: the grid then stays empty
  // until the caller sets its size.
  int32_t DocumentColorDepth = -1;
};

// A palette file chosen by the user: the question (both chooser forms) and the answer.
struct TPaletteFileRequest {
  bool Save = false;
  std::string Caption;
  std::string InitialDir;
  std::string SelectorFilter;  // the program's own selector: items each ended by ";"
  std::string DialogFilter;    // the skinned picture dialog: items separated by "|"
  std::string ProposedName;    // saving: the name offered
  std::string FileName;        // the chosen file
};

// The editor's palette grid: Columns x Columns cells of CellSize pixels, entries down the columns.
class TPaletteGrid : public QWidget {
 public:
  TPaletteGrid(TColorForm* form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TColorForm* Form_;
};

class TColorForm : public QDialog {
  Q_OBJECT
 public:
  TColorForm(const TPaletteEditorStart& start, QWidget* parent = nullptr);

  // ---- fields ----
  int32_t CellSize = 0;
  int32_t Columns = 0;
  int32_t SelectedIndex = 256;
  int32_t SelectedColumn = 0, SelectedRow = 0;
  TPaletteEntries SavedPalette{};  // the program palette when the dialog opened
  bool DefaultMode = false;
  // The folder the choosers start in; the chosen file's folder afterwards (the main window's
  // palette folder, which the caller copies in and back).
  std::string PalDir;

  // ---- controls ----
  TPaletteGrid* PaintBox1 = nullptr;
  QFrame* selectedcolor = nullptr;
  QWidget* PaintBox2 = nullptr;  // the current colour
  QScrollBar *RedBar = nullptr, *GreenBar = nullptr, *BlueBar = nullptr, *BrightBar = nullptr;
  QLineEdit *RedEdit = nullptr, *GreenEdit = nullptr, *BlueEdit = nullptr, *BrightEdit = nullptr;
  TGlyphButton *ResetPal = nullptr, *ResetColor = nullptr, *LoadPal = nullptr, *SavePal = nullptr;
  TGlyphButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Use Windows default 16 colors"
  TGlyphButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpButton = nullptr;

  // ---- interface ----
  // 16 or 256 (other values do nothing): the grid of that size with the gradient button, and the
  // built-in colours in the program palette (256: entries 16 to 255 from the default table's
  // first 240, so entries 16 to 31 repeat the 16 standard colours).
  void SetPaletteSize(int32_t colors);
  // Writes the program palette as JASC-PAL text; a failure is reported and leaves an existing
  // file whole. True when written.
  bool SavePaletteFile(const std::string& fileName);
  // The palette as edited (the program palette's 256 entries).
  TPaletteEntries ChosenPalette() const;
  // 1 OK, 2 Cancel.
  int ShowModal() { return exec(); }
  // The colour the current-colour box shows.
  TColor ShownColor() const { return Shown_; }

  // ---- handlers ----
  void DisplayColor();
  void PaintBox1MouseUp(int32_t X, int32_t Y);
  void RedBarChange();
  void GreenBarChange();
  void BlueBarChange();
  void BrightBarChange();
  void RedBarMouseUp();  // any of the four bars released: the entry takes the bars' colour
  void ResetPalClick();
  void ResetColorClick();
  void LoadPalClick();
  void SavePalClick();
  void CheckBox1Click();
  void BitBtn1Click();  // Shift Palette
  void BitBtn2Click();  // Make All Gray
  void BitBtn3Click();  // Create palette gradient
  void OkBtnClick();
  void CancelBtnClick();
  void HelpButtonClick();

  // Loads a palette by the file's extension: ".PAL" and ".ACT" palette files, ".LUT" planar
  // tables, anything else an image whose colour map gives the first entries. A file that cannot
  // be read is reported and changes nothing.
  void LoadPaletteFile(const std::string& fileName);

  // Seams the tests answer: the file choosers (false on Cancel), the gradient dialog (its result).
  std::function<bool(TPaletteFileRequest&)> ChooseFile;
  std::function<int(TGradForm&)> RunGradForm;

  // Whether an entry is selected (SelectedIndex within the palette).
  bool HasSelection() const { return SelectedIndex >= 0 && SelectedIndex <= 255; }

 protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const TPaletteEditorStart& start);
  void SizeGrid();
  void ShowBarColor();
  void PaletteChanged();
  TColor Shown_ = 0;
};

}  // namespace brm
