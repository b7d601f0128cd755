/*
 * Applies the text panel's settings to two kinds of target: the floating text, which draws
 * doc.TypedText, and the selected text objects, each with a text of its own. FloatingText decides
 * whether the floating layer is a text at all. A redraw of an object prepares the layer first,
 * then renders it, and normal text is followed by KeepSource. The edit dialog is filled by
 * FillLabelForm, run, and read back by ApplyLabelForm.
 */
#include "commands/text_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/text_typing.h"
#include "document/tool_state.h"
#include "effects/text/label_form.h"
#include "raster/color32.h"
#include "raster/text_render.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/alert.h"

namespace brm {

namespace {

// Kind 15 is drawn as normal text, kind 16 as rounded text.
bool IsTextObject(const TBitmapLayer& layer) { return layer.ObjectKind == 15 || layer.ObjectKind == 16; }

// The floating layer can also be a cut-out; TextLayerPending tells that it is a text.
TBitmapLayer* FloatingText(TEditTarget& doc) { return doc.TextLayerPending ? doc.FloatingLayer : nullptr; }

// 0 is the normal text, and also the answer without a host, where there is no tool to ask.
int32_t TextVariant(const TEditTarget& doc) { return doc.Host() ? doc.ToolTag(tiText) : 0; }

TPaintingOptions DefaultTextOptions() { return {}; }

// Without a painting host a shared set of defaults is returned, so readers need no null test. Code
// that changes options has to go to doc.Painting itself.
const TPaintingOptions& TextOptions(TEditTarget& doc) {
  static const TPaintingOptions none = DefaultTextOptions();
  return doc.Painting ? doc.Painting->Options() : none;
}

void TakeDialogValues(const TLabelForm& form, TBitmap32& b, const TBitmap32* style) {
  // A combo box with no current entry reports -1, which is stored as 0.
  b.TextAntiAlias = std::max(0, form.ComboBox1->currentIndex());
  b.TextExtrude = form.SRCheckBox1->isChecked();
  b.TextOutline = form.spSkinCheckRadioBox1->isChecked();
  b.TextExtrudeDepth = form.SpinEdit6->value();
  b.ShadowColor = Color32(form.ExtrusionColor());
  b.TextOption3 = form.SRCheckBox2->isChecked();
  b.Settextdir(form.Alignment());
  // Without a drawing style the bitmap keeps the gradient settings it has.
  if (style) {
    b.GradientAngle = style->GradientAngle;
    b.GradientStyle = style->GradientStyle;
    b.UseGradient = style->UseGradient;
  }
}

void GiveDialogValues(TLabelForm& form, const TBitmap32& b) {
  // Values from the bitmap are forced into the ranges given here: a depth of 0 is shown as 1, and
  // OK then stores 1.
  form.ComboBox1->setCurrentIndex(std::clamp(b.TextAntiAlias, 0, 4));
  form.SRCheckBox1->setChecked(b.TextExtrude);
  form.spSkinCheckRadioBox1->setChecked(b.TextOutline);
  form.SRCheckBox2->setChecked(b.TextOption3);
  form.SpinEdit6->setValue(std::clamp(b.TextExtrudeDepth, 1, 255));
  form.SetAlignment(b.textdir());
  // The three buttons can be used only while the anti-aliasing index is 0.
  const bool hardEdge = b.TextAntiAlias == 0;
  for (QToolButton* button : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) button->setEnabled(hardEdge);
}

// A new floating text layer over the selection outline: 10 x 10 pixels of the drawing style at
// the view's scroll position, taking the document's layer mouse events; typing goes into it.
TBitmapLayer* MakeFloatingText(TEditTarget& doc) {
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return nullptr;
  auto* layer = new TBitmapLayer(layers);
  layer->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  doc.AttachFloatingEvents(*layer);
  layer->Zoom = doc.Zoom;
  layer->SetScaled(true);
  TBitmap32& b = *layer->Bitmap();
  // The style goes in first, because the size and the cleared pixels set next must win over what
  // it brings.
  if (const TBitmap32* style = doc.DrawBitmap()) b.Assign(style);
  b.SetSize(10, 10);
  b.Clear(0);
  const TPoint scroll = doc.ScrollPosition();
  layer->SetLocation({float(scroll.X), float(scroll.Y), float(scroll.X + 10), float(scroll.Y + 10)});
  doc.FloatingLayer = layer;
  // From here on FloatingText returns this layer.
  doc.TextLayerPending = true;
  if (doc.Host()) doc.Host()->PressToolButton(tiPointer);
  // Set after the tool button is pressed, so that these values are the ones left standing.
  doc.CurrentTool = 6;
  doc.ToolVariant = 6;
  return layer;
}

void FillLabelForm(TEditTarget& doc, TLabelForm& form) {
  const int32_t variant = TextVariant(doc);
  TBitmapLayer* floating = FloatingText(doc);
  if (doc.TabIndex() == tabObjects) {
    for (TBitmapLayer* layer : doc.SelectedObjects()) {
      // Only a text object has a text and a text style to show.
      if (!IsTextObject(*layer)) continue;
      // With several text objects selected each overwrites the one before, so the dialog opens
      // with the text and style of the last.
      doc.TypedText = layer->Text;
      GiveDialogValues(form, *layer->Bitmap());
      form.SetExtrusionColor(WinColor(layer->Bitmap()->ShadowColor));
      if (layer->ObjectKind == 16) {
        form.ComboBox1->setEnabled(false);
        for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) b->setEnabled(false);
        for (QWidget* w :
             std::initializer_list<QWidget*>{form.SRCheckBox3, form.SRCheckBox1, form.SRCheckBox2, form.MVShape2,
                                             form.SpeedButton3, form.SpinEdit6, form.DepthLabel})
          w->hide();
      }
    }
  } else if (floating) {
    GiveDialogValues(form, *floating->Bitmap());
    // A floating text takes its extrusion colour from the document's right colour, while an object
    // above brings its own from its bitmap.
    form.SetExtrusionColor(doc.RightColor);
    if (variant != 0) {
      for (QWidget* w :
           std::initializer_list<QWidget*>{form.ComboBox1, form.SpeedButton6, form.SpeedButton5, form.SpeedButton4,
                                           form.SRCheckBox3, form.SRCheckBox1, form.SRCheckBox2, form.MVShape2,
                                           form.SpeedButton3, form.SpinEdit6, form.DepthLabel, form.spSkinGroupBox2})
        w->hide();
    }
  } else {
    form.ComboBox1->setCurrentIndex(0);
  }
  // Has to follow the branches, since the objects branch may have replaced doc.TypedText.
  form.SetTypedText(doc.TypedText);
  if (variant != 0) {
    form.spSkinGroupBox2->hide();
    form.SRCheckBox3->hide();
  }
}

}  // namespace

void ApplyLabelForm(TEditTarget& doc, const TLabelForm& form) {
  const TPaintingOptions& o = TextOptions(doc);
  const TBitmap32* style = doc.DrawBitmap();
  doc.TypedText = form.TypedText();
  const TColor32 left = Color32(doc.LeftColor), right = Color32(doc.RightColor);
  // Objects are the target on the objects tab, and elsewhere when there is neither a floating text
  // nor an outline to put one on.
  if (doc.TabIndex() == tabObjects || (!FloatingText(doc) && !doc.RubberBand)) {
    for (TBitmapLayer* layer : doc.SelectedObjects()) {
      TakeDialogValues(form, *layer->Bitmap(), style);
      layer->Text = doc.TypedText;
      if (layer->ObjectKind == 15) {
        // The last argument of PrepareTextLayer goes with the renderer called next: false before
        // normal text, true before rounded text.
        doc.PrepareTextLayer(*layer, doc.TypedText, false);
        RenderNormalText(*layer, doc.TypedText, left, right, o.ObjectHollow);
        KeepSource(*layer);
      } else if (layer->ObjectKind == 16) {
        doc.PrepareTextLayer(*layer, layer->Text, true);
        RenderRoundedText(*layer, doc.TypedText, o.TextRadius, o.TextAngle, left, right);
      }
      RepaintObject(*layer);
    }
    return;
  }
  TBitmapLayer* floating = FloatingText(doc);
  if (!floating) {
    // A floating cut-out is placed first: the floating text takes its place.
    if (doc.FloatingLayer) doc.CommitPendingEdits();
    floating = MakeFloatingText(doc);
  }
  // Still null when the document has no layer collection to put a text in.
  if (!floating) return;
  // Applied after creation: a new layer starts with the drawing style's settings, which would
  // otherwise replace the dialog's.
  TakeDialogValues(form, *floating->Bitmap(), style);
  DrawFloatingText(doc, *floating);
}

void SpeedButton4Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  // A selection outline is somewhere to put a new text (OK makes the floating text there).
  if (!FloatingText(*doc) && !doc->RubberBand && doc->TabIndex() != tabObjects) {
    ShowAlert("Notice",
              "There is currently no text object available to edit.\r"
              "Please click on your image to create a text object.");
    return;
  }
  TLabelFormSetting setting;
  setting.Font = TextOptions(*doc).Font;
  // The colour comes from the document, not from the stored font.
  setting.Font.Color = doc->LeftColor;
  setting.ProgramDir = QCoreApplication::applicationDirPath().toStdString();
  setting.HasDocument = true;
  TLabelForm form(host.MainWindow(), setting);
  form.ChooseFont = [&host](TCanvasFont& font) { return host.ChooseTextFont(font); };
  // The font reaches the document as soon as the form reports it, not on OK, so cancelling the
  // dialog does not take it back.
  form.OnFontChosen = [doc](const TCanvasFont& font) { ApplyTextFont(*doc, font); };
  // Stays set while the dialog runs and while its values are applied, and is cleared below for
  // either answer.
  doc->InPopup = true;
  FillLabelForm(*doc, form);
  form.UpdatePreview();
  const int result = host.RunDialog(form);
  if (result == 1) ApplyLabelForm(*doc, form);
  doc->InPopup = false;
  doc->RepaintView();
}

void SpinEdit9Change(TEditTarget& doc, int32_t radius, int32_t angle) {
  if (!doc.Painting) return;
  TPaintingOptions& o = doc.Painting->Options();
  // Stored in the options too, so that later redraws which read them, such as after a font change,
  // use the same radius and angle.
  o.TextRadius = radius;
  o.TextAngle = angle;
  const TColor32 left = Color32(doc.LeftColor), right = Color32(doc.RightColor);
  if (TBitmapLayer* floating = FloatingText(doc)) {
    doc.PrepareTextLayer(*floating, doc.TypedText, true);
    // RenderRoundedText is passed no hollow flag, so the bitmap has to carry it beforehand.
    floating->Bitmap()->Hollow = o.ObjectHollow;
    RenderRoundedText(*floating, doc.TypedText, radius, angle, left, right);
    floating->Changed();
  }
  for (TBitmapLayer* layer : doc.SelectedObjects()) {
    if (layer->ObjectKind != 16) continue;
    // The object remembers its own values: the extrusion spinner redraws it from these, not from
    // the options.
    layer->RadiusPercent = radius;
    layer->TextAngle = angle;
    layer->SecondParam = angle;  // the object panels show the angle from here
    doc.PrepareTextLayer(*layer, layer->Text, true);
    RenderRoundedText(*layer, layer->Text, radius, angle, layer->Color1, layer->Color2);
    RepaintObject(*layer);
  }
  doc.RepaintView();
}

void OvcFourWaySpinner5Click(TEditTarget& doc, TExtrudeArrow arrow) {
  // Each arrow stands for a pair of signs, and opposite arrows negate both: up is (1, 1), down is
  // (-1, -1).
  TPoint dir{1, 1};
  switch (arrow) {
    case TExtrudeArrow::Up: dir = {1, 1}; break;
    case TExtrudeArrow::Down: dir = {-1, -1}; break;
    case TExtrudeArrow::Left: dir = {1, -1}; break;
    case TExtrudeArrow::Right: dir = {-1, 1}; break;
  }
  const std::vector<TBitmapLayer*> selected = doc.SelectedObjects();
  // Every selected object stores the direction, whatever its kind; off the objects tab none of
  // them is redrawn here.
  for (TBitmapLayer* layer : selected) layer->Bitmap()->TextExtrudeDir = dir;
  const bool hollow = TextOptions(doc).ObjectHollow;
  if (doc.TabIndex() != tabObjects) {
    TBitmapLayer* floating = FloatingText(doc);
    // A floating text of another variant is left as it is: only normal text is drawn again here.
    if (floating && TextVariant(doc) == 0) {
      floating->Bitmap()->TextExtrudeDir = dir;
      doc.PrepareTextLayer(*floating, doc.TypedText, false);
      RenderNormalText(*floating, doc.TypedText, Color32(doc.LeftColor), Color32(doc.RightColor), hollow);
      floating->Changed();
    }
  } else {
    // Only text objects are drawn again, each with its own text and colours: a shape keeps its
    // picture, and one text does not overwrite another.
    for (TBitmapLayer* layer : selected) {
      if (layer->ObjectKind == 15) {
        doc.PrepareTextLayer(*layer, layer->Text, false);
        RenderNormalText(*layer, layer->Text, layer->Color1, layer->Color2, hollow);
        KeepSource(*layer);
      } else if (layer->ObjectKind == 16) {
        doc.PrepareTextLayer(*layer, layer->Text, true);
        // Radius and angle come from the object, so turning the extrusion does not pull it to the
        // panel's current values.
        RenderRoundedText(*layer, layer->Text, layer->RadiusPercent, layer->TextAngle, layer->Color1, layer->Color2);
      } else {
        continue;
      }
      RepaintObject(*layer);
    }
  }
  doc.RepaintView();
}

void ApplyTextFont(TEditTarget& doc, const TCanvasFont& font) {
  // The font is the program's text font by now (the font dialog keeps it); the painting options
  // take it at once for what follows.
  if (doc.Painting) doc.Painting->Options().Font = font;
  if (TBitmap32* style = doc.DrawBitmap()) style->Font().Assign(font);
  const TPaintingOptions& o = TextOptions(doc);
  for (TBitmapLayer* layer : doc.SelectedObjects()) {
    if (layer->ObjectKind == 15) {
      doc.PrepareTextLayer(*layer, layer->Text, false);
      // The object's own hollow setting is used, not the panel's, so a new font does not change
      // it.
      RenderNormalText(*layer, layer->Text, layer->Color1, layer->Color2, layer->Bitmap()->Hollow);
      KeepSource(*layer);
    } else if (layer->ObjectKind == 16) {
      doc.PrepareTextLayer(*layer, layer->Text, true);
      RenderRoundedText(*layer, layer->Text, o.TextRadius, o.TextAngle, layer->Color1, layer->Color2);
    } else {
      continue;
    }
    RepaintObject(*layer);
  }
  TBitmapLayer* floating = FloatingText(doc);
  // With nothing typed there is nothing to draw; the font given above to the options and the
  // drawing style remains for later typing.
  if (floating && !doc.TypedText.empty()) {
    if (const TBitmap32* style = doc.DrawBitmap()) {
      floating->Bitmap()->GradientAngle = style->GradientAngle;
      floating->Bitmap()->GradientStyle = style->GradientStyle;
      floating->Bitmap()->UseGradient = style->UseGradient;
    }
    DrawFloatingText(doc, *floating);
  }
  doc.RepaintView();
}

}  // namespace brm
