// The document window's side of the layer routines and of the steps the picture commands share.
#include <QLabel>
#include <algorithm>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "shared/controls/ruler.h"
#include "views/image32.h"

namespace brm {

// The brm:: qualifier is needed here and in the next two methods: without it the member's own name
// would hide the free function.
TBitmapLayer* TChildForm::AddLayer(const std::string& name) { return brm::AddLayer(*this, name); }

bool TChildForm::DeleteCurrentLayer() { return brm::DeleteCurrentLayer(*this); }

void TChildForm::FlattenLayers(bool merge) { brm::FlattenLayers(*this, merge); }

// Moves nothing when either position is outside the image layers. Equal positions move nothing
// either, but the layers are still renumbered.
void TChildForm::MoveImageLayer(int32_t from, int32_t to) {
  const int32_t n = ImageLayerCount();
  if (from < 0 || from >= n || to < 0 || to >= n) return;
  if (from != to) ImageLayer(from)->SetIndex(to);
  RenumberLayers(*this);
}

void TChildForm::SetFrameCounter(int32_t number) {
  if (!AniPanel || IsAnimation != 1) return;
  TSpinValue& spin = AniPanel->SpinEdit6;
  // The upper limit follows the layer count, and stays at 1 for a document without image layers.
  spin.Max = std::max(1, ImageLayerCount());
  // The spin shows the frame even when it stood at that number already.
  spin.Value = 0;
  spin.SetValue(number);
}

void TChildForm::ChangeAllLayers(const std::function<void(TBitmapLayer& layer)>& change) {
  TBitmapLayer* former = ActiveLayer;
  for (int32_t i = 0; i < ImageLayerCount(); ++i) {
    TBitmapLayer* layer = ImageLayer(i);
    // The layer is made the active one before the change and the undo save, so both find it as the
    // document's current layer; the former one returns after the loop.
    ActiveLayer = layer;
    change(*layer);
    History.SaveUndo();
    // Stepping the id back after each save lets the next layer's save start from the same number;
    // the single increment after the loop then moves on for the whole group.
    --History.UndoId;
  }
  ActiveLayer = former;
  ++History.UndoId;
}

void TChildForm::RefreshCanvas() {
  TBitmap32* view = ImgView321->Bitmap();
  // The bottom image layer is copied into the view first, because the size label below is read
  // from the view's bitmap.
  if (ImageLayerCount() > 0) view->Assign(ImageLayer(0)->Bitmap());
  SizeLabel->setText(QString("%1 x %2").arg(view->Width()).arg(view->Height()));
  SizeLabel->setFixedWidth(81);
  Modified = true;
  UpdateToolState();
  PaintBox2Paint();
  const TPoint scroll = ScrollPosition();
  // The ruler start is the negated scroll: a view scrolled by 40 starts its ruler at -40.
  RsRuler1->SetStartPos(-scroll.X);
  RsRuler2->SetStartPos(-scroll.Y);
  ImgView321->Invalidate();
}

// Collects the selected picture objects of the Objects tab in layer order, leaving out the
// floating selection. The pointers refer to layers of the view, so they must not outlive them.
std::vector<TBitmapLayer*> TChildForm::PictureObjects() const {
  std::vector<TBitmapLayer*> objects;
  TLayerCollection* layers = ImgView321->Layers();
  // Layers 0 and 1 are the stamp and brush overlays; the objects follow.
  for (int32_t i = 2; i < layers->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
        layer && layer != FloatingLayer && layer->OwnTab == tabObjects && layer->Selected() &&
        (layer->ObjectKind == 0 || layer->ObjectKind == 15))
      objects.push_back(layer);
  return objects;
}

TPoint TChildForm::RulerDpi() const { return {RsRuler1 ? RsRuler1->DPI() : 96, RsRuler2 ? RsRuler2->DPI() : 96}; }

std::string TChildForm::FileName() const { return windowTitle().toStdString(); }
std::string TChildForm::SizeText() const { return SizeLabel->text().toStdString(); }
std::string TChildForm::ColorText() const { return ColorLabel->text().toStdString(); }

void TChildForm::SetColorDepthCode(int32_t code) {
  static const char* const labels[] = {"2 Colors", "16 Colors", "256 colors", "256 colors", "16M Colors"};
  // The code is stored even when it is outside 0 to 4; the label then keeps its former text.
  ColorLabelTag = code;
  if (code >= 0 && code <= 4) ColorLabel->setText(labels[code]);
  ColorLabel->setFixedWidth(81);
}

void TChildForm::SetDocumentPalette(const TPaletteEntries& entries) {
  // The palette is created once and later refilled in place, so whoever shares the pointer sees
  // the new entries.
  if (!Palette) Palette = std::make_shared<TLogPalette>();
  Palette->palPalEntry.assign(entries.begin(), entries.end());
}

}  // namespace brm
