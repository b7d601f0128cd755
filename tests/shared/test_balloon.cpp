#include "shared/dialogs/balloon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include "common/test_util.h"
#include "platform/canvas.h"
#include "platform/registry_store.h"

namespace brm {
namespace {

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override { TRegistryStore::Instance().SetLocation(temp_ / "registry"); }
  // Back to the run's own file while this one's folder still exists: a later write would make
  // the removed folder again.
  void TearDown() override { TRegistryStore::Instance().SetLocation(TRegistryStore::DefaultLocation()); }
  void SetColours(const std::string& pen, const std::string& back) {
    HKEY key = 0;
    ASSERT_EQ(TRegistryStore::Instance().CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane", key), ERROR_SUCCESS);
    if (!pen.empty()) TRegistryStore::Instance().SetString(key, "BalloonPen", pen);
    if (!back.empty()) TRegistryStore::Instance().SetString(key, "BalloonBknd", back);
    TRegistryStore::Instance().CloseKey(key);
  }
  static QImage Render(TBalloon& balloon) {
    QImage image(balloon.size(), QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    balloon.PaintBalloon(painter);
    return image;
  }
  test::TTempDir temp_;
  QWidget parent_;
};

TEST_F(BalloonTest, ValuesOfANewBalloon) {
  TBalloon balloon(&parent_);
  EXPECT_EQ(balloon.size(), QSize(65, 17));
  EXPECT_EQ(balloon.CornerSize(), 16);
  EXPECT_EQ(balloon.XOffset(), 5);
  EXPECT_EQ(balloon.YOffset(), 3);
  EXPECT_EQ(balloon.StemPos(), spLeft);
  EXPECT_EQ(balloon.StemSize(), 12);
  EXPECT_EQ(balloon.StemWidth(), 4);
  EXPECT_EQ(balloon.StemOffset(), 0);
  EXPECT_EQ(balloon.Alignment(), taLeftJustify);
  EXPECT_FALSE(balloon.ShowAccelChar());
  EXPECT_EQ(balloon.PenColor(), 0);
  EXPECT_EQ(balloon.BackgroundColor(), 16777215);
  EXPECT_EQ(balloon.LastTextHeight(), 0);
}

TEST_F(BalloonTest, ColoursFromTheSettings) {
  struct Case {
    std::string pen, back;
    TColor penColor, backColor;
  };
  for (const Case& c : {Case{"0xFF", "0x00FFFF", 0xFF, 0x00FFFF}, Case{"255", "abc", 255, 0xFFFFFF},
                        Case{"0X0000ff", "16711680", 0xFF, 0xFF0000}}) {
    SetColours(c.pen, c.back);
    TBalloon balloon(&parent_);
    EXPECT_EQ(balloon.PenColor(), c.penColor) << c.pen;
    EXPECT_EQ(balloon.BackgroundColor(), c.backColor) << c.back;
  }
  // Yellow fill inside the body.
  SetColours("0", "0x00FFFF");
  TBalloon balloon(&parent_);
  balloon.resize(120, 60);
  QImage image = Render(balloon);
  EXPECT_EQ(image.pixel(60, 30), qRgb(255, 255, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(128, 128, 128));  // outside the body and stem: untouched

  // A colour stored as a number rather than as text: the defaults hold.
  HKEY key = 0;
  TRegistryStore::Instance().CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane", key);
  TRegistryStore::Instance().SetInteger(key, "BalloonBknd", 0x123456);
  TRegistryStore::Instance().CloseKey(key);
  TBalloon fallback(&parent_);
  EXPECT_EQ(fallback.BackgroundColor(), 16777215);
  EXPECT_EQ(fallback.PenColor(), 0);
}

TEST_F(BalloonTest, BodyAndStemForEverySide) {
  TBalloon balloon(&parent_);
  balloon.resize(100, 50);
  balloon.SetStemOffset(3);
  struct Case {
    TStemPos pos;
    QRect body;
    QPoint tip, base1, base2;
  };
  for (const Case& c : {Case{spLeft, QRect(QPoint(12, 0), QPoint(99, 49)), {0, 28}, {12, 24}, {12, 32}},
                        Case{spTop, QRect(QPoint(0, 12), QPoint(99, 49)), {53, 0}, {49, 12}, {57, 12}},
                        Case{spRight, QRect(QPoint(0, 0), QPoint(87, 49)), {100, 28}, {87, 24}, {87, 32}},
                        Case{spBottom, QRect(QPoint(0, 0), QPoint(99, 37)), {53, 49}, {49, 37}, {57, 37}}}) {
    balloon.SetStemPos(c.pos);
    QPoint tip, base1, base2;
    balloon.StemPoints(tip, base1, base2);
    EXPECT_EQ(balloon.BodyRect(), c.body) << c.pos;
    EXPECT_EQ(tip, c.tip) << c.pos;
    EXPECT_EQ(base1, c.base1) << c.pos;
    EXPECT_EQ(base2, c.base2) << c.pos;
  }
  // The stem is drawn: a pixel inside the left stem takes the fill, one beside it does not.
  balloon.SetStemPos(spLeft);
  balloon.SetStemOffset(0);
  QImage image = Render(balloon);
  EXPECT_EQ(image.pixel(8, 25), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(8, 10), qRgb(128, 128, 128));
  EXPECT_EQ(image.pixel(12, 25), qRgb(255, 255, 255));  // the base line is opened into the body
}

TEST_F(BalloonTest, MeasuringText) {
  TBalloon balloon(&parent_);
  balloon.resize(200, 100);
  balloon.SetCaption("something");
  balloon.SetCaption("");
  int oneLine = balloon.LastTextHeight();
  EXPECT_GT(oneLine, 0);  // an empty balloon still measures one line
  balloon.SetCaption("x");
  EXPECT_EQ(balloon.LastTextHeight(), oneLine);
  balloon.SetCaption("one\r\ntwo\rthree");
  EXPECT_EQ(balloon.LastTextHeight(), 3 * oneLine);

  // Without accelerator characters the ampersand is drawn; with them "&&" is one ampersand.
  QRect plain(0, 0, 200, 100), marked(0, 0, 200, 100), reference(0, 0, 200, 100);
  balloon.SetCaption("a&b");
  balloon.DoDrawText(plain, DT_CALCRECT);
  balloon.SetShowAccelChar(true);
  balloon.DoDrawText(marked, DT_CALCRECT);
  balloon.SetCaption("ab");
  balloon.DoDrawText(reference, DT_CALCRECT);
  EXPECT_GT(plain.width(), reference.width());
  EXPECT_EQ(marked.width(), reference.width());
  balloon.SetCaption("&");
  QRect lone(0, 0, 200, 100);
  EXPECT_EQ(balloon.DoDrawText(lone, DT_CALCRECT), oneLine);

  // Only the first 256 characters count.
  balloon.SetShowAccelChar(false);
  balloon.SetCaption(std::string(256, 'w') + "\nsecond line");
  QRect capped(0, 0, 100000, 100);
  EXPECT_EQ(balloon.DoDrawText(capped, DT_CALCRECT), oneLine);

  // The 256 characters are counted in the caption as given, each line break of CR LF as two:
  // 100 lines of "a" CR LF keep 85 whole lines and the "a" of the 86th.
  std::string crlf, lf;
  for (int i = 0; i < 100; ++i) crlf += "a\r\n";
  for (int i = 0; i < 85; ++i) lf += "a\n";
  lf += "a";
  balloon.SetCaption(lf);
  int expected = balloon.LastTextHeight();
  balloon.SetCaption(crlf);
  EXPECT_EQ(balloon.LastTextHeight(), expected);
}

// Whether any pixel of the area is dark (text in the pen colour on the white fill).
bool HasDarkPixel(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qRed(image.pixel(x, y)) < 128) return true;
  return false;
}

TEST_F(BalloonTest, TextIsDrawnInTheMeasuredRectangle) {
  // Text taller than the text rectangle runs on below it, to where the control clips it.
  TBalloon tall(&parent_);
  tall.resize(160, 100);
  tall.SetYOffset(20);  // text rectangle: rows 20 to 79
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "WWWW\n";
  tall.SetCaption(lines);
  QImage image = Render(tall);
  ASSERT_GT(tall.LastTextHeight(), 60);
  EXPECT_TRUE(HasDarkPixel(image, QRect(QPoint(17, 20), QPoint(60, 79))));
  EXPECT_TRUE(HasDarkPixel(image, QRect(QPoint(17, 80), QPoint(60, 97))));

  // Right-aligned lines line up on the right of the widest line, which starts at the left.
  TBalloon right(&parent_);
  right.resize(300, 60);
  right.SetAlignment(taRightJustify);
  right.SetCaption("i\nWWWWWW");
  QRect measured(0, 0, 1000, 100);
  right.DoDrawText(measured, DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT);
  image = Render(right);
  int textLeft = 12 + 5, textRight = textLeft + measured.width();
  EXPECT_TRUE(HasDarkPixel(image, QRect(QPoint(textLeft, 4), QPoint(textRight, 55))));
  EXPECT_FALSE(HasDarkPixel(image, QRect(QPoint(textRight + 2, 4), QPoint(300 - 5 - 2, 55))));
}

// The first and last rows of the area holding a dark pixel (-1 when none).
std::pair<int, int> DarkRows(const QImage& image, const QRect& area) {
  int first = -1, last = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    if (HasDarkPixel(image, QRect(area.left(), y, area.width(), 1))) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

// Text lower than its text rectangle is centred in it: its top is the rectangle's top plus half
// the rectangle's height less half the text's height (each half truncated), whatever the
// alignment, and the number of lines.
TEST_F(BalloonTest, ShortTextIsCentredVerticallyInTheTextRectangle) {
  struct Case {
    int height, yOffset;
    TAlignment alignment;
    const char* caption;
  } cases[] = {
      {100, 3, taLeftJustify, "Hello"}, {100, 3, taCenter, "Hello"},         {100, 3, taRightJustify, "Hello"},
      {61, 10, taLeftJustify, "Hello"}, {120, 3, taLeftJustify, "one\ntwo"}, {90, 7, taCenter, "one\ntwo\nthree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.yOffset << " " << int(c.alignment) << " " << c.caption);
    TBalloon balloon(&parent_);
    balloon.resize(200, c.height);
    balloon.SetYOffset(c.yOffset);
    balloon.SetAlignment(c.alignment);
    balloon.SetCaption(c.caption);
    const int h = balloon.LastTextHeight();
    const int areaTop = c.yOffset, areaHeight = c.height - 2 * c.yOffset;
    ASSERT_LT(h, areaHeight);
    // Where the ink of the text lies below the top of the rectangle it is drawn in.
    QImage reference(200, 200, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
      QPainter painter(&reference);
      QRect at(0, 0, 200, h);
      balloon.DoDrawText(at, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS, &painter);
    }
    const auto [inkTop, inkBottom] = DarkRows(reference, QRect(0, 0, 200, 200));
    ASSERT_GE(inkTop, 0);
    const int top = areaTop + areaHeight / 2 - h / 2;
    const QImage image = Render(balloon);
    const auto [first, last] = DarkRows(image, QRect(QPoint(17, c.yOffset), QPoint(190, c.height - c.yOffset - 1)));
    EXPECT_EQ(first, top + inkTop);
    EXPECT_EQ(last, top + inkBottom);
  }
}

TEST_F(BalloonTest, AcceleratorMovesTheFocus) {
  TBalloon balloon(&parent_);
  QLineEdit edit(&parent_);
  balloon.SetCaption("&Name");
  EXPECT_FALSE(balloon.DialogChar(QChar('n')));  // no focus control yet
  balloon.SetFocusControl(&edit);
  EXPECT_FALSE(balloon.DialogChar(QChar('n')));  // accelerators are off
  balloon.SetShowAccelChar(true);
  EXPECT_TRUE(balloon.DialogChar(QChar('n')));
  EXPECT_FALSE(balloon.DialogChar(QChar('x')));
  balloon.SetEnabled(false);
  EXPECT_FALSE(balloon.DialogChar(QChar('n')));
  balloon.SetEnabled(true);
  {
    QLineEdit temporary(&parent_);
    balloon.SetFocusControl(&temporary);
  }
  EXPECT_EQ(balloon.FocusControl(), nullptr);  // cleared when the control goes
}

}  // namespace
}  // namespace brm
