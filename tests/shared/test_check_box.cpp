#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "shared/controls/check_box.h"
#include "shared/controls/raised_label.h"

namespace brm {
namespace {

// Records the events of a check box in order.
struct TEventLog {
  explicit TEventLog(TSRCheckBox& box) {
    box.OnClick = [this](QObject*) { Events.push_back("click"); };
    box.OnChange = [this, &box](QObject*) { Events.push_back("change:" + std::to_string(int(box.State()))); };
    box.OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Events.push_back("down"); };
    box.OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Events.push_back("up"); };
  }
  std::vector<std::string> Take() {
    std::vector<std::string> e;
    e.swap(Events);
    return e;
  }
  std::vector<std::string> Events;
};

using Ev = std::vector<std::string>;

// The box as it paints itself on a black ground.
QImage Painted(TSRCheckBox& box) {
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  box.Paint(painter);
  painter.end();
  return image;
}

TEST(CheckBox, PressChecksAtOnceAndReleaseKeepsIt) {
  TSRCheckBox box;
  EXPECT_EQ(box.width(), 90);
  EXPECT_EQ(box.height(), 15);
  EXPECT_EQ(box.CheckSize(), 13);
  EXPECT_EQ(box.Spacing(), 4);
  TEventLog log(box);
  box.MouseDown(Qt::LeftButton, {}, 3, 3);
  EXPECT_EQ(box.State(), cbChecked);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(log.Take(), (Ev{"change:1", "click", "down"}));
  box.MouseUp(Qt::LeftButton, {}, 3, 3);
  EXPECT_EQ(box.State(), cbChecked);
  EXPECT_EQ(log.Take(), (Ev{"up"}));
  // The next press and release unchecks, on the release; a right button counts the same.
  box.MouseDown(Qt::RightButton, {}, 3, 3);
  EXPECT_EQ(box.State(), cbChecked);
  box.MouseUp(Qt::RightButton, {}, 3, 3);
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_EQ(log.Take(), (Ev{"down", "change:0", "click", "up"}));
  // A release without a press on the control does nothing but clear the press.
  box.MouseUp(Qt::LeftButton, {}, 3, 3);
  EXPECT_TRUE(log.Take().empty());
}

TEST(CheckBox, AllowGrayedCyclesCheckedGrayedUnchecked) {
  TSRCheckBox box;
  box.SetAllowGrayed(true);
  const TCheckBoxState expected[] = {cbChecked, cbGrayed, cbUnchecked, cbChecked};
  for (TCheckBoxState s : expected) {
    box.MouseDown(Qt::LeftButton, {}, 1, 1);
    box.MouseUp(Qt::LeftButton, {}, 1, 1);
    EXPECT_EQ(box.State(), s);
  }
  // Grayed keeps the Checked value it had.
  box.SetState(cbGrayed);
  EXPECT_TRUE(box.Checked());
  box.SetState(cbUnchecked);
  box.SetState(cbGrayed);
  EXPECT_FALSE(box.Checked());
  box.SetChecked(true);
  EXPECT_EQ(box.State(), cbChecked);
}

TEST(CheckBox, DisabledBoxFiresNothingButItsAcceleratorSteps) {
  TSRCheckBox box;
  box.SetCaption("&Show tips");
  TEventLog log(box);
  box.SetEnabled(false);
  box.MouseDown(Qt::LeftButton, {}, 1, 1);
  box.MouseUp(Qt::LeftButton, {}, 1, 1);
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_TRUE(box.DialogChar(QChar('s')));
  EXPECT_EQ(box.State(), cbChecked);
  EXPECT_EQ(log.Take(), (Ev{"change:1"}));  // no click while disabled
  box.SetEnabled(true);
  EXPECT_TRUE(box.DialogChar(QChar('S')));
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_EQ(log.Take(), (Ev{"change:0", "click"}));
  EXPECT_FALSE(box.DialogChar(QChar('h')));
}

TEST(CheckBox, AcceleratorLetter) {
  struct Case {
    const char* caption;
    char16_t key;  // 0: none
  } cases[] = {{"&Show", u'S'}, {"Sho&w", u'w'}, {"Show&", 0}, {"&", 0}, {"Show", 0}, {"a&b&c", u'b'}};
  for (const Case& c : cases) {
    const QChar got = CaptionAccelerator(c.caption);
    EXPECT_EQ(got.unicode(), c.key) << c.caption;
  }
}

TEST(CheckBox, AutoSizeFollowsCaptionAndBoxSits) {
  TSRCheckBox box;
  box.SetCaption("Stretch Image");
  EXPECT_EQ(box.width(), 90);  // no AutoSize
  box.SetAutoSize(true);
  const QFontMetrics m(box.Font());
  const int textWidth = m.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextSingleLine, "Stretch Image").width();
  EXPECT_EQ(box.width(), textWidth + 13 + 4 + 1);
  const int wide = box.width();
  box.SetSpacing(10);
  EXPECT_EQ(box.width(), wide + 6);
  box.resize(40, 21);
  EXPECT_EQ(box.BoxRect(), QRect(0, 4, 13, 13));
  box.SetAlignment(taRightJustify);
  EXPECT_EQ(box.BoxRect(), QRect(27, 4, 13, 13));
}

// The caption lies beside the box on the box's side: after the box and the spacing at the left,
// against the right edge short of the box at the right. A caption flowing to the wrong side of its
// area sits far from its box.
TEST(CheckBox, TheCaptionHugsItsBoxOnEitherSide) {
  struct Case {
    TLeftRight alignment;
    int32_t from, to;  // where the caption's ink may lie
  } cases[] = {{taLeftJustify, 13 + 4, 100}, {taRightJustify, 100, 200 - 13 - 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alignment));
    TSRCheckBox box;
    box.resize(200, 21);
    box.SetColor(0xFFFFFF);
    box.SetCaption("Mm");
    box.SetAlignment(c.alignment);
    const QImage image = Painted(box);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 200; ++x) {
      if (box.BoxRect().contains(x, box.BoxRect().top())) continue;
      for (int32_t y = 0; y < 21; ++y)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    }
    ASSERT_GE(first, 0) << "no caption drawn";
    EXPECT_GE(first, c.from);
    EXPECT_LT(last, c.to);
  }
}

TEST(CheckBox, TrafficLightColoursByState) {
  TSRCheckBox box;
  box.resize(40, 21);
  box.SetStyle(csTrafficLight);
  box.SetColor(0x336699);
  struct Case {
    TCheckBoxState state;
    QRgb centre;
  } cases[] = {{cbUnchecked, qRgb(0, 255, 0)}, {cbChecked, qRgb(255, 0, 0)}, {cbGrayed, qRgb(255, 255, 0)}};
  for (const Case& c : cases) {
    box.SetState(c.state);
    const QImage image = Painted(box);
    const QRect b = box.BoxRect();
    EXPECT_EQ(image.pixel(b.center()), c.centre) << c.state;
    EXPECT_EQ(image.pixel(30, 1), qRgb(0x99, 0x66, 0x33));  // the background colour
  }
}

// The diamond: highlight on its upper left and shadow on its lower right when unchecked, the
// other way round when checked or grayed, with the inner diamond black or grey.
TEST(CheckBox, DiamondEdgesAndCentreByState) {
  TSRCheckBox box;
  box.resize(40, 21);
  box.SetStyle(csDiamond);
  box.SetColor(0x336699);
  const QRgb light = QColorFromTColor(clBtnHighlightColor).rgb(), dark = QColorFromTColor(clBtnShadowColor).rgb();
  const QRgb back = qRgb(0x99, 0x66, 0x33);
  ASSERT_NE(light, dark);
  struct Case {
    TCheckBoxState state;
    QRgb upperLeft, lowerRight, centre;
  } cases[] = {{cbUnchecked, light, dark, back},
               {cbChecked, dark, light, qRgb(0, 0, 0)},
               {cbGrayed, dark, light, QColorFromTColor(clGrayColor).rgb()}};
  for (const Case& c : cases) {
    box.SetState(c.state);
    const QImage image = Painted(box);
    const QRect b = box.BoxRect();
    const int h = b.width() / 2;
    EXPECT_EQ(image.pixel(b.left() + 1, b.top() + h - 1), c.upperLeft) << c.state;
    EXPECT_EQ(image.pixel(b.left() + 1, b.top() + h + 1), c.upperLeft) << c.state;
    EXPECT_EQ(image.pixel(b.left() + b.width() - 2, b.top() + h + 1), c.lowerRight) << c.state;
    EXPECT_EQ(image.pixel(b.left() + b.width() - 2, b.top() + h - 1), c.lowerRight) << c.state;
    EXPECT_EQ(image.pixel(b.left() + h, b.top() + h), c.centre) << c.state;
  }
}

TEST(RaisedLabel, StyleSwapsOffsetAndButtonPresses) {
  TLabel3D label;
  EXPECT_EQ(label.Offset(), -1);
  EXPECT_EQ(label.LabelStyle(), lsRaised);
  label.SetLabelStyle(lsLowered);
  EXPECT_EQ(label.Offset(), 1);
  label.SetLabelStyle(lsLowered);  // unchanged: no second swap
  EXPECT_EQ(label.Offset(), 1);
  label.SetLabelStyle(lsRaised);
  EXPECT_EQ(label.Offset(), -1);

  label.SetLabelStyle(lsLowered);
  label.SetAsButton(true);  // switching it on raises first
  EXPECT_EQ(label.LabelStyle(), lsRaised);
  label.resize(50, 20);
  int clicks = 0, downs = 0;
  label.OnClick = [&](QObject*) { ++clicks; };
  label.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  label.MouseDown(Qt::LeftButton, Qt::LeftButton, {}, 5, 5);
  EXPECT_EQ(label.LabelStyle(), lsLowered);
  label.MouseMove(Qt::LeftButton, {}, 60, 5);
  EXPECT_EQ(label.LabelStyle(), lsRaised);
  label.MouseMove(Qt::LeftButton, {}, 50, 20);  // the edge counts as inside
  EXPECT_EQ(label.LabelStyle(), lsLowered);
  label.MouseMove(Qt::LeftButton | Qt::RightButton, {}, 60, 5);  // not exactly the left button
  EXPECT_EQ(label.LabelStyle(), lsLowered);
  label.MouseUp(Qt::LeftButton, {}, 10, 10);
  EXPECT_EQ(label.LabelStyle(), lsRaised);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 0);  // as a button the mouse events are not fired
  label.SetAsButton(false);
  label.MouseDown(Qt::RightButton, Qt::RightButton, {}, 5, 5);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(label.LabelStyle(), lsRaised);
}

// As a button, a move with the left button held lowers the label while the point is inside its
// client area, edges included, and raises it outside; a release inside raises it.
TEST(RaisedLabel, TheClientAreaWithItsEdgesCountsAsInside) {
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, true},    {50, 20, true},  {0, 20, true},   {50, 0, true},   {25, 10, true},
                        {-1, 10, false}, {25, -1, false}, {51, 10, false}, {25, 21, false}, {-1, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    TLabel3D label;
    label.SetAsButton(true);
    label.resize(50, 20);
    label.MouseDown(Qt::LeftButton, Qt::LeftButton, {}, 5, 5);
    label.MouseMove(Qt::LeftButton, {}, 100, 100);
    ASSERT_EQ(label.LabelStyle(), lsRaised);
    label.MouseMove(Qt::LeftButton, {}, c.x, c.y);
    EXPECT_EQ(label.LabelStyle(), c.inside ? lsLowered : lsRaised);
    // A release: only inside does it raise the pressed label.
    label.MouseMove(Qt::LeftButton, {}, 5, 5);
    ASSERT_EQ(label.LabelStyle(), lsLowered);
    label.MouseUp(Qt::LeftButton, {}, c.x, c.y);
    EXPECT_EQ(label.LabelStyle(), c.inside ? lsRaised : lsLowered);
  }
}

// Paints the label on a mid-grey ground and checks where its copies lie: every light pixel sits
// at (dx, dy) from a caption pixel and every dark one at (-dx, -dy). Returns the light pixels.
int CheckCopies(TLabel3D& label, int dx, int dy) {
  QImage image(label.size(), QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  QPainter painter(&image);
  label.Paint(painter);
  painter.end();
  const QRgb caption = qRgb(0, 0, 255), light = qRgb(255, 255, 255), dark = qRgb(0, 0, 0);
  int lights = 0, darks = 0;
  for (int y = 1; y + 1 < image.height(); ++y)
    for (int x = 1; x + 1 < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (p == light) {
        ++lights;
        EXPECT_EQ(image.pixel(x - dx, y - dy), caption) << x << "," << y;
      } else if (p == dark) {
        ++darks;
        EXPECT_EQ(image.pixel(x + dx, y + dy), caption) << x << "," << y;
      }
    }
  EXPECT_EQ(lights, darks);
  return lights;
}

TEST(RaisedLabel, CopiesLieOnTheirSides) {
  TLabel3D label;
  QFont font("Liberation Sans");
  font.setPixelSize(20);
  font.setStyleStrategy(QFont::NoAntialias);
  label.setFont(font);
  label.SetCaption("IIII");
  label.SetFontColor(0xFF0000);  // blue
  // Raised: the light copy one pixel right and below, the dark one left and above.
  EXPECT_GT(CheckCopies(label, 1, 1), 10);
  // Lowered: the other way round.
  label.SetLabelStyle(lsLowered);
  EXPECT_GT(CheckCopies(label, -1, -1), 10);
  label.SetOffset(0);
  EXPECT_EQ(CheckCopies(label, 0, 0), 0);
}

// A font given to the box is copied and sizes an auto-sized box; its own font changes nothing.
TEST(CheckBox, AGivenFontIsCopiedAndSizesTheBox) {
  TSRCheckBox box;
  box.SetCaption("Stretch Image");
  box.SetAutoSize(true);
  const int before = box.width(), beforeHeight = box.height();
  QFont big = box.Font();
  big.setPixelSize(40);
  box.SetFont(big);
  EXPECT_EQ(box.Font(), big);
  const QFontMetrics m(big);
  const int textWidth = m.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextSingleLine, "Stretch Image").width();
  EXPECT_EQ(box.width(), textWidth + 13 + 4 + 1);
  EXPECT_GT(box.width(), before);
  EXPECT_GT(box.height(), beforeHeight);
  const int wide = box.width();
  box.SetFont(box.Font());
  EXPECT_EQ(box.width(), wide);
  EXPECT_EQ(box.Font(), big);
}

}  // namespace
}  // namespace brm
