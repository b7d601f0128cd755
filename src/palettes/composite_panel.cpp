// The Merge panel of the layers palette, shown in the document's Composite mode: it flattens the
// objects of the Objects tab into the view over the kept base picture (the main window's work
// image), blends the base back with a transparency percentage, blends a second picture file over
// the result, and previews that without changing the document.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "codecs/format_table.h"
#include "document/child_form.h"
#include "document/painting_host.h"
#include "palettes/layers_form.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "shared/dialogs/ask.h"
#include "views/image32.h"

namespace brm {

namespace {

bool IsObjectsTabLayer(TCustomLayer* layer) {
  auto* b = dynamic_cast<TBitmapLayer*>(layer);
  return b && b->OwnTab == tabObjects;
}

bool HasObjectsTabLayers(TChildForm& doc) {
  TLayerCollection* view = doc.ImgView321->Layers();
  for (int32_t i = 1; i < view->Count(); ++i)
    if (IsObjectsTabLayer(view->Items(i))) return true;
  return false;
}

// Deletes the Objects tab's layers, the last first; the document forgets those it points to.
void DeleteObjectsTabLayers(TChildForm& doc) {
  TLayerCollection* view = doc.ImgView321->Layers();
  for (int32_t i = view->Count() - 1; i >= 1; --i) {
    if (i >= view->Count() || !IsObjectsTabLayer(view->Items(i))) continue;
    auto* layer = static_cast<TBitmapLayer*>(view->Items(i));
    if (layer == doc.Object3DLayer) doc.Object3DLayer = nullptr;
    if (layer == doc.FloatingLayer) doc.FloatingLayer = nullptr;
    delete layer;
  }
}

bool MergeFileThere(const std::string& name) {
  return !name.empty() && QFileInfo(QString::fromStdString(name)).isFile();
}

}  // namespace

void TLayersForm::BuildMergePanel() {
  QWidget* p = MergePanel;
  SpeedButton8 =
      PanelButton(p, 4, 1, 24, 24, "Merge the Image and Objects layers together", QStyle::SP_DialogApplyButton);
  SpeedButton24 =
      PanelButton(p, 30, 1, 24, 24, "Preview the merging of the Image and Objects layers", QStyle::SP_DesktopIcon);
  SpeedButton24->setCheckable(true);
  Label10 = new QLabel("Transparent %", p);
  Label10->setGeometry(96, 8, 76, 16);
  SpinEdit4 = new QSpinBox(p);
  SpinEdit4->setRange(1, 100);
  SpinEdit4->setValue(100);
  SpinEdit4->setGeometry(172, 2, 60, 23);
  Command = new QLineEdit("Merge Image File", p);
  Command->setGeometry(4, 33, 180, 20);
  SpeedButton11 = PanelButton(p, 186, 32, 24, 24, "Select another image file to use as the merge image",
                              QStyle::SP_DialogOpenButton);
  SpeedButton18 = PanelButton(p, 207, 32, 25, 25, "Use to specify how to merge the image files together",
                              QStyle::SP_FileDialogDetailedView);
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { SpeedButton24Click(); });
  connect(SpinEdit4, &QSpinBox::valueChanged, this, [this](int) { SpinEdit4Change(); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
  connect(SpeedButton18, &QToolButton::clicked, this, [this] { SpeedButton35Click(); });
}

uint32_t TLayersForm::MergeBlendWeight(int32_t transparentPercent) {
  const int32_t t = std::clamp(transparentPercent, 1, 100);
  return uint32_t(std::clamp(256 - Round(t / 100.0 * 256.0), 0, 255));
}

bool TLayersForm::DrawObjectsIntoView(TChildForm& doc) {
  if (!doc.Painting || !doc.ActiveLayer) return false;
  // The object renderer draws into the active layer; for the time of the call that layer holds
  // the view's picture, and its own pixels are put back afterwards.
  TBitmap32* layer = doc.ActiveLayer->Bitmap();
  TBitmap32* view = doc.ImgView321->Bitmap();
  TBitmap32 kept, before;
  kept.Assign(layer);
  before.Assign(view);
  const TDrawMode viewMode = view->DrawMode();
  const uint32_t viewAlpha = view->MasterAlpha();
  const bool modified = doc.Modified;
  layer->Assign(view);
  const bool any = doc.Painting->MergeObjectsIntoLayer(&doc, tabObjects, false);
  // Point lists draw straight onto the view: their pixels stay over the rest.
  if (view->Width() == layer->Width() && view->Height() == layer->Height()) {
    const size_t n = size_t(view->Width()) * size_t(view->Height());
    const TColor32* drawn = view->Bits();
    const TColor32* old = before.Bits();
    TColor32* result = layer->Bits();
    for (size_t i = 0; i < n; ++i)
      if (drawn[i] != old[i]) result[i] = drawn[i];
  }
  view->Assign(layer);
  view->SetDrawMode(viewMode);
  view->SetMasterAlpha(viewAlpha);
  layer->Assign(&kept);
  doc.ActiveLayer->Changed();
  doc.Modified = modified;
  return any;
}

void TLayersForm::BlendBaseAndMergeImage(TChildForm& doc) {
  TBitmap32* view = doc.ImgView321->Bitmap();
  const uint32_t weight = MergeBlendWeight(SpinEdit4->value());
  TPaintContext* ctx = doc.PaintContext();
  TBitmap32 own;
  TBitmap32* brushImage = &own;
  if (ctx) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    brushImage = ctx->StrokeSource();
  }
  auto blendOver = [&] {
    brushImage->SetDrawMode(dmBlend);
    brushImage->SetMasterAlpha(weight);
    brushImage->DrawTo(view);
    brushImage->SetDrawMode(dmOpaque);
    brushImage->SetMasterAlpha(255);
  };
  brushImage->Assign(&doc.Painting->WorkImage());
  blendOver();
  const std::string mergeImage = Command->text().toStdString();
  // A name of no existing file (the initial text among them) or a picture that cannot be read is
  // passed over.
  if (ctx && MergeFileThere(mergeImage) && doc.LoadBrushImage(mergeImage)) blendOver();
  // The painting brush gets its own picture back rather than being left with the merge image.
  doc.LoadBrushImage(doc.Host()->Settings().BrushImageText);
}

void TLayersForm::SpeedButton8Click() {
  TChildForm* doc = Document();
  if (!doc || !doc->Painting) return;
  doc->Modified = true;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->Assign(&doc->Painting->WorkImage());
  const bool deleteAfter =
      HasObjectsTabLayers(*doc) && AskYesNo("Merge layers", "Delete all objects after the layers have merged?");
  if (doc->IsAnimation != 1) DrawObjectsIntoView(*doc);
  if (deleteAfter) DeleteObjectsTabLayers(*doc);
  BlendBaseAndMergeImage(*doc);
  doc->ImgView321->Invalidate();
  doc->Painting->WorkImage().Assign(view);
  doc->SaveUndo();
}

void TLayersForm::SpeedButton24Click() {
  TChildForm* doc = Document();
  if (!doc || !doc->Painting) return;
  TBitmap32* view = doc->ImgView321->Bitmap();
  if (SpeedButton24->isChecked()) {
    DrawObjectsIntoView(*doc);
    BlendBaseAndMergeImage(*doc);
  } else {
    view->Assign(&doc->Painting->WorkImage());
  }
  doc->ImgView321->Invalidate();
}

void TLayersForm::SpinEdit4Change() {
  TChildForm* doc = Document();
  if (!doc || !doc->Painting || !SpeedButton24->isChecked()) return;
  // Each change starts again from the base, so that the blends do not pile up.
  doc->ImgView321->Bitmap()->Assign(&doc->Painting->WorkImage());
  SpeedButton24Click();
}

void TLayersForm::SpeedButton11Click() {
  if (!Document()) return;
  std::string name;
  if (!Host_->ChooseImageFile(FileFilter(TFileFilter::MergeImageSelector), FileFilter(TFileFilter::MergeImageDialog),
                              name))
    return;
  Host_->SetImageDir(QFileInfo(QString::fromStdString(name)).absolutePath().toStdString());
  Command->setText(QString::fromStdString(name));
}

}  // namespace brm
