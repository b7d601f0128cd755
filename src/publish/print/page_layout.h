// The page layout dialog in its PDF mode: the pictures of the open documents placed on one sheet
// (8.5 x 11 inches at first), the chosen picture moved, sized or stretched over the page, and the
// page written as a PDF file: one page, or one page per frame of a chosen animation.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/geometry.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace brm {

// One open document as the layout sees it.
struct TLayoutDocument {
  std::string Caption;
  // The picture shown on the page (the active layer over the document's image size), and for the
  // PDF the image layers bottom first (the frames of an animation).
  const TBitmap32* Picture = nullptr;
  std::vector<const TBitmap32*> Layers;
  bool IsAnimation = false;
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t DpiX = 96, DpiY = 96;  // its rulers' resolution
  bool Active = false;
};

// One picture on the page.
struct MultiPrintRec {
  int32_t DocumentIndex = 0;
  TRect Location;  // in page-view pixels
  bool Visible = false;
  bool Selected = false;
  float AspectRatio = 1;  // image height / image width
};

class TLayoutform : public QDialog {
  Q_OBJECT
 public:
  // The documents in the main window's order, the active one first.
  explicit TLayoutform(std::vector<TLayoutDocument> documents, QWidget* parent = nullptr);

  QLabel* Label11;                 // "Print:" / "Save"
  QLabel* Label13;                 // the document's file name
  QLabel* Label12;                 // "Using:"
  QLabel* Label14;                 // the printer / "PDF File"
  QLabel* Label15;                 // "&Copies:"
  QSpinBox* SpinEdit2;             // copies
  QCheckBox* StretchImg;           // "Stretch Image to Fit Page "
  QDoubleSpinBox* SpinFloatEdit1;  // "Left:"
  QDoubleSpinBox* SpinFloatEdit2;  // "Top:"
  QDoubleSpinBox* SpinFloatEdit3;  // "Width:"
  QDoubleSpinBox* SpinFloatEdit4;  // "Height:"
  QCheckBox* CheckBox4;            // "Maintain proportional size"
  QCheckBox* CheckBox1;            // "Print with Grid Lines"
  QToolButton* SpeedButton9;       // "Display all open windows"
  QLabel* Image321;                // the page view
  QPushButton* BitBtn5;            // "Se&tup..."
  QPushButton* BitBtn4;            // "Export..."
  QPushButton* BitBtn6;            // "Preview"
  QPushButton* BitBtn3;            // "Print"
  QPushButton* BitBtn7;            // "Save"
  QPushButton* CancelButton;

  // Dots per inch of the page view, and the resolution the page is rendered at.
  int32_t PageDpi = 20;
  int32_t ImageDpiX = 96, ImageDpiY = 96;
  double PaperWidth = 8.5, PaperHeight = 11;
  std::vector<MultiPrintRec> PrintList;  // drawing order: later entries lie on top
  int32_t CurrentPrintRec = -1;

  // Sets the dialog up for saving a PDF file: captions, hidden printer controls, "Save" shown.
  void SetUpForPdf();
  // Typing into one of the four position and size boxes (0 Left, 1 Top, 2 Width, 3 Height).
  void SpinFloatEdit3Change(int32_t box);
  void StretchImgClick();
  void SpeedButton9Click();
  // "Save": asks for the PDF name and writes it; closes with OK when written.
  void BitBtn7Click();
  // Page n (from 0) rendered at the image resolution: white paper, the shown pictures at their
  // places (animations show frame n, or their last frame).
  void RenderPage(int32_t n, TBitmap32& page) const;
  // Pages of the PDF: the most frames of a shown animation, at least 1.
  int32_t PdfPageCount() const;
  // Writes the PDF; false when the file could not be made.
  bool WritePdf(const std::string& fileName) const;
  // The name chooser of "Save" (tests answer it); default: the platform's save dialog.
  std::function<bool(std::string& fileName)> ChoosePdfName;

 private:
  void ShowBoxes();
  void RepaintPage();
  std::vector<TLayoutDocument> documents_;
  bool building_ = true;
};

}  // namespace brm
