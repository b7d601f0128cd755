#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "common/sandbox.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "palettes/color_palette.h"
#include "palettes/picture_lists.h"
#include "palettes/popup_form.h"
#include "raster/bevel_frames.h"
#include "raster/shapes.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

// ---------------------------------------------------------------- pop-up base

TEST(Popup, OnlyTheRightAndBottomEdgesAreCorrected) {
  struct Case {
    int32_t x, y, ex, ey;
  };
  const QSize size(100, 50), screen(800, 600);
  const Case cases[] = {{700, 550, 700, 550}, {701, 551, 700, 550}, {790, 590, 700, 550}, {-30, -20, -30, -20}};
  for (const Case& c : cases)
    EXPECT_EQ(TPopupForm::PlaceOnScreen(c.x, c.y, size, screen), QPoint(c.ex, c.ey)) << c.x << "," << c.y;
}

TEST(Popup, ShownPastTheScreenEdgeItIsMovedOntoItAndHiddenAfterwards) {
  TPopupForm popup;
  popup.resize(120, 80);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QPoint seen;
  QTimer::singleShot(0, &popup, [&] {
    seen = popup.pos();
    popup.ModalResult = 1;
  });
  EXPECT_EQ(popup.Popup(screen.width() - 10, screen.height() - 5), 1);
  EXPECT_EQ(seen, QPoint(screen.width() - 120, screen.height() - 80));
  EXPECT_FALSE(popup.isVisible());
}

TEST(Popup, KeysAndClicksOutsideEndItAsTheRulesSay) {
  TPopupForm popup;
  QWidget inside(&popup);
  QWidget outside;
  auto key = [](int k) { return QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier); };
  auto mouse = [](QEvent::Type t, Qt::MouseButton b) {
    return QMouseEvent(t, QPointF(1, 1), QPointF(1, 1), b, b, Qt::NoModifier);
  };
  struct Case {
    QObject* target;
    std::function<bool(QObject*)> send;
    bool dragging;
    bool held;
    int32_t result;
  };
  auto sendKey = [&](int k) {
    return [&, k](QObject* t) {
      auto e = key(k);
      return popup.AppMessage(t, &e);
    };
  };
  auto sendMouse = [&](QEvent::Type type, Qt::MouseButton b) {
    return [&, type, b](QObject* t) {
      auto e = mouse(type, b);
      return popup.AppMessage(t, &e);
    };
  };
  const Case cases[] = {
      {&outside, sendKey(Qt::Key_Escape), false, true, 2},
      {&outside, sendKey(Qt::Key_Return), false, true, 1},
      {&outside, sendKey(Qt::Key_A), false, false, 0},
      {&popup, sendKey(Qt::Key_Escape), false, false, 0},  // the pop-up's own window
      {&outside, sendMouse(QEvent::MouseButtonPress, Qt::LeftButton), false, true, 2},
      {&outside, sendMouse(QEvent::MouseButtonPress, Qt::RightButton), false, false, 0},
      {&outside, sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton), true, false, 0},
      {&outside, sendMouse(QEvent::MouseMove, Qt::NoButton), false, true, 0},
      {&outside, sendMouse(QEvent::MouseMove, Qt::NoButton), true, false, 0},
      {&inside, sendMouse(QEvent::MouseButtonPress, Qt::LeftButton), false, false, 0},
      {&inside, sendMouse(QEvent::MouseMove, Qt::NoButton), false, false, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    popup.ModalResult = 0;
    popup.Dragging = c.dragging;
    EXPECT_EQ(c.send(c.target), c.held) << "case " << i;
    EXPECT_EQ(popup.ModalResult, c.result) << "case " << i;
    ++i;
  }
}

TEST(Popup, EscapeDuringTheLoopEndsWithCancel) {
  TPopupForm popup;
  QWidget other;
  other.show();
  QTimer::singleShot(0, &other, [&] {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&other, &e);
  });
  EXPECT_EQ(popup.Popup(10, 10), 2);
  EXPECT_FALSE(popup.isVisible());
}

// ---------------------------------------------------------------- picture lists

TEST(UndoList, SmallStatesAreDrawnAtTheirSizeLargerOnesStretched) {
  struct Case {
    int32_t w, h;
    bool stretched;
  };
  const Case cases[] = {{80, 40, false}, {81, 40, true}, {80, 41, true}};
  for (const Case& c : cases) {
    TDocumentHostDouble host;
    host.S.PaperColor = 0xFF0000FFu;
    TChildForm form(&host);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    TBitmapLayer* layer = form.AddImageLayer();
    layer->Bitmap()->SetSize(c.w, c.h);
    layer->Bitmap()->Clear(0xFF336699u);
    layer->Bitmap()->SetPixel(0, 0, 0xFFFF0000u);
    form.ActiveLayer = layer;
    form.ImgView321->SetBitmap(layer->Bitmap());
    form.History.SaveUndo();
    TUndoListForm list;
    list.Document = &form;
    list.ListBox1->addItem("0");
    TBitmap32 row;
    row.SetSize(90, 50);
    row.Clear(0xFFFFFFFFu);
    list.ListBox1DrawItem(0, row, TRect{0, 0, 90, 50});
    if (c.stretched) {
      // Stretched over 90 x 46 from 2 below the top: the red corner pixel grows.
      EXPECT_EQ(row.GetPixel(0, 2), 0xFFFF0000u) << c.w << "x" << c.h;
      EXPECT_EQ(row.GetPixel(89, 47), 0xFF336699u);
      EXPECT_EQ(row.GetPixel(0, 48), 0xFFFFFFFFu);
    } else {
      EXPECT_EQ(row.GetPixel(0, 6), 0xFFFF0000u);
      EXPECT_EQ(row.GetPixel(1, 6), 0xFF336699u);
      EXPECT_EQ(row.GetPixel(0, 5), 0xFFFFFFFFu);
      EXPECT_EQ(row.GetPixel(80, 6), 0xFFFFFFFFu);
    }
  }
  // Without a document nothing is drawn.
  TUndoListForm list;
  list.ListBox1->addItem("0");
  TBitmap32 row;
  row.SetSize(90, 50);
  row.Clear(0xFFFFFFFFu);
  list.ListBox1DrawItem(0, row, TRect{0, 0, 90, 50});
  EXPECT_EQ(row.GetPixel(0, 6), 0xFFFFFFFFu);
}

TEST(PictureLists, ItemsAndAClickEndsWithOk) {
  TButtonForm buttons;
  TShadwForm shadows;
  EXPECT_EQ(buttons.ListBox1->count(), 29);
  EXPECT_EQ(shadows.ListBox1->count(), 9);
  EXPECT_EQ(buttons.width(), 90);
  EXPECT_EQ(shadows.width(), 60);
  shadows.ListBox1ListBoxClick();
  EXPECT_EQ(shadows.ModalResult, 1);
  // Shadow 0 is the object alone; shadow 5 lies down and right of it.
  TBitmap32 row;
  for (int32_t i : {0, 5}) {
    row.SetSize(60, 35);
    row.Clear(0xFFFFFFFFu);
    shadows.ListBox1DrawItem(i, row, TRect{0, 0, 60, 35});
    EXPECT_EQ(row.GetPixel(20, 15), 0xFF008080u);
    EXPECT_EQ(row.GetPixel(52, 28), i == 0 ? 0xFFFFFFFFu : 0xFF808080u) << i;
  }
}

// The shadow list holds more rows than its 200 pixels show, so a scroll bar takes part of its 60
// pixels: each row's picture is drawn whole in what is left, and the list never scrolls sideways.
TEST(PictureLists, ShownShadowRowsFitBesideTheScrollBar) {
  TShadwForm shadows;
  shadows.show();
  QApplication::processEvents();
  QListWidget& list = *shadows.ListBox1;
  ASSERT_TRUE(list.verticalScrollBar()->isVisible());
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
  const int32_t visible = list.viewport()->width();
  ASSERT_LT(visible, 60);
  const QImage shown = list.viewport()->grab().toImage();
  const QRect first = list.visualItemRect(list.item(0));
  const int32_t y = first.top() + first.height() / 2;
  const double scale = shown.width() / double(visible);
  auto at = [&](int32_t x) { return shown.pixel(int32_t(x * scale), int32_t(y * scale)) & 0xFFFFFFu; };
  // The object's black outline ten pixels in from each side of the row, teal between.
  EXPECT_EQ(at(10), 0x000000u);
  EXPECT_EQ(at(visible - 11), 0x000000u) << visible;
  EXPECT_EQ(at(visible / 2), 0x008080u);
  EXPECT_EQ(at(visible - 5), 0xFFFFFFu);
}

// A button-style item: items 0 to 8 show the 3D button of their shape kind, items 9 to 28 the
// bevel frame of style number i - 8, each over the whole item on grey.
TEST(PictureLists, ButtonItemsUpToEightAreButtonsAndTheRestBevelFrames) {
  TButtonForm buttons;
  auto styled = [](TBitmap32& b, int32_t i) {
    b.SetSize(90, 50);
    b.Clear(0xFF808080u);
    b.ShapeKind = i;
    b.Setlinewidth(7);
    b.FrameStyle = uint8_t(i - 8);
  };
  auto pixels = [](const TBitmap32& b) { return std::vector<TColor32>(b.Bits(), b.Bits() + 90 * 50); };
  for (int32_t i : {1, 8, 9, 28}) {
    SCOPED_TRACE(i);
    TBitmap32 item, button, frame;
    item.SetSize(90, 50);
    item.Clear(0xFFFFFFFFu);
    buttons.ListBox1DrawItem(i, item, TRect{0, 0, 90, 50});
    styled(button, i);
    DrawButton3D(button, 0, 0, 90, 50, 0xFF000000u, 0xFFFFFFFFu, 255);
    styled(frame, i);
    DrawBevelFrame(frame, 0, 0, 90, 50, 5, 0xFF000000u, 0xFFFFFFFFu, "", 255, 50, false, 1);
    ASSERT_NE(pixels(button), pixels(frame));  // the two kinds tell apart at this item
    EXPECT_EQ(pixels(item), pixels(i <= 8 ? button : frame));
  }
}

// ---------------------------------------------------------------- colour palette

TEST(ColorPalette, LeftIsTheSideEditedAtStart) {
  TColorPalette pal;
  EXPECT_TRUE(pal.SpeedButton1->isChecked());
  EXPECT_FALSE(pal.SpeedButton2->isChecked());
  EXPECT_FALSE(pal.RightDown());
  EXPECT_TRUE(pal.ModeButtons[0]->isChecked());
}

// The pop-up's size and the places of its preview and buttons (left, top, width, height).
TEST(ColorPalette, ThePopUpAndItsPartsHaveTheirSizesAndPlaces) {
  TColorPalette pal;
  EXPECT_EQ(pal.size(), QSize(349, 354));
  struct Case {
    const char* name;
    QWidget* widget;
    QRect place;
  } cases[] = {
      {"PaintBox2", pal.PaintBox2, {74, 318, 95, 26}},
      {"SpeedButton1", pal.SpeedButton1, {16, 318, 53, 18}},
      {"SpeedButton2", pal.SpeedButton2, {174, 318, 53, 18}},
      {"spSkinSpeedButton1", pal.spSkinSpeedButton1, {312, 316, 30, 30}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.widget, nullptr) << c.name;
    EXPECT_EQ(c.widget->geometry(), c.place) << c.name;
  }
  // Everything lies inside the pop-up.
  for (const Case& c : cases) EXPECT_TRUE(pal.rect().contains(c.widget->geometry())) << c.name;
}

TEST(ColorPalette, RingAnglesGiveTheHueBytes) {
  struct Case {
    int32_t x, y;
    uint8_t hue;
  };
  const Case cases[] = {{78, 3, 255}, {3, 78, 63}, {78, 153, 127}};
  for (const Case& c : cases) {
    TColorPalette pal;
    pal.SetColorCount(257);
    pal.Model.SetHSLBytes(10, 200, 128);
    pal.ImageHSMouseDown(Qt::LeftButton, c.x, c.y);
    EXPECT_EQ(pal.DragMode(), 1);
    EXPECT_EQ(pal.Model.HueByte, c.hue) << c.x << "," << c.y;
    EXPECT_EQ(pal.Model.SaturationByte, 200);
    EXPECT_EQ(pal.QelBtn1.Color, pal.Model.Color());
  }
}

// The hue ring lies between the outer circle (0, 0)-(159, 159) and the inner one (20, 20)-(139,
// 139): the corners outside the one and the band between the inner circle and the square keep the
// button face, and the ring's colour at an angle a clockwise from straight up is hue 359 - a.
TEST(ColorPalette, TheHueRingLiesBetweenItsTwoCircles) {
  TColorPalette pal;
  pal.SetColorCount(257);
  const TColor32 face = 0xFF000000u | (pal.palette().color(QPalette::Button).rgb() & 0xFFFFFF);
  const auto ring = [](int a) { return Color32(HslToColor((359 - a) / 359.0, 1.0, 0.47)); };
  struct Case {
    int32_t x, y;
    TColor32 colour;
  };
  const Case cases[] = {
      {0, 0, face},     {157, 0, face},     {0, 158, face},       {157, 158, face},  // corners outside the ring
      {78, 30, face},   {30, 78, face},     {78, 128, face},                         // inside the inner circle
      {78, 3, ring(0)}, {3, 78, ring(270)}, {78, 153, ring(180)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pal.RingPicture.GetPixel(c.x, c.y) | 0xFF000000u, c.colour | 0xFF000000u) << c.x << "," << c.y;
}

TEST(ColorPalette, SquareCornersGiveBlackAndWhite) {
  TColorPalette pal;
  pal.SetColorCount(257);
  pal.ImageHSMouseDown(Qt::LeftButton, 38, 38);
  EXPECT_EQ(pal.DragMode(), 2);
  EXPECT_EQ(pal.QelBtn1.Color, TColor(0));
  pal.ImageHSMouseMove(10, 130);  // clamped to the bottom-left corner
  EXPECT_EQ(pal.QelBtn1.Color, TColor(0xFFFFFF));
  EXPECT_EQ(pal.GaugeBar1->value(), 255);
  pal.ImageHSMouseUp(Qt::LeftButton, 38, 118);
  EXPECT_EQ(pal.DragMode(), 0);
}

TEST(ColorPalette, EditsAreClampedToTheirBars) {
  TColorPalette pal;
  struct Case {
    QLineEdit* edit;
    const char* typed;
    const char* shown;
    QScrollBar* bar;
    int32_t value;
  };
  const Case cases[] = {{pal.RedEdit, "300", "255", pal.GaugeBar1, 255},
                        {pal.RedEdit, "abc", "0", pal.GaugeBar1, 0},
                        {pal.GreenEdit, "256", "255", pal.GaugeBar2, 255},
                        {pal.BlueEdit, "17", "17", pal.GaugeBar3, 17},
                        {pal.Edit1, "400", "359", pal.GaugeBar5, 359},
                        {pal.Edit2, "101", "100", pal.GaugeBar6, 100},
                        {pal.Edit3, "x", "0", pal.GaugeBar7, 0}};
  for (const Case& c : cases) {
    c.edit->setText(c.typed);
    if (c.edit == pal.RedEdit) pal.RedEditChange();
    if (c.edit == pal.GreenEdit) pal.GreenEditChange();
    if (c.edit == pal.BlueEdit) pal.BlueEditChange();
    if (c.edit == pal.Edit1) pal.HsvEditChange(0);
    if (c.edit == pal.Edit2) pal.HsvEditChange(1);
    if (c.edit == pal.Edit3) pal.HsvEditChange(2);
    EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(c.bar->value(), c.value) << c.typed;
  }
  // The red edit sets only the red part of the edited colour, and the left colour.
  pal.LeftColor = 0x102030;
  pal.SpeedButton1Click();
  EXPECT_EQ(pal.RedEdit->text().toStdString(), "48");
  pal.RedEdit->setText("64");
  pal.RedEditChange();
  EXPECT_EQ(pal.QelBtn1.Color, TColor(0x102040));
  EXPECT_EQ(pal.LeftColor, TColor(0x102040));
}

TEST(ColorPalette, GridIsColumnMajorAndFollowsTheScreen) {
  TColorPalette pal;
  pal.ScreenColors = 16777216;
  pal.SetColorCount(257);
  EXPECT_EQ(pal.CellSize(), 10);
  EXPECT_EQ(pal.Columns(), 16);
  EXPECT_EQ(pal.PaintBox->width(), 161);
  EXPECT_EQ(pal.EntryAt(15, 5), 16);  // second column, first row
  EXPECT_EQ(pal.EntryAt(5, 15), 1);
  EXPECT_EQ(pal.EntryAt(500, -3), 240);
  pal.ScreenColors = 16;
  pal.SetColorCount(257);
  EXPECT_EQ(pal.CellSize(), 40);
  EXPECT_EQ(pal.Columns(), 4);
  EXPECT_EQ(pal.PaintBox->width(), 161);
  EXPECT_EQ(pal.ColorCount, 257);
}

// The arrow keys move the selected cell of the grid one step, column-major, and stop at its edges.
TEST(ColorPalette, ArrowKeysWalkTheGridAndStopAtItsEdges) {
  struct Case {
    int key, times;
    int32_t entry;
  };
  const auto press = [](TColorPalette& pal, int key, int times) {
    for (int i = 0; i < times; ++i) {
      QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&pal, &e);
      EXPECT_TRUE(e.isAccepted());
    }
  };
  {
    TColorPalette pal;
    pal.ScreenColors = 16777216;
    pal.SetColorCount(257);  // 16 x 16
    const Case cases[] = {{Qt::Key_Left, 1, 0},  {Qt::Key_Up, 1, 0},     {Qt::Key_Right, 1, 16},
                          {Qt::Key_Down, 1, 17}, {Qt::Key_Down, 30, 31}, {Qt::Key_Right, 30, 255},
                          {Qt::Key_Up, 1, 254},  {Qt::Key_Left, 1, 238}, {Qt::Key_Up, 30, 224},
                          {Qt::Key_Left, 30, 0}};
    for (const Case& c : cases) {
      press(pal, c.key, c.times);
      EXPECT_EQ(pal.SelectedEntry(), c.entry) << c.key << " x" << c.times;
    }
  }
  {
    TColorPalette pal;
    pal.ScreenColors = 16;
    pal.SetColorCount(257);  // 4 x 4
    press(pal, Qt::Key_Right, 9);
    EXPECT_EQ(pal.SelectedEntry(), 12);
    press(pal, Qt::Key_Down, 9);
    EXPECT_EQ(pal.SelectedEntry(), 15);
  }
}

// Dragging over the ring with the left button held turns the hue; a move with no button leaves it.
TEST(ColorPalette, TheHueFollowsOnlyALeftButtonDrag) {
  TColorPalette pal;
  pal.SetColorCount(257);
  pal.Model.SetHSLBytes(10, 200, 128);
  pal.ImageHSMouseDown(Qt::LeftButton, 78, 3);
  ASSERT_EQ(pal.Model.HueByte, 255);
  // The picture box is a plain widget subclass, declared only in the palette's own file.
  QWidget* ring = nullptr;
  for (QWidget* w : pal.findChildren<QWidget*>())
    if (static_cast<const void*>(w) == static_cast<const void*>(pal.ImageHS)) ring = w;
  ASSERT_NE(ring, nullptr);
  const auto move = [&](QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(ring, &e);
  };
  move({3, 78}, Qt::NoButton);
  EXPECT_EQ(pal.Model.HueByte, 255);
  move({3, 78}, Qt::LeftButton);
  EXPECT_EQ(pal.Model.HueByte, 63);
  EXPECT_EQ(pal.QelBtn1.Color, pal.Model.Color());
}

// The Right button makes the right colour the edited one and shows it in the bars.
TEST(ColorPalette, TheRightButtonEditsTheRightColour) {
  TColorPalette pal;
  pal.SetColorCount(257);
  pal.LeftColor = 0x000000;
  pal.RightColor = 0x204080;  // blue 0x20, green 0x40, red 0x80
  pal.SpeedButton2->click();
  EXPECT_TRUE(pal.RightDown());
  EXPECT_EQ(pal.CurrentColor, TColor(0x204080));
  EXPECT_EQ(pal.QelBtn1.Color2, TColor(0x204080));
  EXPECT_EQ(pal.EditedColor(), TColor(0x204080));
  EXPECT_EQ(pal.GaugeBar1->value(), 0x80);
  EXPECT_EQ(pal.GaugeBar3->value(), 0x20);
  pal.SpeedButton1->click();
  EXPECT_FALSE(pal.RightDown());
  EXPECT_EQ(pal.CurrentColor, TColor(0));
}

TEST(ColorPalette, RightClicksSwitchTheEditedSide) {
  TColorPalette pal;
  pal.SetColorCount(257);
  EXPECT_FALSE(pal.RightDown());
  pal.PaintBoxMouseDown(Qt::RightButton, 5, 5);
  EXPECT_TRUE(pal.RightDown());
  pal.PaintBoxMouseDown(Qt::RightButton, 5, 5);
  EXPECT_FALSE(pal.RightDown());
}

TEST(ColorPalette, TheProgramPaletteComesBackWhenItIsFreed) {
  TPaletteEntries entries{};
  for (int i = 0; i < 256; ++i) entries[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
  SetProgramPalette(entries, 256);
  // A preset file in the user's data folder.
  const std::string dataDir = testing_tools::SandboxDir() + "/data/brightmere";
  QDir().mkpath(QString::fromStdString(dataDir));
  {
    QFile f(QString::fromStdString(dataDir + "/gray.pal"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray raw(768, 0);
    for (int i = 0; i < 768; ++i) raw[i] = char(i / 3);
    f.write(raw);
  }
  testing_tools::TScopedEnv env("XDG_DATA_HOME", testing_tools::SandboxDir() + "/data");
  {
    TColorPalette pal;
    pal.SetColorCount(257);
    pal.PresetClick(4);
    EXPECT_EQ(PaletteIndexColor(5), TColor(0x050505));
    pal.PresetClick(5);
    pal.PresetClick(4);
  }
  EXPECT_EQ(PaletteIndexColor(5), TColor(0x0FFA05));
  EXPECT_EQ(PaletteIndexColor(200), TColor(uint32_t(200) | uint32_t(55) << 8 | uint32_t(600 % 256) << 16));
}

TEST(ColorModels, HslAndHsvRoundTrips) {
  TPSPColor c;
  c.SetRGB(255, 0, 0);
  EXPECT_EQ(c.HueByte, 0);
  EXPECT_EQ(c.SaturationByte, 255);
  EXPECT_EQ(c.LightnessByte, 128);
  c.SetRGB(0, 0, 255);
  EXPECT_EQ(c.HueByte, 170);
  int32_t h, s, v;
  ColorToHsv(0x3366CC, h, s, v);  // blue 0x33, green 0x66, red 0xCC
  EXPECT_EQ(v, 80);
  EXPECT_EQ(s, 75);
  EXPECT_EQ(HsvToColor(h, s, v), TColor(0x3366CC));
  ColorToHsv(0x808080, h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 50);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

TEST(UndoList, TheRedoListIsWalkedFromItsHead) {
  testing_tools::TDocumentHostDouble host;
  host.S.UndoLevels = 8;
  TChildForm form(&host);
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  TBitmapLayer* layer = form.AddImageLayer();
  layer->Bitmap()->SetSize(10, 10);
  form.ActiveLayer = layer;
  form.ImgView321->SetBitmap(layer->Bitmap());
  form.History.UndoId = -1;
  layer->Bitmap()->Clear(0xFF010203u);
  form.History.SaveUndo();
  form.History.UndoId = 1;
  layer->Bitmap()->Clear(0xFF040506u);
  form.History.SaveUndo();
  form.History.Undo();
  ASSERT_TRUE(form.History.RedoList);
  TUndoListForm list;
  list.Document = &form;
  list.ShowRedo = true;
  list.ListBox1->addItem("0");
  list.ListBox1->addItem("1");
  TBitmap32 row;
  row.SetSize(90, 40);
  row.Clear(0xFFFFFFFFu);
  list.ListBox1DrawItem(0, row, TRect{0, 0, 90, 40});
  EXPECT_EQ(row.GetPixel(3, 8), 0xFF040506u);
  // Past the end of the list nothing is drawn.
  row.Clear(0xFFFFFFFFu);
  list.ListBox1DrawItem(1, row, TRect{0, 0, 90, 40});
  EXPECT_EQ(row.GetPixel(3, 8), 0xFFFFFFFFu);
}

// Angles are whole degrees clockwise from straight up, 0 to 359: an angle that rounds up to 360
// is 0 again. One pixel left of the centre line, 114 up is 359.497 degrees, 115 up 359.502.
TEST(ColorPalette, ClockwiseAnglesStayBelowThreeHundredSixty) {
  struct TCase {
    int32_t x, y, degrees;
  };
  const TCase cases[] = {{100, 90, 0}, {110, 100, 90}, {100, 110, 180}, {90, 100, 270}, {99, -14, 359},
                         {99, -15, 0}, {99, -400, 0},  {101, -15, 0},   {107, 90, 35},  {63, 111, 253}};
  for (const TCase& c : cases) EXPECT_EQ(ClockwiseAngle(c.x, c.y, 100, 100), c.degrees) << c.x << "," << c.y;
}

TEST(Popup, ItIsNeverSmallerThanTwentyFivePixelsEachWay) {
  struct Case {
    int32_t w, h, ew, eh;
  };
  const Case cases[] = {{1, 1, 25, 25}, {24, 24, 25, 25}, {25, 25, 25, 25}, {24, 60, 25, 60}, {60, 24, 60, 25}};
  for (const Case& c : cases) {
    TPopupForm popup;
    popup.resize(c.w, c.h);
    EXPECT_EQ(popup.size(), QSize(c.ew, c.eh)) << c.w << " x " << c.h;
  }
}

// The spectrum's rows 0 to 139 run from full lightness to black; rows 140 to 159 are the strip
// band, whose every column is one colour from its top row to its bottom row, before and after the
// strip is drawn, and a click there picks that colour.
TEST(ColorPalette, TheStripBandStartsAtRowOneHundredForty) {
  TColorPalette pal;
  pal.ScreenColors = 16777216;
  pal.SetColorCount(257);
  auto bandIsUniform = [&](const char* when) {
    for (int32_t x : {0, 1, 80, 158, 159}) {
      EXPECT_EQ(pal.Spectrum.GetPixel(x, 140), pal.Spectrum.GetPixel(x, 159)) << when << " column " << x;
      EXPECT_EQ(pal.Spectrum.GetPixel(x, 141), pal.Spectrum.GetPixel(x, 159)) << when << " column " << x;
    }
  };
  bandIsUniform("fresh");
  EXPECT_EQ(pal.Spectrum.GetPixel(0, 139) & 0x00FFFFFFu, 0u) << "the spectrum's last row is black";
  EXPECT_EQ(pal.Spectrum.GetPixel(80, 0) & 0x00FFFFFFu, 0xFFFFFFu) << "its first row is white";
  pal.LeftColor = 0x000000;
  pal.RightColor = 0xFF0000;
  pal.SpeedButton1Click();
  bandIsUniform("with the strip");
  pal.PaintBoxMouseUp(0, 140);
  EXPECT_EQ(pal.QelBtn1.Color, WinColor(pal.Spectrum.GetPixel(0, 159)));
  pal.PaintBoxMouseUp(0, 139);
  EXPECT_EQ(pal.QelBtn1.Color, TColor(0));
}

TEST(ColorPalette, TheIntensityBarShowsZeroToTwoHundredFiftyFive) {
  struct Case {
    int32_t given, shown;
  };
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{128, 128}, Case{254, 254}, Case{255, 255}, Case{256, 255}}) {
    TColorPalette pal;
    EXPECT_TRUE(pal.IntensityBar->isHidden());
    pal.ShowIntensity(c.given);
    EXPECT_FALSE(pal.IntensityBar->isHidden());
    EXPECT_EQ(pal.IntensityBar->value(), c.shown) << c.given;
  }
}

TEST(ColorPalette, EachGridCellShowsItsEntryFromOnePixelInAndAFrameSurroundsThePressedCell) {
  TPaletteEntries entries{};
  for (int i = 0; i < 256; ++i) entries[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
  SetProgramPalette(entries, 256);
  TColorPalette pal;
  pal.ScreenColors = 16777216;
  pal.SetColorCount(257);
  pal.PresetClick(5);                             // "Actual Image Palette": the grid of the program's palette
  pal.PaintBoxMouseDown(Qt::LeftButton, 35, 55);  // column 3, row 5, held down
  ASSERT_EQ(pal.SelectedEntry(), 3 * 16 + 5);
  const QImage grid = pal.PaintBox->grab().toImage();
  ASSERT_EQ(grid.width(), 161);
  // Entry i is (i, 255 - i, 7 i) as set above.
  auto rgb = [](int i) { return qRgb(i, 255 - i, (i * 7) & 255); };
  // Cell (c, r) fills (c x 10 + 1, r x 10 + 1) to (c x 10 + 10, r x 10 + 10) with entry c x 16 + r.
  struct Case {
    int c, r;
  };
  for (const Case k : {Case{1, 1}, Case{2, 7}, Case{15, 15}, Case{9, 2}, Case{14, 0}}) {
    const QRgb want = rgb(k.c * 16 + k.r);
    for (const QPoint at : {QPoint(k.c * 10 + 1, k.r * 10 + 1), QPoint(k.c * 10 + 10, k.r * 10 + 10),
                            QPoint(k.c * 10 + 1, k.r * 10 + 10), QPoint(k.c * 10 + 10, k.r * 10 + 1)})
      EXPECT_EQ(grid.pixel(at) & 0xFFFFFFu, want & 0xFFFFFFu) << k.c << "," << k.r << " at " << at.x() << "," << at.y();
  }
  // The selected cell's frame runs from (30, 50) to (40, 60) in the button-text colour.
  const QRgb frame = pal.PaintBox->palette().color(QPalette::ButtonText).rgb();
  for (const QPoint at : {QPoint(30, 50), QPoint(40, 60), QPoint(35, 50), QPoint(30, 55), QPoint(40, 55)})
    EXPECT_EQ(grid.pixel(at) & 0xFFFFFFu, frame & 0xFFFFFFu) << at.x() << "," << at.y();
  EXPECT_EQ(grid.pixel(35, 55) & 0xFFFFFFu, rgb(53) & 0xFFFFFFu);
}

}  // namespace
}  // namespace brm
