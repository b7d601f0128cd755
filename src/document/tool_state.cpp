// UpdateToolState: the option bar, the cursor of the mouse surface, the overlays and the Save
// button follow the tool that is down in the tool box and the state of one document window. A
// tool other than the pointer commits the floating selection and ends a finished rubber band.
#include <QWidget>
#include <algorithm>

#include "document/child_form.h"
#include "platform/arith.h"
#include "views/image32.h"

namespace brm {

namespace {

// The program cursors of the tools while "NoMouse" is on; the first tool down wins.
constexpr std::pair<int32_t, TCursor> kNoMouseCursors[] = {
    {tiDrawing, 772}, {tiRectangle, 776}, {tiCircle, 775}, {tiClone, 783},  {tiLine, 779},
    {tiFill, 777},    {tiErase, 781},     {tiText, 780},   {tiNeedle, 774}, {tiSpecial, 778},
    {tiRect3d, 787},  {tiMagnify, 785},   {tiEffect, 786}, {tiSelector, 782}, {tiPutty, 772}};

void SetAlign(TOptionBar& bar, const std::string& name, TOptionAlign align) {
  TOptionControl& c = bar[name];
  if (c.Align != align) ++bar.Generation;
  c.Align = align;
}

// A file edit filling its panel but 60 pixels, its two buttons 2 pixels apart right of it.
void LayOutEditRow(TOptionBar& bar, const std::string& panel, const std::string& edit, const std::string& button1,
                   const std::string& button2) {
  TOptionControl& e = bar[edit];
  e.Width = bar.Get(panel).Width - e.Left - 60;
  TOptionControl& b1 = bar[button1];
  b1.Left = e.Left + e.Width + 2;
  bar[button2].Left = b1.Left + b1.Width + 2;
}

}  // namespace

void TChildForm::UpdateToolState() {
  TDocumentHost& host = *Host_;
  const TDocumentSettings& s = host.Settings();
  TOptionBar& bar = host.OptionBar();
  auto down = [&](int32_t tool) { return host.ToolButtonDown(tool); };
  auto tag = [&](int32_t tool) { return host.ToolButtonTag(tool); };
  auto show = [&](const std::string& name, bool visible) { bar[name].Visible = visible; };
  auto visible = [&](const std::string& name) { return bar.Get(name).Visible; };
  auto align = [&](const std::string& name, TOptionAlign a) { SetAlign(bar, name, a); };
  const int32_t tab = TabIndex();
  const int32_t textTag = tag(tiText);
  std::vector<TChildForm*> documents = host.DocumentWindows();
  if (std::find(documents.begin(), documents.end(), this) == documents.end()) documents.push_back(this);

  // The Save button follows the modified flag.
  host.SetToolBarButtonEnabled(3, Modified);
  // A playing animation stops.
  if (visible("vcrstop")) {
    show("vcrstop", false);
    show("VcrPlay", true);
    host.StopPlayback();
  }
  // The stamp preview shows only with the stamp tool.
  if (host.HasStampPreviewLayer()) host.ShowStampPreviewLayer(down(tiStamp));
  // The mouse is never confined here, so only the text advance is reset.
  TextAdvance = 0;
  // The list's second button needs a chosen entry.
  bar["MVSpeedButton2"].Enabled = bar.Get("listbox1").ItemIndex >= 0;
  // The clone status text is cleared unless the clone tool is down.
  if (!down(tiClone)) bar["spSkinStatusPanel2"].Text.clear();

  TLayerCollection* viewLayers = ImgView321->Layers();
  auto viewLayer = [&](int32_t i) { return dynamic_cast<TBitmapLayer*>(viewLayers->Items(i)); };

  if (down(tiPointer)) {
    // Pointer: the mouse surface shows on the Internet tab unless a layer of that tab is selected.
    bool surface = tab == tabInternet;
    if (surface)
      for (int32_t i = 1; i < viewLayers->Count(); ++i)
        if (TBitmapLayer* l = viewLayer(i); l && l->OwnTab == tabInternet && l->Selected()) surface = false;
    PaintBox1->setVisible(surface);
    PaintBox1->update();
    // The brush panel hides; the rotate panel shows for a pending text layer not on a circle.
    show("BrushPanel", false);
    show("RotatePanel", TextLayerPending && textTag != 2);
    // The stamp and brush overlays hide.
    if (StampOverlay) StampOverlay->Tag = 0;
    if (BrushOverlay) BrushOverlay->Tag = 0;
    // A floating selection shows the transparency and cut panels; without one, the cut panel or the automatic crop.
    show("TransPanel", FloatingLayer != nullptr);
    if (FloatingLayer) {
      align("CutPanel", oaNone);
      align("TransPanel", oaNone);
      align("CutPanel", oaLeft);
      bar["CutPanel"].Width = 175;
      host.ProcessMessages();
      align("TransPanel", oaLeft);
      show("TransPanel", true);
      if (TextLayerPending && textTag == 0) {
        bar["CutPanel"].Width = 175;
        show("SpeedButton54", true);
        align("RotatePanel", oaLeft);
        show("RotatePanel", true);
      }
    } else {
      align("CutPanel", oaClient);
      if (!bar.Get("AutoCrop1").Checked)
        show("CutPanel", true);
      else if (RubberBand && RubberBand->ShapeCode != 4)
        host.Crop(this);
    }
  } else {
    // Any other tool: view layers are deselected and the mouse surface shows.
    for (int32_t i = 0; i < viewLayers->Count(); ++i)
      if (TBitmapLayer* l = viewLayer(i)) l->SetSelected(false);
    host.SetLayersUrlControlsVisible(false);
    PaintBox1->setVisible(true);
    // The stamp overlay of every document follows the stamp tool.
    for (TChildForm* d : documents)
      if (d->StampOverlay) d->StampOverlay->Tag = down(tiStamp) ? 1 : 0;
    // The brush outline shows for the tools that paint with the brush tip.
    if (BrushOverlay && s.ShowShadow) {
      const bool outline = down(tiDrawing) || down(tiSpecial) || down(tiEffect) || down(tiErase) || down(tiClone) ||
                           down(tiPutty) || (down(tiLine) && tag(tiLine) == 0);
      BrushOverlay->Tag = outline ? 1 : 0;
    }
    // Typed text is dropped unless a text layer is pending.
    if (!TextLayerPending) TypedText.clear();
    // The floating selection is laid down, except while the window copies its state.
    if (FloatingLayer && !Activating) {
      TBitmap32* floating = FloatingLayer->Bitmap();
      floating->SetDrawMode(dmBlend);
      floating->SetMasterAlpha(uint32_t(std::clamp(s.Intensity, 0, 255)));
      const TFloatRect& at = FloatingLayer->Location();
      TBitmap32* target = nullptr;
      if (tab == tabImage && ActiveLayer) target = ActiveLayer->Bitmap();
      if (tab == tabMask) target = MaskBitmap.get();
      if (target) floating->DrawToAt(target, Trunc(at.Left), Trunc(at.Top));
      History.SaveUndo();
      Modified = true;
      delete FloatingLayer;
      FloatingLayer = nullptr;
      ImgView321->Invalidate();
      if (TPaintContext* ctx = PaintContext(); ctx && ctx->BrushTip()) {
        ctx->BrushTip()->Assign(host.BrushImage(0));
        SetBrushBitmap(ctx->BrushTip());
      }
    }
    // A rubber band ends; a finished polygon is painted first.
    if (RubberBand) {
      if (RubberBand->ShapeCode == 4) {
        if (TCanvas* dc = ImgView321->Bitmap()->Canvas()) RubberBand->PaintPolygonToDC(*dc);
        History.SaveUndo();
        RubberBand->ShapeCode = 0;
      }
      delete RubberBand;
      RubberBand = nullptr;
      ImgView321->Invalidate();
    }
    // Away from the clone tool, the clone markers of every document go.
    if (!down(tiClone)) {
      if (down(tiFill)) align("FillPanel", oaClient);
      if (down(tiRectangle) || down(tiCircle)) align("RectPanel", oaLeft);
      ImgView321->Bitmap()->ToolFlag = false;
      if (host.CloneMarkerMemberSet()) {
        for (TChildForm* d : documents) {
          if (d->CloneMarker) d->CloneMarker->SetVisible(false);
          d->CloneMarker = nullptr;
        }
        host.ClearCloneMarkerMember();
      } else {
        for (TChildForm* d : documents) d->CloneMarker = nullptr;
      }
    }
    // The cursor of the mouse surface.
    TCursor cursor = crDefault;
    if (s.NoMouse && !down(tiStamp)) {
      for (const auto& [tool, c] : kNoMouseCursors)
        if (down(tool)) {
          cursor = c;
          break;
        }
    } else if (s.NoMouse) {
      cursor = crNone;
    }
    PaintBox1Cursor = cursor;
    if (const QCursor* qc = cursor == crDefault ? nullptr : RegisteredCursor(cursor))
      PaintBox1->setCursor(*qc);
    else if (cursor == crNone)
      PaintBox1->setCursor(Qt::BlankCursor);
    else
      PaintBox1->unsetCursor();
    // The brush panel shows with the stamp tool.
    show("BrushPanel", down(tiStamp));
    // The rotate panel.
    show("RotatePanel", down(tiStamp) || visible("BrushPanel") || (TextLayerPending && textTag != 1) ||
                            (down(tiCircle) && tag(tiCircle) == 4));
    // The 3D panel shows for the first 3D shapes.
    show("Rotate3dPanel", down(tiRect3d) && tag(tiRect3d) < 4);
    align("Rotate3dPanel", oaClient);
    // Panel order for the stamp and the rotated circle.
    if (visible("BrushPanel")) {
      align("BrushPanel", oaLeft);
      align("RotatePanel", oaLeft);
    } else if (down(tiCircle) && tag(tiCircle) == 4) {
      align("RotatePanel", oaLeft);
    }
    // The text panels follow the text tool's variant.
    const bool textActive = down(tiText) || TextLayerPending;
    show("PolyTextPanel", textActive && textTag == 2);
    show("OvcFourWaySpinner5", textActive && textTag == 0);
    show("SpeedButton4", textActive && textTag != 2);
    if (visible("PolyTextPanel")) {
      align("PolyTextPanel", oaClient);
      if (bar.Get("ComboBox8").ItemIndex < 0) bar["ComboBox8"].ItemIndex = 0;
    }
  }

  // The rounded-rectangle panel.
  show("RRPanel", down(tiRectangle) && tag(tiRectangle) == 1);
  align("RRPanel", visible("RRPanel") ? oaLeft : oaNone);
  // The circle-text panel.
  show("circletextpanel", TextLayerPending && textTag == 1 && (down(tiText) || down(tiPointer)));
  if (visible("circletextpanel")) align("circletextpanel", oaLeft);
  // The pen panel always shows.
  show("PenPanel", true);
  // The fill panel: fills, select by colour and colour erase.
  const bool selectByFill = down(tiSelector) && tag(tiSelector) == 3;
  const bool colorErase = down(tiErase) && tag(tiErase) == 1;
  show("FillPanel", (down(tiFill) && tag(tiFill) != 1) || selectByFill || colorErase);
  // The fill source choices, on the image tab only.
  show("Label8", tab == tabImage && !selectByFill && !colorErase);
  show("ComboBox4", visible("Label8"));
  show("edit3", visible("ComboBox4") && bar.Get("ComboBox4").ItemIndex == 3);
  for (const char* n : {"SpeedButton27", "SpeedButton28", "Label13"}) show(n, visible("edit3"));
  // The font panel for pending text.
  show("fontpanel", TextLayerPending || TextObjectPending);
  // The rotate button needs a floating selection or a polygon text.
  bar["SpeedButton15"].Enabled = FloatingLayer != nullptr || (TextLayerPending && textTag == 2);
  // The line and direction panels.
  show("LinePanel", down(tiLine) && tag(tiLine) == 1);
  show("dirpanel", tab == tabObjects && down(tiLine) && tag(tiLine) != 3);
  if (visible("dirpanel")) align("dirpanel", oaLeft);
  if (visible("LinePanel")) align("LinePanel", oaClient);
  // The polygon panel and its side count.
  const int32_t circleTag = tag(tiCircle);
  show("PolygonPanel", down(tiCircle) && (circleTag == 1 || circleTag == 2 || circleTag == 4));
  if (visible("PolygonPanel")) {
    align("PolygonPanel", oaLeft);
    show("Label3", circleTag == 2);
    bar["PolygonPanel"].Width = visible("Label3") ? 237 : 137;
    show("SpinEdit3", visible("Label3"));
    if (circleTag == 4) host.Settings().Polycount = bar.Get("SpinEdit2").Value;
  }
  // The rectangle panel.
  show("RectPanel", down(tiRectangle) || (down(tiCircle) && circleTag == 3));
  align("RotatePanel", oaLeft);
  bar["RotatePanel"].Width = 180;
  // The cut panel for a rubber band or a floating selection under the pointer.
  show("CutPanel", down(tiPointer) && ((RubberBand && RubberBand->ShapeCode != 4) ||
                                       (FloatingLayer && !(TextLayerPending && textTag == 2))));
  align("CutPanel", oaLeft);
  bar["OvcFourWaySpinner2"].Left = 116;
  bar["OvcFourWaySpinner1"].Left = 141;
  bar["CutPanel"].Width = 176;
  // The rotate panel beside the cut panel; no cut panel on the objects tab.
  show("RotatePanel", visible("CutPanel") && FloatingLayer && TextLayerPending && textTag != 1);
  if (tab == tabObjects) show("CutPanel", false);
  // A rubber band being cut keeps its points as exact values.
  if (visible("CutPanel") && RubberBand) {
    for (size_t i = 0; i < RubberBand->Points.size(); ++i)
      RubberBand->PointsF[i] = TDoublePoint{double(RubberBand->Points[i].X), double(RubberBand->Points[i].Y)};
    align("CutPanel", oaNone);
    show("RotatePanel", true);
    align("RotatePanel", oaLeft);
    align("CutPanel", oaClient);
  }
  // With automatic crop on, the selection is cropped at once.
  if (visible("CutPanel") && bar.Get("AutoCrop1").Checked && !TextLayerPending) {
    host.Crop(this);
    show("CutPanel", false);
  }
  // The cut panel's buttons.
  show("SpeedButton54", visible("CutPanel") && !(TextLayerPending && textTag == 2));
  show("SpeedButton15", visible("SpeedButton54"));
  // The transparency panel for the painting tools.
  show("TransPanel", down(tiSpecial) || down(tiErase) || down(tiEffect) || down(tiRectangle) || down(tiFill) ||
                         down(tiStamp) || down(tiDrawing) || down(tiCircle) || visible("PolygonPanel") ||
                         (down(tiPointer) && FloatingLayer) || (down(tiLine) && tag(tiLine) < 2));
  if (TextLayerPending && textTag == 2) show("TransPanel", false);
  // The fade panel, on the image and mask tabs only.
  if (down(tiPutty) || (visible("TransPanel") && down(tiDrawing))) align("Fadepanel", oaLeft);
  const bool gradientFill = ImgView321->Bitmap()->UseGradient;
  show("Fadepanel", down(tiPutty) || down(tiSpecial) || down(tiEffect) || down(tiErase) ||
                        ((down(tiRectangle) || down(tiCircle)) && tag(down(tiRectangle) ? tiRectangle : tiCircle) == 0 &&
                         gradientFill) ||
                        (visible("TransPanel") && down(tiDrawing)));
  if (tab != tabImage && tab != tabMask) show("Fadepanel", false);
  // The check boxes of the shape and brush tools.
  show("SRCheckBox2", down(tiDrawing) && tag(tiDrawing) == 5);
  show("SRCheckBox3", (down(tiRectangle) || down(tiCircle) || down(tiSelector)) && !bar.Get("DrawfromCenter1").Checked);
  show("RadioButton1", !visible("SRCheckBox2"));
  show("RadioButton2", !visible("SRCheckBox2"));
  // The polygon text panel.
  show("PolyTextPanel", TextLayerPending && textTag == 2);
  // Solid or hollow for the shapes and text.
  const bool solidHollow = down(tiRect3d) || down(tiRectangle) || down(tiCircle) || visible("Rotate3dPanel") ||
                           TextLayerPending || TextObjectPending;
  show("RadioButton1", solidHollow);
  show("RadioButton2", solidHollow);
  bar["SRCheckBox3"].Left = visible("RadioButton2") ? 212 : bar.Get("RadioButton2").Left;
  // The shadow panel.
  show("Shadowpanel", down(tiStamp) || down(tiCircle) || down(tiRectangle) || FloatingLayer != nullptr);
  // The 3D style, clone and channel panels.
  show("Panel3dstyle", down(tiRectangle) && tag(tiRectangle) == 2);
  if (visible("Panel3dstyle")) align("Panel3dstyle", oaLeft);
  show("clonepanel", down(tiClone));
  if (visible("clonepanel")) align("clonepanel", oaClient);
  show("Channelpanel", down(tiErase) && tag(tiErase) == 2);
  if (visible("Channelpanel")) align("Channelpanel", oaClient);
  // The image brush panel and its file row.
  show("ImagePanel", down(tiDrawing) && tag(tiDrawing) == 4);
  if (visible("ImagePanel")) {
    align("ImagePanel", oaClient);
    LayOutEditRow(bar, "ImagePanel", "edit2", "ImageBrowseButton", "ImageAdvBtn");
  }
  // The 3D panel's file edit and button.
  if (visible("Rotate3dPanel")) {
    TOptionControl& b25 = bar["SpeedButton25"];
    b25.Left = bar.Get("Rotate3dPanel").Width - b25.Width - 6;
    TOptionControl& edit6 = bar["Edit6"];
    edit6.Width = b25.Left - edit6.Left - 2;
  }
  // The effect brush's size, right of the fade or transparency panel.
  show("SpinEdit11", down(tiEffect) && tag(tiEffect) == 0);
  {
    TOptionControl& spin = bar["SpinEdit11"];
    spin.Top = 2;
    const TOptionControl fade = bar.Get("Fadepanel"), trans = bar.Get("TransPanel");
    spin.Left = fade.Visible && fade.Left > trans.Left ? fade.Left + fade.Width + 6 : trans.Left + trans.Width + 6;
  }
  // The fill panel's file row and source lists.
  if (visible("FillPanel")) {
    align("FillPanel", oaClient);
    LayOutEditRow(bar, "FillPanel", "edit3", "SpeedButton27", "SpeedButton28");
    const int32_t fillTag = tag(tiFill);
    show("ComboBox4", fillTag == 0 && !selectByFill);
    show("ComboBox10", fillTag == 2 && !selectByFill);
    show("Label8", visible("ComboBox4") || visible("ComboBox10"));
    if (visible("Label8") && colorErase) {
      show("Label8", false);
      show("ComboBox4", false);
    }
  }
  // The shadow panel; the stamp lays it out beside the rotate panel.
  if (visible("Shadowpanel")) align("Shadowpanel", oaClient);
  if (down(tiStamp)) {
    align("RotatePanel", oaLeft);
    align("Shadowpanel", oaLeft);
    bar["Shadowpanel"].Width = 160;
    show("RotatePanel", true);
  }
  // The colour preview is repainted.
  PaintBox2Paint();
  // A floating selection keeps the rotate panel beside the cut panel.
  if (FloatingLayer) {
    align("CutPanel", oaNone);
    show("RotatePanel", true);
    align("RotatePanel", oaLeft);
    align("CutPanel", oaClient);
  }
  // The tool box is repainted.
  host.RepaintToolBox();
}

}  // namespace brm
