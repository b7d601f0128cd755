#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabBar>

#include "common/sandbox.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "raster/rubberband_layer.h"
#include "views/image32.h"

namespace brm {
namespace tool_state_test {

using testing_tools::SandboxDir;
using testing_tools::TDocumentHostDouble;

// A document whose layer differs in every channel from pixel to pixel.
struct Doc {
  TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;

  explicit Doc(int32_t w = 40, int32_t h = 30) {
    form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    TBitmapLayer* layer = form->ImageLayerCount() > 0 ? form->ImageLayer(0) : form->AddImageLayer();
    TBitmap32* b = layer->Bitmap();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        b->SetPixel(
            x, y,
            0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 11 % 256) << 8 | uint32_t((x + 3 * y) % 256));
    form->ActiveLayer = layer;
    form->ImgView321->SetBitmap(b);
  }
  TPaintContext& Ctx() { return *form->PaintContext(); }
  void Press(int32_t tool, int32_t tag = 0) {
    host.Pressed.push_back(tool);
    host.Tags[tool] = tag;
  }
};

std::string WritePicture(const std::string& name, int32_t w, int32_t h, QRgb fill) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  const std::string path = SandboxDir() + "/" + name;
  EXPECT_TRUE(img.save(QString::fromStdString(path)));
  return path;
}

// ---------------------------------------------------------------- SetBrushBitmap

TEST(BrushTip, WidthZeroOrOneGivesOnePixelOfTheLeftColourWithoutAlphaInEverySlot) {
  for (int32_t width : {0, 1}) {
    Doc d;
    d.host.S.LineWidth = width;
    d.form->LeftColor = 0x3366CC;  // red 0xCC in the low byte of a system colour... blue 0xCC
    TBitmap32 src;
    src.SetSize(20, 20);
    src.Clear(0xFF808080u);
    d.form->SetBrushBitmap(&src);
    for (TBitmap32* b : {d.Ctx().BrushTip(), d.Ctx().BrushMask(), d.Ctx().BrushSource()}) {
      ASSERT_EQ(b->Width(), 1) << width;
      ASSERT_EQ(b->Height(), 1) << width;
      EXPECT_EQ(b->GetPixel(0, 0), 0x00CC6633u) << width;
    }
  }
}

TEST(BrushTip, WidthThreeWithRoundShapeHasOpaqueBlackCorners) {
  Doc d;
  d.host.S.LineWidth = 3;
  d.form->BrushShape = 0;
  TBitmap32 src;
  src.SetSize(100, 100);
  src.Clear(0xFFFFFFFFu);
  d.form->SetBrushBitmap(&src);
  TBitmap32* tip = d.Ctx().BrushTip();
  ASSERT_EQ(tip->Width(), 3);
  ASSERT_EQ(tip->Height(), 3);
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) EXPECT_EQ(tip->GetPixel(x, y), 0xFF000000u);
  EXPECT_EQ(tip->GetPixel(1, 1), 0xFFFFFFFFu);
  // Another shape keeps its corners.
  d.form->BrushShape = 1;
  d.form->SetBrushBitmap(&src);
  EXPECT_EQ(d.Ctx().BrushTip()->GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(BrushTip, ScalesByLineWidthInPercentAndTakesItsOwnTip) {
  struct Case {
    int32_t w, h, width, tw, th;
  };
  const Case cases[] = {{100, 100, 50, 50, 50}, {100, 60, 25, 25, 15}, {10, 10, 4, 1, 1}, {3, 3, 17, 1, 1}};
  for (const Case& c : cases) {
    Doc d;
    d.host.S.LineWidth = c.width;
    TBitmap32 src;
    src.SetSize(c.w, c.h);
    src.Clear(0xFF204060u);
    d.form->SetBrushBitmap(&src);
    EXPECT_EQ(d.Ctx().BrushTip()->Width(), c.tw) << c.w << "x" << c.h << " at " << c.width;
    EXPECT_EQ(d.Ctx().BrushTip()->Height(), c.th);
    EXPECT_EQ(d.Ctx().BrushMask()->Width(), c.tw);
  }
  // The tip as its own source.
  Doc d;
  d.host.S.LineWidth = 50;
  d.Ctx().BrushTip()->SetSize(80, 40);
  d.Ctx().BrushTip()->Clear(0xFF102030u);
  d.form->SetBrushBitmap(d.Ctx().BrushTip());
  EXPECT_EQ(d.Ctx().BrushTip()->Width(), 40);
  EXPECT_EQ(d.Ctx().BrushTip()->Height(), 20);
  EXPECT_EQ(d.Ctx().BrushTip()->GetPixel(10, 10), 0xFF102030u);
}

// A new window takes the brush tip of the drawing tool's variant: the pencil, crayon and chalk
// variants (3, 8, 1) their pictures (brush images 5, 4, 6) with the picture shape 7, variant 2
// the shape alone; the other variants keep the pen style's tip.
TEST(BrushTip, ANewWindowTakesTheTipOfTheDrawingVariant) {
  struct Case {
    int32_t variant;
    int32_t image;  // the brush image the tip copies, -1: the pen style's tip
    int32_t shape;
  };
  const Case cases[] = {{1, 6, 7}, {3, 5, 7}, {8, 4, 7}, {2, -1, 7}, {0, -1, 2}, {5, -1, 2}};
  for (const Case& c : cases) {
    TDocumentHostDouble host;
    host.S.PenStyle = 2;
    host.S.LineWidth = 100;  // the tip at the size of its picture
    host.Tags[0] = c.variant;
    // Each brush picture has a size and a pattern of its own.
    for (size_t i = 0; i < host.Brushes.size(); ++i)
      for (int32_t y = 0; y < host.Brushes[i]->Height(); ++y)
        for (int32_t x = 0; x < host.Brushes[i]->Width(); ++x)
          host.Brushes[i]->SetPixel(x, y,
                                    0xFF000000u | uint32_t(i * 30) << 16 | uint32_t(x * 9) << 8 | uint32_t(y * 7));
    const int32_t brush0Width = host.Brushes[0]->Width();
    auto form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    const TBitmap32* tip = form->PaintContext()->BrushTip();
    EXPECT_EQ(form->BrushShape, c.shape) << c.variant;
    EXPECT_EQ(form->ToolVariant, c.variant);
    if (c.image >= 0) {
      const TBitmap32& want = *host.Brushes[size_t(c.image)];
      ASSERT_EQ(tip->Width(), want.Width()) << c.variant;
      ASSERT_EQ(tip->Height(), want.Height()) << c.variant;
      int32_t differ = 0;
      for (int32_t y = 0; y < want.Height(); ++y)
        for (int32_t x = 0; x < want.Width(); ++x) differ += tip->GetPixel(x, y) != want.GetPixel(x, y);
      EXPECT_EQ(differ, 0) << c.variant;
    } else {
      // The pen style's tip, drawn in the size of brush image 0.
      EXPECT_EQ(tip->Width(), brush0Width) << c.variant;
      EXPECT_EQ(tip->Height(), brush0Width) << c.variant;
    }
  }
}

// ---------------------------------------------------------------- LoadBrushImage

TEST(BrushImage, WithoutAFileTheFirstUndoStateIsPaintedWith) {
  Doc d;
  d.form->History.SaveUndo();
  const TColor32 first = d.form->ActiveLayer->Bitmap()->GetPixel(5, 4);
  d.form->ActiveLayer->Bitmap()->Clear(0xFF112233u);
  d.form->History.SaveUndo();
  ASSERT_TRUE(d.form->LoadBrushImage(""));
  ASSERT_EQ(d.Ctx().StrokeSource()->Width(), 40);
  EXPECT_EQ(d.Ctx().StrokeSource()->GetPixel(5, 4), first);
}

TEST(BrushImage, PlacementsTileStretchCentreAndStartPoint) {
  const std::string file = WritePicture("brush.png", 16, 10, qRgb(200, 100, 50));
  struct Case {
    int32_t placement;
    std::vector<TPoint> inside;   // pixels the picture covers
    std::vector<TPoint> outside;  // pixels that keep the layer's
  };
  // The view is 40 x 30; the picture 16 x 10. Centred it covers (12, 10) to (27, 19); from the
  // start point (5, 7), (5, 7) to (20, 16).
  const Case cases[] = {{0, {{0, 0}, {39, 29}}, {}},
                        {1, {{0, 0}, {39, 29}}, {}},
                        {2, {{12, 10}, {27, 19}}, {{11, 10}, {28, 19}, {12, 9}, {27, 20}}},
                        {3, {{5, 7}, {20, 16}}, {{4, 7}, {21, 16}, {5, 6}, {20, 17}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    Doc d;
    d.host.S.MergePlacement = c.placement;
    d.host.S.MergeStartX = 5;
    d.host.S.MergeStartY = 7;
    TBitmap32 layer;
    layer.Assign(d.form->ActiveLayer->Bitmap());
    ASSERT_TRUE(d.form->LoadBrushImage(file));
    const TBitmap32* s = d.Ctx().StrokeSource();
    ASSERT_EQ(s->Width(), 40);
    ASSERT_EQ(s->Height(), 30);
    for (const TPoint& p : c.inside) EXPECT_EQ(s->GetPixel(p.X, p.Y) & 0xFFFFFF, 0xC86432u) << p.X << "," << p.Y;
    for (const TPoint& p : c.outside) EXPECT_EQ(s->GetPixel(p.X, p.Y), layer.GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
  }
}

TEST(BrushImage, TintTakesTheLeftColourScaledByTheBrightestChannel) {
  const std::string file = WritePicture("tint.png", 8, 8, qRgb(51, 102, 204));
  Doc d;
  d.host.S.MergePlacement = 1;
  d.host.S.MergeTint = true;
  d.form->LeftColor = 0x0000FF;  // red
  ASSERT_TRUE(d.form->LoadBrushImage(file));
  EXPECT_EQ(d.Ctx().StrokeSource()->GetPixel(3, 3), 0xFFCC0000u);
}

TEST(BrushImage, AnUnreadablePictureKeepsTheDocumentAndTheStrokeSource) {
  const std::string file = SandboxDir() + "/layered.brml";
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture at all");
  f.close();
  Doc d;
  d.Ctx().StrokeSource()->SetSize(3, 2);
  d.Ctx().StrokeSource()->Clear(0xFF445566u);
  d.form->Modified = true;
  EXPECT_FALSE(d.form->LoadBrushImage(file));
  EXPECT_EQ(d.Ctx().StrokeSource()->Width(), 3);
  EXPECT_EQ(d.Ctx().StrokeSource()->GetPixel(1, 1), 0xFF445566u);
  EXPECT_FALSE(d.host.Called("SaveDocument"));
  EXPECT_TRUE(d.host.ButtonEnabled[3]);
}

TEST(MaskImage, CentredPictureOnPaperAndNothingWithoutTheFile) {
  Doc d;
  d.form->LoadMaskImage(SandboxDir() + "/missing.png");
  EXPECT_FALSE(d.form->MaskImage && !d.form->MaskImage->Empty());
  const std::string file = WritePicture("mask.png", 60, 10, qRgb(10, 20, 30));
  d.host.S.MergePlacement = 2;
  d.host.S.PaperColor = 0xFFF0E0D0u;
  d.form->LoadMaskImage(file);
  ASSERT_TRUE(d.form->MaskImage);
  EXPECT_EQ(d.form->MaskImage->Width(), 40);
  // 60 wide on 40: placed at -10, so it covers every column of rows 10..19.
  EXPECT_EQ(d.form->MaskImage->GetPixel(0, 10) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(d.form->MaskImage->GetPixel(39, 19) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(d.form->MaskImage->GetPixel(0, 9), 0xFFF0E0D0u);

  // 12 x 6 on 40 x 30: columns 14..25 and rows 12..17, paper all round.
  d.form->LoadMaskImage(WritePicture("small.png", 12, 6, qRgb(40, 50, 60)));
  struct Probe {
    int32_t x, y;
    bool picture;
  };
  for (const Probe& at : {Probe{14, 12, true}, Probe{25, 17, true}, Probe{13, 12, false}, Probe{26, 17, false},
                          Probe{14, 11, false}, Probe{25, 18, false}}) {
    EXPECT_EQ(d.form->MaskImage->GetPixel(at.x, at.y), at.picture ? 0xFF28323Cu : 0xFFF0E0D0u) << at.x << "," << at.y;
  }
}

// ---------------------------------------------------------------- UpdateToolState

TEST(ToolState, FloatingSelectionIsDrawnAtTheIntensityOnTheImageTabOnly) {
  for (int32_t tab : {tabImage, tabObjects}) {
    Doc d;
    d.form->TabSet1->setCurrentIndex(tab);
    d.host.S.Intensity = 128;
    d.host.S.UndoLevels = 8;
    auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
    floating->Bitmap()->SetSize(4, 4);
    floating->Bitmap()->Clear(0xFFFF0000u);
    floating->SetLocation(TFloatRect{10.7f, 5.2f, 14.7f, 9.2f});
    d.form->FloatingLayer = floating;
    const TColor32 before = d.form->ActiveLayer->Bitmap()->GetPixel(10, 5);
    const int32_t states = TUndoHistory::ChainLength(d.form->History.UndoList);
    d.Press(tiDrawing);
    d.form->Modified = false;
    d.form->UpdateToolState();
    EXPECT_EQ(d.form->FloatingLayer, nullptr);
    EXPECT_EQ(TUndoHistory::ChainLength(d.form->History.UndoList), states + 1) << tab;
    EXPECT_TRUE(d.form->Modified);
    const TColor32 after = d.form->ActiveLayer->Bitmap()->GetPixel(10, 5);
    if (tab == tabImage) {
      // Half of red over the layer's pixel: the red channel moves halfway.
      EXPECT_NE(after, before);
      EXPECT_NEAR(int((after >> 16) & 0xFF), (int((before >> 16) & 0xFF) + 255) / 2, 2);
      EXPECT_NEAR(int(after & 0xFF), int(before & 0xFF) / 2, 2);
      EXPECT_EQ(d.form->ActiveLayer->Bitmap()->GetPixel(9, 5),
                0xFF000000u | (9 * 7 % 256) << 16 | (5 * 11 % 256) << 8 | (9 + 15));
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

TEST(ToolState, ThePointerKeepsTheFloatingSelectionAndActivationDoesNotMergeIt) {
  Doc d;
  auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
  floating->Bitmap()->SetSize(2, 2);
  d.form->FloatingLayer = floating;
  d.Press(tiPointer);
  d.form->UpdateToolState();
  EXPECT_EQ(d.form->FloatingLayer, floating);
  EXPECT_TRUE(d.host.OptionBar().Visible(osCutPanel));
  EXPECT_TRUE(d.host.OptionBar().Visible(osTransPanel));
  d.Press(tiDrawing);
  d.form->Activating = true;
  d.form->UpdateToolState();
  EXPECT_EQ(d.form->FloatingLayer, floating);
}

// The cut panel is for the pointer alone: it shows for a rubber band that is not a finished
// polygon (shape 4) or for a floating selection that is not polygon text; under any other tool it
// stays hidden even while the floating selection is kept (the window copying its state).
TEST(ToolState, TheCutPanelShowsOnlyUnderThePointer) {
  struct Case {
    int32_t tool;
    int32_t band;  // the rubber band's shape code, -1: no band
    bool floating, polygonText;
    bool visible;
  };
  const Case cases[] = {
      {tiPointer, -1, true, false, true},   {tiPointer, -1, true, true, false},   {tiPointer, 0, false, false, true},
      {tiPointer, 4, false, false, false},  {tiPointer, -1, false, false, false}, {tiDrawing, -1, true, false, false},
      {tiSelector, -1, true, false, false}, {tiFill, -1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " band " << c.band << " floating " << c.floating
                                    << " polygon text " << c.polygonText);
    Doc d;
    if (c.band >= 0) {
      auto* band = new TRubberbandLayer(d.form->ImgView321->Layers());
      band->ShapeCode = c.band;
      d.form->RubberBand = band;
    }
    if (c.floating) {
      auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
      floating->Bitmap()->SetSize(2, 2);
      d.form->FloatingLayer = floating;
    }
    if (c.polygonText) {
      d.form->TextLayerPending = true;
      d.host.Tags[tiText] = 2;
    }
    d.Press(c.tool);
    d.form->Activating = true;
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    EXPECT_EQ(bar.Visible(osCutPanel), c.visible);
    // Its place on the bar whether it shows or not: 176 wide, the two four-way spinners at 116
    // and 141. Shown, it fills the bar beside the rotate panel (a band or a floating piece is
    // there to cut), and its buttons show with it.
    EXPECT_EQ(bar.Get(osCutPanel).Width, 176);
    EXPECT_EQ(bar.Get(osOvcFourWaySpinner2).Left, 116);
    EXPECT_EQ(bar.Get(osOvcFourWaySpinner1).Left, 141);
    if (c.visible) {
      EXPECT_EQ(bar.Get(osCutPanel).Align, oaClient);
      EXPECT_TRUE(bar.Visible(osRotatePanel));
      EXPECT_EQ(bar.Get(osRotatePanel).Align, oaLeft);
    }
    EXPECT_EQ(bar.Visible(osSpeedButton54), c.visible);
    EXPECT_EQ(bar.Visible(osSpeedButton15), c.visible);
  }
}

// Only polygon text being placed puts the transparency panel away: a pending text layer of the
// other variants keeps it, and so does the polygon variant with no text pending.
TEST(ToolState, OnlyPendingPolygonTextHidesTheTransparencyPanel) {
  struct Case {
    bool pending;
    int32_t textTag;
    bool visible;
  };
  const Case cases[] = {{false, 0, true}, {true, 0, true}, {false, 2, true}, {true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pending " << c.pending << " text variant " << c.textTag);
    Doc d;
    auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
    floating->Bitmap()->SetSize(2, 2);
    d.form->FloatingLayer = floating;
    d.form->TextLayerPending = c.pending;
    d.host.Tags[tiText] = c.textTag;
    d.Press(tiPointer);
    d.form->Activating = true;
    d.form->UpdateToolState();
    EXPECT_EQ(d.host.OptionBar().Visible(osTransPanel), c.visible);
  }
}

TEST(ToolState, CursorsFollowNoMouse) {
  struct Case {
    int32_t tool;
    bool noMouse;
    TCursor cursor;
  };
  // With NoMouse on every tool has a cursor number of its own (distort shares the drawing one);
  // the pointer and the lamp have none.
  const Case cases[] = {{tiCircle, true, 775},        {tiClone, true, 783},         {tiDrawing, true, 772},
                        {tiPutty, true, 772},         {tiSelector, true, 782},      {tiMagnify, true, 785},
                        {tiRectangle, true, 776},     {tiLine, true, 779},          {tiFill, true, 777},
                        {tiErase, true, 781},         {tiText, true, 780},          {tiNeedle, true, 774},
                        {tiSpecial, true, 778},       {tiRect3d, true, 787},        {tiEffect, true, 786},
                        {tiPointer, true, crDefault}, {tiLight, true, crDefault},   {tiCircle, false, crDefault},
                        {tiClone, false, crDefault},  {tiRect3d, false, crDefault}, {tiStamp, false, crDefault},
                        {tiStamp, true, crNone}};
  for (const Case& c : cases) {
    Doc d;
    d.host.S.NoMouse = c.noMouse;
    d.Press(c.tool);
    d.form->UpdateToolState();
    EXPECT_EQ(d.form->PaintBox1Cursor, c.cursor) << c.tool << " " << c.noMouse;
  }
}

TEST(ToolState, TheMouseSurfaceShowsTheToolsRegisteredCursor) {
  // Each tool cursor stands registered as a shape of its own: the surface shows it with NoMouse
  // on, a blank for the stamp, and no cursor of its own with NoMouse off.
  RegisterCursor(775, QCursor(Qt::CrossCursor));
  RegisterCursor(785, QCursor(Qt::PointingHandCursor));
  struct Case {
    int32_t tool;
    bool noMouse;
    bool own;
    Qt::CursorShape shape;
  };
  const Case cases[] = {{tiCircle, true, true, Qt::CrossCursor},
                        {tiMagnify, true, true, Qt::PointingHandCursor},
                        {tiStamp, true, true, Qt::BlankCursor},
                        {tiCircle, false, false, {}},
                        {tiLight, true, false, {}}};
  for (const Case& c : cases) {
    Doc d;
    d.host.S.NoMouse = c.noMouse;
    d.Press(c.tool);
    d.form->UpdateToolState();
    EXPECT_EQ(d.form->PaintBox1->testAttribute(Qt::WA_SetCursor), c.own) << c.tool << " " << c.noMouse;
    if (c.own) {
      EXPECT_EQ(d.form->PaintBox1->cursor().shape(), c.shape) << c.tool << " " << c.noMouse;
    }
  }
  UnregisterCursor(775);
  UnregisterCursor(785);
}

TEST(ToolState, SaveButtonFollowsModifiedAndPanelsFollowTheToolAndVariant) {
  struct Case {
    int32_t tool, tag;
    TOptionSlot shown, hidden;
  };
  const Case cases[] = {{tiRectangle, 1, osRRPanel, osPolygonPanel}, {tiCircle, 2, osLabel3, osRRPanel},
                        {tiCircle, 1, osPolygonPanel, osLabel3},     {tiLine, 1, osLinePanel, osFillPanel},
                        {tiErase, 2, osChannelpanel, osclonepanel},  {tiDrawing, 4, osImagePanel, osChannelpanel},
                        {tiClone, 12, osclonepanel, osTransPanel},   {tiFill, 0, osFillPanel, osLinePanel},
                        {tiFill, 1, osTransPanel, osFillPanel},      {tiEffect, 0, osSpinEdit11, osImagePanel}};
  for (const Case& c : cases) {
    for (bool modified : {false, true}) {
      Doc d;
      d.form->Modified = modified;
      d.Press(c.tool, c.tag);
      d.form->UpdateToolState();
      EXPECT_EQ(d.host.ButtonEnabled[3], modified);
      EXPECT_TRUE(d.host.OptionBar().Visible(c.shown)) << c.tool << "/" << c.tag << " " << OptionSlotName(c.shown);
      EXPECT_FALSE(d.host.OptionBar().Visible(c.hidden)) << c.tool << "/" << c.tag << " " << OptionSlotName(c.hidden);
    }
  }
  Doc d;
  d.Press(tiCircle, 2);
  d.host.OptionBar()[osPolygonPanel].Width = 0;
  d.form->UpdateToolState();
  EXPECT_EQ(d.host.OptionBar().Get(osPolygonPanel).Width, 237);
  d.Press(tiCircle, 1);
  d.form->UpdateToolState();
  EXPECT_EQ(d.host.OptionBar().Get(osPolygonPanel).Width, 137);
}

// Whatever tool is down, and whether it shows or not, the rotate panel takes its place at the
// bar's left, 180 wide.
TEST(ToolState, TheRotatePanelStandsLeftAndOneHundredEightyWideForEveryTool) {
  struct Case {
    int32_t tool, tag;
    bool shown;
  };
  const Case cases[] = {{tiPointer, 0, false}, {tiDrawing, 0, false}, {tiRectangle, 3, false},
                        {tiCircle, 4, false},  {tiStamp, 0, true},    {tiText, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << "/" << c.tag);
    Doc d;
    TOptionBar& bar = d.host.OptionBar();
    bar[osRotatePanel].Width = 0;
    bar[osRotatePanel].Align = oaNone;
    d.Press(c.tool, c.tag);
    d.form->UpdateToolState();
    EXPECT_EQ(bar.Visible(osRotatePanel), c.shown);
    EXPECT_EQ(bar.Get(osRotatePanel).Width, 180);
    EXPECT_EQ(bar.Get(osRotatePanel).Align, oaLeft);
  }
}

// The fill panel shows for the fill tool, colour-to-colour erasing and selecting by filling; its
// "Fill Style:" list shows for fill variant 0 and the blend list for variant 2, neither when
// selecting by filling, and the colour-to-colour eraser hides "Fill Style:" and its label.
TEST(ToolState, TheFillPanelsListsFollowTheToolAndTheFillVariant) {
  struct Case {
    int32_t tool, tag, fillTag;
    bool panel, label, styles, blends;
  };
  const Case cases[] = {
      {tiFill, 0, 0, true, true, true, false},       {tiFill, 2, 2, true, true, false, true},
      {tiErase, 1, 0, true, false, false, false},    {tiErase, 1, 2, true, false, false, true},
      {tiSelector, 3, 0, true, false, false, false}, {tiSelector, 3, 2, true, false, false, false},
      {tiErase, 0, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    Doc d;
    d.host.Tags[tiFill] = c.fillTag;
    d.Press(c.tool, c.tag);
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    const std::string what =
        std::to_string(c.tool) + "/" + std::to_string(c.tag) + " fill " + std::to_string(c.fillTag);
    EXPECT_EQ(bar.Visible(osFillPanel), c.panel) << what;
    if (!c.panel) continue;
    EXPECT_EQ(bar.Visible(osLabel8), c.label) << what;
    EXPECT_EQ(bar.Visible(osComboBox4), c.styles) << what;
    EXPECT_EQ(bar.Visible(osComboBox10), c.blends) << what;
  }
}

// "Fill Image:" with its two buttons and label shows only while the "Fill Style:" list shows with
// "Image" chosen; the choice alone, under a tool or a tab that hides the list, shows nothing.
TEST(ToolState, TheFillImageFieldShowsOnlyWithTheFillStyleListOnImage) {
  struct Case {
    int32_t tool, tag, tab, style;
    bool field;
  };
  const Case cases[] = {
      {tiFill, 0, tabImage, 3, true},      {tiFill, 0, tabImage, 0, false},  {tiFill, 0, tabImage, 4, false},
      {tiSelector, 3, tabImage, 3, false}, {tiErase, 1, tabImage, 3, false}, {tiFill, 0, tabMask, 3, false},
  };
  for (const Case& c : cases) {
    Doc d;
    d.form->TabSet1->setCurrentIndex(c.tab);
    d.host.Tags[tiFill] = 0;
    d.host.OptionBar()[osComboBox4].ItemIndex = c.style;
    d.Press(c.tool, c.tag);
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    const std::string what = std::to_string(c.tool) + "/" + std::to_string(c.tag) + " tab " + std::to_string(c.tab) +
                             " style " + std::to_string(c.style);
    for (TOptionSlot s : {osedit3, osSpeedButton27, osSpeedButton28, osLabel13})
      EXPECT_EQ(bar.Visible(s), c.field) << what << " " << OptionSlotName(s);
  }
}

// The fill panel's file row: the edit fills the panel but 60 pixels, its two buttons follow it 2 pixels
// apart.
TEST(ToolState, TheFillImageRowFillsItsPanelButSixtyPixels) {
  Doc d;
  TOptionBar& bar = d.host.OptionBar();
  d.form->TabSet1->setCurrentIndex(tabImage);
  d.host.Tags[tiFill] = 0;
  bar[osComboBox4].ItemIndex = 3;
  bar[osFillPanel].Width = 400;
  bar[osedit3].Left = 50;
  bar[osSpeedButton27].Width = 23;
  d.Press(tiFill, 0);
  d.form->UpdateToolState();
  ASSERT_TRUE(bar.Visible(osFillPanel));
  EXPECT_EQ(bar.Get(osedit3).Width, 400 - 50 - 60);
  EXPECT_EQ(bar.Get(osSpeedButton27).Left, 50 + 290 + 2);
  EXPECT_EQ(bar.Get(osSpeedButton28).Left, 342 + 23 + 2);
}

// Text along a path being typed: its panel shows with "Flat" chosen when nothing was; the 3D tool's panel
// places its texture button 6 pixels from its right edge and the texture field up to 2 pixels
// before the button.
TEST(ToolState, PathTextAndTexturePanelsAreLaidOut) {
  for (const int32_t chosen : {-1, 1}) {
    Doc d;
    d.host.OptionBar()[osComboBox8].ItemIndex = chosen;
    d.Press(tiText, 2);
    d.form->TextLayerPending = true;
    d.form->UpdateToolState();
    EXPECT_TRUE(d.host.OptionBar().Visible(osPolyTextPanel));
    EXPECT_EQ(d.host.OptionBar().Get(osComboBox8).ItemIndex, chosen < 0 ? 0 : chosen);
  }
  Doc d;
  TOptionBar& bar = d.host.OptionBar();
  bar[osRotate3dPanel].Width = 300;
  bar[osSpeedButton25].Width = 23;
  bar[osEdit6].Left = 40;
  d.Press(tiRect3d, 1);
  d.form->UpdateToolState();
  ASSERT_TRUE(bar.Visible(osRotate3dPanel));
  EXPECT_EQ(bar.Get(osSpeedButton25).Left, 300 - 23 - 6);
  EXPECT_EQ(bar.Get(osEdit6).Width, 271 - 40 - 2);
  // The 3D tool's picture variants have no such panel.
  d.Press(tiRect3d, 4);
  d.form->UpdateToolState();
  EXPECT_FALSE(bar.Visible(osRotate3dPanel));
}

// "Object is Solid" and "Object is Hollow" show for the shape tools (3D, rectangle, circle) and
// while a text is pending; "Use Home Position" then stands at 212, else where the hollow button
// stands.
TEST(ToolState, SolidAndHollowFollowTheShapeToolsAndPendingText) {
  struct Case {
    int32_t tool, tag;
    bool textLayer, textObject;
    bool shown;
  };
  const Case cases[] = {
      {tiRectangle, 0, false, false, true}, {tiCircle, 1, false, false, true},   {tiRect3d, 1, false, false, true},
      {tiRect3d, 4, false, false, true},    {tiDrawing, 0, false, false, false}, {tiPointer, 0, false, false, false},
      {tiText, 0, false, false, false},     {tiText, 0, true, false, true},      {tiDrawing, 0, false, true, true},
  };
  for (const Case& c : cases) {
    Doc d;
    TOptionBar& bar = d.host.OptionBar();
    bar[osRadioButton2].Left = 150;
    d.Press(c.tool, c.tag);
    d.form->TextLayerPending = c.textLayer;
    d.form->TextObjectPending = c.textObject;
    d.form->UpdateToolState();
    const std::string what = std::to_string(c.tool) + "/" + std::to_string(c.tag) + (c.textLayer ? " text" : "") +
                             (c.textObject ? " text object" : "");
    EXPECT_EQ(bar.Visible(osRadioButton1), c.shown) << what;
    EXPECT_EQ(bar.Visible(osRadioButton2), c.shown) << what;
    EXPECT_EQ(bar.Get(osSRCheckBox3).Left, c.shown ? 212 : 150) << what;
  }
}

// "Water Only " belongs to the watercolour brush alone: it shows for drawing variant 5 and for no
// other variant of the drawing tool, nor for another tool whose variant is 5.
TEST(ToolState, WaterOnlyShowsForTheWatercolourBrushAlone) {
  struct Case {
    int32_t tool, tag;
    bool shown;
  };
  const Case cases[] = {{tiDrawing, 5, true},  {tiDrawing, 0, false}, {tiDrawing, 4, false},
                        {tiDrawing, 8, false}, {tiErase, 5, false},   {tiRectangle, 5, false}};
  for (const Case& c : cases) {
    Doc d;
    TOptionBar& bar = d.host.OptionBar();
    bar[osSRCheckBox2].Visible = !c.shown;
    d.Press(c.tool, c.tag);
    d.form->UpdateToolState();
    EXPECT_EQ(bar.Visible(osSRCheckBox2), c.shown) << c.tool << "/" << c.tag;
  }
}

// A tool change stops a playing animation: the stop button gives way to the play button.
TEST(ToolState, AToolChangeStopsThePlayingAnimation) {
  struct TPlayHost : TDocumentHostDouble {
    int32_t Stops = 0;
    void StopPlayback() override { ++Stops; }
  };
  for (const bool playing : {true, false}) {
    TPlayHost host;
    TChildForm form(&host);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    host.OptionBar()[osvcrstop].Visible = playing;
    host.OptionBar()[osVcrPlay].Visible = !playing;
    host.Pressed.push_back(tiDrawing);
    form.UpdateToolState();
    EXPECT_FALSE(host.OptionBar().Visible(osvcrstop)) << playing;
    EXPECT_TRUE(host.OptionBar().Visible(osVcrPlay)) << playing;
    EXPECT_EQ(host.Stops, playing ? 1 : 0);
  }
}

TEST(ToolState, AutoCropCropsARectangularSelectionButNotAPolygon) {
  struct TCropHost : TDocumentHostDouble {
    int32_t Crops = 0;
    void Crop(TChildForm*) override { ++Crops; }
  };
  for (int32_t shape : {0, 4}) {
    TCropHost host;
    TChildForm form(&host);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    host.OptionBar()[osAutoCrop1].Checked = true;
    form.RubberBand = new TRubberbandLayer(form.ImgView321->Layers());
    form.RubberBand->ShapeCode = shape;
    host.Pressed.push_back(tiPointer);
    form.UpdateToolState();
    EXPECT_EQ(host.Crops > 0, shape != 4) << shape;
  }
}

}  // namespace tool_state_test
}  // namespace brm

namespace brm {
namespace tool_state_test {

TEST(ToolState, TheStampToolMarksTheStampOverlayOfEveryDocument) {
  struct TTwoHost : testing_tools::TDocumentHostDouble {
    std::vector<TChildForm*> Windows;
    std::vector<TChildForm*> DocumentWindows() override { return Windows; }
  };
  TTwoHost host;
  TChildForm a(&host), b(&host);
  a.setAttribute(Qt::WA_DeleteOnClose, false);
  b.setAttribute(Qt::WA_DeleteOnClose, false);
  host.Windows = {&b, &a};
  host.Pressed.push_back(tiStamp);
  a.UpdateToolState();
  ASSERT_TRUE(a.StampOverlay && b.StampOverlay);
  EXPECT_EQ(a.StampOverlay->Tag, 1);
  EXPECT_EQ(b.StampOverlay->Tag, 1);
  EXPECT_TRUE(host.OptionBar().Visible(osBrushPanel));
  EXPECT_EQ(host.OptionBar().Get(osShadowpanel).Width, 160);
  host.Pressed.push_back(tiDrawing);
  a.UpdateToolState();
  EXPECT_EQ(b.StampOverlay->Tag, 0);
  EXPECT_FALSE(host.OptionBar().Visible(osBrushPanel));
}

TEST(ToolState, AFinishedPolygonSelectionIsRecordedAndDropped) {
  for (int32_t shape : {0, 4}) {
    testing_tools::TDocumentHostDouble host;
    host.S.UndoLevels = 8;
    TChildForm form(&host);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.RubberBand = new TRubberbandLayer(form.ImgView321->Layers());
    form.RubberBand->ShapeCode = shape;
    const int32_t before = TUndoHistory::ChainLength(form.History.UndoList);
    host.Pressed.push_back(tiDrawing);
    form.UpdateToolState();
    EXPECT_EQ(form.RubberBand, nullptr);
    EXPECT_EQ(TUndoHistory::ChainLength(form.History.UndoList), before + (shape == 4 ? 1 : 0)) << shape;
  }
}

}  // namespace tool_state_test
}  // namespace brm

namespace brm {
namespace tool_state_test {

// The pen panel shows whatever tool is down. The rotate panel shows with the stamp tool, laid out
// left beside the shadow panel; the other tools, with no pending text and no floating selection,
// leave it hidden.
TEST(ToolState, ThePenPanelAlwaysShowsAndTheStampToolShowsTheRotatePanel) {
  struct Case {
    int32_t tool;
    bool rotate;
  };
  const Case cases[] = {{tiPointer, false}, {tiDrawing, false}, {tiStamp, true},
                        {tiFill, false},    {tiText, false},    {tiClone, false}};
  for (const Case& c : cases) {
    Doc d;
    TOptionBar& bar = d.host.OptionBar();
    bar[osPenPanel].Visible = false;
    bar[osRotatePanel].Visible = !c.rotate;
    d.Press(c.tool);
    d.form->UpdateToolState();
    EXPECT_TRUE(bar.Visible(osPenPanel)) << c.tool;
    EXPECT_EQ(bar.Visible(osRotatePanel), c.rotate) << c.tool;
    if (c.rotate) {
      EXPECT_EQ(bar.Get(osRotatePanel).Align, oaLeft);
      EXPECT_EQ(bar.Get(osShadowpanel).Align, oaLeft);
    }
  }
}

// The pointer hides the brush panel that the stamp tool showed.
TEST(ToolState, ThePointerHidesTheBrushPanel) {
  Doc d;
  TOptionBar& bar = d.host.OptionBar();
  d.Press(tiStamp);
  d.form->UpdateToolState();
  ASSERT_TRUE(bar.Visible(osBrushPanel));
  d.Press(tiPointer);
  d.form->UpdateToolState();
  EXPECT_FALSE(bar.Visible(osBrushPanel));
}

// A rectangular selection under the pointer shows the cut panel and its two buttons; with
// "Auto Crop" checked the selection is cropped at once and the panel and its buttons hide.
TEST(ToolState, AutoCropHidesTheCutPanelAndItsButtons) {
  struct TCropHost : TDocumentHostDouble {
    int32_t Crops = 0;
    void Crop(TChildForm*) override { ++Crops; }
  };
  for (const bool autoCrop : {false, true}) {
    TCropHost host;
    TChildForm form(&host);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    TOptionBar& bar = host.OptionBar();
    bar[osAutoCrop1].Checked = autoCrop;
    form.RubberBand = new TRubberbandLayer(form.ImgView321->Layers());
    form.RubberBand->ShapeCode = 0;
    host.Pressed.push_back(tiPointer);
    form.UpdateToolState();
    EXPECT_EQ(host.Crops > 0, autoCrop);
    for (const TOptionSlot slot : {osCutPanel, osSpeedButton54, osSpeedButton15})
      EXPECT_EQ(bar.Visible(slot), !autoCrop) << OptionSlotName(slot) << (autoCrop ? " with" : " without");
  }
}

}  // namespace tool_state_test
}  // namespace brm

namespace brm {
namespace tool_state_test {

// The line tool's panels by variant and tab: the line-ends panel for the arrow (variant 1), the
// direction list only on the Objects tab and for every variant but 3, aligned left; no other tool
// shows the direction list.
TEST(ToolState, TheLineToolsDirectionListShowsOnTheObjectsTabForAllVariantsButThree) {
  struct Case {
    int32_t tab, tool, tag;
    bool dir, line;
  } cases[] = {{tabObjects, tiLine, 0, true, false},      {tabObjects, tiLine, 1, true, true},
               {tabObjects, tiLine, 2, true, false},      {tabObjects, tiLine, 3, false, false},
               {tabObjects, tiLine, 4, true, false},      {tabImage, tiLine, 0, false, false},
               {tabImage, tiLine, 1, false, true},        {tabImage, tiLine, 3, false, false},
               {tabObjects, tiRectangle, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + " tool " + std::to_string(c.tool) + " tag " + std::to_string(c.tag));
    Doc d;
    d.host.OptionBar()[osdirpanel].Visible = !c.dir;
    d.host.OptionBar()[osLinePanel].Visible = !c.line;
    d.form->TabSet1->setCurrentIndex(c.tab);
    d.Press(c.tool, c.tag);
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    EXPECT_EQ(bar.Visible(osdirpanel), c.dir);
    if (c.dir) {
      EXPECT_EQ(bar.Get(osdirpanel).Align, oaLeft);
    }
    EXPECT_EQ(bar.Visible(osLinePanel), c.line);
    if (c.line) {
      EXPECT_EQ(bar.Get(osLinePanel).Align, oaClient);
    }
  }
}

}  // namespace tool_state_test
}  // namespace brm
