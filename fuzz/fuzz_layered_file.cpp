// deps: brm_document
// corpus: tests/data/seeds/layered
// The layered-file reader on arbitrary bytes, into a document window in the state of a new one:
// it reads the file or refuses it with the read error; nothing else may leave it.
#include <QTabBar>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layered_file.h"
#include "fuzz_document_app.h"
#include "platform/exceptions.h"
#include "views/image32.h"

namespace {

uint64_t PixelHash(const brm::TBitmap32* b) {
  if (!b) return 0;
  uint64_t h = 1469598103934665603ull;
  const int64_t n = int64_t(b->Width()) * b->Height();
  for (int64_t i = 0; b->Bits() && i < n; ++i) h = (h ^ b->Bits()[i]) * 1099511628211ull;
  return h;
}

// Everything of a document window that reading a layered file reads or changes.
struct TReadState {
  int32_t ViewWidth, ViewHeight;
  uint64_t ViewPixels;
  int32_t ViewDrawMode, ViewStretchFilter;
  uint32_t ViewMasterAlpha, ViewOuterColor;
  int32_t ViewWidgetWidth, ViewWidgetHeight;
  int32_t ViewLayers, ImageLayers;
  bool UndoStates, RedoStates;
  int32_t UndoId;
  const void* ActiveLayer;
  int32_t Tab;
  int32_t MeshValueCount;
  int32_t Work3Width, Work3Height;
  uint64_t Work3Pixels;
  int32_t TrackEdit, IsAnimation;
  bool Modified;
  bool operator==(const TReadState&) const = default;

  static TReadState Of(const brm::TChildForm& doc) {
    const brm::TBitmap32* view = doc.ImgView321->Bitmap();
    const brm::TPaintContext* ctx = doc.PaintContext();
    const brm::TBitmap32* work3 = ctx ? ctx->Work3 : nullptr;
    return TReadState{view->Width(),
                      view->Height(),
                      PixelHash(view),
                      int32_t(view->DrawMode()),
                      int32_t(view->StretchFilter()),
                      view->MasterAlpha(),
                      view->OuterColor(),
                      doc.ImgView321->width(),
                      doc.ImgView321->height(),
                      doc.ImgView321->Layers()->Count(),
                      doc.ImageLayerCount(),
                      doc.History.UndoList != nullptr,
                      doc.History.RedoList != nullptr,
                      doc.History.UndoId,
                      doc.ActiveLayer,
                      doc.TabSet1->currentIndex(),
                      doc.MeshValueCount,
                      work3 ? work3->Width() : -1,
                      work3 ? work3->Height() : -1,
                      PixelHash(work3),
                      doc.AniPanel ? doc.AniPanel->TrackEdit : -1,
                      doc.IsAnimation,
                      doc.Modified};
  }
};

// One document window, built once as File > Open builds a new one, and put back after every
// input to the state it was built in. Building a window costs far more than reading a small
// file; what the reader leaves in it is taken out again, and a check that nothing the reader
// depends on differs from the new window keeps one input from changing the next one's result.
class TReusedDocument {
 public:
  TReusedDocument() {
    host_.S.UndoLevels = 2;
    form_ = std::make_unique<brm::TChildForm>(&host_);
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    const brm::TBitmap32* view = form_->ImgView321->Bitmap();
    view_.Assign(view);
    viewDrawMode_ = view->DrawMode();
    viewMasterAlpha_ = view->MasterAlpha();
    viewOuterColor_ = view->OuterColor();
    viewStretchFilter_ = view->StretchFilter();
    if (const brm::TPaintContext* ctx = form_->PaintContext(); ctx && ctx->Work3) work3_.Assign(ctx->Work3);
    viewLayers_ = form_->ImgView321->Layers()->Count();
    built_ = TReadState::Of(*form_);
  }

  brm::TChildForm& Form() { return *form_; }

  void Reset() {
    brm::TChildForm& doc = *form_;
    brm::TLayerCollection* layers = doc.ImgView321->Layers();
    for (int32_t i = layers->Count() - 1; i >= viewLayers_; --i) layers->Delete(i);
    doc.History.Clear();
    doc.History.UndoId = built_.UndoId;
    doc.ActiveLayer = nullptr;
    doc.Image322->Layers()->Clear();
    brm::TBitmap32* view = doc.ImgView321->Bitmap();
    view->Assign(&view_);
    view->SetDrawMode(viewDrawMode_);
    view->SetMasterAlpha(viewMasterAlpha_);
    view->SetOuterColor(viewOuterColor_);
    view->SetStretchFilter(viewStretchFilter_);
    if (brm::TPaintContext* ctx = doc.PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(&work3_);
    doc.TabSet1->setCurrentIndex(built_.Tab);
    doc.MeshValueCount = uint8_t(built_.MeshValueCount);
    if (doc.AniPanel) doc.AniPanel->TrackEdit = built_.TrackEdit;
    doc.Modified = built_.Modified;
    host_.Log.clear();
    if (!(TReadState::Of(doc) == built_)) {
      std::fprintf(stderr, "the document window was not put back to its new state\n");
      std::abort();
    }
  }

 private:
  brm::testing_tools::TDocumentHostDouble host_;
  std::unique_ptr<brm::TChildForm> form_;
  brm::TBitmap32 view_, work3_;
  brm::TDrawMode viewDrawMode_;
  uint32_t viewMasterAlpha_;
  brm::TColor32 viewOuterColor_;
  brm::TStretchFilter viewStretchFilter_;
  int32_t viewLayers_ = 0;
  TReadState built_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QApplication& app = FuzzDocumentApp();
  static TReusedDocument document;
  (void)app;
  try {
    brm::DecodeLayeredFile(document.Form(), data, size);
  } catch (const brm::EInOutError& e) {
    if (e.ErrorCode != 100) std::abort();
  }
  document.Reset();
  return 0;
}
