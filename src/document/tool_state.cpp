// UpdateToolState: the option bar, the cursor of the mouse surface, the overlays and the Save
// button follow the tool that is down in the tool box and the state of one document window. A
// tool other than the pointer commits the floating selection and ends a finished rubber band.
#include <QWidget>
#include <algorithm>

#include "document/child_form.h"
#include "document/tool_table.h"
#include "platform/arith.h"
#include "views/image32.h"

namespace brm {

namespace {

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

// What the stages of UpdateToolState share: the host and its option bar, the tab, the text tool's
// variant and every open document window.
struct TToolStateSync {
  TDocumentHost& Host;
  TOptionBar& Bar;
  int32_t Tab;
  int32_t TextTag;
  std::vector<TChildForm*> Documents;
  // What the tool that is down asks for, and whether it paints with the brush tip.
  TToolPanels Want;
  bool BrushOutline = false;
  bool Down(int32_t tool) const { return Host.ToolButtonDown(tool); }
  int32_t Tag(int32_t tool) const { return Host.ToolButtonTag(tool); }
  void Show(TOptionSlot name, bool visible) { Bar[name].Visible = visible; }
  bool IsVisible(TOptionSlot name) const { return Bar.Get(name).Visible; }
  void Align(TOptionSlot name, TOptionAlign a) { SetAlign(Bar, name, a); }
};

void TChildForm::UpdateToolState() {
  TDocumentHost& host = *Host_;
  TOptionBar& bar = host.OptionBar();
  std::vector<TChildForm*> documents = host.DocumentWindows();
  if (std::find(documents.begin(), documents.end(), this) == documents.end()) documents.push_back(this);
  TToolStateSync sync{host, bar, TabIndex(), host.ToolButtonTag(tiText), std::move(documents), TToolPanels{}, false};
  const int32_t toolId = DownTool();
  const TToolHandlers& tool = ToolTable().Of(toolId);
  if (tool.Panels) tool.Panels(ToolTag(toolId), sync.Want);
  sync.BrushOutline = tool.ShowsBrushOutline && tool.ShowsBrushOutline(ToolTag(toolId));
  const TToolPanels& want = sync.Want;

  // The Save button follows the modified flag.
  host.SetToolBarButtonEnabled(3, Modified);
  // A playing animation stops.
  if (sync.IsVisible(osvcrstop)) {
    sync.Show(osvcrstop, false);
    sync.Show(osVcrPlay, true);
    host.StopPlayback();
  }
  // The stamp preview shows only with the stamp tool.
  if (host.HasStampPreviewLayer()) host.ShowStampPreviewLayer(want.StampPreview);
  // The mouse is never confined here, so only the text advance is reset.
  TextAdvance = 0;
  // The list's second button needs a chosen entry.
  bar[osMVSpeedButton2].Enabled = bar.Get(oslistbox1).ItemIndex >= 0;
  // The clone status text is cleared unless the clone tool is down.
  if (!want.CloneMarkers) bar[osspSkinStatusPanel2].Text.clear();

  if (want.WorksOnLayers)
    SyncPointerTool(sync);
  else
    SyncOtherTool(sync);
  SyncOptionPanels(sync);
  SyncPanelLayout(sync);
}

// The pointer: the mouse surface, the overlays and the cut, transparency and rotate panels.
void TChildForm::SyncPointerTool(TToolStateSync& sync) {
  TDocumentHost& host = sync.Host;
  TOptionBar& bar = sync.Bar;
  const int32_t tab = sync.Tab;
  const int32_t textTag = sync.TextTag;
  TLayerCollection* viewLayers = ImgView321->Layers();
  auto viewLayer = [&](int32_t i) { return dynamic_cast<TBitmapLayer*>(viewLayers->Items(i)); };
  // Pointer: the mouse surface shows on the Internet tab unless a layer of that tab is selected.
  bool surface = tab == tabInternet;
  if (surface)
    for (int32_t i = 1; i < viewLayers->Count(); ++i)
      if (TBitmapLayer* l = viewLayer(i); l && l->OwnTab == tabInternet && l->Selected()) surface = false;
  PaintBox1->setVisible(surface);
  PaintBox1->update();
  // The brush panel hides; the rotate panel shows for a pending text layer not on a circle.
  sync.Show(osBrushPanel, false);
  sync.Show(osRotatePanel, TextLayerPending && textTag != 2);
  // The stamp and brush overlays hide.
  if (StampOverlay) StampOverlay->Tag = 0;
  if (BrushOverlay) BrushOverlay->Tag = 0;
  // A floating selection shows the transparency and cut panels; without one, the cut panel or the automatic crop.
  sync.Show(osTransPanel, FloatingLayer != nullptr);
  if (FloatingLayer) {
    sync.Align(osCutPanel, oaNone);
    sync.Align(osTransPanel, oaNone);
    sync.Align(osCutPanel, oaLeft);
    bar[osCutPanel].Width = 175;
    host.ProcessMessages();
    sync.Align(osTransPanel, oaLeft);
    sync.Show(osTransPanel, true);
    if (TextLayerPending && textTag == 0) {
      bar[osCutPanel].Width = 175;
      sync.Show(osSpeedButton54, true);
      sync.Align(osRotatePanel, oaLeft);
      sync.Show(osRotatePanel, true);
    }
  } else {
    sync.Align(osCutPanel, oaClient);
    if (!bar.Get(osAutoCrop1).Checked)
      sync.Show(osCutPanel, true);
    else if (RubberBand && RubberBand->ShapeCode != 4)
      host.Crop(this);
  }
}

// Any other tool: layers deselected, pending pieces laid down, the cursor and its panels.
void TChildForm::SyncOtherTool(TToolStateSync& sync) {
  const TToolPanels& want = sync.Want;
  TDocumentHost& host = sync.Host;
  const TDocumentSettings& s = sync.Host.Settings();
  TOptionBar& bar = sync.Bar;
  const int32_t tab = sync.Tab;
  const int32_t textTag = sync.TextTag;
  TLayerCollection* viewLayers = ImgView321->Layers();
  auto viewLayer = [&](int32_t i) { return dynamic_cast<TBitmapLayer*>(viewLayers->Items(i)); };
  const std::vector<TChildForm*>& documents = sync.Documents;
  // Any other tool: view layers are deselected and the mouse surface shows.
  for (int32_t i = 0; i < viewLayers->Count(); ++i)
    if (TBitmapLayer* l = viewLayer(i)) l->SetSelected(false);
  host.SetLayersUrlControlsVisible(false);
  PaintBox1->setVisible(true);
  // The stamp overlay of every document follows the stamp tool.
  for (TChildForm* d : documents)
    if (d->StampOverlay) d->StampOverlay->Tag = sync.Want.StampPreview ? 1 : 0;
  // The brush outline shows for the tools that paint with the brush tip.
  if (BrushOverlay && s.ShowShadow) BrushOverlay->Tag = sync.BrushOutline ? 1 : 0;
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
  if (!want.CloneMarkers) {
    if (want.FillPanelClient) sync.Align(osFillPanel, oaClient);
    if (want.RectPanelLeft) sync.Align(osRectPanel, oaLeft);
    ImgView321->Bitmap()->ToolFlag = false;
    if (host.CloneMarkerMemberSet()) {
      for (TChildForm* d : documents) {
        if (TBitmapLayer* marker = d->LiveCloneMarker()) marker->SetVisible(false);
        d->CloneMarker = nullptr;
      }
      host.ClearCloneMarkerMember();
    } else {
      for (TChildForm* d : documents) d->CloneMarker = nullptr;
    }
  }
  // The cursor of the mouse surface.
  const TCursor cursor = s.NoMouse ? want.NoMouseCursor : crDefault;
  PaintBox1Cursor = cursor;
  if (const QCursor* qc = cursor == crDefault ? nullptr : RegisteredCursor(cursor))
    PaintBox1->setCursor(*qc);
  else if (cursor == crNone)
    PaintBox1->setCursor(Qt::BlankCursor);
  else
    PaintBox1->unsetCursor();
  // The brush panel shows with the stamp tool.
  sync.Show(osBrushPanel, want.StampPreview);
  // The rotate panel.
  sync.Show(osRotatePanel, want.StampPreview || sync.IsVisible(osBrushPanel) || (TextLayerPending && textTag != 1) ||
                               want.RotatePanel);
  // The 3D panel shows for the first 3D shapes.
  sync.Show(osRotate3dPanel, want.Rotate3dPanel);
  sync.Align(osRotate3dPanel, oaClient);
  // Panel order for the stamp and the rotated circle.
  if (sync.IsVisible(osBrushPanel)) {
    sync.Align(osBrushPanel, oaLeft);
    sync.Align(osRotatePanel, oaLeft);
  } else if (want.RotatePanel) {
    sync.Align(osRotatePanel, oaLeft);
  }
  // The text panels follow the text tool's variant.
  const bool textActive = want.TextActive || TextLayerPending;
  sync.Show(osPolyTextPanel, textActive && textTag == 2);
  sync.Show(osOvcFourWaySpinner5, textActive && textTag == 0);
  sync.Show(osSpeedButton4, textActive && textTag != 2);
  if (sync.IsVisible(osPolyTextPanel)) {
    sync.Align(osPolyTextPanel, oaClient);
    if (bar.Get(osComboBox8).ItemIndex < 0) bar[osComboBox8].ItemIndex = 0;
  }
}

// The panels of the tools and their variants.
void TChildForm::SyncOptionPanels(TToolStateSync& sync) {
  const TToolPanels& want = sync.Want;
  TDocumentHost& host = sync.Host;
  TOptionBar& bar = sync.Bar;
  const int32_t tab = sync.Tab;
  const int32_t textTag = sync.TextTag;
  // The rounded-rectangle panel.
  sync.Show(osRRPanel, want.RRPanel);
  sync.Align(osRRPanel, sync.IsVisible(osRRPanel) ? oaLeft : oaNone);
  // The circle-text panel.
  sync.Show(oscircletextpanel, TextLayerPending && textTag == 1 && want.CircleText);
  if (sync.IsVisible(oscircletextpanel)) sync.Align(oscircletextpanel, oaLeft);
  // The pen panel always shows.
  sync.Show(osPenPanel, true);
  // The fill panel: fills, select by colour and colour erase.
  const bool selectByFill = want.SelectByFill, colorErase = want.ColorErase;
  sync.Show(osFillPanel, want.FillPanel || selectByFill || colorErase);
  // The fill source choices, on the image tab only.
  sync.Show(osLabel8, tab == tabImage && !selectByFill && !colorErase);
  sync.Show(osComboBox4, sync.IsVisible(osLabel8));
  sync.Show(osedit3, sync.IsVisible(osComboBox4) && bar.Get(osComboBox4).ItemIndex == 3);
  for (TOptionSlot n : {osSpeedButton27, osSpeedButton28, osLabel13}) sync.Show(n, sync.IsVisible(osedit3));
  // The font panel for pending text.
  sync.Show(osfontpanel, TextLayerPending || TextObjectPending);
  // The rotate button needs a floating selection or a polygon text.
  bar[osSpeedButton15].Enabled = FloatingLayer != nullptr || (TextLayerPending && textTag == 2);
  // The line and direction panels.
  sync.Show(osLinePanel, want.LinePanel);
  sync.Show(osdirpanel, tab == tabObjects && want.DirPanel);
  if (sync.IsVisible(osdirpanel)) sync.Align(osdirpanel, oaLeft);
  if (sync.IsVisible(osLinePanel)) sync.Align(osLinePanel, oaClient);
  // The polygon panel and its side count.
  sync.Show(osPolygonPanel, want.PolygonPanel);
  if (sync.IsVisible(osPolygonPanel)) {
    sync.Align(osPolygonPanel, oaLeft);
    sync.Show(osLabel3, want.PolygonSides);
    bar[osPolygonPanel].Width = sync.IsVisible(osLabel3) ? 237 : 137;
    sync.Show(osSpinEdit3, sync.IsVisible(osLabel3));
    if (want.TakesPolycount) host.Settings().Polycount = bar.Get(osSpinEdit2).Value;
  }
  // The rectangle panel.
  sync.Show(osRectPanel, want.RectPanel);
  sync.Align(osRotatePanel, oaLeft);
  bar[osRotatePanel].Width = 180;
  // The cut panel for a rubber band or a floating selection under the pointer.
  sync.Show(osCutPanel, want.WorksOnLayers && ((RubberBand && RubberBand->ShapeCode != 4) ||
                                               (FloatingLayer && !(TextLayerPending && textTag == 2))));
  sync.Align(osCutPanel, oaLeft);
  bar[osOvcFourWaySpinner2].Left = 116;
  bar[osOvcFourWaySpinner1].Left = 141;
  bar[osCutPanel].Width = 176;
  // The rotate panel beside the cut panel; no cut panel on the objects tab.
  sync.Show(osRotatePanel, sync.IsVisible(osCutPanel) && FloatingLayer && TextLayerPending && textTag != 1);
  if (tab == tabObjects) sync.Show(osCutPanel, false);
  // A rubber band being cut keeps its points as exact values.
  if (sync.IsVisible(osCutPanel) && RubberBand) {
    for (size_t i = 0; i < RubberBand->Points.size(); ++i)
      RubberBand->PointsF[i] = TDoublePoint{double(RubberBand->Points[i].X), double(RubberBand->Points[i].Y)};
    sync.Align(osCutPanel, oaNone);
    sync.Show(osRotatePanel, true);
    sync.Align(osRotatePanel, oaLeft);
    sync.Align(osCutPanel, oaClient);
  }
  // With automatic crop on, the selection is cropped at once.
  if (sync.IsVisible(osCutPanel) && bar.Get(osAutoCrop1).Checked && !TextLayerPending) {
    host.Crop(this);
    sync.Show(osCutPanel, false);
  }
  // The cut panel's buttons.
  sync.Show(osSpeedButton54, sync.IsVisible(osCutPanel) && !(TextLayerPending && textTag == 2));
  sync.Show(osSpeedButton15, sync.IsVisible(osSpeedButton54));
}

// The transparency, fade, shadow and file panels, and their layout.
void TChildForm::SyncPanelLayout(TToolStateSync& sync) {
  TDocumentHost& host = sync.Host;
  const TToolPanels& want = sync.Want;
  TOptionBar& bar = sync.Bar;
  const int32_t tab = sync.Tab;
  const int32_t textTag = sync.TextTag;
  // The transparency panel for the painting tools.
  sync.Show(osTransPanel, want.TransPanel || sync.IsVisible(osPolygonPanel) || (want.WorksOnLayers && FloatingLayer));
  if (TextLayerPending && textTag == 2) sync.Show(osTransPanel, false);
  // The fade panel, on the image and mask tabs only.
  const bool fadeWithTrans = want.FadeWithTrans && sync.IsVisible(osTransPanel);
  if (want.FadeLeft || fadeWithTrans) sync.Align(osFadepanel, oaLeft);
  const bool gradientFill = ImgView321->Bitmap()->UseGradient;
  sync.Show(osFadepanel, want.Fadepanel || (want.GradientFade && gradientFill) || fadeWithTrans);
  if (tab != tabImage && tab != tabMask) sync.Show(osFadepanel, false);
  // The check boxes of the shape and brush tools.
  sync.Show(osSRCheckBox2, want.SRCheckBox2);
  sync.Show(osSRCheckBox3, want.SRCheckBox3 && !bar.Get(osDrawfromCenter1).Checked);
  sync.Show(osRadioButton1, !sync.IsVisible(osSRCheckBox2));
  sync.Show(osRadioButton2, !sync.IsVisible(osSRCheckBox2));
  // The polygon text panel.
  sync.Show(osPolyTextPanel, TextLayerPending && textTag == 2);
  // Solid or hollow for the shapes and text.
  const bool solidHollow = want.SolidHollow || sync.IsVisible(osRotate3dPanel) || TextLayerPending || TextObjectPending;
  sync.Show(osRadioButton1, solidHollow);
  sync.Show(osRadioButton2, solidHollow);
  bar[osSRCheckBox3].Left = sync.IsVisible(osRadioButton2) ? 212 : bar.Get(osRadioButton2).Left;
  // The shadow panel.
  sync.Show(osShadowpanel, want.Shadowpanel || FloatingLayer != nullptr);
  // The 3D style, clone and channel panels.
  sync.Show(osPanel3dstyle, want.Panel3dstyle);
  if (sync.IsVisible(osPanel3dstyle)) sync.Align(osPanel3dstyle, oaLeft);
  sync.Show(osclonepanel, want.CloneMarkers);
  if (sync.IsVisible(osclonepanel)) sync.Align(osclonepanel, oaClient);
  sync.Show(osChannelpanel, want.Channelpanel);
  if (sync.IsVisible(osChannelpanel)) sync.Align(osChannelpanel, oaClient);
  // The image brush panel and its file row.
  sync.Show(osImagePanel, want.ImagePanel);
  if (sync.IsVisible(osImagePanel)) {
    sync.Align(osImagePanel, oaClient);
    LayOutEditRow(bar, osImagePanel, osedit2, osImageBrowseButton, osImageAdvBtn);
  }
  // The 3D panel's file edit and button.
  if (sync.IsVisible(osRotate3dPanel)) {
    TOptionControl& b25 = bar[osSpeedButton25];
    b25.Left = bar.Get(osRotate3dPanel).Width - b25.Width - 6;
    TOptionControl& edit6 = bar[osEdit6];
    edit6.Width = b25.Left - edit6.Left - 2;
  }
  // The effect brush's size, right of the fade or transparency panel.
  sync.Show(osSpinEdit11, want.SpinEdit11);
  {
    TOptionControl& spin = bar[osSpinEdit11];
    spin.Top = 2;
    const TOptionControl fade = bar.Get(osFadepanel), trans = bar.Get(osTransPanel);
    spin.Left = fade.Visible && fade.Left > trans.Left ? fade.Left + fade.Width + 6 : trans.Left + trans.Width + 6;
  }
  // The fill panel's file row and source lists.
  if (sync.IsVisible(osFillPanel)) {
    sync.Align(osFillPanel, oaClient);
    LayOutEditRow(bar, osFillPanel, osedit3, osSpeedButton27, osSpeedButton28);
    const int32_t fillTag = sync.Tag(tiFill);
    sync.Show(osComboBox4, fillTag == 0 && !want.SelectByFill);
    sync.Show(osComboBox10, fillTag == 2 && !want.SelectByFill);
    sync.Show(osLabel8, sync.IsVisible(osComboBox4) || sync.IsVisible(osComboBox10));
    if (sync.IsVisible(osLabel8) && want.ColorErase) {
      sync.Show(osLabel8, false);
      sync.Show(osComboBox4, false);
    }
  }
  // The shadow panel; the stamp lays it out beside the rotate panel.
  if (sync.IsVisible(osShadowpanel)) sync.Align(osShadowpanel, oaClient);
  if (want.StampPreview) {
    sync.Align(osRotatePanel, oaLeft);
    sync.Align(osShadowpanel, oaLeft);
    bar[osShadowpanel].Width = 160;
    sync.Show(osRotatePanel, true);
  }
  // The colour preview is repainted.
  PaintBox2Paint();
  // A floating selection keeps the rotate panel beside the cut panel.
  if (FloatingLayer) {
    sync.Align(osCutPanel, oaNone);
    sync.Show(osRotatePanel, true);
    sync.Align(osRotatePanel, oaLeft);
    sync.Align(osCutPanel, oaClient);
  }
  // The tool box is repainted.
  host.RepaintToolBox();
}

}  // namespace brm
