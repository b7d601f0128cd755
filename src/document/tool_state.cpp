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

void SetAlign(TOptionBar& bar, TOptionSlot name, TOptionAlign align) {
  TOptionControl& c = bar[name];
  if (c.Align != align) ++bar.Generation;
  c.Align = align;
}

// A file edit filling its panel but 60 pixels, its two buttons 2 pixels apart right of it.
void LayOutEditRow(TOptionBar& bar, TOptionSlot panel, TOptionSlot edit, TOptionSlot button1, TOptionSlot button2) {
  TOptionControl& e = bar[edit];
  e.Width = bar.Get(panel).Width - e.Left - 60;
  TOptionControl& b1 = bar[button1];
  b1.Left = e.Left + e.Width + 2;
  bar[button2].Left = b1.Left + b1.Width + 2;
}

}  // namespace

const char* OptionSlotName(TOptionSlot slot) {
  static constexpr const char* kNames[] = {
#define BRM_OPTION_SLOT_NAME(name) #name,
      BRM_OPTION_SLOTS(BRM_OPTION_SLOT_NAME)
#undef BRM_OPTION_SLOT_NAME
  };
  return slot >= 0 && slot < OptionSlotCount ? kNames[slot] : "";
}

void TChildForm::UpdateToolState() {
  TDocumentHost& host = *Host_;
  const TDocumentSettings& s = host.Settings();
  TOptionBar& bar = host.OptionBar();
  auto down = [&](int32_t tool) { return host.ToolButtonDown(tool); };
  auto tag = [&](int32_t tool) { return host.ToolButtonTag(tool); };
  auto show = [&](TOptionSlot name, bool visible) { bar[name].Visible = visible; };
  auto visible = [&](TOptionSlot name) { return bar.Get(name).Visible; };
  auto align = [&](TOptionSlot name, TOptionAlign a) { SetAlign(bar, name, a); };
  const int32_t tab = TabIndex();
  const int32_t textTag = tag(tiText);
  std::vector<TChildForm*> documents = host.DocumentWindows();
  if (std::find(documents.begin(), documents.end(), this) == documents.end()) documents.push_back(this);

  // The Save button follows the modified flag.
  host.SetToolBarButtonEnabled(3, Modified);
  // A playing animation stops.
  if (visible(osvcrstop)) {
    show(osvcrstop, false);
    show(osVcrPlay, true);
    host.StopPlayback();
  }
  // The stamp preview shows only with the stamp tool.
  if (host.HasStampPreviewLayer()) host.ShowStampPreviewLayer(down(tiStamp));
  // The mouse is never confined here, so only the text advance is reset.
  TextAdvance = 0;
  // The list's second button needs a chosen entry.
  bar[osMVSpeedButton2].Enabled = bar.Get(oslistbox1).ItemIndex >= 0;
  // The clone status text is cleared unless the clone tool is down.
  if (!down(tiClone)) bar[osspSkinStatusPanel2].Text.clear();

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
    show(osBrushPanel, false);
    show(osRotatePanel, TextLayerPending && textTag != 2);
    // The stamp and brush overlays hide.
    if (StampOverlay) StampOverlay->Tag = 0;
    if (BrushOverlay) BrushOverlay->Tag = 0;
    // A floating selection shows the transparency and cut panels; without one, the cut panel or the automatic crop.
    show(osTransPanel, FloatingLayer != nullptr);
    if (FloatingLayer) {
      align(osCutPanel, oaNone);
      align(osTransPanel, oaNone);
      align(osCutPanel, oaLeft);
      bar[osCutPanel].Width = 175;
      host.ProcessMessages();
      align(osTransPanel, oaLeft);
      show(osTransPanel, true);
      if (TextLayerPending && textTag == 0) {
        bar[osCutPanel].Width = 175;
        show(osSpeedButton54, true);
        align(osRotatePanel, oaLeft);
        show(osRotatePanel, true);
      }
    } else {
      align(osCutPanel, oaClient);
      if (!bar.Get(osAutoCrop1).Checked)
        show(osCutPanel, true);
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
      if (down(tiFill)) align(osFillPanel, oaClient);
      if (down(tiRectangle) || down(tiCircle)) align(osRectPanel, oaLeft);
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
    show(osBrushPanel, down(tiStamp));
    // The rotate panel.
    show(osRotatePanel, down(tiStamp) || visible(osBrushPanel) || (TextLayerPending && textTag != 1) ||
                            (down(tiCircle) && tag(tiCircle) == 4));
    // The 3D panel shows for the first 3D shapes.
    show(osRotate3dPanel, down(tiRect3d) && tag(tiRect3d) < 4);
    align(osRotate3dPanel, oaClient);
    // Panel order for the stamp and the rotated circle.
    if (visible(osBrushPanel)) {
      align(osBrushPanel, oaLeft);
      align(osRotatePanel, oaLeft);
    } else if (down(tiCircle) && tag(tiCircle) == 4) {
      align(osRotatePanel, oaLeft);
    }
    // The text panels follow the text tool's variant.
    const bool textActive = down(tiText) || TextLayerPending;
    show(osPolyTextPanel, textActive && textTag == 2);
    show(osOvcFourWaySpinner5, textActive && textTag == 0);
    show(osSpeedButton4, textActive && textTag != 2);
    if (visible(osPolyTextPanel)) {
      align(osPolyTextPanel, oaClient);
      if (bar.Get(osComboBox8).ItemIndex < 0) bar[osComboBox8].ItemIndex = 0;
    }
  }

  // The rounded-rectangle panel.
  show(osRRPanel, down(tiRectangle) && tag(tiRectangle) == 1);
  align(osRRPanel, visible(osRRPanel) ? oaLeft : oaNone);
  // The circle-text panel.
  show(oscircletextpanel, TextLayerPending && textTag == 1 && (down(tiText) || down(tiPointer)));
  if (visible(oscircletextpanel)) align(oscircletextpanel, oaLeft);
  // The pen panel always shows.
  show(osPenPanel, true);
  // The fill panel: fills, select by colour and colour erase.
  const bool selectByFill = down(tiSelector) && tag(tiSelector) == 3;
  const bool colorErase = down(tiErase) && tag(tiErase) == 1;
  show(osFillPanel, (down(tiFill) && tag(tiFill) != 1) || selectByFill || colorErase);
  // The fill source choices, on the image tab only.
  show(osLabel8, tab == tabImage && !selectByFill && !colorErase);
  show(osComboBox4, visible(osLabel8));
  show(osedit3, visible(osComboBox4) && bar.Get(osComboBox4).ItemIndex == 3);
  for (TOptionSlot n : {osSpeedButton27, osSpeedButton28, osLabel13}) show(n, visible(osedit3));
  // The font panel for pending text.
  show(osfontpanel, TextLayerPending || TextObjectPending);
  // The rotate button needs a floating selection or a polygon text.
  bar[osSpeedButton15].Enabled = FloatingLayer != nullptr || (TextLayerPending && textTag == 2);
  // The line and direction panels.
  show(osLinePanel, down(tiLine) && tag(tiLine) == 1);
  show(osdirpanel, tab == tabObjects && down(tiLine) && tag(tiLine) != 3);
  if (visible(osdirpanel)) align(osdirpanel, oaLeft);
  if (visible(osLinePanel)) align(osLinePanel, oaClient);
  // The polygon panel and its side count.
  const int32_t circleTag = tag(tiCircle);
  show(osPolygonPanel, down(tiCircle) && (circleTag == 1 || circleTag == 2 || circleTag == 4));
  if (visible(osPolygonPanel)) {
    align(osPolygonPanel, oaLeft);
    show(osLabel3, circleTag == 2);
    bar[osPolygonPanel].Width = visible(osLabel3) ? 237 : 137;
    show(osSpinEdit3, visible(osLabel3));
    if (circleTag == 4) host.Settings().Polycount = bar.Get(osSpinEdit2).Value;
  }
  // The rectangle panel.
  show(osRectPanel, down(tiRectangle) || (down(tiCircle) && circleTag == 3));
  align(osRotatePanel, oaLeft);
  bar[osRotatePanel].Width = 180;
  // The cut panel for a rubber band or a floating selection under the pointer.
  show(osCutPanel, down(tiPointer) && ((RubberBand && RubberBand->ShapeCode != 4) ||
                                       (FloatingLayer && !(TextLayerPending && textTag == 2))));
  align(osCutPanel, oaLeft);
  bar[osOvcFourWaySpinner2].Left = 116;
  bar[osOvcFourWaySpinner1].Left = 141;
  bar[osCutPanel].Width = 176;
  // The rotate panel beside the cut panel; no cut panel on the objects tab.
  show(osRotatePanel, visible(osCutPanel) && FloatingLayer && TextLayerPending && textTag != 1);
  if (tab == tabObjects) show(osCutPanel, false);
  // A rubber band being cut keeps its points as exact values.
  if (visible(osCutPanel) && RubberBand) {
    for (size_t i = 0; i < RubberBand->Points.size(); ++i)
      RubberBand->PointsF[i] = TDoublePoint{double(RubberBand->Points[i].X), double(RubberBand->Points[i].Y)};
    align(osCutPanel, oaNone);
    show(osRotatePanel, true);
    align(osRotatePanel, oaLeft);
    align(osCutPanel, oaClient);
  }
  // With automatic crop on, the selection is cropped at once.
  if (visible(osCutPanel) && bar.Get(osAutoCrop1).Checked && !TextLayerPending) {
    host.Crop(this);
    show(osCutPanel, false);
  }
  // The cut panel's buttons.
  show(osSpeedButton54, visible(osCutPanel) && !(TextLayerPending && textTag == 2));
  show(osSpeedButton15, visible(osSpeedButton54));
  // The transparency panel for the painting tools.
  show(osTransPanel, down(tiSpecial) || down(tiErase) || down(tiEffect) || down(tiRectangle) || down(tiFill) ||
                         down(tiStamp) || down(tiDrawing) || down(tiCircle) || visible(osPolygonPanel) ||
                         (down(tiPointer) && FloatingLayer) || (down(tiLine) && tag(tiLine) < 2));
  if (TextLayerPending && textTag == 2) show(osTransPanel, false);
  // The fade panel, on the image and mask tabs only.
  if (down(tiPutty) || (visible(osTransPanel) && down(tiDrawing))) align(osFadepanel, oaLeft);
  const bool gradientFill = ImgView321->Bitmap()->UseGradient;
  show(osFadepanel, down(tiPutty) || down(tiSpecial) || down(tiEffect) || down(tiErase) ||
                        ((down(tiRectangle) || down(tiCircle)) && tag(down(tiRectangle) ? tiRectangle : tiCircle) == 0 &&
                         gradientFill) ||
                        (visible(osTransPanel) && down(tiDrawing)));
  if (tab != tabImage && tab != tabMask) show(osFadepanel, false);
  // The check boxes of the shape and brush tools.
  show(osSRCheckBox2, down(tiDrawing) && tag(tiDrawing) == 5);
  show(osSRCheckBox3, (down(tiRectangle) || down(tiCircle) || down(tiSelector)) && !bar.Get(osDrawfromCenter1).Checked);
  show(osRadioButton1, !visible(osSRCheckBox2));
  show(osRadioButton2, !visible(osSRCheckBox2));
  // The polygon text panel.
  show(osPolyTextPanel, TextLayerPending && textTag == 2);
  // Solid or hollow for the shapes and text.
  const bool solidHollow = down(tiRect3d) || down(tiRectangle) || down(tiCircle) || visible(osRotate3dPanel) ||
                           TextLayerPending || TextObjectPending;
  show(osRadioButton1, solidHollow);
  show(osRadioButton2, solidHollow);
  bar[osSRCheckBox3].Left = visible(osRadioButton2) ? 212 : bar.Get(osRadioButton2).Left;
  // The shadow panel.
  show(osShadowpanel, down(tiStamp) || down(tiCircle) || down(tiRectangle) || FloatingLayer != nullptr);
  // The 3D style, clone and channel panels.
  show(osPanel3dstyle, down(tiRectangle) && tag(tiRectangle) == 2);
  if (visible(osPanel3dstyle)) align(osPanel3dstyle, oaLeft);
  show(osclonepanel, down(tiClone));
  if (visible(osclonepanel)) align(osclonepanel, oaClient);
  show(osChannelpanel, down(tiErase) && tag(tiErase) == 2);
  if (visible(osChannelpanel)) align(osChannelpanel, oaClient);
  // The image brush panel and its file row.
  show(osImagePanel, down(tiDrawing) && tag(tiDrawing) == 4);
  if (visible(osImagePanel)) {
    align(osImagePanel, oaClient);
    LayOutEditRow(bar, osImagePanel, osedit2, osImageBrowseButton, osImageAdvBtn);
  }
  // The 3D panel's file edit and button.
  if (visible(osRotate3dPanel)) {
    TOptionControl& b25 = bar[osSpeedButton25];
    b25.Left = bar.Get(osRotate3dPanel).Width - b25.Width - 6;
    TOptionControl& edit6 = bar[osEdit6];
    edit6.Width = b25.Left - edit6.Left - 2;
  }
  // The effect brush's size, right of the fade or transparency panel.
  show(osSpinEdit11, down(tiEffect) && tag(tiEffect) == 0);
  {
    TOptionControl& spin = bar[osSpinEdit11];
    spin.Top = 2;
    const TOptionControl fade = bar.Get(osFadepanel), trans = bar.Get(osTransPanel);
    spin.Left = fade.Visible && fade.Left > trans.Left ? fade.Left + fade.Width + 6 : trans.Left + trans.Width + 6;
  }
  // The fill panel's file row and source lists.
  if (visible(osFillPanel)) {
    align(osFillPanel, oaClient);
    LayOutEditRow(bar, osFillPanel, osedit3, osSpeedButton27, osSpeedButton28);
    const int32_t fillTag = tag(tiFill);
    show(osComboBox4, fillTag == 0 && !selectByFill);
    show(osComboBox10, fillTag == 2 && !selectByFill);
    show(osLabel8, visible(osComboBox4) || visible(osComboBox10));
    if (visible(osLabel8) && colorErase) {
      show(osLabel8, false);
      show(osComboBox4, false);
    }
  }
  // The shadow panel; the stamp lays it out beside the rotate panel.
  if (visible(osShadowpanel)) align(osShadowpanel, oaClient);
  if (down(tiStamp)) {
    align(osRotatePanel, oaLeft);
    align(osShadowpanel, oaLeft);
    bar[osShadowpanel].Width = 160;
    show(osRotatePanel, true);
  }
  // The colour preview is repainted.
  PaintBox2Paint();
  // A floating selection keeps the rotate panel beside the cut panel.
  if (FloatingLayer) {
    align(osCutPanel, oaNone);
    show(osRotatePanel, true);
    align(osRotatePanel, oaLeft);
    align(osCutPanel, oaClient);
  }
  // The tool box is repainted.
  host.RepaintToolBox();
}

}  // namespace brm
