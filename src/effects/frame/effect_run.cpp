#include "effects/frame/effect_run.h"

#include <QApplication>

#include "document/document_saving.h"
#include "document/edit_target.h"
#include "document/tool_state.h"
#include "effects/frame/effect_identity.h"
#include "effects/frame/effects_form.h"
#include "raster/bitmap_layer.h"
#include "raster/filters.h"
#include "raster/layers.h"

namespace brm {

namespace {

// The selected objects of the Objects tab, bottom first.
std::vector<TBitmapLayer*> SelectedObjects(const TEditTarget& doc) {
  std::vector<TBitmapLayer*> objects;
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return objects;
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
        layer && layer != doc.StampOverlay && layer != doc.BrushOverlay && layer != doc.FloatingLayer &&
        layer->OwnTab == tabObjects && layer->Selected() && layer->Bitmap())
      objects.push_back(layer);
  return objects;
}

bool HasShadow(const TEditTarget& doc) { return doc.ActiveLayer && doc.ActiveLayer->BaseBitmap; }
bool HasFloating(const TEditTarget& doc) { return doc.FloatingLayer && doc.FloatingLayer->Bitmap(); }
bool HasStamp(const TEditTarget& doc) {
  return doc.StampOverlay && doc.StampOverlay->Bitmap() && doc.ToolDown(tiStamp);
}

// The picture takes the result with its alpha from the intensity of a grey picture.
void TakeResult(TBitmap32& picture, const TBitmap32& result, const TBitmap32& alphaGrey) {
  picture.Assign(&result);
  if (!alphaGrey.Empty()) IntensityToAlpha(picture, alphaGrey);
}

// The picture takes the result and keeps its own alpha.
void TakeResultKeepingAlpha(TBitmap32& picture, const TBitmap32& result) {
  TBitmap32 grey;
  AlphaToGrayscale(grey, picture);
  TakeResult(picture, result, grey);
}

// Where the Objects tab's result goes when no object is selected: the floating selection, the
// stamp or the active layer, keeping the target's own alpha.
void WriteUnselectedObjects(TEditTarget& doc, const TBitmap32& result, TEffectsEnvironment& env) {
  if (HasFloating(doc)) {
    TakeResultKeepingAlpha(*doc.FloatingLayer->Bitmap(), result);
  } else if (HasStamp(doc)) {
    TBitmap32& stamp = *doc.StampOverlay->Bitmap();
    TakeResultKeepingAlpha(stamp, result);
    if (env.StampChanged) env.StampChanged(stamp);
  } else if (doc.ActiveLayer && doc.ActiveLayer->Bitmap()) {
    TakeResultKeepingAlpha(*doc.ActiveLayer->Bitmap(), result);
    doc.SaveUndo();
  }
  doc.RepaintView();
}

}  // namespace

TEffectSource EffectSourceOf(const TEditTarget& doc, int32_t page) {
  if (page == kShadowEffectPage && HasShadow(doc)) return TEffectSource::Shadow;
  if (doc.TabIndex() == tabObjects) return TEffectSource::Objects;
  if (HasFloating(doc)) return TEffectSource::Floating;
  if (HasStamp(doc)) return TEffectSource::Stamp;
  if (doc.TabIndex() == tabMask && doc.MaskBitmap) return TEffectSource::Mask;
  return TEffectSource::Layer;
}

int32_t DoEffect(TEditTarget* doc, int32_t page, TEffectsEnvironment& env, QWidget* owner) {
  if (!doc) return 0;
  const TWaitCursor wait;
  TEffectsForm form(owner, env.Pages);
  form.TextureDir = env.TextureDir;
  form.PluginDir = env.PluginDir;
  form.ImageDir = env.ImageDir;
  form.SetControlText("Edit4", env.TextureDir);
  form.SetControlText("Edit3", env.PluginDir);
  form.OnTextureDir = [&env](const std::string& folder) { env.TextureDir = folder; };
  form.OnPluginDir = [&env](const std::string& folder) { env.PluginDir = folder; };

  const TEffectSource source = EffectSourceOf(*doc, page);
  const std::vector<TBitmapLayer*> objects =
      source == TEffectSource::Objects ? SelectedObjects(*doc) : std::vector<TBitmapLayer*>{};
  TBitmap32 grey;
  const TBitmap32* picture = nullptr;
  bool keepAlpha = true;
  switch (source) {
    case TEffectSource::Shadow: {
      AlphaToGrayscale(grey, *doc->ActiveLayer->BaseBitmap);
      picture = &grey;
      keepAlpha = false;
      break;
    }
    case TEffectSource::Objects:
      picture = objects.empty() ? doc->DrawBitmap() : objects.back()->Bitmap();
      // Without a selected object the target keeps its own alpha at write-back.
      keepAlpha = !objects.empty();
      break;
    case TEffectSource::Floating: picture = doc->FloatingLayer->Bitmap(); break;
    case TEffectSource::Stamp: picture = doc->StampOverlay->Bitmap(); break;
    case TEffectSource::Mask:
      picture = doc->MaskBitmap.get();
      keepAlpha = false;
      break;
    case TEffectSource::Layer: picture = doc->ActiveLayer ? doc->ActiveLayer->Bitmap() : nullptr; break;
  }
  TBitmap32 empty;
  if (!picture) picture = &empty;
  const std::string caption = EffectCaptionOfPage(page);
  form.ShowPage(caption.empty() ? "Brightness" : caption);
  form.LoadSource(*picture, keepAlpha);
  if (env.Prepare) env.Prepare(form);

  doc->InPopup = true;
  struct TPopupFlag {
    TEditTarget* doc;
    ~TPopupFlag() { doc->InPopup = false; }
  } popupFlag{doc};
  QApplication::restoreOverrideCursor();
  const int32_t result = env.Run ? env.Run(form) : form.ShowModal();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (result != 1) return result;

  env.TextureDir = form.TextureFolder();
  env.PluginDir = form.PluginFolder();
  doc->Modified = true;
  doc->UpdateToolState();
  const TBitmap32& out = form.Images.Result;
  const TBitmap32& outAlpha = form.Images.Alpha;
  switch (source) {
    case TEffectSource::Shadow: {
      TBitmap32& shadow = *doc->ActiveLayer->BaseBitmap;
      // The shadow keeps its colour; the result's grey becomes its alpha.
      shadow.SetSize(out.Width(), out.Height());
      shadow.Clear(doc->ActiveLayer->ShadowColor & 0x00FFFFFFu);
      form.Images.PageBase.Assign(&out);
      IntensityToAlpha(shadow, form.Images.PageBase);
      doc->RepaintView();
      break;
    }
    case TEffectSource::Objects:
      if (objects.empty()) {
        WriteUnselectedObjects(*doc, out, env);
      } else {
        for (TBitmapLayer* layer : objects) TakeResult(*layer->Bitmap(), out, outAlpha);
        doc->RepaintView();
      }
      break;
    case TEffectSource::Floating:
      TakeResult(*doc->FloatingLayer->Bitmap(), out, outAlpha);
      doc->RepaintView();
      break;
    case TEffectSource::Stamp: {
      TBitmap32& stamp = *doc->StampOverlay->Bitmap();
      TakeResult(stamp, out, outAlpha);
      if (env.StampChanged) env.StampChanged(stamp);
      doc->RepaintView();
      break;
    }
    case TEffectSource::Mask:
      doc->MaskBitmap->Assign(&out);
      doc->SaveUndo();
      doc->RepaintView();
      break;
    case TEffectSource::Layer:
      if (doc->ActiveLayer && doc->ActiveLayer->Bitmap()) {
        TakeResult(*doc->ActiveLayer->Bitmap(), out, outAlpha);
        doc->SaveUndo();
      }
      doc->RepaintView();
      break;
  }
  doc->UpdateToolState();
  return result;
}

}  // namespace brm
