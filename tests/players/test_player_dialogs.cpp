#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "players/common/player_dialogs.h"
#include "players/common/player_skin.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

using players::TAskAllDialog;
using players::TProgressReport;

// Runs AskAll for real (no answerer) and acts on the dialog once it is up.
int AskAllActing(const std::function<void(TAskAllDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<TAskAllDialog*>(w); dialog && dialog->isVisible()) act(*dialog);
  });
  return players::AskAllYesNo("Exporting", "The file /tmp/a.png already exists on system. Overwrite?");
}

TEST(PlayerDialogs, AskAllAnswersByButtonAndEscapeMeansNo) {
  EXPECT_EQ(AskAllActing([](TAskAllDialog& d) {
              QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QApplication::sendEvent(&d, &escape);
            }),
            7);
  EXPECT_EQ(AskAllActing([](TAskAllDialog& d) { d.BitBtn1->click(); }), 8);
  EXPECT_EQ(AskAllActing([](TAskAllDialog& d) { d.YesButton->click(); }), 6);
  EXPECT_EQ(AskAllActing([](TAskAllDialog& d) { d.NoButton->click(); }), 7);
}

TEST(PlayerDialogs, AskAllCentresThreeButtonsUnderTheText) {
  TAskAllDialog dialog;
  dialog.Prepare("Exporting", "Short?", "Yes", "No");
  const int w = dialog.width();
  EXPECT_GE(w, dialog.YesButton->width() + dialog.NoButton->width() + 40);
  const int half = dialog.BitBtn1->width() / 2;  // 89 wide: 44
  EXPECT_EQ(dialog.BitBtn1->x(), w / 2 - half);
  EXPECT_EQ(dialog.YesButton->x(), w / 2 - dialog.YesButton->width() - half - 4);
  EXPECT_EQ(dialog.NoButton->x(), w / 2 + half + 4);
  EXPECT_EQ(dialog.YesButton->y(), dialog.height() - dialog.YesButton->height() - 16);
  EXPECT_EQ(dialog.NoButton->text().toStdString(), "No");

  // The balloon keeps its text 8 pixels in from its sides and its stem 8 down.
  EXPECT_EQ(dialog.Prompt->XOffset(), 8);
  EXPECT_EQ(dialog.Prompt->YOffset(), 8);
  EXPECT_EQ(dialog.Prompt->StemOffset(), 8);

  // A longer text widens the dialog beyond the buttons' minimum.
  TAskAllDialog wide;
  wide.Prepare("Exporting", std::string(120, 'w'), "Yes", "No");
  EXPECT_GT(wide.width(), w);
}

// The about box: the icon sits inside its framed panel at the top left, the texts to its right
// above the rule, the notice below and OK at the bottom right of a fixed 455 x 294 box.
TEST(PlayerDialogs, AboutBoxPlacesItsParts) {
  players::Taboutform about("Album", "Author", "Date", QImage());
  EXPECT_EQ(about.size(), QSize(455, 294));
  struct Part {
    const char* Name;
    QWidget* Widget;
    QRect Rect;  // an empty size: only the place is fixed
  } parts[] = {{"ImagePanel", about.ImagePanel, QRect(7, 9, 96, 92)}, {"Image1", about.Image1, QRect(12, 10, 72, 72)},
               {"Memo1", about.Memo1, QRect(20, 116, 341, 153)},      {"Label1", about.Label1, QRect(118, 16, 0, 0)},
               {"Label2", about.Label2, QRect(120, 68, 0, 0)},        {"BitBtn1", about.BitBtn1, QRect(368, 244, 0, 0)},
               {"Bevel1", about.Bevel1, QRect(112, 88, 333, 0)}};
  for (const Part& p : parts) {
    EXPECT_EQ(p.Widget->pos(), p.Rect.topLeft()) << p.Name;
    if (p.Rect.width() > 0) {
      EXPECT_EQ(p.Widget->width(), p.Rect.width()) << p.Name;
    }
    if (p.Rect.height() > 0) {
      EXPECT_EQ(p.Widget->height(), p.Rect.height()) << p.Name;
    }
  }
  // The icon lies wholly inside its panel.
  EXPECT_TRUE(about.ImagePanel->geometry().contains(about.Image1->geometry()));
  EXPECT_TRUE(about.BitBtn1->isDefault());
  EXPECT_TRUE(about.Memo1->isReadOnly());
}

TEST(PlayerDialogs, ProgressStartSizesTheWindowByCount) {
  struct TCase {
    int32_t Count;
    int Height;
    bool Gauge;
    int CancelTop;
  } cases[] = {{0, 80, false, 44}, {1, 80, false, 44}, {2, 133, true, 96}, {40, 133, true, 96}};
  for (const TCase& c : cases) {
    TProgressReport progress;
    // As wide as the editor's progress window: 8-pixel margins round the 297-pixel panels.
    EXPECT_EQ(progress.width(), 313);
    EXPECT_EQ(progress.PromptPanel->geometry(), QRect(8, 8, 297, 25));
    EXPECT_EQ(progress.ProgressPanel->geometry(), QRect(8, 40, 297, 41));
    progress.Cancelled = true;
    progress.Start(c.Count);
    EXPECT_EQ(progress.width(), 313) << c.Count;
    EXPECT_EQ(progress.height(), c.Height) << c.Count;
    EXPECT_EQ(!progress.ProgressPanel->isHidden(), c.Gauge) << c.Count;
    EXPECT_EQ(progress.CancelButton->y(), c.CancelTop) << c.Count;
    EXPECT_FALSE(progress.Cancelled);
    EXPECT_EQ(progress.Maximum, c.Count);
  }
}

TEST(PlayerDialogs, ProgressStepsStopAtTheMaximumAndKeepTexts) {
  TProgressReport progress;
  progress.Start(2);
  progress.Step("Exporting", "one.png", 1);
  progress.Step("", "", 1);
  progress.Step("", "three.png", 1);
  EXPECT_EQ(progress.Position, 2);
  EXPECT_EQ(progress.ProgressBar->value(), 2);
  EXPECT_EQ(progress.windowTitle().toStdString(), "Exporting");
  EXPECT_EQ(progress.Label1->text().toStdString(), "three.png");
  progress.Step("", "", -1);
  EXPECT_EQ(progress.Position, 2);

  // A long message loses leading characters until it fits 270 pixels.
  const std::string longName = "/a/very/long/folder/name/that/goes/on/and/on/and/on/for/ever/picture.png";
  progress.Step("", longName, 0);
  const QString shown = progress.Label1->text();
  EXPECT_TRUE(longName.ends_with(shown.toStdString()));
  EXPECT_LE(QFontMetrics(progress.font()).horizontalAdvance(shown), 270);
  EXPECT_GT(QFontMetrics(progress.font()).horizontalAdvance(QString::fromStdString(longName)), 270);
}

TEST(PlayerDialogs, StopAsksAndOnlyYesCancels) {
  TPlayerServices services;
  SetMainServices(&services);
  for (int answer : {mrNo, mrYes}) {
    TPromptRecorder prompts;
    prompts.Answers = {answer};
    TProgressReport progress;
    progress.Start(3);
    progress.CancelButtonClick();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Abort");
    EXPECT_EQ(prompts.Records[0].Text, "Do you want to cancel this function?");
    EXPECT_EQ(prompts.Records[0].Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(progress.Cancelled, answer == mrYes);
  }
  SetMainServices(nullptr);
}

TEST(PlayerDialogs, ThePlayersMessageKeepsItsOkButtonAndShowsTheSkinPicture) {
  TPlayerServices services;
  SetMainServices(&services);
  TPromptRecorder prompts;
  QImage shown;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    if (auto* dialog = qobject_cast<TAlertDialog*>(p.Dialog)) shown = dialog->Image1->Picture();
  };
  ShowAlert("Error", "Something went wrong");
  SetMainServices(nullptr);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(shown.size(), services.Skin().Picture(kSkinDialogPicture).size());
  EXPECT_FALSE(shown.isNull());
}

// The dialogs' emblem is a framed picture standing on an easel, drawn symmetrically: what is
// painted leaves as wide a clear margin on the left as on the right, in each player's stored
// skin. A frame drawn a pixel off leaves the picture lopsided beside the dialogs' balloons.
TEST(PlayerDialogs, TheDialogEmblemStandsCentredInItsPicture) {
  struct Case {
    const char* Look;
    TPlayerLook Settings;
    int32_t Index;
  };
  for (const Case& c : {Case{"album players", TPlayerLook{}, kSkinDialogPicture},
                        Case{"icon-library viewer", IconViewerLook(), kIconSkinDialogPicture}}) {
    SCOPED_TRACE(c.Look);
    const QImage picture = MakeStoredSkin(c.Settings).Picture(c.Index);
    ASSERT_EQ(picture.size(), QSize(65, 82));
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qAlpha(picture.pixel(x, y)) > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, left);
    EXPECT_GT(left, 0);
    EXPECT_EQ(left, picture.width() - 1 - right);
  }
}

TEST(PlayerDialogs, PadRightFillsToTheWidthOnly) {
  EXPECT_EQ(PadRight(".B", 3), ".B ");
  EXPECT_EQ(PadRight("", 3), "   ");
  EXPECT_EQ(PadRight(".BMP", 3), ".BMP");
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The players' folder chooser reads the same settings, always stands in the middle of the
// screen, and stores only the view and the drives box, never its place.
TEST(PlayerDialogs, TheFolderChooserIsCentredAndKeepsNoPlace) {
  TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, BrowserSettingsPath);
  {
    TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, true);
    section.WriteString("WindowPos", "3,4,600,400");
    section.WriteString("ShowDrives", "0");
  }
  TPlayerServices services;
  SetMainServices(&services);
  TDirSelectorDialog dialog;
  dialog.LoadSettings();
  // The centre of the screen's whole area, to the pixel.
  const QRect whole = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(dialog.size(), QSize(600, 400));
  EXPECT_EQ(dialog.pos(), QPoint(whole.x() + (whole.width() - 600) / 2, whole.y() + (whole.height() - 400) / 2));
  EXPECT_FALSE(dialog.CheckBox1->isChecked());
  dialog.move(10, 10);
  dialog.CheckBox1->setChecked(true);
  dialog.SaveSettings();
  SetMainServices(nullptr);
  TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, false);
  EXPECT_EQ(section.ReadString("WindowPos", ""), "3,4,600,400");
  EXPECT_EQ(section.ReadString("ShowDrives", ""), "1");
  TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, BrowserSettingsPath);
}

}  // namespace
}  // namespace brm
