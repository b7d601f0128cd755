// The preview for importing a DXF drawing: the drawing's entity lists drawn to fit a view, a
// "Magnify" slider that sets the vertical margin, OK. On closing, the view is rendered off-screen
// into a numbered work file (a BMP) that the caller loads as the imported picture and deletes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "codecs/dxf_drawing.h"

class QLabel;
class QListWidget;
class QScrollBar;

namespace brm {

class TGlyphButton;

// A drawing area with a world-to-screen mapping fitted to a range of world co-ordinates.
class TZoomPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TZoomPanel(QWidget* parent = nullptr);
  // Maps [xMin, xMax] x [yMin, yMax] into the panel less the margins on each side, keeping the
  // aspect ratio, centred, y upwards. An empty range counts as one unit wide.
  void Fit(int32_t marginX, int32_t marginY, double xMin, double xMax, double yMin, double yMax);
  QPointF WorldToScreen(double x, double y) const;
  double Scale() const { return scale_; }
  // Draws the panel: white ground, then OnPaint in black.
  void Render(QPainter& painter);
  // The panel as it shows, drawn off-screen.
  QImage Picture();
  std::function<void(QPainter& painter)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

class TDxfform : public QDialog {
  Q_OBJECT
 public:
  explicit TDxfform(QWidget* parent = nullptr);
  ~TDxfform() override;

  TZoomPanel* Zoom_panel1;
  QLabel* Label1;  // "Magnify"
  QScrollBar* gaugebar2;
  QListWidget* ListBox2;     // hidden: the drawing's outline, every line selected
  TGlyphButton* QelBitBtn1;  // "OK"
  TGlyphButton* QelBitBtn2;  // "Cancel" (hidden)
  TGlyphButton* QelBitBtn3;  // "&Help"

  // On entry the drawing to show; after showing, the work file that receives the rendered view.
  std::string FileName;
  std::unique_ptr<DXF_Object> Drawing;
  TDxfPoint3 ExtentMin, ExtentMax;

  // Reads the drawing, takes the work file, fills the outline and fits the view.
  void FormShow();
  void FitView(double xMin);
  void Zoom_panel1Paint(QPainter& painter);
  void gaugebar2Change();
  void FormResize();
  // Renders the view into the work file.
  void FormClose();
  void QelBitBtn3Click();
  int ShowModal() { return exec(); }
  // Every way of closing passes here.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<const Entity_List*> lineObjects_;  // the entity list of each outline line
  bool shown_ = false;
};

}  // namespace brm
