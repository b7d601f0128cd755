// The option bar's rotate panel: the "Rotate" bar (0 to 359 degrees) that turns, by an absolute
// angle, what the active document works on. While the bar is dragged every object draws quickly
// (pattern and gradient fills off).
#include <QLabel>
#include <QSlider>
#include <QToolBar>

#include "commands/rotation_bar.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm {

namespace {

// Every object layer of the document's edit view (index 1 up).
template <typename F>
void EachObjectLayer(TChildForm* doc, F f) {
  if (!doc) return;
  TLayerCollection* layers = doc->ImgView321->Layers();
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i))) f(*layer);
}

}  // namespace

void TMainForm::BuildRotatePanel() {
  auto* bar = new QToolBar("RotatePanel", this);
  bar->setObjectName("RotatePanel");
  RotatePanel = bar;
  bar->addWidget(new QLabel("Rotate", bar));
  Trackbar4 = new QSlider(Qt::Horizontal, bar);
  Trackbar4->setObjectName("Trackbar4");
  Trackbar4->setRange(0, 359);
  Trackbar4->setValue(0);
  Trackbar4->setFixedWidth(130);
  bar->addWidget(Trackbar4);
  connect(Trackbar4, &QSlider::valueChanged, this, [this](int position) { TrackBar4Change(position); });
  connect(Trackbar4, &QSlider::sliderPressed, this, [this] { Trackbar4MouseDown(); });
  connect(Trackbar4, &QSlider::sliderReleased, this, [this] { Trackbar4MouseUp(); });
  addToolBar(Qt::TopToolBarArea, bar);
  bar->hide();
}

void TMainForm::TrackBar4Change(int32_t position) {
  const std::string text = std::to_string(position);
  Trackbar4->setToolTip(QString::fromStdString(text));
  paintingHost_->SetStatusText(1, text + " degrees");
  paintingHost_->Options().RotationBar = position;
  if (TChildForm* doc = ActiveDocument()) brm::TrackBar4Change(*doc, position);
}

void TMainForm::Trackbar4MouseDown() {
  EachObjectLayer(ActiveDocument(), [](TBitmapLayer& layer) { layer.BeginQuickDraw(); });
}

void TMainForm::Trackbar4MouseUp() {
  EachObjectLayer(ActiveDocument(), [](TBitmapLayer& layer) { layer.EndQuickDraw(); });
}

void TMainForm::SyncRotatePanel() {
  if (!RotatePanel || !documentHost_) return;
  const bool shown = ActiveDocument() && documentHost_->OptionBar().Get(osRotatePanel).Visible;
  if (RotatePanel->isHidden() == shown) RotatePanel->setVisible(shown);
}

}  // namespace brm
