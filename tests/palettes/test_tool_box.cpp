#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QtGlobal>
#include <string>

#include "common/sandbox.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "palettes/color_palette.h"
#include "palettes/tool_box.h"
#include "shared/controls/theme_icon.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

struct TBoxHost : TToolBoxHost {
  TChildForm* Active = nullptr;
  std::vector<TChildForm*> Docs;
  int32_t PaletteEditorOpened = 0;
  std::vector<std::pair<int32_t, TColor>> Colors;
  TChildForm* ActiveDocument() override { return Active; }
  std::vector<TChildForm*> Documents() override { return Docs; }
  void SetDrawingColor(TDrawingColorSlot which, TColor color) override { Colors.push_back({which, color}); }
  void SetPalette1Click() override { ++PaletteEditorOpened; }
  int32_t Channel = 0;
  int32_t ChannelIndex() override { return Channel; }
};

struct Box {
  TDocumentHostDouble docHost;
  std::unique_ptr<TChildForm> doc;
  TBoxHost host;
  std::unique_ptr<TDockableForm> box;
  std::vector<int32_t> menusOpened;

  explicit Box(bool withDocument = true) {
    if (withDocument) {
      doc = std::make_unique<TChildForm>(&docHost);
      doc->setAttribute(Qt::WA_DeleteOnClose, false);
      TBitmapLayer* layer = doc->ImageLayerCount() > 0 ? doc->ImageLayer(0) : doc->AddImageLayer();
      layer->Bitmap()->SetSize(6, 4);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
          layer->Bitmap()->SetPixel(x, y,
                                    uint32_t(40 * x + 10) << 24 | uint32_t(30 * x) << 16 | uint32_t(50 * y) << 8 | 7u);
      doc->ActiveLayer = layer;
      doc->ImgView321->SetBitmap(layer->Bitmap());
      host.Active = doc.get();
      host.Docs = {doc.get()};
    }
    box = std::make_unique<TDockableForm>(&host);
    box->PopupMenuAt = [this](QMenu* menu, const QPoint&) {
      for (int32_t id = 0; id < ToolCount; ++id)
        if (box->Menus[size_t(id)] == menu) menusOpened.push_back(id);
    };
  }
  // A press and release of a tool button as the button itself reports them.
  void Click(int32_t tool, Qt::MouseButton button) {
    box->DrawingToolMouseDown(tool);
    if (button == Qt::LeftButton && !box->ToolDown(tool)) {
      box->PressTool(tool);
      box->DrawingToolClick(tool);
    }
    box->ToolMouseUp(tool, button, false);
  }
};

TEST(ToolBox, ClicksChooseToolsAndOpenMenusByTheRules) {
  Box b;
  // A left click on a tool not chosen: chosen, no menu.
  b.Click(tiRectangle, Qt::LeftButton);
  EXPECT_TRUE(b.box->ToolDown(tiRectangle));
  EXPECT_TRUE(b.menusOpened.empty());
  EXPECT_EQ(b.doc->CurrentTool, tiRectangle);
  // A second left click: the menu.
  b.Click(tiRectangle, Qt::LeftButton);
  EXPECT_EQ(b.menusOpened, std::vector<int32_t>{tiRectangle});
  // A right click on the chosen tool: nothing.
  b.Click(tiRectangle, Qt::RightButton);
  EXPECT_EQ(b.menusOpened.size(), 1u);
  // A right click on another tool: chosen and its menu.
  b.Click(tiCircle, Qt::RightButton);
  EXPECT_TRUE(b.box->ToolDown(tiCircle));
  EXPECT_EQ(b.menusOpened.back(), tiCircle);
  EXPECT_EQ(b.doc->CurrentTool, tiCircle);
  // Every list button opens its menu, the retouch and 3D tools' too.
  for (int32_t tool : {tiSpecial, tiRect3d, tiErase}) {
    b.box->DrawingToolMouseDown(tool);
    b.box->ToolMouseUp(tool, Qt::LeftButton, true);
    EXPECT_EQ(b.menusOpened.back(), tool);
    EXPECT_FALSE(b.doc->InPopup);
  }
}

// The chalk (1), pencil (3) and crayon (8) brushes take their tip from the brush pictures 6, 5 and 4
// and the picture shape; the picture brush (2) takes the shape with the brush picture 0; the plain
// brush keeps the pen style of the settings and the brush picture 0.
TEST(ToolBox, EachBrushVariantTakesItsTipPictureAndShape) {
  struct TTipHost : TBoxHost {
    std::array<TBitmap32, 7> Pictures;
    TTipHost() {
      for (size_t i = 0; i < Pictures.size(); ++i) {
        Pictures[i].SetSize(10, 10);
        Pictures[i].Clear(0xFF000000u | uint32_t(0x101010 * (i + 1)));
      }
    }
    TBitmap32* BrushImage(int32_t index) override { return &Pictures.at(size_t(index)); }
  };
  struct Case {
    const char* item;
    int32_t picture, shape;
  };
  const Case cases[] = {{"Chalk", 6, 7}, {"Pencil", 5, 7}, {"Crayon", 4, 7}, {"Oil", 0, 7}, {"Normal", 0, 2}};
  for (const Case& c : cases) {
    TDocumentHostDouble docHost;
    docHost.S.LineWidth = 100;  // the tip at the picture's own size
    docHost.S.PenStyle = 2;
    TChildForm doc(&docHost);
    doc.setAttribute(Qt::WA_DeleteOnClose, false);
    TTipHost host;
    host.Active = &doc;
    host.Docs = {&doc};
    TDockableForm box(&host);
    box.PopupMenuAt = [&](QMenu* menu, const QPoint&) {
      for (QAction* a : menu->actions())
        if (a->text() == c.item) a->trigger();
    };
    // A left click on the chosen brush tool opens its menu.
    ASSERT_TRUE(box.ToolDown(tiDrawing));
    box.DrawingToolMouseDown(tiDrawing);
    box.ToolMouseUp(tiDrawing, Qt::LeftButton, false);
    EXPECT_EQ(doc.BrushShape, c.shape) << c.item;
    TBitmap32* tip = doc.PaintContext()->BrushTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Width(), 10) << c.item;
    EXPECT_EQ(tip->GetPixel(5, 5) & 0xFFFFFFu, uint32_t(0x101010 * (c.picture + 1))) << c.item;
  }
}

// Docking the tool box at the left, right or top tells the main window where its bar stands:
// 0, 1 or 2; floating counts as the top.
TEST(ToolBox, DockingMovesTheBarAlignment) {
  struct TAlignHost : TBoxHost {
    std::vector<int32_t> Aligns;
    void SetAlignBarLeft(int32_t value) override { Aligns.push_back(value); }
  } host;
  TDockableForm box(&host);
  emit box.dockLocationChanged(Qt::RightDockWidgetArea);
  emit box.dockLocationChanged(Qt::LeftDockWidgetArea);
  emit box.dockLocationChanged(Qt::TopDockWidgetArea);
  emit box.topLevelChanged(false);
  emit box.topLevelChanged(true);
  EXPECT_EQ(host.Aligns, (std::vector<int32_t>{1, 0, 2, 2}));
}

// A right click on the colour indicator asks the main window for the slide-out picker; a left one
// swaps the colours instead.
TEST(ToolBox, ARightClickOnTheIndicatorAsksForTheSlideout) {
  struct TSlideHost : TBoxHost {
    int32_t Slideouts = 0;
    void RequestSlideout() override { ++Slideouts; }
  };
  TDocumentHostDouble docHost;
  TChildForm doc(&docHost);
  doc.setAttribute(Qt::WA_DeleteOnClose, false);
  doc.LeftColor = 0x0000FF;
  doc.RightColor = 0x00FF00;
  TSlideHost host;
  host.Active = &doc;
  host.Docs = {&doc};
  TDockableForm box(&host);
  QWidget* indicator = box.Image5;
  ASSERT_NE(indicator, nullptr);
  const auto release = [&](Qt::MouseButton button) {
    const QPointF at(10, 10);
    QMouseEvent e(QEvent::MouseButtonRelease, at, indicator->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(indicator, &e);
  };
  release(Qt::RightButton);
  EXPECT_EQ(host.Slideouts, 1);
  EXPECT_EQ(doc.LeftColor, TColor(0x0000FF));
  release(Qt::MiddleButton);
  EXPECT_EQ(host.Slideouts, 1);
  release(Qt::LeftButton);
  EXPECT_EQ(host.Slideouts, 1);
  EXPECT_EQ(doc.LeftColor, TColor(0x00FF00));
}

// The mouse moving over the tool box hides the stamp preview left on the picture.
TEST(ToolBox, TheMouseOverTheBoxHidesTheStampPreview) {
  Box b;
  ASSERT_NE(b.doc->StampOverlay, nullptr);
  for (QWidget* panel : {b.box->EPanel1, b.box->EPanel2, b.box->EPanel3}) {
    b.doc->StampOverlay->SetVisible(true);
    const QPointF at(3, 3);
    QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    EXPECT_FALSE(b.doc->StampOverlay->Visible());
  }
  // No document: nothing to hide, nothing breaks.
  Box none(false);
  const QPointF at(3, 3);
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(none.box->EPanel2, &move);
}

TEST(ToolBox, NoDocumentNoMenuAndTheTabsThatShutMenus) {
  Box none(false);
  none.Click(tiLine, Qt::RightButton);
  EXPECT_TRUE(none.box->ToolDown(tiLine));
  EXPECT_TRUE(none.menusOpened.empty());

  Box b;
  b.doc->TabSet1->setCurrentIndex(tabInternet);
  for (int32_t tool : {tiRectangle, tiCircle, tiLine, tiSelector, tiNeedle}) {
    b.Click(tool, Qt::RightButton);
    EXPECT_TRUE(b.box->ToolDown(tool));
  }
  EXPECT_TRUE(b.menusOpened.empty());
  b.Click(tiErase, Qt::RightButton);
  EXPECT_EQ(b.menusOpened, std::vector<int32_t>{tiErase});
  for (int32_t tab : {tabObjects, tabComposite}) {
    b.doc->TabSet1->setCurrentIndex(tab);
    b.menusOpened.clear();
    b.Click(tiDrawing, Qt::RightButton);
    b.Click(tiFill, Qt::RightButton);
    b.Click(tiRectangle, Qt::RightButton);
    EXPECT_EQ(b.menusOpened, std::vector<int32_t>{tiRectangle}) << tab;
  }
}

TEST(ToolBox, MenuItemsSetTheVariantHandedToEveryDocument) {
  Box b;
  TDocumentHostDouble otherHost;
  TChildForm other(&otherHost);
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  b.host.Docs = {&other, b.doc.get()};
  b.box->PopupMenuAt = [](QMenu* menu, const QPoint&) {
    for (QAction* a : menu->actions())
      if (a->text() == "Star") a->trigger();
  };
  b.Click(tiCircle, Qt::RightButton);
  EXPECT_EQ(b.doc->ToolVariant, 2);
  EXPECT_EQ(other.ToolVariant, 2);
  EXPECT_EQ(other.CurrentTool, tiCircle);
  // Fixed variants of the tools without a menu.
  b.Click(tiClone, Qt::LeftButton);
  EXPECT_EQ(b.doc->ToolVariant, 12);
  b.Click(tiPointer, Qt::LeftButton);
  EXPECT_EQ(b.doc->ToolVariant, 6);
  EXPECT_EQ(b.box->Tools[tiSpecial]->Tag, 1);
}

TEST(ToolBox, PaletteGridMapsPointsToEntries) {
  struct Case {
    int32_t x, y, entry;
  };
  const Case cases[] = {{60, 300, 255}, {0, 0, 0}, {6, 6, 0}, {7, 0, 1}, {0, 7, 8}, {-5, -5, 0}, {55, 223, 255}};
  for (const Case& c : cases) EXPECT_EQ(TDockableForm::PaletteEntryAt(c.x, c.y), c.entry) << c.x << "," << c.y;
  Box b;
  b.box->PaintBox2MouseUp(Qt::LeftButton, 8, 0);
  EXPECT_EQ(b.host.PaletteEditorOpened, 0);
  EXPECT_EQ(b.doc->LeftColor, PaletteIndexColor(1));
  b.box->PaintBox2MouseUp(Qt::RightButton, 9, 1);
  EXPECT_EQ(b.host.PaletteEditorOpened, 1);
  EXPECT_EQ(b.doc->RightColor, PaletteIndexColor(1));
}

TEST(ToolBox, LightToolTogglesAndTheSelectorEndsDown) {
  Box b;
  b.box->LightToolMouseUp();
  ASSERT_NE(b.doc->LightLayer, nullptr);
  EXPECT_TRUE(b.doc->ImgView321->Bitmap()->LightOn);
  EXPECT_TRUE(b.box->ToolDown(tiPointer));
  EXPECT_FLOAT_EQ(b.doc->LightPosition[0], 16.0f);
  EXPECT_FLOAT_EQ(b.doc->LightPosition[1], 24.0f);
  b.Click(tiDrawing, Qt::LeftButton);
  b.box->LightToolMouseUp();
  EXPECT_EQ(b.doc->LightLayer, nullptr);
  EXPECT_FALSE(b.doc->ImgView321->Bitmap()->LightOn);
  EXPECT_TRUE(b.box->ToolDown(tiPointer));
  Box none(false);
  none.box->LightToolMouseUp();
  EXPECT_TRUE(none.box->ToolDown(tiPointer));
}

TEST(ToolBox, SwatchesPaperAndSwap) {
  Box b;
  b.box->QelBtn8MouseUp(5, Qt::LeftButton);    // red
  b.box->QelBtn8MouseUp(13, Qt::RightButton);  // blue
  EXPECT_EQ(b.doc->LeftColor, TColor(0x0000FF));
  EXPECT_EQ(b.doc->RightColor, TColor(0xFF0000));
  b.box->Image5Click();
  EXPECT_EQ(b.doc->LeftColor, TColor(0xFF0000));
  EXPECT_EQ(b.doc->RightColor, TColor(0x0000FF));
  // The tool box sets the drawing colours as the user's choice (0 left, 1 right), not the
  // swatch-only codes.
  ASSERT_EQ(b.host.Colors.size(), 4u);
  EXPECT_EQ(b.host.Colors[0], (std::pair<int32_t, TColor>{0, 0x0000FF}));
  EXPECT_EQ(b.host.Colors[1], (std::pair<int32_t, TColor>{1, 0xFF0000}));
  EXPECT_EQ(b.host.Colors[2], (std::pair<int32_t, TColor>{0, 0xFF0000}));
  EXPECT_EQ(b.host.Colors[3], (std::pair<int32_t, TColor>{1, 0x0000FF}));
}

// A picture has ink: enough pixels that are neither transparent nor the colour of the first one.
int32_t InkPixels(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = image.pixel(0, 0);
  int32_t n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qAlpha(c) > 128 && c != first) ++n;
    }
  return n;
}

// Every tool button and the palette button carry a picture: the icon theme's, or the one the
// program draws; and the drawn ones alone are pictures too (a desktop without the theme).
TEST(ToolBox, EveryButtonShowsAPictureWithOrWithoutAnIconTheme) {
  Box b;
  for (int32_t id = 0; id < ToolCount; ++id) {
    SCOPED_TRACE(id);
    const QIcon icon = b.box->Tools[size_t(id)]->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GE(InkPixels(icon.pixmap(QSize(20, 20)).toImage()), 12);
    EXPECT_GE(InkPixels(DrawnToolIcon(id).pixmap(QSize(20, 20)).toImage()), 12);
    // The picture shows on the button itself, not only in its icon.
    const QImage shot = b.box->Tools[size_t(id)]->grab().toImage();
    EXPECT_GE(InkPixels(shot.copy(3, 3, 19, 19)), 12);
  }
  EXPECT_GE(InkPixels(b.box->SpeedButton1->icon().pixmap(QSize(16, 16)).toImage()), 12);
  // A name no theme has gives the drawn picture.
  const QIcon drawn = ThemeIcon("no-such-icon-anywhere", [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::red); });
  EXPECT_EQ(drawn.pixmap(QSize(16, 16)).toImage().pixel(8, 8), qRgb(255, 0, 0));
}

// The colour indicator shows the colours the main window sets: the left one in front at the top
// left, the right one behind it; a click on it swaps the document's colours.
TEST(ToolBox, TheIndicatorShowsTheColoursAndSwapsThemOnAClick) {
  Box b;
  const auto at = [&](int x, int y) { return b.box->Image5->grab().toImage().pixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(at(8, 8), 0x000000u);        // black in front
  EXPECT_EQ(at(34, 36), 0xFFFFFFu);      // white behind
  b.box->ShowDrawingColor(0, 0x0000FF);  // red
  b.box->ShowDrawingColor(3, 0xFF0000);  // blue
  EXPECT_EQ(at(8, 8), 0xFF0000u);
  EXPECT_EQ(at(34, 36), 0x0000FFu);
  b.doc->LeftColor = 0x0000FF;
  b.doc->RightColor = 0xFF0000;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(b.box->Image5, &press);
  QCoreApplication::sendEvent(b.box->Image5, &release);
  EXPECT_EQ(b.doc->LeftColor, TColor(0xFF0000));
  EXPECT_EQ(b.doc->RightColor, TColor(0x0000FF));
}

TEST(ToolBox, ChannelEraseLaysBackTheActiveLayersAlpha) {
  Box b;
  // Something else in the stroke source before: its alpha must not come back.
  b.doc->PaintContext()->StrokeSource()->SetSize(6, 4);
  b.doc->PaintContext()->StrokeSource()->Clear(0x20FFFFFFu);
  b.host.Channel = 1;  // "Red": the picture without its red channel
  b.box->Tools[tiErase]->Tag = 2;
  b.box->PressTool(tiErase);
  b.box->DrawingToolMouseDown(tiErase);
  b.box->ToolMouseUp(tiErase, Qt::RightButton, false);
  const TBitmap32* s = b.doc->PaintContext()->StrokeSource();
  ASSERT_EQ(s->Width(), 6);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(s->GetPixel(x, 1) >> 24, uint32_t(40 * x + 10)) << x;
    EXPECT_EQ(s->GetPixel(x, 1) & 0xFFFFFF, 0x003207u) << x;
  }
}

// The colour spectrum runs through the hues from left to right, and from white at the top through
// the pure hue half-way down to black at the foot.
TEST(ToolBox, TheSpectrumGoesFromWhiteThroughEachHueToBlack) {
  const int32_t w = 360, h = 101;
  struct Case {
    int32_t x;
    TColor pure;  // red in the low byte
  };
  for (const Case c : {Case{0, 0x0000FF}, Case{120, 0x00FF00}, Case{240, 0xFF0000}}) {
    EXPECT_EQ(TDockableForm::SpectrumColorAt(c.x, 0, w, h), TColor(0xFFFFFF)) << c.x;
    EXPECT_EQ(TDockableForm::SpectrumColorAt(c.x, 50, w, h), c.pure) << c.x;
    EXPECT_EQ(TDockableForm::SpectrumColorAt(c.x, 100, w, h), TColor(0)) << c.x;
    // A quarter of the way down: half-way from white to the hue; three quarters: half-way to black.
    EXPECT_EQ(TDockableForm::SpectrumColorAt(c.x, 25, w, h), TColor(c.pure | 0x808080)) << c.x;
    EXPECT_EQ(TDockableForm::SpectrumColorAt(c.x, 75, w, h), TColor(c.pure & 0x808080)) << c.x;
  }
}

// The spectrum shows the colours a click on it picks, down to its last row and column, and
// painting it writes no pixel outside its picture (the toolkit reports each such write).
TEST(ToolBox, TheSpectrumShowsWhatAClickPicksAndPaintsOnlyItsOwnPixels) {
  Box b;
  QWidget* spectrum = b.box->Image6;
  const int32_t w = spectrum->width(), h = spectrum->height();
  static std::string complaints;
  complaints.clear();
  const QtMessageHandler kept =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) complaints += text.toStdString() + "\n";
      });
  QImage shown(w, h, QImage::Format_RGB32);
  shown.fill(Qt::magenta);
  spectrum->render(&shown);
  qInstallMessageHandler(kept);
  EXPECT_EQ(complaints, "");
  for (int32_t y : {0, h / 4, h / 2, h - 1})
    for (int32_t x : {0, w / 2, w - 1}) {
      const TColor c = TDockableForm::SpectrumColorAt(x, y, w, h);
      EXPECT_EQ(shown.pixel(x, y), qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF))) << x << "," << y;
    }
}

TEST(ToolBox, DockZonesByFifths) {
  const QSize client(100, 50);
  struct Case {
    QPoint p;
    TDockZone zone;
    QRect rect;
  };
  const Case cases[] = {{{19, 25}, dzLeft, QRect(0, 0, 50, 50)},
                        {{20, 9}, dzTop, QRect(0, 0, 100, 25)},
                        {{80, 25}, dzRight, QRect(50, 0, 50, 50)},
                        {{50, 40}, dzBottom, QRect(0, 25, 100, 25)},
                        {{50, 25}, dzTab, QRect(20, 10, 60, 30)}};
  for (const Case& c : cases) {
    const TDockProposal p = DockZoneAt(c.p, client);
    EXPECT_EQ(p.Zone, c.zone) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(p.Rect, c.rect);
  }
}

// The top band runs from the left fifth's edge (W div 5) to the right fifth's (4W div 5) and down
// to H div 5, rounded down: its first row outside is H div 5 itself, even where H / 5 is not whole.
TEST(ToolBox, DockZoneTopBandEdges) {
  struct Case {
    QSize client;
    QPoint p;
    TDockZone zone;
  };
  const Case cases[] = {
      {{100, 50}, {20, 0}, dzTop},   {{100, 50}, {19, 0}, dzLeft}, {{100, 50}, {79, 9}, dzTop},
      {{100, 50}, {80, 0}, dzRight}, {{100, 50}, {50, 9}, dzTop},  {{100, 50}, {50, 10}, dzTab},
      {{100, 52}, {50, 9}, dzTop},   {{100, 52}, {50, 10}, dzTab}, {{100, 54}, {20, 10}, dzTab},
      {{100, 4}, {50, 0}, dzTab},    {{100, 5}, {50, 0}, dzTop},   {{100, 5}, {50, 1}, dzTab},
  };
  for (const Case& c : cases) {
    const TDockProposal p = DockZoneAt(c.p, c.client);
    EXPECT_EQ(p.Zone, c.zone) << c.client.width() << "x" << c.client.height() << " at " << c.p.x() << "," << c.p.y();
    if (p.Zone == dzTop) {
      EXPECT_EQ(p.Rect, QRect(0, 0, c.client.width(), c.client.height() / 2));
    }
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

TEST(ToolBox, ColourPaletteButtonHandsTheChosenColoursToTheDocument) {
  Box b;
  b.doc->LeftColor = 0x112233;
  b.doc->RightColor = 0x445566;
  b.doc->ColorLabelTag = 1;
  int32_t seenSize = 0;
  bool changeVisible = false;
  b.box->SpeedButton1->Tag = 0;
  b.box->RunColorPalette = [&](TColorPalette& p) {
    seenSize = p.ImagePaletteSize;
    changeVisible = !p.SpeedButton8->isHidden();
    EXPECT_TRUE(b.doc->InPopup);
    EXPECT_EQ(p.CurrentColor, TColor(0x112233));
    p.QelBtn1.Color = 0x0A0B0C;
    p.QelBtn1.Color2 = 0x0D0E0F;
    return 1;
  };
  b.box->SpeedButton1Click();
  EXPECT_EQ(seenSize, 16);
  EXPECT_TRUE(changeVisible);
  EXPECT_EQ(b.doc->LeftColor, TColor(0x0A0B0C));
  EXPECT_EQ(b.doc->RightColor, TColor(0x0D0E0F));
  EXPECT_EQ(b.doc->ImgView321->Bitmap()->PenColor, Color32(TColor(0x0D0E0F)));
  EXPECT_FALSE(b.doc->InPopup);
  // "Change Image Palette" opens the palette editor and keeps the colours: the pop-up's own
  // button is pressed and the pop-up closes with what that button left.
  b.box->RunColorPalette = [](TColorPalette& p) {
    p.QelBtn1.Color = 0x777777;
    p.SpeedButton8->click();
    return p.ModalResult;
  };
  b.box->SpeedButton1Click();
  EXPECT_EQ(b.host.PaletteEditorOpened, 1);
  EXPECT_EQ(b.doc->LeftColor, TColor(0x0A0B0C));
}

// The button remembers the preset (0 "All Colors" to 3 "Cool Palette") that was down when the
// palette closed and pushes it down the next time; the grey and image grids are no preset and
// leave the remembered one.
TEST(ToolBox, TheColourPaletteButtonRemembersTheLastOfTheFourPresets) {
  Box b;
  struct Case {
    int32_t down, tag;
  };
  int32_t seenDown = -1;
  b.box->SpeedButton1->Tag = 2;
  for (const Case c : {Case{1, 1}, Case{4, 1}, Case{3, 3}, Case{5, 3}, Case{0, 0}}) {
    const int32_t before = b.box->SpeedButton1->Tag;
    b.box->RunColorPalette = [&](TColorPalette& p) {
      for (int32_t i = 0; i < 6; ++i)
        if (p.ModeButtons[size_t(i)]->isChecked()) seenDown = i;
      p.PresetClick(c.down);
      return 1;
    };
    b.box->SpeedButton1Click();
    EXPECT_EQ(seenDown, before) << c.down;
    EXPECT_EQ(b.box->SpeedButton1->Tag, c.tag) << c.down;
  }
}

TEST(ToolBox, BrushToolRefreshesTheBrushFromItsFileWithoutADocument) {
  struct TFileHost : TBoxHost {
    TBitmap32 Brush;
    std::string File;
    TBitmap32* BrushImage(int32_t index) override { return index == 0 ? &Brush : nullptr; }
    std::string BrushFile() override { return File; }
  };
  TFileHost host;
  host.File = testing_tools::SandboxDir() + "/brush99990.bmp";
  host.Brush.SetSize(100, 100);
  host.Brush.Clear(0xFF204080u);
  TDockableForm box(&host);
  box.ToolMouseUp(tiDrawing, Qt::LeftButton, false);
  // No file yet: the brush is saved to it.
  TBitmap32 saved;
  saved.LoadFromFile(host.File);
  EXPECT_EQ(saved.Width(), 100);
  // Then the file's picture, whatever its size, is stretched into the brush.
  TBitmap32 other;
  other.SetSize(10, 20);
  other.Clear(0xFF603010u);
  other.SaveToFile(host.File);
  box.ToolMouseUp(tiDrawing, Qt::LeftButton, false);
  EXPECT_EQ(host.Brush.Width(), 100);
  EXPECT_EQ(host.Brush.GetPixel(50, 50), 0xFF603010u);
}

// The palette grid: 8 columns x 32 rows of 7-pixel cells, each in its entry's colour, inside a
// one-pixel margin; past the last row nothing is painted, as above the first.
TEST(ToolBox, PaletteGridShowsTheTwoHundredFiftySixEntriesInTheirCells) {
  Box b(false);
  b.box->LastPickedEntry = -1;
  const QImage grid = b.box->PaintBox2->grab().toImage();
  ASSERT_EQ(grid.size(), QSize(8 * 7 + 2, 32 * 7 + 2));
  for (int32_t entry = 0; entry < 256; ++entry) {
    const TColor c = PaletteIndexColor(entry);
    const QRgb want = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    const int left = 7 * (entry % 8) + 1, top = 7 * (entry / 8) + 1;
    for (const QPoint at : {QPoint(left, top), QPoint(left + 6, top + 6)})
      ASSERT_EQ(grid.pixel(at), want) << entry << " at " << at.x() << "," << at.y();
  }
  for (int x = 0; x < grid.width(); ++x) EXPECT_EQ(grid.pixel(x, grid.height() - 1), grid.pixel(x, 0)) << x;
}

// The retouch tool's drawn drop stands upright: its ink is balanced about the picture's middle
// column, over the whole drop and in its tip alone (the top rows).
TEST(ToolBox, TheDrawnDropStandsUprightAboutItsMiddle) {
  const QImage drop = DrawnToolIcon(tiSpecial).pixmap(QSize(40, 40)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(drop.size(), QSize(40, 40));
  // The alpha-weighted mean column (pixel centres at x + 0.5) of rows [from, to).
  const auto centre = [&](int from, int to) {
    double sum = 0, weight = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < drop.width(); ++x) {
        sum += qAlpha(drop.pixel(x, y)) * (x + 0.5);
        weight += qAlpha(drop.pixel(x, y));
      }
    return weight > 0 ? sum / weight : -1.0;
  };
  int first = 0;
  while (first < drop.height() && centre(first, first + 1) < 0) ++first;
  ASSERT_LT(first, 12);  // the tip is near the top
  EXPECT_NEAR(centre(0, drop.height()), 20.0, 0.1);
  EXPECT_NEAR(centre(first, first + 8), 20.0, 0.2);
}

}  // namespace
}  // namespace brm
