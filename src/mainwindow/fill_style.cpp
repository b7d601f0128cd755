// The pen panel's "Brush Style" button: the fill-style dialog primed with the active document's
// style, its result applied to every open document, and the new-pattern document.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/child_form.h"
#include "document/layer_commands.h"
#include "document/text_typing.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/pen_panel.h"
#include "palettes/fill_palette.h"
#include "palettes/tool_box.h"
#include "raster/bitmap_layer.h"
#include "raster/fills.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "raster/text_render.h"
#include "shared/controls/ruler.h"
#include "shared/controls/shape.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double v) { return int32_t(std::nearbyint(v)); }

// The pressed style button of a gradient style when the dialog opens: linear, reflected and the
// two conical styles also show the angle; rectangles and ellipses only press their button.
void PrimeGradientStyle(TFillPalette& dialog, int32_t style, bool on) {
  // Stays false when the gradient is off or no button matches, which hides all three angle
  // controls below.
  bool angle = false;
  if (on) {
    for (QToolButton* b : dialog.GradientButtons) {
      // The style number travels in the button's "Tag" property; a button without one reads as 0.
      const int32_t tag = b->property("Tag").toInt();
      if (tag != style) continue;
      if (style == 1 || style == 8 || style == 9 || style == 10) {
        b->setChecked(true);
        angle = true;
      } else if (style == 5 || style == 6) {
        b->setChecked(true);
      }
    }
  }
  dialog.Trackbar4->setVisible(angle);
  dialog.Edit1->setVisible(angle);
  dialog.Label1->setVisible(angle);
}

}  // namespace

void TPenPanel::RedrawStyleSwatch(TChildForm* doc) {
  TBitmap32& swatch = *Image321->Bitmap();
  const TBitmap32* view = doc ? doc->ImgView321->Bitmap() : nullptr;
  // The cases are tried in order: gradient, pattern, plain colour, so a gradient wins when both
  // are switched on. The style is read from PatternBitmap rather than from the view itself, and a
  // null document falls through to the plain colour.
  if (view && view->PatternBitmap && view->PatternBitmap->GradientStyle > 0 && view->UseGradient) {
    swatch.GradientStyle = view->PatternBitmap->GradientStyle;
    // The swatch shows the kind of gradient only: angle 0 and the swatch's own middle stand in for
    // the document's angle and centre.
    swatch.GradientAngle = 0;
    GradientFill(swatch, swatch, Patterns->Color(), Patterns->Color2(), swatch.Width() / 2, swatch.Height() / 2);
  } else if (view && view->UsePattern && view->PatternBitmap) {
    try {
      swatch.PatternFile.clear();
      swatch.SetPatternFile(view->PatternFile);
    } catch (const std::exception&) {
      swatch.PatternFile.clear();  // a pattern that cannot be read shows the plain colour
    }
    // The first colour has to be laid down before the pattern, which is drawn over it as a mask.
    swatch.Clear(Color32(Patterns->Color()));
    swatch.PatternTile = true;
    // The pattern's pixels drawn in the second colour over the first, at full opacity.
    if (swatch.PatternBitmap)
      FillPatternRect(swatch, 0, 0, swatch.BoundsRect(), Color32(Patterns->Color2()), nullptr, kPatternMask);
  } else {
    swatch.Clear(Color32(Patterns->Color()));
  }
  Image321->Changed();
}

// Works in three stages: prime the dialog from the active document, run it, then apply the result
// to every open document. Result 1 just applies, 3 also opens the chosen pattern file, 5 also
// creates a new pattern document, and anything else counts as cancelled. Without an active
// document the dialog opens with its own defaults.
void TPenPanel::FillPatternButtonClick() {
  TMainDocumentHost* host = form_.DocumentHost();
  TFillPalette dialog(&form_, form_.TextureDir);
  TChildForm* doc = Active();
  if (doc) {
    TBitmap32& view = *doc->ImgView321->Bitmap();
    dialog.TilePattern1->setChecked(view.PatternTile);
    // Stays set while the dialog is up. Both the cancel path and the end of the apply loop clear
    // it, and a new early return must do the same.
    doc->InPopup = true;
    dialog.RadioButton2->setChecked(view.Hollow);
    dialog.RadioButton1->setChecked(!view.Hollow);
    dialog.CheckBox1->setChecked(view.UseGradient);
    dialog.Color1 = Color32(doc->LeftColor);
    dialog.Color2 = Color32(doc->RightColor);
    dialog.Preview().Clear(dialog.Color1);
    dialog.Trackbar4->setVisible(false);
    dialog.Edit1->setVisible(false);
    dialog.Label1->setVisible(false);
    if (view.PatternBitmap) {
      const TBitmap32& gradient = *view.PatternBitmap;
      dialog.GradientStyle = gradient.GradientStyle;
      TBitmap32& preview = dialog.Preview();
      // The stored centre is per cent of the preview's width and height.
      dialog.GradientCentre = {RoundHalfEven(view.GradientCenter.X / 100.0 * preview.Width()),
                               RoundHalfEven(view.GradientCenter.Y / 100.0 * preview.Height())};
      dialog.ClickPoint = gradient.GradientClickPoint;
      PrimeGradientStyle(dialog, gradient.GradientStyle, view.UseGradient);
      // Same precedence as in RedrawStyleSwatch: the pattern is previewed only when the gradient
      // is off.
      if (view.UseGradient) {
        dialog.RedrawGradient();
      } else if (view.UsePattern && !view.PatternFile.empty()) {
        preview.Clear(dialog.Color2);
        preview.PatternFile.clear();
        try {
          preview.SetPatternFile(view.PatternFile);
        } catch (const std::exception&) {
          preview.PatternFile.clear();
        }
      }
      dialog.Trackbar4->setValue(gradient.GradientAngle);
      dialog.Image321->Changed();
    }
    dialog.CheckBox2->setChecked(view.UsePattern);
  }
  // The remembered row may no longer exist if the folder's contents changed: row 12 in a list of 5
  // becomes 4, and -1 becomes 0. An empty list is skipped because std::clamp needs an upper bound
  // that is not below the lower one.
  if (dialog.ListBox1->count() > 0)
    dialog.ListBox1->setCurrentRow(std::clamp(PatternListIndex, 0, dialog.ListBox1->count() - 1));
  const int result = RunFillPalette ? RunFillPalette(dialog) : dialog.ShowModal();
  // Kept even when the dialog is cancelled, so the next opening starts in the folder last visited.
  form_.TextureDir = dialog.TextureDir;
  if (result != 1 && result != 3 && result != 5) {
    if (doc) doc->InPopup = false;
    return;
  }
  // Only the active document takes the new colours; the other documents receive the style but keep
  // their own.
  if (doc) {
    doc->LeftColor = WinColor(dialog.Color1);
    doc->RightColor = WinColor(dialog.Color2);
  }
  PatternListIndex = dialog.ListBox1->currentRow();
  const std::string pattern = dialog.SelectedPattern();
  const bool patternOn = dialog.CheckBox2->isChecked(), gradientOn = dialog.CheckBox1->isChecked();
  const bool hollow = dialog.RadioButton2->isChecked(), tile = dialog.TilePattern1->isChecked();
  const int32_t style = dialog.GradientStyle, angle = dialog.Trackbar4->value();
  const TPoint centre{RoundHalfEven(dialog.GradientCentre.X / 110.0 * 100),
                      RoundHalfEven(dialog.GradientCentre.Y / 100.0 * 100)};
  auto setGradient = [&](TBitmap32& b) {
    b.GradientStyle = style;
    b.GradientAngle = angle;
    b.GradientCenter = centre;
  };
  // Does nothing without a chosen pattern. A read error is shown and swallowed here, so the
  // remaining layers and documents still get their settings.
  auto loadPattern = [&](TBitmap32& b) {
    if (pattern.empty()) return;
    try {
      b.PatternTile = tile;
      b.PatternFile.clear();
      b.SetPatternFile(pattern);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  };
  std::vector<TChildForm*> documents = host->DocumentWindows();
  std::reverse(documents.begin(), documents.end());  // first to last
  for (TChildForm* d : documents) {
    TBitmap32& view = *d->ImgView321->Bitmap();
    loadPattern(view);
    view.PatternTile = tile;
    TLayerCollection* layers = d->ImgView321->Layers();
    // Starts at 1, leaving the bottom item alone. Layers that are not selected, or are not bitmap
    // layers, keep their style.
    for (int32_t i = 1; i < layers->Count(); ++i) {
      auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
      if (!layer || !layer->Selected()) continue;
      TBitmap32& b = *layer->Bitmap();
      b.UsePattern = patternOn;
      b.Hollow = hollow;
      loadPattern(b);
      setGradient(b);
      // Style 0 means no gradient was picked, so the check box alone does not switch a layer to
      // gradient filling.
      b.UseGradient = gradientOn && style != 0;
      if (b.PatternBitmap) setGradient(*b.PatternBitmap);
      // Layers of these two kinds hold text as finished pixels, so it must be rendered again from
      // layer->Text before the new style can show. This has to follow the settings above, which
      // the rendering works from.
      if (layer->ObjectKind == 15) {
        RenderText(b, 0, 0, layer->Text, 0, layer->Color1, layer->Color2, b.Hollow);
        if (!layer->BaseBitmap) layer->BaseBitmap = std::make_unique<TBitmap32>();
        // Keeps the base picture in step with the text just rendered.
        layer->BaseBitmap->Assign(&b);
      } else if (layer->ObjectKind == 16) {
        const TPaintingOptions& o = form_.PaintingHost()->Options();
        RenderRoundedText(*layer, layer->Text, o.TextRadius, o.TextAngle, layer->Color1, layer->Color2);
      }
      layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
    }
    view.UsePattern = patternOn;
    view.Hollow = hollow;
    SetObjectHollow(hollow);
    view.UseGradient = gradientOn;
    TPaintContext* ctx = d->PaintContext();
    if (gradientOn) {
      // The gradient settings live on PatternBitmap, so one is created when missing; without it
      // RedrawStyleSwatch would not see the gradient.
      if (!view.PatternBitmap) view.PatternBitmap = std::make_unique<TBitmap32>();
      setGradient(*view.PatternBitmap);
      // Stored on PatternBitmap alone, which is where the dialog's click point is read from at the
      // next opening.
      view.PatternBitmap->GradientClickPoint = dialog.ClickPoint;
      setGradient(view);
      // Text still pending on the floating layer is not covered by the layer loop's selection
      // test, so it gets the gradient here.
      if (d->FloatingLayer && d->TextLayerPending) {
        TBitmap32& text = *d->FloatingLayer->Bitmap();
        text.UseGradient = true;
        setGradient(text);
      }
    } else if (!pattern.empty()) {
      loadPattern(view);
    }
    if (trackbar5->value() == 0 && ctx && d->ActiveLayer) {
      // StrokeSource() gives access to the pointer itself, so the bitmap can be created on first
      // use. The copy is taken after the layer loop and therefore includes text rendered again
      // there.
      if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
      ctx->StrokeSource()->Assign(d->ActiveLayer->Bitmap());
    }
    if (host->ToolButtonDown(tiDrawing) && host->ToolButtonTag(tiDrawing) == 4)
      d->LoadBrushImage(host->Settings().BrushImageText);
    // Comes before RedrawStyleSwatch, which paints with the two colours held by Patterns. Other
    // documents are passed over so that their colours do not replace the ones just chosen.
    if (d == doc) {
      Patterns->SetColor(d->LeftColor);
      Patterns->SetColor2(d->RightColor);
    }
    RedrawStyleSwatch(d);
    if (gradientOn && doc) RefreshGradientBrush(*doc, form_.LineWidth);
  }
  if (doc) doc->InPopup = false;
  // The pattern opens as a document of its own, after the style has been applied, so the new
  // window is not part of the loop above.
  if (result == 3 && !pattern.empty()) {
    try {
      form_.OpenImageFile(pattern);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  if (result != 5) return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out of the function, an exception included.
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  TChildForm* created = form_.MakeDocument();
  TBitmap32* view = created->ImgView321->Bitmap();
  view->SetSize(32, 32);
  view->Clear(OpaqueOfWinColor(form_.TMainSettings::PaperColor));
  created->SizeLabel->setText("32 x 32");
  created->SizeLabel->setFixedWidth(81);
  created->RsRuler1->SetDPI(90);
  created->RsRuler2->SetDPI(90);
  created->ColorLabel->setText("16M colors");
  created->ColorLabel->setFixedWidth(81);
  created->ColorLabelTag = 4;
  // The number is used first and raised afterwards: a count of 3 gives "New Pattern 3" and leaves
  // 4 for the next document.
  created->setWindowTitle(QString::fromStdString("New Pattern " + std::to_string(form_.UntitledCount)));
  ++form_.UntitledCount;
  // Either palette may be null. The entries are replaced in place, so everything sharing
  // ProgramPalette sees the default colours too.
  for (const HPALETTE& palette : {created->Palette, ProgramPalette})
    if (palette) palette->palPalEntry.assign(DefaultPalette256.begin(), DefaultPalette256.end());
  // Records the blank state before the layer is added; the second SaveUndo further down records
  // the document once its layer and colours are set.
  created->History.SaveUndo();
  AddLayer(*created);
  // Must follow AddLayer, since the stroke source is copied from the active layer.
  if (TPaintContext* ctx = created->PaintContext(); ctx && created->ActiveLayer) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(created->ActiveLayer->Bitmap());
    AlphaToGrayscale(SavedAlpha(), *ctx->StrokeSource());
  }
  form_.UpdateToolbarButtons();
  edit2->setEditText("");
  edit2->setCurrentIndex(0);
  if (form_.DockableForm) form_.DockableForm->show();
  form_.FitDocumentWindow(created, 32, 32, 64, 0);
  created->LeftColor = WinColor(dialog.Color1);
  created->RightColor = WinColor(dialog.Color2);
  // The drawing colours are set before UpdateColorButtons refreshes the buttons.
  host->SetDrawingColor(dcDocumentLeft, created->LeftColor);
  host->SetDrawingColor(dcDocumentRight, created->RightColor);
  created->History.SaveUndo();
  host->UpdateColorButtons();
  form_.ShowNewDocument(created);
  if (form_.DockableForm) form_.DockableForm->show();
}

}  // namespace brm
