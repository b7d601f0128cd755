/*
 * Tests controls that share a tiled background picture or report the mouse, without showing a
 * window. An image object lists its panels while each panel points back at its image, and both
 * ends of that link must stay in step. Tiling is checked at three levels: where the first tile
 * starts, which offset and area a panel works from, and the pixels it paints into an off-screen
 * image. The mouse tests send Qt events straight to the widgets and compare the recorded handler
 * calls in order.
 */
#include "shared/controls/back_image_panel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shared/controls/header_control.h"
#include "shared/controls/mouse_paint_box.h"
#include "shared/controls/mouse_panel.h"

namespace brm {
namespace {

// A 7 x 5 picture whose every pixel differs, so that a pixel tells where in the tile it lies.
QPixmap Texture() {
  QImage image(7, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgb(x * 30, y * 50, 99));
  return QPixmap::fromImage(image);
}

QImage Render(TEPanel& panel) {
  QImage image(panel.size(), QImage::Format_RGB32);
  // No texture pixel can be black, since its blue is 99, so a spot the panel leaves unpainted
  // can't pass for texture.
  image.fill(Qt::black);
  QPainter painter(&image);
  panel.Paint(painter);
  return image;
}

// At the left or top the start is minus the remainder of the offset: 10 % 7 gives -3. At the right
// or bottom that remainder is added to the area and rounded up to whole tiles: 40 + 3 = 43 needs 7
// tiles of 7, so x is 40 - 49 = -9.
TEST(EPanel, TileStart) {
  struct Case {
    TTileAlignMent align;
    QPoint offset;
    QSize area;
    QPoint start;
  };
  for (const Case& c :
       {Case{taTopLeft, {0, 0}, {50, 40}, {0, 0}}, Case{taTopLeft, {10, 12}, {40, 28}, {-3, -2}},
        Case{taTopRight, {10, 12}, {40, 28}, {40 - 7 * 7, -2}},  // a tile edge on the right edge
        Case{taTopRight, {0, 0}, {35, 28}, {0, 0}},              // the right edge falls on a tile edge
        Case{taBottomLeft, {10, 12}, {40, 28}, {-3, -2}},        // 28 + 2 is whole tiles already
        Case{taBottomLeft, {0, 11}, {40, 28}, {0, 28 - 5 * 6}}, Case{taBottomRight, {0, 0}, {50, 40}, {50 - 7 * 8, 0}}})
    EXPECT_EQ(TEPanel::TileStart(c.align, c.offset, c.area, 7, 5), c.start) << c.align;
}

TEST(EPanel, PanelsOfAFormContinueOneTexture) {
  // Declared first so that it is destroyed last: a Qt parent deletes the children it still has,
  // and these live on the stack.
  QWidget form;
  form.resize(60, 40);
  TEBackImage back(&form);
  back.SetPicture(Texture());
  TEPanel left(&form), right(&form);
  left.setGeometry(0, 0, 23, 40);
  right.setGeometry(23, 0, 37, 40);
  left.SetBackImage(&back);
  right.SetBackImage(&back);
  EXPECT_EQ(back.EPanels.size(), 2u);
  QPoint offset;
  QSize area;
  right.ReferenceArea(offset, area);
  EXPECT_EQ(offset, QPoint(23, 0));
  // The area is what remains of the form from the offset on, 60 - 23 = 37 wide. Here that equals
  // the panel's own size; the 52 x 31 case in the next test tells the two apart.
  EXPECT_EQ(area, QSize(37, 40));
  QImage texture = Texture().toImage();
  QImage a = Render(left), b = Render(right);
  EXPECT_EQ(a.pixel(22, 7), texture.pixel(22 % 7, 7 % 5));
  EXPECT_EQ(b.pixel(0, 7), texture.pixel(23 % 7, 7 % 5));  // the texture goes on across the seam

  // AbsoluteShow starts the texture at the panel's own corner.
  right.SetAbsoluteShow(true);
  EXPECT_EQ(Render(right).pixel(0, 0), texture.pixel(0, 0));
}

TEST(EPanel, PanelWhoseOwnerIsNoFormTilesFromItsOwnCorner) {
  QWidget form;
  form.resize(60, 40);
  QWidget holder(&form);
  holder.setGeometry(5, 5, 50, 30);
  TEPanel panel(&holder);
  panel.setGeometry(3, 4, 20, 20);
  panel.Owner = &holder;  // a plain control, not a form
  QPoint offset;
  QSize area;
  panel.ReferenceArea(offset, area);
  EXPECT_EQ(offset, QPoint(0, 0));
  EXPECT_EQ(area, QSize(20, 20));
  panel.Owner = nullptr;  // its window then
  panel.ReferenceArea(offset, area);
  // Positions add up through the holder: 5 + 3 = 8 and 5 + 4 = 9, which leaves 60 - 8 = 52 by 40 -
  // 9 = 31 of the form.
  EXPECT_EQ(offset, QPoint(8, 9));
  EXPECT_EQ(area, QSize(52, 31));
}

TEST(EPanel, ListsStayConsistentWhicheverGoesFirst) {
  auto back = std::make_unique<TEBackImage>();
  back->SetPicture(Texture());
  auto first = std::make_unique<TEPanel>();
  auto second = std::make_unique<TEPanel>();
  first->SetBackImage(back.get());
  first->SetBackImage(back.get());  // listed once
  second->SetBackImage(back.get());
  EXPECT_EQ(back->EPanels.size(), 2u);
  first.reset();
  // Stops the test here on a wrong size, because the next line indexes the list.
  ASSERT_EQ(back->EPanels.size(), 1u);
  EXPECT_EQ(back->EPanels[0], second.get());
  back->SetPicture(Texture());  // the change reaches only listed panels
  back.reset();
  EXPECT_EQ(second->BackImage(), nullptr);
  // Without an image the panel paints as a plain panel.
  second->resize(10, 10);
  EXPECT_EQ(QColor(Render(*second).pixel(5, 5)), second->palette().color(QPalette::Window));
}

TEST(EPanel, EmptyPictureLeavesThePlainLook) {
  TEBackImage back;
  TEPanel panel;
  panel.resize(10, 10);
  panel.SetBackImage(&back);
  EXPECT_EQ(QColor(Render(panel).pixel(5, 5)), panel.palette().color(QPalette::Window));
  back.SetPicture(Texture());
  // The picture arrives after the panel was attached and is still picked up. Row 5 is the first
  // row of the second tile, hence y = 5 % 5 = 0.
  EXPECT_EQ(Render(panel).pixel(5, 5), Texture().toImage().pixel(5, 0));
}

TEST(MouseAwareControls, EnterAndExit) {
  std::vector<std::string> seen;
  TMVPanel panel;
  TMVPaintBox box;
  TEPanel epanel;
  panel.OnMouseEnter = [&](QObject* s) { seen.push_back(s == &panel ? "panel in" : "?"); };
  panel.OnMouseExit = [&](QObject* s) { seen.push_back(s == &panel ? "panel out" : "?"); };
  box.OnMouseEnter = [&](QObject* s) { seen.push_back(s == &box ? "box in" : "?"); };
  box.OnMouseExit = [&](QObject* s) { seen.push_back(s == &box ? "box out" : "?"); };
  epanel.onMouseenter = [&](QObject*) { seen.push_back("epanel in"); };
  epanel.onMouseleave = [&](QObject*) { seen.push_back("epanel out"); };
  for (QWidget* w : std::initializer_list<QWidget*>{&panel, &box, &epanel}) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    // sendEvent delivers before it returns, so events on the stack will do and the handlers run in
    // loop order.
    QCoreApplication::sendEvent(w, &enter);
    QCoreApplication::sendEvent(w, &leave);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"panel in", "panel out", "box in", "box out", "epanel in", "epanel out"}));
}

TEST(MouseAwareControls, HeaderPublishesItsMouseEvents) {
  TMVHeader header;
  header.SetSections({"Name", "Size"});
  header.resize(200, 20);
  EXPECT_EQ(header.Sections(), (std::vector<std::string>{"Name", "Size"}));
  EXPECT_TRUE(header.testAttribute(Qt::WA_OpaquePaintEvent));
  std::vector<std::string> seen;
  header.OnMouseDown = [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    seen.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  header.OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { seen.push_back("up"); };
  header.OnClick = [&](QObject*) { seen.push_back("click"); };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 5), QPointF(30, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 5), QPointF(30, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // The viewport is the child widget that receives a scroll area's mouse input, so the events go
  // there and not to the header itself.
  QCoreApplication::sendEvent(header.viewport(), &press);
  QCoreApplication::sendEvent(header.viewport(), &release);
  // Qt::LeftButton has the value 1. The click is reported after the release handler, not before
  // it.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 1 30,5", "up", "click"}));
}

}  // namespace
}  // namespace brm
