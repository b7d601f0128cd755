// The progress window: the message cut to its end, captions kept when empty, the busy marker's
// cycle, and the Stop question with the cancel flag.
#include "shared/dialogs/progress.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/alerts.h"
#include "shared/controls/image_frame.h"
#include "shared/dialogs/dialog_parts.h"

using namespace brm;

TEST(ProgressReport, OpensVisibleOnTopWithItsLayout) {
  TProgressReport report;
  EXPECT_TRUE(report.isVisible());
  EXPECT_TRUE(report.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(report.windowTitle(), QStringLiteral("Progress"));
  EXPECT_EQ(report.size(), QSize(313, 102));
  EXPECT_FALSE(report.Cancelled);
  EXPECT_FALSE(report.spSkinPanel1->isVisibleTo(&report));
  EXPECT_FALSE(report.CancelButton->isVisibleTo(&report));
  EXPECT_FALSE(report.Timer1->isActive());
  for (size_t i = 0; i < report.MVImages.size(); ++i)
    EXPECT_EQ(report.MVImages[i]->geometry(), QRect(24 + int(i) * 16, 10, 21, 23));
  EXPECT_EQ(report.MVImage16->geometry(), QRect(24, 10, 21, 23));
  // The panels, the gauge and the Stop buttons where the window places them.
  EXPECT_EQ(report.Prompt->geometry(), QRect(8, 8, 297, 25));
  EXPECT_EQ(report.Label1->pos(), QPoint(8, 4));
  EXPECT_EQ(report.ProgressPanel->geometry(), QRect(8, 40, 297, 41));
  EXPECT_EQ(report.spSkinPanel1->geometry(), report.ProgressPanel->geometry());
  EXPECT_EQ(report.ProgressBar->parentWidget(), report.ProgressPanel);
  EXPECT_EQ(report.ProgressBar->geometry(), QRect(6, 8, 257, 25));
  EXPECT_EQ(report.ProgressBar->value(), 0);
  EXPECT_EQ(report.ProgressBar->maximum(), 100);
  EXPECT_EQ(report.SpeedButton1->parentWidget(), report.ProgressPanel);
  EXPECT_EQ(report.SpeedButton1->geometry(), QRect(264, 8, 25, 25));
  EXPECT_EQ(report.CancelButton->geometry(), QRect(119, 92, 75, 25));
  // The window's and the gauge's text: Arial of 11 pixels.
  for (const QWidget* w : {static_cast<const QWidget*>(&report), static_cast<const QWidget*>(report.ProgressBar)}) {
    EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << w->metaObject()->className();
    EXPECT_EQ(w->font().pixelSize(), 11) << w->metaObject()->className();
  }
}

// The window opens centred on the screen's free area (to within its frame, which the window
// system adds round the client area once the window is placed).
TEST(ProgressReport, OpensCentredOnTheScreen) {
  TProgressReport report;
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  ASSERT_GT(area.width(), report.width());
  const QRect frame = report.frameGeometry();
  const int xSlack = std::max(1, frame.width() - report.width());
  const int ySlack = std::max(1, frame.height() - report.height());
  ASSERT_LT(xSlack, 20);  // side borders only: a misplaced window is off by far more
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), xSlack);
  EXPECT_LE(std::abs(frame.center().y() - area.center().y()), ySlack);
}

TEST(ProgressReport, MessagesShowTheirEndAndEmptyTextsKeepThePrevious) {
  TProgressReport report;
  report.ShowProgress("Saving", "Saving frame 3 of 10");
  EXPECT_EQ(report.windowTitle(), QStringLiteral("Saving"));
  EXPECT_EQ(report.Label1->text(), QStringLiteral("Saving frame 3 of 10"));
  EXPECT_TRUE(report.Timer1->isActive());

  report.ShowProgress("", "");
  EXPECT_EQ(report.windowTitle(), QStringLiteral("Saving"));
  EXPECT_EQ(report.Label1->text(), QStringLiteral("Saving frame 3 of 10"));

  const QFontMetrics metrics(report.font());
  std::string longText = "/home/someone/pictures/holiday/";
  while (metrics.horizontalAdvance(QString::fromStdString(longText)) <= 270) longText += "abcdefghij/";
  longText += "last-picture.png";
  report.ShowProgress("", longText);
  const QString shown = report.Label1->text();
  EXPECT_TRUE(QString::fromStdString(longText).endsWith(shown));
  EXPECT_LE(metrics.horizontalAdvance(shown), 270);
  // One more character back at the front would be too wide: only as much is cut as needed.
  const QString oneMore = QString::fromStdString(longText).right(shown.size() + 1);
  EXPECT_GT(metrics.horizontalAdvance(oneMore), 270);
  EXPECT_FALSE(shown.startsWith(QStringLiteral("...")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("last-picture.png")));
}

TEST(ProgressReport, MarkerStepsAlongTheStripAndStartsAgain) {
  TProgressReport report;
  std::vector<int> lefts;
  for (int i = 0; i < 16; ++i) {
    report.Timer1Timer();
    lefts.push_back(report.MVImage16->x());
  }
  std::vector<int> expected;
  for (int x = 40; x <= 248; x += 16) expected.push_back(x);
  expected.push_back(24);
  expected.push_back(40);
  EXPECT_EQ(lefts, expected);
}

TEST(ProgressReport, StopAsksAndSetsTheFlagOnlyOnYes) {
  TProgressReport report;
  TPromptRecorder recorder;
  recorder.Answers = {mrNo, mrYes, mrNo};
  report.SpeedButton1->click();
  EXPECT_FALSE(report.Cancelled);
  ASSERT_EQ(recorder.Records.size(), 1u);
  EXPECT_EQ(recorder.Records[0].Caption, "Abort");
  EXPECT_EQ(recorder.Records[0].Text, "Do you want to cancel this function?");
  report.SpeedButton1->click();
  EXPECT_TRUE(report.Cancelled);
  report.SpeedButton1->click();  // No after Yes: the work goes on
  EXPECT_FALSE(report.Cancelled);

  // Escape neither closes the window nor cancels.
  report.reject();
  EXPECT_TRUE(report.isVisible());
  EXPECT_EQ(recorder.Records.size(), 3u);

  // Showing the window again clears the flag.
  recorder.Answers = {mrYes};
  report.SpeedButton1->click();
  ASSERT_TRUE(report.Cancelled);
  report.hide();
  report.show();
  EXPECT_FALSE(report.Cancelled);
}

TEST(ProgressReport, TheCommandsLoopEndsAtItsNextPollAfterYes) {
  TPromptRecorder recorder;
  recorder.Answers = {mrYes};
  auto report = std::make_unique<TProgressReport>();
  ProgressReport = report.get();
  ProgressReport->ProgressBar->setMaximum(10);
  int done = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    ++done;
    ProgressReport->ProgressBar->setValue(frame);
    ProgressReport->ShowProgress("", "Saving frame " + std::to_string(frame) + " of 10");
    if (frame == 4) ProgressReport->SpeedButton1->click();  // the user presses Stop meanwhile
    ProgressReport->ProcessMessages();
    if (ProgressReport->Cancelled) break;
  }
  EXPECT_EQ(done, 4);
  report.reset();
  EXPECT_EQ(ProgressReport, nullptr);  // the reference does not outlive the window
}
