// The page layout dialog: the pictures of the open documents placed on one sheet of paper (8.5 x
// 11 inches at first) shown small with rulers; a picture moved, sized, centred, stretched over the
// page or enlarged into a pixel grid; a header and a footer text; and the page rendered at the
// image resolution for printing (one job a copy), a preview, a picture file, or a PDF file of one
// page, or of one page a frame of a chosen animation.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/geometry.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace brm {

class TBitmapLayer;
class TCustomLayer;
class TImage32;
class TRsRuler;
class TRsRulerCorner;
class Tjpgform;

// One open document as the layout sees it.
struct TLayoutDocument {
  std::string Caption;
  // The picture shown on the page (the active layer over the document's image size), and the
  // image layers bottom first (the frames of an animation).
  const TBitmap32* Picture = nullptr;
  std::vector<const TBitmap32*> Layers;
  bool IsAnimation = false;
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t DpiX = 96, DpiY = 96;  // its rulers' resolution; below 1 counts as 96
  bool Active = false;
};

// One picture on the page.
struct MultiPrintRec {
  int32_t DocumentIndex = 0;
  TBitmapLayer* PageLayer = nullptr;  // owned by the page view
  float AspectRatio = 1;              // image height / image width
};

// What the layout takes of the main window.
struct TLayoutSettings {
  TCanvasFont Font;                      // the header and footer font, with its colour
  uint32_t SampleColor = 0xFFFFFFFF;     // TColor32 of the font sample
  uint32_t PaperColor = 0xFFFFFFFF;      // TColor32: the transparent colour of exported PNGs
  bool OptPal = false;                   // pictures written with the program palette
  bool UseMVStyle = false;               // the save selector instead of the picture dialog
  std::string SaveImageDir;              // updated by "Export..."
  std::vector<uint32_t> ProgramPalette;  // TColor32 entries
};

// A name asked for by "Export..." or "Save".
struct TLayoutSaveRequest {
  std::string Title, InitialDir, FileName, Filter;
  uint32_t Options = 0;       // the save selector's options word
  bool FromSelector = false;  // the save selector chose the name (Options hold)
};

class TLayoutform : public QDialog {
  Q_OBJECT
 public:
  TLayoutform(std::vector<TLayoutDocument> documents, TLayoutSettings settings, QWidget* parent = nullptr);
  ~TLayoutform() override;

  QLabel* Label11;                 // "Print:" / "Save"
  QLabel* Label13;                 // the document's file name
  QLabel* Label12;                 // "Using:"
  QLabel* Label14;                 // the printer / "PDF File"
  QLabel* Label15;                 // "&Copies:"
  QSpinBox* SpinEdit2;             // copies
  QToolButton* SpeedButton2;       // centre horizontally
  QToolButton* SpeedButton1;       // centre vertically
  QToolButton* SpeedButton3;       // centre both ways
  QCheckBox* StretchImg;           // "Stretch Image to Fit Page "
  QDoubleSpinBox* SpinFloatEdit1;  // "Left:"
  QDoubleSpinBox* SpinFloatEdit2;  // "Top:"
  QDoubleSpinBox* SpinFloatEdit3;  // "Width:"
  QDoubleSpinBox* SpinFloatEdit4;  // "Height:"
  QCheckBox* CheckBox4;            // "Maintain proportional size"
  QCheckBox* CheckBox1;            // "Print with Grid Lines"
  QSpinBox* SpinEdit1;             // "Grid Size:"
  QToolButton* Patterns;           // the grid colour swatch
  QToolButton* FillPatternButton;  // its drop-down
  QToolButton* SpeedButton9;       // "Display all open windows"
  QCheckBox* CheckBox2;            // "Show Header:"
  QLineEdit* Edit1;
  QCheckBox* CheckBox3;  // "Show Footer:"
  QLineEdit* Edit2;
  QLabel* FontStylePanel;  // "ABC" in the font
  QToolButton* FontStyleButton;
  TRsRuler* RsRuler1;  // top
  TRsRuler* RsRuler2;  // left
  TRsRulerCorner* RsRulerCorner1;
  TImage32* Image321;  // the page view
  QMenu* PopupMenu1;
  QAction *BringtoFront1, *SendtoBack1, *NextImage1, *ChangeDPI1, *ChangePaperDimensions1, *Inches1, *Centimeters1;
  QPushButton* BitBtn5;  // "Se&tup..."
  QPushButton* BitBtn4;  // "Export..."
  QPushButton* BitBtn6;  // "Preview"
  QPushButton* BitBtn3;  // "Print"
  QPushButton* BitBtn7;  // "Save"
  QPushButton* CancelButton;
  QPushButton* HelpButton;

  // Dots per inch of the page view, and the resolution the page image is rendered at.
  int32_t PageDpi = 20;
  int32_t ImageDpiX = 96, ImageDpiY = 96;
  bool InchUnits = true;
  std::list<MultiPrintRec> PrintList;  // drawing order: later entries lie on top
  MultiPrintRec* CurrentPrintRec = nullptr;
  TBitmapLayer* HeaderLayer = nullptr;
  TBitmapLayer* FooterLayer = nullptr;
  uint32_t GridColor = 0xFF000000u;  // TColor32
  TBitmap32 Image322;                // the page image
  TLayoutSettings Settings;

  // Hooks the main window or a test may set; empty ones show the real dialogs.
  // The name chooser of "Export..." and "Save" (false on Cancel).
  std::function<bool(TLayoutSaveRequest&)> ChooseName;
  // The DPI dialog (paper false) or the paper-size dialog (true): values in and out; false on Cancel.
  std::function<bool(double& x, double& y, bool paper)> AskSizes;
  // The grid colour pop-up and the font dialog (false on Cancel).
  std::function<bool(uint32_t& color)> ChooseGridColor;
  std::function<bool(TCanvasFont& font)> ChooseFont;
  // Runs the preview window (the default shows it modally).
  std::function<void(Tjpgform&)> RunPreview;

  // Sets the dialog up for saving a PDF file: captions, hidden printer controls, "Save" shown.
  void SetUpForPdf();
  // Paper size in inches (page view size / PageDpi).
  double PaperWidth() const;
  double PaperHeight() const;

  // The page view's mouse events and selection.
  void RBMouseDown(TCustomLayer* layer);
  void RBMouseup(TCustomLayer* layer);
  MultiPrintRec* SelectedItem();
  void deselect();

  // Typing into one of the four position and size boxes (0 Left, 1 Top, 2 Width, 3 Height).
  void SpinFloatEdit3Change(int32_t box);
  void SpeedButton2Click();  // centre horizontally
  void SpeedButton1Click();  // centre vertically
  void SpeedButton3Click();  // both
  void StretchImgClick();
  void CheckBox1Click();  // grid mode
  void ChangeDPI1Click();
  void ChangePaperDimensions1Click();
  void BitBtn5Click();  // printer setup
  void CheckBox2Click();
  void CheckBox3Click();
  void Edit1Change();
  void Edit2Change();
  void FontStyleButtonClick();
  void BringtoFront1Click();
  void SendtoBack1Click();
  void NextImage1Click();
  void SpeedButton9Click();
  void Inches1Click();
  void Centimeters1Click();
  void FillPatternButtonClick();

  // Renders the page into Image322 at the image resolution. frame < 0: what Print shows (every
  // document's picture); frame n: page n of the PDF (an animation's frame n, or its last one;
  // "&P" of the header and footer becomes n + 1).
  void RenderPage(int32_t frame = -1);
  // Prints one bitmap as one print job stretched over the printable page; true when the job was
  // aborted. Failures raise.
  bool PrintBitmap(const TBitmap32& bitmap, int32_t width, int32_t height);
  void BitBtn3Click();  // "Print"
  void BitBtn6Click();  // "Preview"
  void BitBtn4Click();  // "Export..."
  void BitBtn7Click();  // "Save"
  // Writes the rendered page to a picture file by its extension; `options` the save options word
  // (the start values of the option pages when none was chosen). False when the extension has no
  // writer (the user is told).
  bool ExportPage(const std::string& fileName, uint32_t options, bool optionsChosen);
  // Pages of the PDF: the most frames of a selected animation, at least 1.
  int32_t PdfPageCount() const;
  // Writes the PDF; raises when the file cannot be made.
  void WritePdf(const std::string& fileName);

 private:
  void BuildPage();
  void SizePageView(double widthInches, double heightInches);
  void ShowBoxes(const TRect& r);
  void SetBox(QDoubleSpinBox* box, double pixels);
  double BoxPixels(QDoubleSpinBox* box) const;
  TRect NaturalSize(const MultiPrintRec& rec, int32_t dpiX, int32_t dpiY, int32_t grid) const;
  void PlaceEntry(MultiPrintRec& rec, const TRect& r);
  void RedrawEntry(MultiPrintRec& rec);
  void ResizeAllEntries(bool ownDpi);
  void ShowText(bool header);
  void DrawTextBitmap(bool header, TBitmap32& text);
  void Center(bool horizontally, bool vertically);
  void SetUnits(bool inches);
  const TLayoutDocument& DocumentOf(const MultiPrintRec& rec) const { return documents_[size_t(rec.DocumentIndex)]; }
  const TBitmap32* PictureOf(const MultiPrintRec& rec, int32_t frame) const;
  std::vector<TLayoutDocument> documents_;
  TBitmap32 headerText_, footerText_;
  bool building_ = true;
  bool proportionalEcho_ = false;
};

// The numbered group of a page layer (kept in the layer's fill-alpha value).
int32_t LayerGroup(const TBitmapLayer* layer);

}  // namespace brm
