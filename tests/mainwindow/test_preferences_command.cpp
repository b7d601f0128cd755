// Options > "Set Preferences..." over the real main window: the settings copied into the dialog
// and back, the start-up brush style, the cursor slots, and the buttons that act at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <set>

#include "codecs/picture_io.h"
#include "common/dialog_driving.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/icon_test_util.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "palettes/color_palette.h"
#include "palettes/fill_palette.h"
#include "palettes/palette_editor.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"
#include "preferences/pref_form.h"
#include "raster/palette.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/preview_dialog.h"
#include "views/image32.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

struct PreferencesCommand : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  std::vector<TPaletteEntry> paletteBefore = ProgramPalette->palPalEntry;
  TPaletteEntries defaultBefore = DefaultPalette256;
  int shown = 0;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->show();
  }
  void TearDown() override {
    form.reset();
    ProgramPalette->palPalEntry = paletteBefore;
    DefaultPalette256 = defaultBefore;
  }
  // Opens the dialog from its menu item; `drive` sets its controls and gives its result. Other
  // dialogs shown meanwhile are answered by `others` (Cancel when none).
  void Run(const std::function<int(TPrefForm&)>& drive, const std::function<int(QDialog&)>& others = nullptr) {
    form->RunModal = [&](QDialog& d) {
      if (auto* p = dynamic_cast<TPrefForm*>(&d)) {
        ++shown;
        EXPECT_EQ(PrefForm, p);
        EXPECT_EQ(p->PageControl1->currentIndex(), 0);
        return drive(*p);
      }
      return others ? others(d) : 2;
    };
    ASSERT_NE(form->SetPreferences1, nullptr);
    form->SetPreferences1->trigger();
    EXPECT_EQ(PrefForm, nullptr);
  }
  static int Stored(const std::string& name) {
    std::string text;
    if (!TMainWindowEnv::Stored(name, text)) return -12345;
    return std::stoi(text);
  }
};

TEST_F(PreferencesCommand, TheOptionsMenuOpensTheDialog) {
  EXPECT_EQ(form->SetPreferences1->text().toStdString(), "Set Preferences...");
  EXPECT_TRUE(form->Options1->actions().contains(form->SetPreferences1));
  Run([](TPrefForm& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Set Preferences...");
    EXPECT_EQ(f.PageControl1->count(), 8);
    EXPECT_EQ(f.PageControl1->tabText(6).toStdString(), "File Association");
    return 2;
  });
  EXPECT_EQ(shown, 1);
}

TEST_F(PreferencesCommand, StartUpToolAndBrushSize) {
  form->starttool = 0;
  form->usebrushsize = 0;
  Run([](TPrefForm& f) {
    EXPECT_FALSE(f.spSkinCheckRadioBox3->isChecked());
    EXPECT_EQ(f.spSkinComboBox1->currentText().toStdString(), "Brush");
    EXPECT_EQ(f.spSkinComboBox1->count(), 14);
    EXPECT_FALSE(f.spSkinCheckRadioBox6->isChecked());
    EXPECT_EQ(f.spSkinTrackEdit1->value(), 0);
    return 1;
  });
  EXPECT_EQ(form->starttool, 0);
  EXPECT_EQ(form->usebrushsize, 0);

  Run([](TPrefForm& f) {
    f.spSkinComboBox1->setCurrentIndex(10);
    emit f.spSkinComboBox1->activated(10);  // the user picks "Zoom"
    EXPECT_EQ(f.spSkinComboBox1->currentText().toStdString(), "Zoom");
    EXPECT_TRUE(f.spSkinCheckRadioBox3->isChecked());
    f.spSkinTrackEdit1->setValue(12);
    EXPECT_TRUE(f.spSkinCheckRadioBox6->isChecked());
    return 1;
  });
  EXPECT_EQ(form->starttool, 11);
  EXPECT_EQ(form->usebrushsize, 13);

  Run([](TPrefForm& f) {
    EXPECT_TRUE(f.spSkinCheckRadioBox3->isChecked());
    EXPECT_EQ(f.spSkinComboBox1->currentIndex(), 10);
    EXPECT_TRUE(f.spSkinCheckRadioBox6->isChecked());
    EXPECT_EQ(f.spSkinTrackEdit1->value(), 12);
    f.spSkinCheckRadioBox6->setChecked(false);
    return 1;
  });
  EXPECT_EQ(form->starttool, 11);
  EXPECT_EQ(form->usebrushsize, 0);
}

TEST_F(PreferencesCommand, EverySettingRoundTripsAndCancelKeepsThem) {
  TMainForm& m = *form;
  m.UseAltTwain = 2;  // only the registry can give it
  m.OptPal = true;
  m.HexisRGB = false;
  m.ObjectSame = false;
  m.ObjectDepth = 77;
  m.UndoLevels = 33;
  m.MaxMru = 7;
  m.Precision = 4;
  m.TifCompression = 6;
  m.Deffileext = 3;
  m.NoCursor = true;
  m.HtmlEditor = "/usr/bin/htmled";
  m.JPegQuality = 64;
  m.JPegSmoothing = 9;
  m.Loop = 3;
  m.TMainSettings::PaperColor = int32_t(0xFF102030u);
  m.TMainSettings::GridColor = int32_t(0xFF405060u);
  Run([&](TPrefForm& f) {
    EXPECT_FALSE(f.CheckBox10->isChecked());
    EXPECT_EQ(f.ComboBox1->count(), 7);
    EXPECT_EQ(f.ComboBox1->currentText().toStdString(), "LZW compression");
    EXPECT_FALSE(f.CheckBox4->isChecked());
    EXPECT_TRUE(f.RadioButton5->isChecked());
    EXPECT_TRUE(f.RadioButton2->isChecked());
    EXPECT_EQ(f.SpinEdit1->value(), 77);
    EXPECT_EQ(f.Edit1->text().toStdString(), "33");
    EXPECT_EQ(f.Edit2->text().toStdString(), "7");
    EXPECT_EQ(f.Edit3->text().toStdString(), "4");
    EXPECT_EQ(f.ComboBox2->currentIndex(), 3);
    EXPECT_FALSE(f.CheckBox7->isChecked());
    EXPECT_EQ(f.MVShape1->Color(), 0x302010);
    EXPECT_EQ(f.MVShape2->Color(), 0x605040);
    f.TrackBar1->setValue(40);
    EXPECT_EQ(f.Edit1->text().toStdString(), "40");
    return 1;
  });
  EXPECT_EQ(m.UseAltTwain, 0);
  EXPECT_TRUE(m.OptPal);
  EXPECT_FALSE(m.HexisRGB);
  EXPECT_FALSE(m.ObjectSame);
  EXPECT_EQ(m.ObjectDepth, 77);
  EXPECT_EQ(m.UndoLevels, 40);
  EXPECT_EQ(m.MaxMru, 7);
  EXPECT_EQ(m.Precision, 4);
  EXPECT_EQ(m.TifCompression, 6);
  EXPECT_EQ(m.Deffileext, 3);
  EXPECT_TRUE(m.NoCursor);
  EXPECT_EQ(m.HtmlEditor, "/usr/bin/htmled");
  EXPECT_EQ(m.JPegQuality, 64);
  EXPECT_EQ(m.JPegSmoothing, 9);
  EXPECT_EQ(m.Loop, 3);
  EXPECT_EQ(uint32_t(m.TMainSettings::PaperColor), 0xFF102030u);
  EXPECT_EQ(uint32_t(m.TMainSettings::GridColor), 0xFF405060u);

  // Every control changed, then Cancel: nothing is copied back.
  Run([](TPrefForm& f) {
    f.CheckBox10->setChecked(true);
    f.TrackBar1->setValue(100);
    f.RadioButton1->setChecked(true);
    f.Edit4->setText("/other");
    f.CheckBox4->setChecked(true);
    return 2;
  });
  EXPECT_EQ(m.UseAltTwain, 0);
  EXPECT_EQ(m.UndoLevels, 40);
  EXPECT_FALSE(m.ObjectSame);
  EXPECT_EQ(m.HtmlEditor, "/usr/bin/htmled");
  EXPECT_TRUE(m.OptPal);
}

TEST_F(PreferencesCommand, BrushColoursAreWrittenOnEveryOk) {
  form->usebrushcolor = false;
  Run([](TPrefForm& f) {
    EXPECT_EQ(f.MVShape3->Color(), 0);
    EXPECT_EQ(f.MVShape3->Color2(), 0xFFFFFF);
    f.MVShape3->SetColor(0x0000FF);
    f.MVShape3->SetColor2(0x00FF00);
    return 1;
  });
  EXPECT_FALSE(form->usebrushcolor);
  EXPECT_EQ(Stored("LeftColor"), 0x0000FF);
  EXPECT_EQ(Stored("RightColor"), 0x00FF00);
  Run([](TPrefForm& f) {
    EXPECT_EQ(f.MVShape3->Color(), 0x0000FF);
    f.MVShape3->SetColor(0x123456);
    return 2;
  });
  EXPECT_EQ(Stored("LeftColor"), 0x0000FF);
}

TEST_F(PreferencesCommand, BrushStyleIsPackedFromThePreview) {
  // Gradient style 3, hollow, pattern and gradient both on, ticked: the gradient drew the
  // preview, so the pattern bit does not come back.
  form->usebrushstyle = (3 << 4) | 8 | 4 | 2 | 1;
  Run([](TPrefForm& f) {
    EXPECT_TRUE(f.spSkinCheckRadioBox4->isChecked());
    EXPECT_TRUE(f.Image321Bitmap.UseGradient);
    EXPECT_FALSE(f.Image321Bitmap.UsePattern);
    EXPECT_TRUE(f.Image321Bitmap.Hollow);
    EXPECT_EQ(f.Image321Bitmap.GradientStyle, 3);
    return 1;
  });
  EXPECT_EQ(form->usebrushstyle, ((((3 * 2 + 1) * 2 + 0) * 2 + 1) * 2 + 1));

  // A pattern with its file, unticked.
  const std::string pattern = env / "dots.bmp";
  {
    TBitmap32 p;
    p.SetSize(4, 4);
    p.Clear(0xFFFFFFFFu);
    p.SetPixel(0, 0, 0xFF000000u);
    p.SaveToFile(pattern);
  }
  form->usebrushstyle = 4;
  form->brushstylename = pattern;
  Run([](TPrefForm& f) {
    EXPECT_FALSE(f.spSkinCheckRadioBox4->isChecked());
    EXPECT_TRUE(f.Image321Bitmap.UsePattern);
    EXPECT_EQ(f.Image321Bitmap.GetPixel(0, 0), 0xFF000000u);  // colour 1 under black
    EXPECT_EQ(f.Image321Bitmap.GetPixel(1, 0), 0xFFFFFFFFu);  // colour 2 under white
    return 1;
  });
  EXPECT_EQ(form->usebrushstyle, 4);
  EXPECT_EQ(form->brushstylename, pattern);
}

// A cursor library of twelve pictures in two groups.
std::string WriteCursorLibrary(const std::string& path) {
  using namespace icontest;
  std::vector<Bytes> icons;
  std::vector<GroupEntry> first, second;
  for (int n = 0; n < 12; ++n) {
    icons.push_back(ImageBytes(Solid(32, 32, 32, 0xFF000000u | uint32_t(0x10 * (n + 1)) << 16)));
    const GroupEntry e{32, 32, 0, 32, uint32_t(icons.back().size()), uint16_t(n + 1)};
    (n < 4 ? first : second).push_back(e);
  }
  uint32_t tree = 0;
  WriteFile(path, ThirtyTwoBitProgram({{3, icons}, {14, {GroupOf(first), GroupOf(second)}}}, &tree));
  return path;
}

TEST_F(PreferencesCommand, CursorSlotsAndRestoreDefaults) {
  fs::create_directories(env.DataHome() + "/brightmere");
  const std::string library = WriteCursorLibrary(env.DataHome() + "/brightmere/Interface.cul");
  form->InterfaceCursors = env / "missing.cul";
  form->CursorIndex = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  // A missing library: the slots move, but neither the numbers nor the cursors change.
  Run([](TPrefForm& f) {
    EXPECT_EQ(f.CursorImageCount, 0);
    EXPECT_EQ(f.CursorSpinners[0]->Tag, 5);
    f.CursorSpinners[0]->Up->click();
    EXPECT_EQ(f.CursorSpinners[0]->Tag, 4);
    f.CursorSpinners[0]->Down->click();  // nothing to go to in an empty library
    EXPECT_EQ(f.CursorSpinners[0]->Tag, 4);
    return 1;
  });
  EXPECT_EQ(form->CursorIndex[0], 5);
  EXPECT_EQ(form->InterfaceCursors, env / "missing.cul");

  Run([&](TPrefForm& f) {
    f.BitBtn3->click();  // "Restore Defaults"
    EXPECT_EQ(f.Edit6->text().toStdString(), library);
    EXPECT_EQ(f.CursorImageCount, 12);  // numbered across both groups
    EXPECT_FALSE(f.CursorImages[9]->pixmap().isNull());
    // The arrows stay within the library.
    for (int k = 0; k < 5; ++k) f.CursorSpinners[9]->Down->click();
    EXPECT_EQ(f.CursorSpinners[9]->Tag, 11);
    f.CursorSpinners[9]->Up->click();
    EXPECT_EQ(f.CursorSpinners[9]->Tag, 10);
    for (int k = 0; k < 3; ++k) f.CursorSpinners[0]->Up->click();
    EXPECT_EQ(f.CursorSpinners[0]->Tag, 0);
    return 1;
  });
  EXPECT_EQ(form->InterfaceCursors, library);
  EXPECT_EQ(form->CursorIndex, (std::array<int32_t, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
}

TEST_F(PreferencesCommand, CancelKeepsTheSkinChosenAndTheDefaultPalette) {
  const std::string skin = env / "skins/blue";
  fs::create_directories(skin);
  {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 200));
    picture.save(QString::fromStdString(skin + "/main.png"));
    std::ofstream(skin + "/pictures.lst") << "main.png\n";
  }
  form->Interfaceskin = "";
  ASSERT_EQ(form->SkinData(), nullptr);
  form->AdjustPreferences = [&](TPrefServices& s) {
    s.ChooseSkin = [&](std::string& folder) {
      folder = skin;
      return true;
    };
  };
  int editors = 0;
  Run(
      [&](TPrefForm& f) {
        f.SpeedButton3->click();
        EXPECT_EQ(f.Edit5->text().toStdString(), skin);
        f.ResetPal->click();
        f.TrackBar1->setValue(150);
        return 2;
      },
      [&](QDialog& d) {
        if (auto* editor = dynamic_cast<TColorForm*>(&d)) {
          ++editors;
          EXPECT_TRUE(editor->DefaultMode);
          EXPECT_EQ(editor->Columns, 16);
          editor->BitBtn2Click();  // Make All Gray
          return 1;
        }
        return 2;
      });
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(form->Interfaceskin, "");
  EXPECT_NE(form->UndoLevels, 150);
  ASSERT_NE(form->SkinData(), nullptr);  // the new look stays
  EXPECT_TRUE(fs::exists(env.DataHome() + "/brightmere/Default.pal"));
  EXPECT_EQ(DefaultPalette256[200].peRed, DefaultPalette256[200].peGreen);

  // Emptying the skin field brings the built-in look back at once.
  Run([](TPrefForm& f) {
    f.SpeedButton39->click();
    return 2;
  });
  EXPECT_EQ(form->SkinData(), nullptr);
}

// A chosen skin colours both dock sites with its main picture's pixel (30, 50); "Default skin"
// drops it at once: no skin pictures, the bar and dialog pictures back at 26 and 21, the dock
// sites drawn as the main window again.
TEST_F(PreferencesCommand, TheDefaultSkinBringsBackTheBuiltInPicturesAndDockSites) {
  const std::string skin = env / "skins/green";
  fs::create_directories(skin);
  {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(0, 150, 0));
    picture.setPixel(30, 50, qRgb(10, 200, 30));
    picture.save(QString::fromStdString(skin + "/main.png"));
    std::ofstream(skin + "/pictures.lst") << "main.png\n";
  }
  form->AdjustPreferences = [&](TPrefServices& s) {
    s.ChooseSkin = [&](std::string& folder) {
      folder = skin;
      return true;
    };
  };
  form->SkinBarPictureIndex = 4;  // as a skin's own bar picture would leave it
  const QColor plain = form->palette().color(QPalette::Window);
  Run([&](TPrefForm& f) {
    f.SpeedButton3->click();
    EXPECT_NE(form->SkinData(), nullptr);
    for (const QWidget* site : {form->Panel2, form->spSkinPanel1}) {
      EXPECT_TRUE(site->autoFillBackground());
      EXPECT_EQ(site->palette().color(QPalette::Window), QColor(10, 200, 30));
    }
    f.SpeedButton39->click();
    EXPECT_TRUE(f.Edit5->text().isEmpty());
    return 2;
  });
  EXPECT_EQ(form->SkinData(), nullptr);
  EXPECT_EQ(form->SkinBarPictureIndex, 26);
  EXPECT_EQ(form->SkinFormPictureIndex(), 21);
  for (const QWidget* site : {form->Panel2, form->spSkinPanel1}) {
    EXPECT_FALSE(site->autoFillBackground());
    EXPECT_EQ(site->palette().color(QPalette::Window), plain);
  }
}

TEST_F(PreferencesCommand, CancellingTheDefaultPaletteEditorPutsTheOldPaletteBack) {
  ProgramPalette->palPalEntry[7] = TPaletteEntry{11, 22, 33, 0};
  const std::vector<TPaletteEntry> before = ProgramPalette->palPalEntry;
  const TPaletteEntries defaults = DefaultPalette256;
  Run(
      [](TPrefForm& f) {
        f.ResetPal->click();
        return 2;
      },
      [](QDialog& d) {
        if (auto* editor = dynamic_cast<TColorForm*>(&d)) editor->BitBtn2Click();
        return 2;
      });
  ASSERT_TRUE(ProgramPalette);
  EXPECT_EQ(ProgramPalette->palPalEntry[7].peRed, 11);
  EXPECT_EQ(ProgramPalette->palPalEntry[7].peBlue, 33);
  EXPECT_FALSE(fs::exists(env.DataHome() + "/brightmere/Default.pal"));
  EXPECT_EQ(DefaultPalette256[200].peRed, defaults[200].peRed);
  EXPECT_EQ(DefaultPalette256[200].peBlue, defaults[200].peBlue);
}

TEST_F(PreferencesCommand, TemporaryFilesAreDeletedAfterOneQuestion) {
  const std::string temp = env / "tempfiles";
  fs::create_directories(temp + "/sub");
  for (const char* name : {"a.bmp", "b.$$$", "c"}) std::ofstream(temp + "/" + name) << "x";
  std::ofstream(temp + "/sub/inner") << "x";
  std::ofstream(env / "outside") << "keep";
  fs::create_symlink(env / "outside", temp + "/link");

  prompts.Answers = {mrNo, mrYes};
  for (int round = 0; round < 2; ++round)
    Run([&](TPrefForm& f) {
      f.Command->setText(QString::fromStdString(temp));
      f.SpeedButton4->click();
      return 2;
    });
  const auto asked = prompts.Texts(TPromptKind::Question);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find(temp), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find(" 3 "), std::string::npos) << asked[0];
  for (const char* name : {"a.bmp", "b.$$$", "c"}) EXPECT_FALSE(fs::exists(temp + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(temp + "/sub/inner"));
  EXPECT_TRUE(fs::is_symlink(temp + "/link"));
  EXPECT_TRUE(fs::exists(env / "outside"));

  // A folder that does not exist: nothing asked.
  Run([&](TPrefForm& f) {
    f.Command->setText(QString::fromStdString(env / "nowhere"));
    f.SpeedButton4->click();
    return 2;
  });
  EXPECT_EQ(prompts.Texts(TPromptKind::Question).size(), 2u);
}

TEST_F(PreferencesCommand, AnErrorInsideTheCommandIsReported) {
  form->AdjustPreferences = [](TPrefServices&) { throw Exception("broken preferences"); };
  form->SetPreferences1->trigger();
  const auto alerts = prompts.Texts(TPromptKind::Alert);
  const auto boxes = prompts.Texts(TPromptKind::MessageBox);
  std::string all;
  for (const auto& t : alerts) all += t;
  for (const auto& t : boxes) all += t;
  EXPECT_NE(all.find("broken preferences"), std::string::npos) << all;
}

// "Saving" > "Preview": the active document's picture is written as JPEG with the page's quality
// and smoothing, read back and shown with the file's size; the work file does not stay.
TEST_F(PreferencesCommand, TheJpegPreviewShowsTheActiveDocumentAtThePagesQuality) {
  const std::string work = env / "work";
  fs::create_directories(work);
  form->TMainSettings::TempDir = work;
  struct Shown {
    bool labelVisible = false;
    std::string label;
    int32_t width = 0, height = 0;
    TColor32 centre = 0;
  };
  auto preview = [&](int quality) {
    Shown s;
    Run(
        [&](TPrefForm& f) {
          f.TrackBar4->setValue(quality);
          f.TrackBar5->setValue(0);
          f.BitBtn2Click();
          return 2;
        },
        [&](QDialog& d) {
          if (auto* p = dynamic_cast<Tjpgform*>(&d)) {
            EXPECT_EQ(p->windowTitle().toStdString(), "Preview");
            s.labelVisible = !p->Label1->isHidden();
            s.label = p->Label1->text().toStdString();
            const TBitmap32* b = p->ImageEnView1->Bitmap();
            s.width = b->Width();
            s.height = b->Height();
            if (s.width > 0 && s.height > 0) s.centre = b->GetPixel(s.width / 2, s.height / 2);
          }
          return 1;
        });
    return s;
  };
  // Without a document the preview is empty and says nothing.
  const Shown none = preview(75);
  EXPECT_FALSE(none.labelVisible);
  EXPECT_EQ(none.width * none.height, 0);

  const std::string path = env / "field.png";
  TRawImage raw;
  raw.Width = 96, raw.Height = 64;
  for (int32_t y = 0; y < raw.Height; ++y)
    for (int32_t x = 0; x < raw.Width; ++x)
      raw.Pixels.push_back(0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t((x * y) & 255));
  // A flat block round the centre, whole blocks of the coder's grid.
  for (int32_t y = 16; y < 48; ++y)
    for (int32_t x = 32; x < 64; ++x) raw.Pixels[size_t(y * 96 + x)] = 0xFF336699u;
  WriteImageFile(path, raw, TImagePackParams{});
  form->OpenImageFile(path);
  ASSERT_NE(form->NewDocument, nullptr);
  form->MDIClient->setActiveSubWindow(form->NewDocument);

  auto files = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(work)) names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> before = files();
  const Shown fine = preview(95), coarse = preview(5);
  for (const Shown* s : {&fine, &coarse}) {
    EXPECT_TRUE(s->labelVisible);
    EXPECT_EQ(s->width, 96);
    EXPECT_EQ(s->height, 64);
    ASSERT_TRUE(s->label.starts_with("File size: ")) << s->label;
    ASSERT_TRUE(s->label.ends_with(" bytes")) << s->label;
  }
  auto bytes = [](const std::string& label) {
    std::string digits;
    for (char c : label.substr(11, label.size() - 17))
      if (c != ',') digits += c;
    return std::stoll(digits);
  };
  // A higher quality keeps more and costs more bytes.
  EXPECT_GT(bytes(fine.label), bytes(coarse.label));
  EXPECT_GT(bytes(coarse.label), 0);
  // Near the original at quality 95.
  auto near = [](TColor32 a, TColor32 b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 12) return false;
    return true;
  };
  EXPECT_TRUE(near(fine.centre, 0xFF336699u)) << std::hex << fine.centre;
  // The work file is gone again.
  EXPECT_EQ(files(), before);
}

// The colour pop-ups of the Interface and Start-Up pages: the paper and grid swatches offer one
// only over a document and take its left colour; the start-up brush swatch takes both colours
// and ticks "Use Brush Color:".
TEST_F(PreferencesCommand, TheSwatchButtonsTakeTheColoursOfTheirPopUp) {
  struct Offer {
    bool leftRight = false, spectrum = false;
    TColor current = 0, right = 0;
  };
  std::vector<Offer> offers;
  form->AdjustPreferences = [&](TPrefServices& s) {
    s.RunColorPalette = [&](TColorPalette& p) {
      // The spectrum picture: the child at 8, 8 of 160 x 160.
      bool spectrum = false;
      for (const QWidget* w : p.findChildren<QWidget*>())
        if (w->geometry() == QRect(8, 8, 160, 160)) spectrum = spectrum || !w->isHidden();
      offers.push_back({p.ShowLeftRight, spectrum, p.CurrentColor, p.RightColor});
      p.QelBtn1.Color = 0x112233;
      p.QelBtn1.Color2 = 0x445566;
      return 2;  // closed without OK: the swatch takes the colours all the same
    };
  };
  // No document: the paper and grid buttons offer nothing; the brush colour needs none.
  Run([&](TPrefForm& f) {
    f.MVShape1->SetColor(0x0000FF);
    f.MVShape2->SetColor(0x00FF00);
    f.FontStyleButton->click();
    f.SpeedButton1->click();
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(f.MVShape1->Color(), 0x0000FF);
    EXPECT_EQ(f.MVShape2->Color(), 0x00FF00);
    f.MVShape3->SetColor(0x010203);
    f.MVShape3->SetColor2(0x040506);
    f.spSkinCheckRadioBox5->setChecked(false);
    f.spSkinSpeedButton1->click();
    EXPECT_EQ(offers.size(), 1u);
    EXPECT_EQ(f.MVShape3->Color(), 0x112233);
    EXPECT_EQ(f.MVShape3->Color2(), 0x445566);
    EXPECT_TRUE(f.spSkinCheckRadioBox5->isChecked());
    return 2;
  });
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_TRUE(offers[0].leftRight);
  EXPECT_EQ(offers[0].current, TColor(0x010203));
  EXPECT_EQ(offers[0].right, TColor(0x040506));
  EXPECT_TRUE(offers[0].spectrum);  // laid out for more than 256 colours: the spectrum shows

  const std::string path = env / "page.png";
  TRawImage raw;
  raw.Width = 8, raw.Height = 8;
  raw.Pixels.assign(64, 0xFFFFFFFFu);
  WriteImageFile(path, raw, TImagePackParams{});
  form->OpenImageFile(path);
  ASSERT_NE(form->NewDocument, nullptr);
  form->MDIClient->setActiveSubWindow(form->NewDocument);
  offers.clear();
  Run([&](TPrefForm& f) {
    struct Case {
      QToolButton* button;
      TMVShape* swatch;
      TColor before;
    } cases[] = {{f.FontStyleButton, f.MVShape1, 0x0000FF}, {f.SpeedButton1, f.MVShape2, 0x00FF00}};
    for (const Case& c : cases) {
      c.swatch->SetColor(c.before);
      const size_t count = offers.size();
      c.button->click();
      if (offers.size() != count + 1) {
        ADD_FAILURE() << c.button->objectName().toStdString() << " offered no pop-up";
        continue;
      }
      EXPECT_FALSE(offers.back().leftRight);
      EXPECT_TRUE(offers.back().spectrum);
      EXPECT_EQ(offers.back().current, c.before);
      EXPECT_EQ(c.swatch->Color(), 0x112233) << c.button->objectName().toStdString();
    }
    return 2;
  });
}

// "..." on the Cursors page: the chosen library goes into the box and its pictures are counted;
// cancelling keeps the box.
TEST_F(PreferencesCommand, TheCursorLibraryButtonTakesTheChosenFile) {
  const std::string library = WriteCursorLibrary(env / "chosen.cul");
  std::string answer;
  std::vector<std::string> offered;
  form->AdjustPreferences = [&](TPrefServices& s) {
    s.ChooseCursorFile = [&](std::string& file) {
      offered.push_back(file);
      if (answer.empty()) return false;
      file = answer;
      return true;
    };
  };
  Run([&](TPrefForm& f) {
    f.Edit6->setText(QString::fromStdString(env / "missing.cul"));
    answer.clear();
    f.SpeedButton7->click();
    EXPECT_EQ(f.Edit6->text().toStdString(), env / "missing.cul");
    EXPECT_EQ(f.CursorImageCount, 0);
    answer = library;
    f.SpeedButton7->click();
    EXPECT_EQ(f.Edit6->text().toStdString(), library);
    EXPECT_EQ(f.CursorImageCount, 12);
    return 2;
  });
  EXPECT_EQ(offered, (std::vector<std::string>{env / "missing.cul", env / "missing.cul"}));
}

// "..." beside the HTML editor and beside the cursor library, as the program leaves them: each asks
// the program's own selector with UseMVStyle, else the skinned dialog (the plain open dialog for the
// editor, the picture dialog for the cursor library). The chosen file goes into the box; Cancel
// keeps the box as it was.
TEST_F(PreferencesCommand, TheFileButtonsAskTheProgramsChoosers) {
  const std::string library = WriteCursorLibrary(env / "chosen.cul");
  const std::string editor = env / "editor.Exe";
  std::ofstream(editor) << "editor";
  // What the choosers saw; kept outside the cases, as a chooser left unanswered is looked for a
  // while longer.
  std::string chosen, title, start;
  bool picture = false;
  int asked = 0;
  for (const bool selector : {true, false}) {
    for (const bool cursor : {false, true}) {
      SCOPED_TRACE(std::string(selector ? "selector, " : "dialog, ") + (cursor ? "cursor library" : "html editor"));
      form->UseMVStyle = selector;
      chosen = cursor ? library : editor;
      title.clear();
      start.clear();
      picture = false;
      asked = 0;
      // The next chooser to show is answered with the file (OK) or cancelled.
      auto answer = [&](bool ok) {
        if (selector) {
          testing_tools::WhenModal<TOpenSelectorDialog>([&, ok](TOpenSelectorDialog& d) {
            ++asked;
            title = d.windowTitle().toStdString();
            start = d.InitialDir;
            if (!ok) return d.reject();
            d.FName->setText(QString::fromStdString(chosen));
            d.OkButton->setFocus();
            d.OkButton->click();
          });
        } else {
          testing_tools::WhenModal<TspOpenDlgForm>([&, ok](TspOpenDlgForm& d) {
            ++asked;
            title = d.windowTitle().toStdString();
            picture = dynamic_cast<TspOpenPictureDlgForm*>(&d) != nullptr;
            if (!ok) return d.reject();
            d.NameEdit->setText(QString::fromStdString(chosen));
            testing_tools::ClickAt(d.OkButton, d.OkButton->rect().center());
          });
        }
      };
      Run([&](TPrefForm& f) {
        QLineEdit* box = cursor ? f.Edit6 : f.Edit4;
        QToolButton* button = cursor ? f.SpeedButton7 : f.SpeedButton2;
        box->setText("before");
        answer(false);
        button->click();
        EXPECT_EQ(box->text().toStdString(), "before");
        answer(true);
        button->click();
        EXPECT_EQ(box->text().toStdString(), chosen);
        return 2;
      });
      EXPECT_EQ(asked, 2);
      EXPECT_EQ(title, cursor ? "Select a Cursor" : "Select an Html Editor");
      // The selector starts in the picture folder for the editor, in the program's for the library.
      if (selector) {
        EXPECT_EQ(start, cursor ? ProgramDir() : form->ImageDir);
      } else {
        EXPECT_EQ(picture, cursor);
      }
    }
  }
}

// A pattern start-up style: the "Brush Style" dialog opens with its pattern box ticked and the
// pattern tiled over its preview in the swatch's colours (colour 1 under black, colour 2 under
// white); OK keeps the pattern.
TEST_F(PreferencesCommand, TheFillPaletteShowsAPatternStyleTiled) {
  const std::string pattern = env / "dot.bmp";
  {
    TBitmap32 p;
    p.SetSize(4, 4);
    p.Clear(0xFFFFFFFFu);
    p.SetPixel(0, 0, 0xFF000000u);
    p.SaveToFile(pattern);
  }
  form->usebrushstyle = 4;  // pattern on, not ticked
  form->brushstylename = pattern;
  bool offered = false;
  Run(
      [&](TPrefForm& f) {
        f.MVShape3->SetColor(0x0000FF);   // red
        f.MVShape3->SetColor2(0x00FF00);  // green
        f.FillPatternButtonClick();
        EXPECT_TRUE(f.Image321Bitmap.UsePattern);
        EXPECT_EQ(f.Image321Bitmap.PatternFile, pattern);
        return 1;
      },
      [&](QDialog& d) {
        auto* p = dynamic_cast<TFillPalette*>(&d);
        if (!p) return 2;
        offered = true;
        EXPECT_TRUE(p->CheckBox2->isChecked());
        EXPECT_FALSE(p->CheckBox1->isChecked());
        const TBitmap32& preview = p->Preview();
        // Near the middle on a multiple of the tile: black in a tiled pattern, white in one
        // stretched over the whole preview.
        const int32_t x = preview.Width() / 8 * 4, y = preview.Height() / 8 * 4;
        EXPECT_GE(x, 8);
        EXPECT_EQ(preview.GetPixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(preview.GetPixel(1, 0), 0xFF00FF00u);
        EXPECT_EQ(preview.GetPixel(x, y), 0xFFFF0000u) << x << "," << y;
        EXPECT_EQ(preview.GetPixel(x + 1, y), 0xFF00FF00u);
        return 1;
      });
  EXPECT_TRUE(offered);
  EXPECT_EQ(form->usebrushstyle, 4 + 1);
  EXPECT_EQ(form->brushstylename, pattern);
}

TEST_F(PreferencesCommand, TheFillPaletteChangesTheStartUpBrushStyleOnlyOnOk) {
  struct Answer {
    bool gradient, hollow;
    int result;
    int32_t packed;  // the stored style afterwards
  };
  // Plain and unticked at first; OK ticks the style and takes what the palette was given.
  form->usebrushstyle = 0;
  for (const Answer a : {Answer{true, true, 2, 0}, Answer{true, true, 1, 8 + 2 + 1}, Answer{false, false, 1, 1}}) {
    SCOPED_TRACE(a.result);
    const int32_t before = form->usebrushstyle;
    bool offered = false, gradientShown = false;
    Run(
        [&](TPrefForm& f) {
          f.FillPatternButtonClick();
          return 1;
        },
        [&](QDialog& d) {
          auto* p = dynamic_cast<TFillPalette*>(&d);
          if (!p) return 2;
          offered = true;
          gradientShown = p->CheckBox1->isChecked();
          p->CheckBox1->setChecked(a.gradient);
          p->RadioButton2->setChecked(a.hollow);
          p->RadioButton1->setChecked(!a.hollow);
          return a.result;
        });
    EXPECT_TRUE(offered);
    EXPECT_EQ(gradientShown, (before & 2) != 0);
    EXPECT_EQ(form->usebrushstyle & 0xF, a.result == 1 ? a.packed & 0xF : before & 0xF);
  }
}

}  // namespace
}  // namespace brm
