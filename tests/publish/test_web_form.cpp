// The Web Effects dialog: switching effects, the image list, Apply (name, replace question,
// success and failure) and the HTML editor.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "common/test_util.h"
#include "files/browsers/skinned_dialogs.h"
#include "platform/alerts.h"
#include "publish/web/web_form.h"
#include "shared/dialogs/balloon.h"

namespace brm {
namespace {

using test::TTempDir;

std::string ReadPage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kWebSuccess =
    "Generation of the Html code has been completed successfully.\r\rNote: The Html code and the images must reside "
    "in the same directory\rfor the web effect to be previewed using your internet browser.";

// A dialog whose file questions are answered from a queue of names.
struct TFormFixture {
  TWebForm form;
  std::vector<std::vector<std::string>> answers;
  std::vector<TFileRequest> asked;
  TFormFixture() {
    form.ChooseFile = [this](TFileRequest& r) {
      asked.push_back(r);
      if (answers.empty()) return false;
      r.Files = answers.front();
      answers.erase(answers.begin());
      return !r.Files.empty();
    };
  }
};

TEST(WebForm, SwitchingEffectsShowsTheirPagesAndInputs) {
  TFormFixture f;
  TWebForm& w = f.form;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Web Effects");
  EXPECT_EQ(w.size(), QSize(604, 360));
  struct Case {
    int index;
    int page;
    bool mouseOver, thumbs;
    const char* label;  // of Edit4 or of the list, as the effect sets it
  };
  const Case cases[] = {
      {0, 0, true, false, "Image to use as a button:"},
      {1, 1, true, false, "Images to use in random selection:"},
      {2, 1, true, false, "Images to use in slideshow:"},
      {3, 0, false, false, "Image to use as the access area:"},
      {4, 2, true, false, nullptr},
      {5, 0, false, false, "Image to use as watermark:"},
      {6, 0, false, false, "Image to zoom in on:"},
      {7, 1, true, true, "Images to use as Thumbnails"},
  };
  for (const Case& c : cases) {
    w.ListBox1->setCurrentRow(c.index);
    EXPECT_EQ(w.Notebook1->currentIndex(), c.page) << c.index;
    EXPECT_EQ(!w.Edit1->isHidden(), c.mouseOver) << c.index;
    EXPECT_EQ(!w.SpeedButton1->isHidden(), c.mouseOver) << c.index;
    EXPECT_EQ(!w.SpinEdit2->isHidden(), c.thumbs) << c.index;
    EXPECT_EQ(!w.CheckBox2->isHidden(), c.thumbs) << c.index;
    if (c.label) {
      const QLabel* label = c.page == 0 ? w.Edit4Label : w.ListBox2Label;
      EXPECT_EQ(label->text().toStdString(), c.label) << c.index;
    }
    for (size_t b = 0; b < w.Balloons.size(); ++b)
      EXPECT_EQ(!w.Balloons[b]->isHidden(), static_cast<int>(b) == c.index) << c.index << " balloon " << b;
  }
  w.GaugeBar1->setValue(37);
  EXPECT_EQ(w.Edit3->text(), "37");
  EXPECT_TRUE(w.Edit3->isReadOnly());
}

// On the button page each file name row is headed by its label: the label starts where the name
// box starts and ends where the browse button beside the box ends.
TEST(WebForm, FileLabelsSpanTheNameBoxAndItsBrowseButton) {
  TFormFixture f;
  TWebForm& w = f.form;
  w.show();
  w.ListBox1->setCurrentRow(0);
  QCoreApplication::processEvents();
  struct TCase {
    QLabel* Label;
    QWidget *Box, *Button;
  };
  const TCase cases[] = {{w.Edit4Label, w.Edit4, w.SpeedButton2}, {w.Edit1Label, w.Edit1, w.SpeedButton1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label->text().toStdString());
    const QRect label = c.Label->geometry(), box = c.Box->geometry(), button = c.Button->geometry();
    EXPECT_TRUE(c.Label->isVisible());
    EXPECT_EQ(label.left(), box.left());
    EXPECT_EQ(label.right(), button.right());
    EXPECT_LT(label.bottom(), box.top());
    EXPECT_GT(button.left(), box.right());
  }
}

// The number inputs start at their defaults and keep within their ranges: a value typed past
// either end is held at that end.
TEST(WebForm, NumberInputsHaveTheirRangesAndDefaults) {
  TWebForm w;
  struct TCase {
    const char* Name;
    QAbstractSlider* Bar;
    QSpinBox* Spin;
    int Low, High, Default;
  };
  const TCase cases[] = {
      {"slideout strip", nullptr, w.SpinEdit1, 2, 32000, 20},
      {"columns", nullptr, w.SpinEdit2, 1, 50, 3},
      {"thumbnail width", nullptr, w.SpinEdit3, 10, 65535, 100},
      {"thumbnail height", nullptr, w.SpinEdit4, 10, 65535, 100},
      {"transparency", w.GaugeBar1, nullptr, 1, 100, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto value = [&] { return c.Spin ? c.Spin->value() : c.Bar->value(); };
    auto set = [&](int v) { c.Spin ? c.Spin->setValue(v) : c.Bar->setValue(v); };
    EXPECT_EQ(value(), c.Default);
    set(c.High + 1);
    EXPECT_EQ(value(), c.High);
    set(c.Low - 1);
    EXPECT_EQ(value(), c.Low);
  }
  EXPECT_TRUE(w.CheckBox2->isChecked());
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_EQ(w.Edit3->text(), "1");
}

TEST(WebForm, ImageListAddsExistingFilesAndDeletesTheSelection) {
  TTempDir dir;
  test::WriteFile(dir / "a.png", "x");
  test::WriteFile(dir / "b.png", "x");
  TFormFixture f;
  TPromptRecorder prompts;
  f.answers = {{dir / "a.png", dir / "gone.png", dir / "b.png"}};
  f.form.SpeedButton3Click();
  ASSERT_EQ(f.form.ListBox2->count(), 2);
  EXPECT_EQ(f.form.ListBox2->item(1)->text().toStdString(), dir / "b.png");
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert), std::vector<std::string>{"Unable to open file " + (dir / "gone.png")});
  EXPECT_EQ(f.form.ImageDir, dir.Path());
  EXPECT_EQ(f.asked.front().Filter, "Image files|*.BMP *.PNG *.JPG *.GIF;All files (*.*)|*.*;");
  EXPECT_EQ(f.asked.front().DialogFilter, "Image files|*.BMP;*.PNG;*.JPG;*.GIF;|All files (*.*)|*.*");
  // The list takes several pictures at once, so the dialog is the picture one and lets the user
  // pick more than one file.
  EXPECT_TRUE(f.asked.front().PictureDialog);
  EXPECT_TRUE(f.asked.front().DialogMultiSelection);
  f.form.SpeedButton4Click();  // nothing selected: nothing changes
  EXPECT_EQ(f.form.ListBox2->count(), 2);
  f.form.ListBox2->setCurrentRow(0);
  f.form.SpeedButton4Click();
  ASSERT_EQ(f.form.ListBox2->count(), 1);
  EXPECT_EQ(f.form.ListBox2->item(0)->text().toStdString(), dir / "b.png");
}

// The three browse buttons: a name from the selector that exists goes into the button's box(es)
// and the folder becomes ImageDir; a missing one gives the "Error" alert and leaves every box as it
// was (the folder is still taken). Cancelling changes nothing.
TEST(WebForm, BrowseButtonsFillTheirBoxesOnlyWithExistingFiles) {
  TTempDir dir;
  test::WriteFile(dir / "a.png", "x");
  struct TCase {
    const char* name;
    void (TWebForm::*click)();
    bool edit4, edit1, edit2;  // the boxes the button fills
  };
  const TCase cases[] = {
      {"first image", &TWebForm::SpeedButton2Click, true, false, true},
      {"mouse-over image", &TWebForm::SpeedButton1Click, false, true, false},
      {"slide-out image", &TWebForm::SpeedButton5Click, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFormFixture f;
    TPromptRecorder prompts;
    TWebForm& w = f.form;
    auto boxes = [&] {
      return std::vector<std::string>{w.Edit4->text().toStdString(), w.Edit1->text().toStdString(),
                                      w.Edit2->text().toStdString()};
    };
    w.Edit4->setText("four");
    w.Edit1->setText("one");
    w.Edit2->setText("two");
    const std::vector<std::string> before = boxes();
    f.answers = {{dir / "gone.png"}, {}, {dir / "a.png"}};
    (w.*c.click)();
    EXPECT_EQ(boxes(), before);
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + (dir / "gone.png"));
    EXPECT_EQ(w.ImageDir, dir.Path());
    w.ImageDir = "elsewhere";
    (w.*c.click)();  // cancelled
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(w.ImageDir, "elsewhere");
    (w.*c.click)();
    const std::string chosen = dir / "a.png";
    EXPECT_EQ(boxes(), (std::vector<std::string>{c.edit4 ? chosen : "four", c.edit1 ? chosen : "one",
                                                 c.edit2 ? chosen : "two"}));
    EXPECT_EQ(w.ImageDir, dir.Path());
    EXPECT_EQ(prompts.Records.size(), 1u);
    ASSERT_EQ(f.asked.size(), 3u);
    EXPECT_EQ(f.asked[0].Caption, "Select an Image");
  }
}

TEST(WebForm, ApplyNamesAsksAndWrites) {
  TTempDir dir;
  TFormFixture f;
  f.form.ListBox1->setCurrentRow(0);
  f.form.Edit4->setText(QString::fromStdString(dir / "missing.png"));
  TPromptRecorder prompts;
  f.answers = {{dir / "page"}};
  f.form.BitBtn5Click();
  ASSERT_TRUE(std::filesystem::exists(dir / "page.html"));
  EXPECT_NE(ReadPage(dir / "page.html").find("width=\"50\" height=\"50\""), std::string::npos);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "");
  EXPECT_EQ(prompts.Records[0].Text, kWebSuccess);
  EXPECT_EQ(f.form.SaveImageDir, dir.Path());
  EXPECT_TRUE(f.asked.front().Save);
  EXPECT_EQ(f.asked.front().DialogTitle, "Save Web Effect");

  // An existing page: No keeps it untouched and shows nothing more; Yes replaces it.
  test::WriteFile(dir / "old.htm", "old");
  prompts.Records.clear();
  f.form.ListBox1->setCurrentRow(1);
  f.answers = {{dir / "old.htm"}};
  prompts.Answers = {mrNo};
  f.form.BitBtn5Click();
  EXPECT_EQ(ReadPage(dir / "old.htm"), "old");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Save Web Effect");
  EXPECT_EQ(prompts.Records[0].Text, "Replace existing: " + (dir / "old.htm") + "?");
  f.answers = {{dir / "old.htm"}};
  prompts.Answers = {mrYes};
  f.form.BitBtn5Click();
  EXPECT_NE(ReadPage(dir / "old.htm").find("var pictures = new Array(0);"), std::string::npos);
}

// Apply through the program's own picture dialog: it is a save dialog, so a page that does not
// exist yet can be named.
TEST(WebForm, ApplyAsksWithTheSavePictureDialog) {
  TTempDir dir;
  TWebForm form;  // the dialog's own file questions
  form.SaveImageDir = dir.Path();
  form.ListBox1->setCurrentRow(0);
  form.Edit4->setText(QString::fromStdString(dir / "button.png"));
  TPromptRecorder prompts;
  std::string title, button;
  bool answered = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TspOpenDlgForm*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle().toStdString();
    button = dialog->OkButton->text().toStdString();
    dialog->NameEdit->setText("page");
    answered = dialog->OkAction();
    if (!answered) dialog->reject();
  });
  form.BitBtn5Click();
  EXPECT_EQ(title, "Save Web Effect");
  EXPECT_EQ(button, "&Save");
  EXPECT_TRUE(answered);
  EXPECT_TRUE(std::filesystem::exists(dir / "page.html"));
}

TEST(WebForm, ApplyThatFailsReportsAndShowsNoSuccess) {
  TTempDir dir;
  TFormFixture f;
  f.form.ListBox1->setCurrentRow(7);
  std::filesystem::create_directory(dir / "folder.jpg");  // exists, cannot be copied
  f.form.ListBox2->addItem(QString::fromStdString(dir / "folder.jpg"));
  TPromptRecorder prompts;
  f.answers = {{dir / "album.html"}};
  EXPECT_ANY_THROW(f.form.BitBtn5Click());  // the dialog's button reports it through the error handler
  EXPECT_FALSE(std::filesystem::exists(dir / "album.html"));
  EXPECT_TRUE(prompts.Records.empty());
  // Through the button itself the failure is reported and nothing claims success.
  f.answers = {{dir / "album.html"}};
  f.form.BitBtn5->click();
  ASSERT_FALSE(prompts.Records.empty());
  for (const auto& r : prompts.Records) EXPECT_NE(r.Text, kWebSuccess);
}

TEST(WebForm, EditorStartsWithTheFileAsItsOnlyArgument) {
  TTempDir dir;
  test::WriteFile(dir / "p.html", "<html>");
  TFormFixture f;
  std::string program;
  std::vector<std::string> arguments;
  f.form.HtmlEditor = "/opt/editor";
  f.form.StartProgram = [&](const std::string& p, const std::vector<std::string>& a) {
    program = p;
    arguments = a;
    return true;
  };
  TPromptRecorder prompts;
  f.answers = {{dir / "p.html"}};
  f.form.UndoBtnClick();
  EXPECT_EQ(program, "/opt/editor");
  EXPECT_EQ(arguments, std::vector<std::string>{dir / "p.html"});
  EXPECT_TRUE(prompts.Records.empty());

  // A missing page starts nothing; an editor that cannot be started is reported (the real start).
  program.clear();
  f.answers = {{dir / "none.html"}};
  f.form.UndoBtnClick();
  EXPECT_TRUE(program.empty());
  TWebForm real;
  real.ChooseFile = [&](TFileRequest& r) {
    r.Files = {dir / "p.html"};
    return true;
  };
  real.HtmlEditor = dir / "no-such-editor";
  real.UndoBtnClick();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in running");
  EXPECT_EQ(prompts.Records[0].Text, "Cannot locate " + (dir / "no-such-editor"));
}

// Along the bottom stand Apply, Editor, OK and Help in that order; OK is the default button, so
// Return typed in a name box ends the dialog with result 1.
TEST(WebForm, ReturnInANameBoxEndsWithOk) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    TFormFixture f;
    TWebForm& w = f.form;
    w.show();
    ASSERT_TRUE(w.isVisible());
    const QPushButton* row[] = {w.BitBtn5, w.UndoBtn, w.OkBtn, w.BitBtn4};
    const char* const captions[] = {"Apply", "Editor", "OK", "&Help"};
    for (size_t i = 0; i < std::size(row); ++i) {
      EXPECT_EQ(row[i]->text().toStdString(), captions[i]);
      EXPECT_EQ(row[i]->isDefault(), row[i] == w.OkBtn) << captions[i];
      if (i > 0) {
        EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left()) << captions[i];
      }
    }
    w.ListBox1->setCurrentRow(0);
    ASSERT_TRUE(w.Edit4->isVisible());
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QApplication::sendEvent(w.Edit4, &press);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), 1);
  }
}

}  // namespace
}  // namespace brm
