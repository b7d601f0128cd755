// The players' print-layout dialog: the printable page as a miniature at a tenth of its size on
// the screen with the picture placed on it, zoom in ten steps each way, centring, stretching over
// the page, an outline or a real preview, printer setup and a number of copies, each copy a print
// job of its own.
#pragma once

#include <QDialog>
#include <QImage>
#include <list>
#include <string>

#include "raster/geometry.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;

namespace brm {

class TGlyphButton;

struct PlacedPicture {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t ZoomStep = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;
  bool Centered = false;
  bool Stretched = false;
};

// The two players lay the dialog out apart: the icon viewer's zoom bar is horizontal and follows
// the miniature page's foot.
enum class TPrintLayoutBuild { AlbumViewer, IconViewer };

class tBRMprintdialog : public QDialog {
  Q_OBJECT
 public:
  explicit tBRMprintdialog(QWidget* parent = nullptr, TPrintLayoutBuild build = TPrintLayoutBuild::AlbumViewer);

  const TPrintLayoutBuild Build;

  QFrame* LeftPanel;
  QFrame* InnerPanel;
  QLabel *Label1, *Label4, *Label3, *Label5, *Label2;
  QFrame* Bevel1;
  QFrame* Panel4;
  QWidget* PaintBox1;
  QScrollBar* trackbar1;
  QCheckBox *CenterImg, *StretchImg, *CheckBox6;
  QLineEdit* Copies;
  TGlyphButton *BitBtn4, *BitBtn3, *BitBtn1;
  QMenu* PopupMenu1;

  std::string ItemName;
  int32_t ScreenDpiX = 96, ScreenDpiY = 96;
  int32_t PrinterDpiX = 0, PrinterDpiY = 0;
  float PageInchesX = 0, PageInchesY = 0;
  TRect PrintRect;  // left, top, right, bottom in printer pixels
  bool Dragging = false;
  QPoint DragPoint;
  std::list<PlacedPicture> Pictures;  // front first
  PlacedPicture* CurrentPicture = nullptr;
  QImage Drawingimage;

  // Opening: names, resolutions, the picture, the miniature page, the placed picture.
  void Prepare(const QImage& picture, const std::string& name);
  // The names, the resolutions and the miniature page again for the current printer.
  void ReadPrinter(bool nameOnly);
  void SizePage();

  void SetupButtonClick();
  void PaintBox1Paint(QPainter& painter);
  void PaintBox1MouseDown(int32_t x, int32_t y);
  void PaintBox1MouseMove(int32_t x, int32_t y);
  void PaintBox1MouseUp();
  void TrackBar1Change();
  void CenterImgClick();
  void StretchImgClick();
  void CheckBox6Click();
  void BitBtn3Click();
  void BringtoFront1Click();
  void SendtoBack1Click();
  // Sets a box and runs its click handler, as the skin's check boxes do on every setting.
  void SetCheck(QCheckBox* box, bool state);
  // Prints one picture as one job into PrintRect; the job's aborted flag.
  bool prtit(const QImage& picture, int32_t width, int32_t height);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the dialog for one picture; exceptions are reported and go no further.
void PrintBitmapWithLayout(const QImage& picture, const std::string& name,
                           TPrintLayoutBuild build = TPrintLayoutBuild::AlbumViewer);

// Prints a text item after the print dialog: its lines in the fixed-pitch font, the title
// centred at the top of every page. Nothing is printed when the dialog is cancelled.
void PrintTextWithTitle(const QString& text, const std::string& title);

}  // namespace brm
