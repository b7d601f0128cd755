#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <set>
#include <vector>

#include "codecs/skin_data.h"
#include "help_recorder.h"
#include "platform/alerts.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/check_box.h"
#include "shared/dialogs/about_box.h"
#include "shared/dialogs/avi_speed_dialog.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/dialogs/info_dialog.h"
#include "shared/dialogs/media_dialog.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/dialogs/tips_dialog.h"
#include "test_services.h"
#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {
namespace {

TEST(TipsDialog, StepsWrapBothWaysAndRepaintThePicture) {
  test::THelpRecorder help;
  test::TTestServices services;
  services.Memo = 0x203040;  // red 0x40, green 0x30, blue 0x20
  TTipform form;
  EXPECT_EQ(form.TipIndex, 0);
  EXPECT_EQ(form.ListBox1->count(), TipCount);
  EXPECT_EQ(form.spSkinMemo1->toPlainText(), form.ListBox1->item(0)->text());
  EXPECT_EQ(form.Image2->Picture().size(), QSize(134, 93));
  form.QelBitBtn2->click();  // "Last Tip" on the first tip
  EXPECT_EQ(form.TipIndex, 15);
  EXPECT_EQ(form.spSkinMemo1->toPlainText(), form.ListBox1->item(15)->text());
  form.BitBtn4->click();  // "Next Tip" on the last tip
  EXPECT_EQ(form.TipIndex, 0);
  form.BitBtn4->click();
  EXPECT_EQ(form.TipIndex, 1);
  // Escape steps back as well and leaves the dialog open.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &escape);
  EXPECT_EQ(form.TipIndex, 0);
  EXPECT_EQ(form.result(), 0);

  // The picture area holds the tip's picture over the memo colour, with nothing of the one before.
  for (int step = 0; step < 3; ++step) {
    form.BitBtn4->click();
    const QImage shown = form.Image2->Picture();
    const QImage& tip = form.ImageList1[size_t(form.TipIndex)];
    ASSERT_EQ(shown.size(), QSize(134, 93));
    for (int y = 0; y < 93; ++y)
      for (int x = 0; x < 134; ++x) {
        const QRgb t = tip.pixel(x, y);
        if (qAlpha(t) == 0) {
          ASSERT_EQ(shown.pixel(x, y), qRgb(0x40, 0x30, 0x20)) << x << "," << y;
        } else if (qAlpha(t) == 255) {
          ASSERT_EQ(shown.pixel(x, y), t) << x << "," << y;
        }
      }
  }
  form.QelBitBtn3->click();
  EXPECT_EQ(help.Topics, std::vector<int32_t>{3300});
  EXPECT_EQ(form.QelBitBtn2->text(), "Last Tip");
  EXPECT_TRUE(form.spSkinButton1->isHidden());
}

// "Next Tip" walks through every tip in turn, wrapping to the first only past the last one, and
// "Last Tip" walks back the same way; the memo shows the tip of each step.
TEST(TipsDialog, NextAndLastVisitEveryTipInTurn) {
  test::TTestServices services;
  TTipform form;
  for (int step = 1; step <= TipCount; ++step) {
    form.BitBtn4->click();
    const int tip = step % TipCount;
    ASSERT_EQ(form.TipIndex, tip) << "after " << step << " steps forward";
    EXPECT_EQ(form.spSkinMemo1->toPlainText(), form.ListBox1->item(tip)->text());
  }
  for (int step = 1; step <= TipCount; ++step) {
    form.QelBitBtn2->click();
    const int tip = (TipCount - step) % TipCount;
    ASSERT_EQ(form.TipIndex, tip) << "after " << step << " steps back";
    EXPECT_EQ(form.spSkinMemo1->toPlainText(), form.ListBox1->item(tip)->text());
  }
}

// The left area is one column: the bulb, the tip's memo and "Show Tips at Startup" share its left
// edge, the memo and the picture panel stand side by side at one height, both 180 x 145, the check
// box below them and the buttons' column to their right, all inside the 518 x 262 client.
TEST(TipsDialog, TheLeftAreaStandsInOneColumnBesideThePicture) {
  test::TTestServices services;
  TTipform form;
  const QRect client(0, 0, 518, 262);
  EXPECT_EQ(form.size(), client.size());
  const QRect bulb = form.Image1->geometry(), memo = form.spSkinMemo1->geometry(),
              panel = form.spSkinPanel1->geometry(), box = form.spSkinCheckRadioBox1->geometry();
  EXPECT_EQ(bulb.size(), QSize(33, 33));
  EXPECT_EQ(memo.size(), QSize(180, 145));
  EXPECT_EQ(panel.size(), QSize(180, 145));
  EXPECT_EQ(form.Image2->size(), QSize(141, 105));
  EXPECT_TRUE(QRect(QPoint(0, 0), panel.size()).contains(form.Image2->geometry()));
  EXPECT_EQ(bulb.left(), memo.left());
  EXPECT_EQ(box.left(), memo.left());
  EXPECT_EQ(panel.top(), memo.top());
  EXPECT_GT(panel.left(), memo.right());
  EXPECT_GT(memo.top(), bulb.bottom());
  EXPECT_GT(box.top(), memo.bottom());
  EXPECT_EQ(form.spSkinCheckRadioBox1->Caption(), "Show Tips at Startup");
  for (const QRect& r : {bulb, memo, panel, box}) EXPECT_TRUE(client.contains(r));
  for (QWidget* button : {static_cast<QWidget*>(form.BitBtn4), static_cast<QWidget*>(form.QelBitBtn2),
                          static_cast<QWidget*>(form.QelBitBtn1), static_cast<QWidget*>(form.QelBitBtn3)}) {
    EXPECT_GT(button->geometry().left(), panel.right());
    EXPECT_TRUE(client.contains(button->geometry()));
  }
}

// Every tip has a picture of its own: drawn on a clear ground, spread over the picture area
// rather than a spot in it, in more than a flat colour or two, and no two tips with the same one.
TEST(TipsDialog, EachTipHasItsOwnDrawnPicture) {
  TTipform form;
  ASSERT_EQ(form.ImageList1.size(), size_t(TipCount));
  for (int tip = 0; tip < TipCount; ++tip) {
    const QImage& picture = form.ImageList1[size_t(tip)];
    ASSERT_EQ(picture.size(), QSize(134, 93)) << tip;
    QRect drawn;
    int clear = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        if (qAlpha(pixel) == 0) ++clear;
        if (qAlpha(pixel) == 255) {
          drawn |= QRect(x, y, 1, 1);
          colours.insert(pixel);
        }
      }
    EXPECT_GT(clear, 0) << tip;
    EXPECT_GE(drawn.width(), 134 / 2) << tip;
    EXPECT_GE(drawn.height(), 93 / 2) << tip;
    EXPECT_GE(colours.size(), 4u) << tip;
    for (int other = 0; other < tip; ++other) EXPECT_NE(picture, form.ImageList1[size_t(other)]) << other << " " << tip;
  }
}

// The magnifier tip: the lens shows the dotted pixels beside it seen large, so its filled cells
// have the colours of the small dots (grey, and red for the one it is centred on), with the
// lens's paper between them.
TEST(TipsDialog, TheMagnifiersLensShowsTheDotsInTheirOwnColours) {
  TTipform form;
  ASSERT_GT(form.ImageList1.size(), 12u);
  const QImage& picture = form.ImageList1[12];
  const QRgb dot = picture.pixel(8, 54), redDot = picture.pixel(24, 66);
  ASSERT_EQ(qAlpha(dot), 255);
  ASSERT_NE(dot, redDot);
  EXPECT_EQ(picture.pixel(9, 55), dot);  // a dot is 2 x 2
  // Cells of the lens 10 pixels wide about its centre (66, 38), read in their middles.
  EXPECT_EQ(picture.pixel(66, 38), redDot);
  for (const QPoint cell : {QPoint(-1, -1), QPoint(1, 1)})
    EXPECT_EQ(picture.pixel(66 + cell.x() * 10, 38 + cell.y() * 10), dot) << cell.x() << "," << cell.y();
  for (const QPoint cell : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0)}) {
    const QRgb paper = picture.pixel(66 + cell.x() * 10, 38 + cell.y() * 10);
    EXPECT_NE(paper, dot) << cell.x() << "," << cell.y();
    EXPECT_NE(paper, redDot) << cell.x() << "," << cell.y();
  }
}

// The pictures of the layers palette (renaming a layer, and a layer's pop-up menu) show each
// layer row with its thumbnail inset alike from the row's top, bottom and left edges: as much of
// the row shows above the thumbnail as below it and to its left.
TEST(TipsDialog, LayerRowThumbnailsAreInsetAlikeOnThreeSides) {
  TTipform form;
  ASSERT_EQ(form.ImageList1.size(), size_t(TipCount));
  const QRgb thumbs[] = {qRgb(45, 115, 205), qRgb(245, 200, 55), qRgb(60, 160, 75)};
  for (const int tip : {2, 15}) {
    const QImage& picture = form.ImageList1[size_t(tip)];
    const auto is = [&](QPoint p, QRgb colour) {
      return picture.rect().contains(p) && (picture.pixel(p) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    };
    // The row's own colour: paper, or the highlight of the selected row.
    const auto background = [&](QPoint p) { return is(p, qRgb(250, 250, 245)) || is(p, qRgb(50, 100, 190)); };
    // From the thumbnail's edge outwards: past its outline (a blended pixel or two), the run of
    // the row's colour up to the row's edge line.
    const auto gap = [&](QPoint p, QPoint step) {
      for (int skipped = 0; skipped < 2 && !background(p); ++skipped) p += step;
      int run = 0;
      for (; background(p); p += step) ++run;
      return run;
    };
    for (const QRgb thumb : thumbs) {
      SCOPED_TRACE(testing::Message() << "tip " << tip << " thumbnail " << std::hex << thumb);
      // The thumbnail's fill: its extent along the row and column through its middle.
      QRect fill;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (is({x, y}, thumb)) fill |= QRect(x, y, 1, 1);
      ASSERT_GT(fill.height(), 8);
      ASSERT_EQ(fill.width(), fill.height());  // a square
      const QPoint middle = fill.center();
      const int above = gap({middle.x(), fill.top() - 1}, {0, -1});
      const int below = gap({middle.x(), fill.bottom() + 1}, {0, 1});
      const int left = gap({fill.left() - 1, middle.y()}, {-1, 0});
      EXPECT_GT(above, 0);
      EXPECT_EQ(below, above);
      EXPECT_EQ(left, above);
    }
  }
}

// The album picture's play button is a round disc: of the patches of its green, the one around
// the white play mark is as wide as it is high.
TEST(TipsDialog, TheAlbumsPlayButtonIsRound) {
  TTipform form;
  ASSERT_GT(form.ImageList1.size(), 13u);
  const QImage& picture = form.ImageList1[13];
  const QRgb green = qRgb(60, 160, 75) & 0xFFFFFFu;
  const auto isGreen = [&](QPoint p) { return picture.rect().contains(p) && (picture.pixel(p) & 0xFFFFFFu) == green; };
  std::vector<bool> seen(size_t(picture.width() * picture.height()), false);
  int buttons = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      if (!isGreen({x, y}) || seen[size_t(y * picture.width() + x)]) continue;
      // One patch: the green pixels reached side by side from this one.
      QRect patch;
      std::vector<QPoint> open{{x, y}};
      seen[size_t(y * picture.width() + x)] = true;
      while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        patch |= QRect(p, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + step;
          if (isGreen(q) && !seen[size_t(q.y() * picture.width() + q.x())]) {
            seen[size_t(q.y() * picture.width() + q.x())] = true;
            open.push_back(q);
          }
        }
      }
      if ((picture.pixel(patch.center()) & 0xFFFFFFu) != 0xFFFFFFu) continue;  // no play mark inside
      ++buttons;
      EXPECT_GT(patch.width(), 20);
      EXPECT_EQ(patch.width(), patch.height());
    }
  EXPECT_EQ(buttons, 1);
}

TEST(PreviewDialog, StretchFitsAndOkKeepsItsGap) {
  Tjpgform form;
  EXPECT_EQ(form.windowTitle(), "Preview");
  EXPECT_EQ(form.minimumSize(), QSize(250, 220));
  QImage picture(600, 400, QImage::Format_ARGB32);
  picture.fill(qRgba(10, 20, 30, 0));
  form.SetPicture(picture);
  EXPECT_EQ(form.ImageEnView1->Bitmap()->Width(), 600);
  EXPECT_EQ(form.ImageEnView1->Bitmap()->GetPixelS(5, 5) >> 24, 255u);  // shown as a 24-bit picture
  form.CheckBox1->MouseDown(Qt::LeftButton, {}, 2, 2);
  EXPECT_EQ(form.ImageEnView1->ScaleMode(), smResize);
  form.CheckBox1->MouseUp(Qt::LeftButton, {}, 2, 2);
  form.CheckBox1->MouseDown(Qt::LeftButton, {}, 2, 2);
  form.CheckBox1->MouseUp(Qt::LeftButton, {}, 2, 2);
  EXPECT_FALSE(form.CheckBox1->Checked());
  EXPECT_EQ(form.ImageEnView1->ScaleMode(), smScale);
  EXPECT_EQ(form.ImageEnView1->Scale(), 1.0f);
  for (QSize size : {QSize(380, 381), QSize(500, 300), QSize(250, 220)}) {
    form.resize(size);
    form.FormResize();
    EXPECT_EQ(form.BitBtn1->x() + form.BitBtn1->width(), form.Panel1->width() - 10) << size.width();
    EXPECT_EQ(form.Panel1->height(), 44);
  }
  EXPECT_TRUE(form.SRCheckBox1->isHidden());
  EXPECT_TRUE(form.Label1->isHidden());
}

// A picture larger than the window, such as a printed page, opens with its top-left corner in
// view; a smaller one is centred.
TEST(PreviewDialog, ALargePictureOpensAtItsTopLeftCorner) {
  Tjpgform form;
  QImage page(2000, 2600, QImage::Format_RGB32);
  page.fill(Qt::white);
  form.SetPicture(page);
  EXPECT_EQ(form.ImageEnView1->GetBitmapRect().Left, 0);
  EXPECT_EQ(form.ImageEnView1->GetBitmapRect().Top, 0);
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::white);
  form.SetPicture(small);
  const TRect shown = form.ImageEnView1->GetBitmapRect();
  const TRect vp = form.ImageEnView1->GetViewportRect();
  EXPECT_EQ(shown.Left, (vp.Width() - 40) / 2);
  EXPECT_EQ(shown.Top, (vp.Height() - 30) / 2);
}

// A stretched picture fits the window whole: the scroll bars have nothing left to move, and a
// scroll bar dragged all the way keeps it in view. Unstretched, the bars scroll it again.
TEST(PreviewDialog, AStretchedPictureCannotBeScrolledOutOfView) {
  Tjpgform form;
  form.resize(380, 381);
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::white);
  form.SetPicture(picture);
  TImgView32& view = *form.ImageEnView1;
  const auto clickStretch = [&] {
    form.CheckBox1->MouseDown(Qt::LeftButton, {}, 2, 2);
    form.CheckBox1->MouseUp(Qt::LeftButton, {}, 2, 2);
  };
  clickStretch();
  ASSERT_TRUE(form.CheckBox1->Checked());
  const TRect vp = view.GetViewportRect();
  const TRect fitted = view.GetBitmapRect();  // centred in the window
  EXPECT_EQ(fitted.Top, (vp.Height() - (fitted.Bottom - fitted.Top)) / 2);
  for (TCustomRangeBar* bar : {view.HorzScroll(), view.VertScroll()}) bar->SetPosition(1000);
  const TRect shown = view.GetBitmapRect();
  EXPECT_GE(shown.Left, 0);
  EXPECT_GE(shown.Top, 0);
  EXPECT_LE(shown.Right, vp.Width());
  EXPECT_LE(shown.Bottom, vp.Height());
  EXPECT_EQ(shown.Right - shown.Left, vp.Width());  // wider than tall: fitted to the width

  clickStretch();
  ASSERT_FALSE(form.CheckBox1->Checked());
  view.HorzScroll()->SetPosition(100);
  EXPECT_EQ(view.GetBitmapRect().Left, -100);
  EXPECT_EQ(view.GetBitmapRect().Right - view.GetBitmapRect().Left, 640);
}

// "Stretch Image" shows its whole caption at (12, 12): the box is as wide as box, gap and text,
// and a press on the caption's last letter, sent to whatever lies under it, toggles stretching.
TEST(PreviewDialog, TheStretchBoxHoldsItsWholeCaption) {
  Tjpgform form;
  TSRCheckBox& box = *form.CheckBox1;
  EXPECT_EQ(box.pos(), QPoint(12, 12));
  const int text = QFontMetrics(box.Font()).horizontalAdvance(QStringLiteral("Stretch Image"));
  ASSERT_GT(text, 0);
  EXPECT_GE(box.width(), box.CheckSize() + box.Spacing() + text);
  EXPECT_LE(box.width(), box.CheckSize() + box.Spacing() + text + 4);
  const QPoint lastLetter =
      box.mapTo(form.MVScrollBox1, QPoint(box.CheckSize() + box.Spacing() + text - 2, box.height() / 2));
  QWidget* under = form.MVScrollBox1->childAt(lastLetter);
  ASSERT_NE(under, nullptr);
  const QPointF at = under->mapFrom(form.MVScrollBox1, lastLetter);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, under->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(under, &e);
  }
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(form.ImageEnView1->ScaleMode(), smResize);
}

TEST(InfoDialog, SystemLabelsAndMemoColour) {
  test::TTestServices services;
  services.Memo = 0x00FF8040;
  TInfoForm form;
  EXPECT_EQ(form.windowTitle(), "Icon Information");
  EXPECT_EQ(form.size(), QSize(406, 265));
  EXPECT_EQ(form.Image321->Color(), 0x00FF8040);
  EXPECT_EQ(form.Image321->size(), QSize(173, 141));
  EXPECT_EQ(form.Label5->text(), "File Name");
  EXPECT_TRUE(form.Label17->isHidden());
  EXPECT_TRUE(form.Label23->isHidden());
  form.ShowSystemLabels();
  EXPECT_EQ(form.windowTitle(), "System information");
  const std::pair<QLabel*, const char*> expected[] = {{form.Label5, "Company:"},      {form.Label6, "Mem Avial:"},
                                                      {form.Label8, "Planes"},        {form.Label17, "Cpu Type:"},
                                                      {form.Label19, "Win Version:"}, {form.Label18, "Drive C:"}};
  for (const auto& [label, text] : expected) EXPECT_EQ(label->text(), text);
}

// OK is the dialog's default button in both modes: Return pressed in the dialog ends it with 1.
TEST(InfoDialog, ReturnEndsTheDialogWithOk) {
  test::TTestServices services;
  for (const bool system : {false, true}) {
    SCOPED_TRACE(system ? "system information" : "icon information");
    TInfoForm form;
    if (system) form.ShowSystemLabels();
    form.show();
    ASSERT_TRUE(form.isVisible());
    EXPECT_TRUE(form.QelBitBtn1->isDefault());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 1);
  }
}

TEST(MediaDialog, HelpTopicFollowsThePageAndRangesSwap) {
  test::THelpRecorder help;
  test::TTestServices services;
  TMediaform form;
  EXPECT_EQ(form.SpinEdit2->minimum(), 1);
  EXPECT_EQ(form.SpinEdit3->maximum(), 9999);
  EXPECT_EQ(form.SpinEdit3->value(), 1);
  EXPECT_TRUE(form.spSkinPanel1->isHidden());
  EXPECT_TRUE(form.CancelButton->isHidden());
  form.HelpButton->click();
  form.Panel3->hide();
  form.spSkinPanel1->show();
  form.HelpButton->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{3550, 3540}));
  int32_t first = -1, last = -1;
  SubRangeFrames(3, 7, first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
  SubRangeFrames(7, 3, first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
}

// Both pages' wrapped texts have the height of their lines (the palette page's first text runs to
// four lines in the program's font), also with the opener's text on the frames in place of the
// form's own.
TEST(MediaDialog, EveryWrappedTextFitsItsPlace) {
  test::TTestServices services;
  TMediaform form;
  form.show();
  const QString framesText = form.Label4->text();
  const QString openerText = QStringLiteral(
      "This file contains 9999 frames. Please specify, using the fields provided below, the sub-set of the animation "
      "that you wish to load.");
  for (const bool palettePage : {false, true}) {
    for (const QString& frames : {framesText, openerText}) {
      form.Label4->setText(frames);
      form.Panel3->setVisible(!palettePage);
      form.spSkinPanel1->setVisible(palettePage);
      QApplication::processEvents();
      int checked = 0;
      for (QLabel* l : form.findChildren<QLabel*>()) {
        if (!l->isVisible() || !l->wordWrap()) continue;
        ++checked;
        EXPECT_LE(l->heightForWidth(l->width()), l->height() + 1) << l->text().toStdString();
        // Nothing below it starts inside it.
        for (QWidget* w : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
          if (w != l && w->isVisible() && w->y() > l->y()) {
            EXPECT_GE(w->y(), l->y() + l->heightForWidth(l->width())) << l->text().toStdString();
          }
      }
      EXPECT_GE(checked, 2) << palettePage;
    }
  }
}

TEST(AviSpeedDialog, SpinLimitsBalloonAndSkinPicture) {
  test::TTestServices services;
  TSkinData skin;
  QImage dialogPicture(65, 85, QImage::Format_ARGB32);
  dialogPicture.fill(qRgb(1, 2, 3));
  skin.Pictures = {QImage(), dialogPicture};
  services.Skin = &skin;
  services.PictureIndex = 1;
  Tavispeedform form;
  EXPECT_EQ(form.SpinEdit1->maximum(), 999999);
  EXPECT_EQ(form.SpinEdit2->value(), 100);
  EXPECT_EQ(form.Prompt->CornerSize(), 14);
  EXPECT_EQ(form.Prompt->size(), QSize(249, 85));
  EXPECT_NE(form.Prompt->Caption().find("is ignored.  Enter"), std::string::npos);
  EXPECT_EQ(form.Image2->Picture().pixel(3, 3), qRgb(1, 2, 3));
}

TEST(AboutBox, ShowsFilledAndClosesWithoutSplashWait) {
  test::THelpRecorder help;
  test::TTestServices services;
  services.Splash = 4321;
  std::string version;
  int intervalSeen = 0;
  bool timerActive = true;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    version = box->Version->text().toStdString();
    // Every line of the top area shows whole, left of the box picture and above the next line.
    const QRect copyright = box->Copyright->geometry();
    const QRect needed =
        QFontMetrics(box->Copyright->font())
            .boundingRect(QRect(0, 0, copyright.width(), 1000), Qt::TextWordWrap, box->Copyright->text());
    EXPECT_TRUE(box->Copyright->text().endsWith("All Rights Reserved"));
    EXPECT_LE(needed.height(), copyright.height());
    EXPECT_LT(copyright.right(), box->BoxPanel->x());
    EXPECT_LE(copyright.bottom(), box->Label4->y());
    EXPECT_LE(box->Label6->geometry().bottom(), box->ContactMemo->y());
    intervalSeen = box->Timer1->interval();
    timerActive = box->Timer1->isActive();
    box->HelpBtn->click();
    box->OkButton->click();
  });
  ShowAboutBox(false);
  EXPECT_EQ(version, std::string("Version: ") + AboutVersionNumber + "\n" + AboutReleaseDate);
  EXPECT_EQ(intervalSeen, 4321);
  EXPECT_FALSE(timerActive);
  EXPECT_EQ(help.Topics, std::vector<int32_t>{330});
}

// The transparent-GIF tip's board is a whole checkerboard: across it and down it, every pixel
// inside the frame is drawn, in two colours taking turns in squares of 8 pixels; nothing of it
// spills below the frame.
TEST(TipsDialog, TheTransparencyTipsBoardIsAWholeCheckerboard) {
  TTipform form;
  ASSERT_GT(form.ImageList1.size(), 6u);
  const QImage& picture = form.ImageList1[6];
  // A row above the star and a column left of it, inside the frame (8, 10, 80 x 72) and clear of
  // its line.
  struct Line {
    QPoint from, step;
    int length;
  } lines[] = {{{9, 13}, {1, 0}, 78}, {{12, 11}, {0, 1}, 70}};
  for (const Line& line : lines) {
    std::vector<std::pair<QRgb, int>> runs;
    for (int i = 0; i < line.length; ++i) {
      const QPoint at = line.from + line.step * i;
      const QRgb pixel = picture.pixel(at);
      ASSERT_EQ(qAlpha(pixel), 255) << at.x() << "," << at.y();
      if (runs.empty() || runs.back().first != pixel)
        runs.push_back({pixel, 1});
      else
        ++runs.back().second;
    }
    // The squares cut by the frame at both ends are shorter; the rest are 8, two colours in turn.
    ASSERT_GE(runs.size(), 9u);
    EXPECT_NE(runs[0].first, runs[1].first);
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].first, runs[i % 2].first) << i;
      if (i > 0 && i + 1 < runs.size()) {
        EXPECT_EQ(runs[i].second, 8) << i;
      }
    }
  }
  // Under the frame's bottom line (y = 82) the picture stays clear down to its last row.
  for (int y = 84; y < picture.height(); ++y)
    for (int x = 0; x < 92; ++x) {
      ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
    }
}

// The palette page stands in one column: its options and the separating line between the
// transparency box and "Do not prompt me again" share the left edge and the width.
TEST(MediaDialog, ThePalettePageLineSpansTheColumnOfItsBoxes) {
  test::TTestServices services;
  TMediaform form;
  const QRect column = form.spSkinCheckRadioBox1->geometry();
  for (QWidget* w : std::initializer_list<QWidget*>{form.spSkinCheckRadioBox2, form.spSkinCheckRadioBox3,
                                                    form.spSkinCheckRadioBox4, form.spSkinBevel2}) {
    EXPECT_EQ(w->parentWidget(), form.spSkinPanel1);
    EXPECT_EQ(w->x(), column.x()) << w->objectName().toStdString();
    EXPECT_EQ(w->width(), column.width()) << w->objectName().toStdString();
  }
  EXPECT_GE(form.spSkinBevel2->y(), form.spSkinCheckRadioBox4->geometry().bottom());
  EXPECT_LE(form.spSkinBevel2->geometry().bottom(), column.top());
}

// The layer-opacity tip draws a spin box whose up and down arrows are a matching pair: each one
// the mirror of itself left to right, and the up arrow the down arrow turned upside down.
TEST(TipsDialog, TheIntensityBoxsArrowsAreAMatchingPair) {
  TTipform form;
  ASSERT_GT(form.ImageList1.size(), 1u);
  const QImage& picture = form.ImageList1[1];
  // The arrows stand about the line x = 125 and on either side of the line y = 46.
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8 && std::abs(qAlpha(a) - qAlpha(b)) <= 8;
  };
  int ink = 0;
  for (int y = 38; y <= 45; ++y)
    for (int x = 121; x <= 128; ++x) {
      const QRgb up = picture.pixel(x, y);
      ink += qGray(up) < 128;
      EXPECT_TRUE(near(up, picture.pixel(249 - x, y))) << x << "," << y;  // left to right
      EXPECT_TRUE(near(up, picture.pixel(x, 91 - y))) << x << "," << y;   // upside down
    }
  EXPECT_GE(ink, 6);  // the arrows are there at all
}

}  // namespace
}  // namespace brm
