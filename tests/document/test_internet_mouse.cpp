// The Internet tab through the document's mouse surface: the line tool cuts the slice under the
// pointer, the pointer shows the resize cursor near an edge, moves the cut it is pressed on and
// selects the map area under its release.
#include <gtest/gtest.h>

#include <QImage>

#include "painting_fixture.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

TRect SliceBox(const TSliceNode* n) { return {n->X1, n->Y1, n->X2, n->Y2}; }

struct InternetDoc : PaintDoc {
  InternetDoc() : PaintDoc(300, 120) { form->SetTabIndex(tabInternet); }
  void Click(int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton) {
    Down(x, y, b);
    Up(x, y, b);
  }
};

TEST(InternetMouse, TheLineToolCutsTheSliceUnderThePointerInTheChosenDirection) {
  struct Case {
    bool vertical;
    Qt::MouseButton button;
    TRect first, second;
  };
  const Case cases[] = {
      {true, Qt::LeftButton, {0, 0, 100, 119}, {100, 0, 299, 119}},
      {false, Qt::LeftButton, {0, 0, 299, 60}, {0, 60, 299, 119}},
      {true, Qt::RightButton, {0, 0, 299, 60}, {0, 60, 299, 119}},  // the right button turns it
      {false, Qt::RightButton, {0, 0, 100, 119}, {100, 0, 299, 119}},
  };
  for (const Case& c : cases) {
    InternetDoc d;
    ASSERT_TRUE(d.host.ToolButtonDown(tiLine));
    d.painting.Buttons["VertBtn"] = c.vertical;
    d.painting.Buttons["HorzBtn"] = !c.vertical;
    d.Click(100, 60, c.button);
    const TSliceNode* root = d.form->SliceRoot.get();
    ASSERT_NE(root->FirstChild, nullptr);
    EXPECT_EQ(SliceBox(root->FirstChild.get()), c.first);
    EXPECT_EQ(SliceBox(root->SecondChild.get()), c.second);
    EXPECT_EQ(d.form->CurrentSlice, nullptr);
    EXPECT_FALSE(d.form->Modified);
  }
}

// A press of the line tool picks the slice under it and spans the preview line across that slice:
// top to bottom for a cut down, left to right for a cut across. A press on a cut picks nothing,
// and the line stays at the point.
TEST(InternetMouse, ALinePressSpansThePreviewAcrossTheSliceUnderIt) {
  struct Case {
    bool vertical;
    TPoint at, start, last;
  };
  // The picture is first cut down at x 100: halves (0, 0)-(100, 119) and (100, 0)-(299, 119).
  const Case cases[] = {
      {true, {200, 60}, {200, 0}, {200, 119}}, {false, {200, 60}, {100, 60}, {299, 60}},
      {true, {40, 30}, {40, 0}, {40, 119}},    {false, {40, 30}, {0, 30}, {100, 30}},
      {true, {100, 60}, {100, 60}, {100, 60}}, {false, {100, 60}, {100, 60}, {100, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.vertical ? "down " : "across ") << c.at.X << "," << c.at.Y);
    InternetDoc d;
    d.painting.Buttons["VertBtn"] = true;
    d.Click(100, 60);
    ASSERT_EQ(d.form->CurrentSlice, nullptr);
    d.painting.Buttons["VertBtn"] = c.vertical;
    d.painting.Buttons["HorzBtn"] = !c.vertical;
    d.Down(c.at.X, c.at.Y);
    EXPECT_EQ(d.form->StartPoint, c.start);
    EXPECT_EQ(d.form->LastPoint, c.last);
    const TSliceNode* root = d.form->SliceRoot.get();
    const bool onCut = c.at.X == 100;
    EXPECT_EQ(d.form->CurrentSlice, onCut ? nullptr : c.at.X < 100 ? root->FirstChild.get() : root->SecondChild.get());
    EXPECT_FALSE(d.form->Modified);
  }
}

TEST(InternetMouse, TheSurfaceShowsTheCutsOverThePicture) {
  InternetDoc d;
  d.painting.Buttons["VertBtn"] = true;
  d.Click(100, 60);
  d.form->PaintBox1->resize(300, 120);
  QImage img(300, 120, QImage::Format_RGB32);
  img.fill(qRgb(0, 128, 0));
  d.form->PaintBox1->render(&img);
  int32_t marked = 0;
  for (int32_t y = 5; y < 115; ++y) marked += img.pixel(100, y) != qRgb(0, 128, 0);
  EXPECT_EQ(marked, 110);
  EXPECT_EQ(img.pixel(150, 60), qRgb(0, 128, 0));
}

TEST(InternetMouse, ThePointerShowsTheResizeCursorNearAnEdgeOnly) {
  InternetDoc d;
  d.Click(100, 60);  // across at y 60
  d.Tool(tiPointer, 0);
  struct Case {
    TPoint at;
    TCursor cursor;
  };
  for (const Case c : {Case{{297, 30}, crSizeWE}, Case{{150, 117}, crSizeNS}, Case{{150, 62}, crSizeNS},
                       Case{{150, 30}, crDefault}, Case{{294, 30}, crDefault}}) {
    d.Move(c.at.X, c.at.Y);
    EXPECT_EQ(d.form->PaintBox1Cursor, c.cursor) << c.at.X << "," << c.at.Y;
  }
}

TEST(InternetMouse, APressOnACutMovesItToTheRelease) {
  InternetDoc d;
  d.Click(100, 60);  // across at y 60
  const TSliceNode* root = d.form->SliceRoot.get();
  // The upper half cut down at x 150: its edges on y 60 go with the cut.
  d.painting.Buttons["VertBtn"] = true;
  d.Click(150, 30);
  d.Tool(tiPointer, 0);
  d.Move(200, 63);
  ASSERT_EQ(d.form->PaintBox1Cursor, crSizeNS);
  d.Down(200, 63);
  EXPECT_EQ(d.form->CurrentSlice, root->FirstChild.get());
  d.Up(200, 90);
  EXPECT_EQ(root->FirstChild->Y2, 90);
  EXPECT_EQ(root->SecondChild->Y1, 90);
  EXPECT_EQ(root->FirstChild->FirstChild->Y2, 90);
  EXPECT_EQ(root->FirstChild->SecondChild->Y2, 90);
  // Released past the picture's bottom, the cut stops inside it.
  d.Move(200, 92);
  d.Down(200, 92);
  d.Up(200, 400);
  EXPECT_EQ(root->FirstChild->Y2, 118);
  EXPECT_EQ(root->SecondChild->Y1, 118);
}

TEST(InternetMouse, APressExactlyOnACutKeepsThePickedSlice) {
  InternetDoc d;
  d.Click(100, 60);
  d.Tool(tiPointer, 0);
  d.Move(150, 30);  // away from every edge: the default cursor
  d.Click(150, 90);
  TSliceNode* lower = d.form->SliceRoot->SecondChild.get();
  EXPECT_EQ(d.form->CurrentSlice, lower);
  d.Down(150, 60);
  d.Up(150, 60);
  EXPECT_EQ(d.form->CurrentSlice, lower);
  EXPECT_EQ(lower->Y1, 60);
}

// Draws a map area linked to a page, then takes the pointer and selects the area by a press
// outside it released inside it.
TBitmapLayer* SelectLinkedArea(InternetDoc& d) {
  d.Tool(tiRectangle, 0);
  d.Down(10, 10);
  d.Move(60, 40);
  d.Up(60, 40);
  TBitmapLayer* area = d.TopObject();
  EXPECT_EQ(area->OwnTab, tabInternet);
  area->Text = "http://example.org/page.html";
  area->SetSelected(false);
  d.Tool(tiPointer, 0);
  d.Move(200, 100);
  d.Down(200, 100);
  d.Up(30, 25);
  return area;
}

TEST(InternetMouse, AReleaseOverAMapAreaSelectsItAndShowsItsLink) {
  InternetDoc d;
  TBitmapLayer* area = SelectLinkedArea(d);
  EXPECT_TRUE(area->Selected());
  EXPECT_EQ(d.host.Url, "http://example.org/page.html");
  EXPECT_TRUE(d.host.UrlControlsVisible);
  EXPECT_FALSE(d.form->PaintBox1->isVisibleTo(d.form.get()));
  // A release over no area hides the link and keeps the selection.
  d.Down(200, 100);
  d.Up(200, 100);
  EXPECT_FALSE(d.host.UrlControlsVisible);
  EXPECT_TRUE(area->Selected());
}

// Once an area is selected the mouse surface is put away; a click on the view away from every
// area deselects the areas, hides the link and gives the surface back.
TEST(InternetMouse, AClickOnTheViewAwayFromTheAreasGivesTheSurfaceBack) {
  InternetDoc d;
  d.form->resize(500, 300);
  d.form->show();
  TBitmapLayer* area = SelectLinkedArea(d);
  ASSERT_TRUE(area->Selected());
  ASSERT_FALSE(d.form->PaintBox1->isVisibleTo(d.form.get()));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(200, 100), QPointF(200, 100), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(d.form->ImgView321, &e);
  }
  EXPECT_FALSE(area->Selected());
  EXPECT_FALSE(d.host.UrlControlsVisible);
  EXPECT_TRUE(d.form->PaintBox1->isVisibleTo(d.form.get()));
}

}  // namespace
}  // namespace brm
