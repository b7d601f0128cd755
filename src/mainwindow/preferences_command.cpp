// Options > "Set Preferences...": the settings copied into the preferences dialog, and on OK
// copied back in their order and applied to the running program.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "codecs/skin_data.h"
#include "document/child_form.h"
#include "files/browsers/browser_host.h"
#include "mainwindow/cursor_library.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/settings_section.h"
#include "platform/file_paths.h"
#include "platform/user_paths.h"
#include "preferences/pref_form.h"
#include "shared/controls/shape.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

// Runs the preferences dialog and switches the interface skin. The dialog gets a set of callbacks
// into the main window, then the current settings are copied into its controls. Only a result of 1
// copies them back, after which the open documents and the cursors are brought up to date. The
// skin loader is one of those callbacks, so a skin is loaded when the dialog asks for it, not by
// the copy back. An empty folder restores the built-in look.
void TMainForm::LoadInterfaceSkin(const std::string& folder) {
  if (folder.empty()) {
    // The built-in look.
    skin_->Clear();
    SkinBarPictureIndex = 26;
    skinFormPictureIndex_ = 21;
    for (QWidget* site : {Panel2, spSkinPanel1}) {
      site->setPalette(palette());
      site->setAutoFillBackground(false);
    }
    return;
  }
  skin_->LoadFromFolder(folder);
  ColorDockSites();
}

void TMainForm::SetPreferences1Click() {
  try {
    TPrefServices services;
    services.DocumentActive = [this] { return ActiveDocument() != nullptr; };
    services.ActiveDocumentImage = [this] { return browserHost_.ActiveDocumentImage(); };
    services.RunModal = [this](QDialog& d) { return RunDialog(d); };
    services.ChooseDefaultFont = [this] {
      TCanvasFont font;
      font.Name = TMainSettings::FontName;
      font.Size = TMainSettings::FontSize;
      ChooseTextFont(font);
    };
    services.LoadSkin = [this](const std::string& folder) { LoadInterfaceSkin(folder); };
    services.ChooseHtmlEditor = [this](std::string& file) {
      return ChooseOpenFile("Select an Html Editor", TMainSettings::ImageDir, "Exe|*.Exe;All files (*.* )|*.*;",
                            "Exe|*.Exe|All files (*.* )|*.*", file);
    };
    services.ChooseCursorFile = [this](std::string& file) {
      // The selector, else the picture dialog; the first file chosen.
      std::vector<std::string> names;
      if (!ChooseOpenFiles("Select a Cursor", ProgramDir(), "Cursor files|*.CUL *.ICl;All files (*.*)|*.*;",
                           "Cursor files|*.CUL;*.ICl|All files (*.*)|*.*", false, names))
        return false;
      // Taking the first name relies on ChooseOpenFiles returning true only with at least one name
      // in the list. On a false return, file keeps its old value.
      file = names.front();
      return true;
    };
    services.FileOp = [this](const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
      return FileOp(from, to, flag, kind);
    };
    services.CursorImageCount = [](const std::string& library) { return CountCursorPictures(library); };
    services.CursorImage = [this](const std::string& library, int32_t index) {
      return CursorLibraryPicture(library, index, TMainSettings::TempDir);
    };
    services.ShowHelp = [](int32_t topic) { ApplicationHelpContext(topic); };
    services.TabletPresent = TabletPresent;
    services.ProgramDir = ProgramDir();
    services.TempDir = TMainSettings::TempDir;
    services.ImageDir = TMainSettings::ImageDir;
    services.TextureDir = TMainSettings::TextureDir;
    // The hook runs after every service has its default and before the dialog is built from them,
    // so it can replace any of them.
    if (AdjustPreferences) AdjustPreferences(services);

    TPrefForm f(this, services);
    // ---- copy in ----
    f.MVShape1->SetColor(WinColor(TColor32(TMainSettings::PaperColor)));
    f.MVShape2->SetColor(WinColor(TColor32(TMainSettings::GridColor)));
    {
      // Setting the text would otherwise emit the change signal and run whatever listens to it, as
      // if the user had picked a skin.
      const QSignalBlocker quiet(f.Edit5);
      f.Edit5->setText(QString::fromStdString(Interfaceskin));
    }
    f.CheckBox3->setChecked(ShowHints);
    f.CheckBox5->setChecked(ShowShadow);
    f.CheckBox9->setChecked(MaxImage);
    f.CheckBox1->setChecked(MouseCam);
    f.CheckBox10->setChecked(UseAltTwain == 1);
    f.CheckBox11->setChecked(UseTablet);
    {
      // Filling the values does not tick their boxes: the ticks follow the settings.
      const QSignalBlocker quietList(f.spSkinComboBox1), quietSize(f.spSkinTrackEdit1);
      // 0 means no start tool and n means list item n - 1, so 3 selects index 2. A stored 0 gives
      // -1, which the clamp raises to 0, and a number past the end falls back to the last item.
      f.spSkinComboBox1->setCurrentIndex(std::clamp(starttool - 1, 0, f.spSkinComboBox1->count() - 1));
      // Stored one higher than shown, with 0 for off: 5 shows as 4, while 0 shows as 0 with its
      // box left unticked below.
      f.spSkinTrackEdit1->setValue(std::max(0, usebrushsize - 1));
    }
    f.spSkinCheckRadioBox3->setChecked(starttool > 0);
    f.spSkinCheckRadioBox6->setChecked(usebrushsize > 0);
    f.spSkinCheckRadioBox5->setChecked(usebrushcolor);
    {
      // The two colours are read straight from the settings store, with black and white as
      // defaults. The block closes the section before the dialog opens.
      TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
      f.MVShape3->SetColor(section.ReadInteger("LeftColor", 0));
      f.MVShape3->SetColor2(section.ReadInteger("RightColor", 0xFFFFFF));
    }
    // Bit 0 of the packed style is the tick, so 3 ticks the box and 2 does not. ShowBrushStyle
    // gets the whole value, and PackedBrushStyle supplies it again on the way back.
    f.spSkinCheckRadioBox4->setChecked((usebrushstyle & 1) != 0);
    f.ShowBrushStyle(usebrushstyle, brushstylename);
    f.ComboBox2->setCurrentIndex(Deffileext);
    f.CheckBox15->setChecked(SavePrompt);
    f.TrackBar4->setValue(JPegQuality);
    f.TrackBar5->setValue(JPegSmoothing);
    f.SpinEdit2->setValue(Loop);
    f.CheckBox8->setChecked(Interlace);
    // Added before the index is set, because a combo box cannot select an item it does not hold
    // yet.
    f.ComboBox1->addItem("LZW compression");
    f.ComboBox1->setCurrentIndex(TifCompression);
    // The box shows the opposite of the setting, and the copy back negates it again. CheckBox7 and
    // NoCursor work the same way, so change both ends together.
    f.CheckBox4->setChecked(!OptPal);
    f.CheckBox13->setChecked(StatusIsHex);
    f.RadioButton4->setChecked(HexisRGB);
    f.RadioButton5->setChecked(!HexisRGB);
    f.RadioButton1->setChecked(ObjectSame);
    f.RadioButton2->setChecked(!ObjectSame);
    f.SpinEdit1->setValue(ObjectDepth);
    f.Command->setText(QString::fromStdString(TMainSettings::TempDir));
    f.TrackBar1->setValue(UndoLevels);
    f.trackbar2->setValue(MaxMru);
    f.TrackBar3->setValue(Precision);
    // Called directly because a slider emits no value change when it is set to the value it
    // already has, and the handlers would then not run.
    f.TrackBar1Change();
    f.TrackBar2Change();
    f.TrackBar3Change();
    f.CheckBox6->setChecked(SaveBackUp);
    f.Edit4->setText(QString::fromStdString(HtmlEditor));
    f.CheckBox7->setChecked(!NoCursor);
    // The picture numbers go into the spinners before Edit6 is dealt with, so they are in place
    // when its handler runs.
    for (size_t n = 0; n < 10; ++n) f.CursorSpinners[n]->Tag = CursorIndex[n];
    // Setting a line edit to the text it already holds emits no change signal, so in that case the
    // handler is called by hand.
    if (f.Edit6->text().toStdString() == InterfaceCursors) {
      f.Edit6Change();
    } else {
      f.Edit6->setText(QString::fromStdString(InterfaceCursors));
    }

    // Any result but 1 returns here, before a single setting is copied back.
    if (f.ShowModal() != 1) return;

    // ---- copy back, in this order ----
    TMainSettings::GridColor = int32_t(Color32(f.MVShape2->Color()));
    TMainSettings::PaperColor = int32_t(Color32(f.MVShape1->Color()));
    MaxMru = f.trackbar2->value();
    HexisRGB = !f.RadioButton5->isChecked();
    StatusIsHex = f.CheckBox13->isChecked();
    UndoLevels = f.TrackBar1->value();
    JPegQuality = f.TrackBar4->value();
    JPegSmoothing = f.TrackBar5->value();
    Precision = f.TrackBar3->value();
    // Only the folder name is stored here; this step loads no skin.
    Interfaceskin = f.Edit5->text().toStdString();
    TifCompression = f.ComboBox1->currentIndex();
    MaxImage = f.CheckBox9->isChecked();
    MouseCam = f.CheckBox1->isChecked();
    OptPal = !f.CheckBox4->isChecked();
    NoCursor = !f.CheckBox7->isChecked();
    // The reverse of the shift above: index 2 is stored as 3, and an unticked box as 0. The first
    // item is stored as 1, which keeps it distinct from off.
    starttool = f.spSkinCheckRadioBox3->isChecked() ? f.spSkinComboBox1->currentIndex() + 1 : 0;
    usebrushsize = f.spSkinCheckRadioBox6->isChecked() ? f.spSkinTrackEdit1->value() + 1 : 0;
    usebrushcolor = f.spSkinCheckRadioBox5->isChecked();
    usebrushstyle = f.PackedBrushStyle();
    brushstylename = f.Image321Bitmap.PatternFile;
    {
      // Opened with true here, where the section is written, and with false above, where it is
      // only read.
      TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, true);
      section.WriteInteger("LeftColor", f.MVShape3->Color());
      section.WriteInteger("RightColor", f.MVShape3->Color2());
    }
    ShowHints = f.CheckBox3->isChecked();
    ShowShadow = f.CheckBox5->isChecked();
    // The default follows the choice, so both flags agree after OK.
    ShowShadowDefault = ShowShadow;
    Loop = f.SpinEdit2->value();
    Interlace = f.CheckBox8->isChecked();
    SavePrompt = f.CheckBox15->isChecked();
    SaveBackUp = f.CheckBox6->isChecked();
    UseAltTwain = f.CheckBox10->isChecked() ? 1 : 0;
    UseTablet = f.CheckBox11->isChecked();
    Deffileext = f.ComboBox2->currentIndex();
    HtmlEditor = f.Edit4->text().toStdString();
    ObjectDepth = f.SpinEdit1->value();
    ObjectSame = f.RadioButton1->isChecked();
    TMainSettings::TempDir = f.Command->text().toStdString();

    // ---- applied at once ----
    // The documents take the settings; with the pen tip on, each shows it in its left colour.
    if (TMainDocumentHost* documents = DocumentHost()) {
      // This must follow the copy back, or the documents would take the old values.
      documents->TakeSettings();
      if (ShowShadow) {
        // A local copy of the window list, walked from last to first. Documents without a brush
        // overlay are repainted but get no pen tip.
        const std::vector<TChildForm*> windows = documents->DocumentWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
          TChildForm* doc = *it;
          if (doc->BrushOverlay) ShowPenTip(*doc, documents->BrushImage(0), doc->LeftColor);
          doc->update();
        }
      }
    }
    InterfaceCursors = f.Edit6->text().toStdString();
    // The library name is kept even if the file does not exist, but then no cursors are loaded and
    // CursorIndex keeps its old numbers.
    if (FileExistsAny(InterfaceCursors)) {
      std::array<int32_t, 10> tags{};
      for (size_t n = 0; n < 10; ++n) tags[n] = f.CursorSpinners[n]->Tag;
      // CursorIndex is assigned after the load, so an exception thrown while loading leaves the
      // old numbers in place.
      LoadInterfaceCursors(tags);
      CursorIndex = tags;
    }
  } catch (const std::exception& e) {
    // An exception from any step ends up here as a message. Settings already copied back by then
    // keep their new values, as nothing is rolled back.
    ShowExceptionMessage(e);
  }
}

}  // namespace brm
