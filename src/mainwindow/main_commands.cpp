// The main window's side of the command table: its menus and tool-bar buttons made from the
// table, the actions' states kept current, and what the commands reach of the main window.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "commands/album_command.h"
#include "commands/file_menu.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/settings_section.h"
#include "palettes/color_palette.h"
#include "palettes/layers_form.h"
#include "platform/file_names.h"
#include "publish/print/page_layout.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/controls/theme_icon.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

// Commands are reached by name: a menu item, a tool-bar button or a click method calls RunCommand,
// which finds the table row, runs its handler on this window and then refreshes the states.
// BuildCommands has to run first, because it fills commandActions_ with one slot per table row,
// and UpdateCommandStates pairs the two by index. State refreshes come at once from commands and
// opening menus, or bundled through a zero timer after input events. The remaining methods copy
// settings and open documents into plain structures for saving and for the layout form, and copy a
// few values back.
TChildForm* TMainForm::ActiveDocument() const { return dynamic_cast<TChildForm*>(MDIClient->activeSubWindow()); }

TEditTarget* TMainForm::ActiveTarget() const { return ActiveDocument(); }

// Walks the area's list backwards; that list is in creation order by default, so the newest
// document comes first. Sub-windows that are not documents are left out.
std::vector<TEditTarget*> TMainForm::Targets() const {
  std::vector<TEditTarget*> targets;
  const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* doc = dynamic_cast<TChildForm*>(*it)) targets.push_back(doc);
  return targets;
}

int32_t TMainForm::RecentFileCount() const { return int32_t(RecentFiles.size()); }

void TMainForm::CloseMainWindow() { close(); }

// Builds a copy of the settings, so changes a caller makes to it do not reach the window unless
// they come back through StoreSavingSettings.
TSaveSettings TMainForm::SavingSettings() const {
  TSaveSettings s;
  s.Deffileext = Deffileext;
  s.OptPal = OptPal;
  s.PalPrompt = PalPrompt;
  s.SavePrompt = SavePrompt;
  s.SaveBackUp = SaveBackUp;
  s.UseMVStyle = TMainSettings::UseMVStyle;
  s.Interlace = Interlace;
  s.JPegQuality = JPegQuality;
  s.JPegSmoothing = JPegSmoothing;
  s.TifCompression = TifCompression;
  s.Loop = Loop;
  // The conversion swaps red and blue and sets full alpha: 0x000000FF becomes 0xFFFF0000. A
  // negative colour becomes opaque white.
  s.PaperColor = OpaqueOfWinColor(TMainSettings::PaperColor);
  s.TempDir = TMainSettings::TempDir;
  s.SaveImageDir = SaveImageDir;
  s.BrushDir = BrushDir;
  s.TextureDir = TextureDir;
  return s;
}

// Takes back three values; a change to any other field of the structure is dropped here.
void TMainForm::StoreSavingSettings(const TSaveSettings& s) {
  OptPal = s.OptPal;
  PalPrompt = s.PalPrompt;
  SaveImageDir = s.SaveImageDir;
}

void TMainForm::EnableMainWindow(bool enabled) { setEnabled(enabled); }

bool TMainForm::FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) {
  return FileOperation(from, to, flag, kind);
}

void TMainForm::SaveOneDocument(TChildForm* doc, TSaveMode mode) { SaveDocument(*this, doc, mode); }

void TMainForm::Save1Click() { RunCommand("Save1"); }
void TMainForm::ToolButton4Click() { RunCommand("ToolButton4"); }
void TMainForm::SaveFrameAs1Click() { RunCommand("SaveFrameAs1"); }
// Goes straight to the saving routine with the mask mode, without a table lookup, so no state
// refresh follows from this method itself.
void TMainForm::SpeedButton37Click() { SaveActiveDocument(*this, smSaveMask); }
void TMainForm::Close2Click() { RunCommand("Close2"); }
void TMainForm::CloseAll1Click() { RunCommand("CloseAll1"); }
void TMainForm::Exit1Click() { RunCommand("Exit1"); }
// Runs as the File menu is about to show, so its items carry fresh states when they appear.
void TMainForm::File1Click() { UpdateCommandStates(); }
void TMainForm::OpenImagefromInternet1Click() { RunCommand("OpenImagefromInternet1"); }

std::string TMainForm::ReadSettingText(const std::string& name, const std::string& defaultValue) const {
  TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
  return section.ReadString(name, defaultValue);
}

// Describes the open documents in creation order, the reverse of Targets, and wires the form's two
// callbacks to this window's dialogs. The caller owns the form and decides how it is shown.
std::unique_ptr<TLayoutform> TMainForm::MakeLayoutForm() {
  TChildForm* active = ActiveDocument();
  std::vector<TLayoutDocument> documents;
  for (QMdiSubWindow* w : MDIClient->subWindowList()) {
    auto* doc = dynamic_cast<TChildForm*>(w);
    if (!doc) continue;
    TLayoutDocument d;
    d.Caption = doc->windowTitle().toStdString();
    const TBitmap32* view = doc->ImgView321->Bitmap();
    // A document's picture is its active layer.
    d.Picture = doc->ActiveLayer ? doc->ActiveLayer->Bitmap() : view;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) d.Layers.push_back(doc->ImageLayer(i)->Bitmap());
    // The document keeps a number here; zero and negative values count as no animation.
    d.IsAnimation = doc->IsAnimation > 0;
    // The size is that of the view's bitmap, also when the picture above is the active layer's.
    d.ImageWidth = view->Width();
    d.ImageHeight = view->Height();
    d.DpiX = doc->RsRuler1->DPI();
    d.DpiY = doc->RsRuler2->DPI();
    // No entry is marked when the active sub-window is missing or is not a document, since the
    // pointer is then null.
    d.Active = doc == active;
    documents.push_back(std::move(d));
  }
  TLayoutSettings settings;
  settings.Font.Name = TMainSettings::FontName;
  settings.Font.Size = TMainSettings::FontSize;
  // Turns the stored style code into flag bits: the bold-italic code sets both bits, and a code
  // that matches none of the three gives 0, a plain font.
  settings.Font.Style = uint8_t(TMainSettings::FontStyle == fsBoldCode         ? fsBold
                                : TMainSettings::FontStyle == fsItalicCode     ? fsItalic
                                : TMainSettings::FontStyle == fsBoldItalicCode ? fsBold | fsItalic
                                                                               : 0);
  settings.SampleColor = OpaqueOfWinColor(SkinMemoColor());
  settings.PaperColor = OpaqueOfWinColor(TMainSettings::PaperColor);
  settings.OptPal = OptPal;
  settings.UseMVStyle = TMainSettings::UseMVStyle;
  settings.SaveImageDir = SaveImageDir;
  settings.ProgramPalette = ProgramPaletteColors(256);
  // The list and the settings are moved into the form, so neither may be read below this line.
  auto form = std::make_unique<TLayoutform>(std::move(documents), std::move(settings), this);
  // Translates between the form's request and the window's own save question. When the user
  // cancels, the form's request stays as it was; otherwise the chosen name and the options word go
  // back into it.
  form->ChooseName = [this](TLayoutSaveRequest& request) {
    TSaveRequest r;
    r.Title = request.Title;
    r.InitialDir = request.InitialDir;
    r.FileName = request.FileName;
    r.Filter = request.Filter;
    if (!ChooseSaveName(r)) return false;
    request.FileName = r.FileName;
    request.Options = r.Options;
    return true;
  };
  // The grid colour comes from the tool palettes' colour pop-up, shown below the swatch.
  form->ChooseGridColor = [f = form.get()](uint32_t& color) {
    // The callback holds the form's plain pointer, because it is stored in the form itself and the
    // owning pointer cannot be copied into it.
    TColorPalette palette(f);
    palette.SetColorCount(257);
    // The button, the left colour and the current colour all start from the grid colour, so
    // accepting without a new choice hands back the colour that was there.
    palette.QelBtn1.Color = palette.LeftColor = palette.CurrentColor = WinColor(color);
    // The swatch's lower left corner in screen coordinates: for a swatch 20 pixels high, the local
    // point (0, 20).
    const QPoint below = f->Patterns->mapToGlobal(QPoint(0, f->Patterns->height()));
    // A result of 2 counts as no choice and leaves the caller's colour untouched; other results
    // take the button's colour.
    if (palette.Popup(below.x(), below.y()) == 2) return false;
    color = OpaqueOfWinColor(int32_t(palette.QelBtn1.Color));
    return true;
  };
  if (active) {
    const QString name = QString::fromStdString(FileNamePart(active->windowTitle().toStdString()));
    form->Label13->setText(name);
    form->Label13->setToolTip(name);
  }
  return form;
}

// Uses the same layout form as printing, switched to its PDF setup before it is shown.
void TMainForm::SaveasPDFFile1Click() {
  std::unique_ptr<TLayoutform> form = MakeLayoutForm();
  form->SetUpForPdf();
  RunDialog(*form);
}

void TMainForm::SelectPrinter1Click() {
  std::unique_ptr<TLayoutform> form = MakeLayoutForm();
  RunDialog(*form);
  // The form works on its own copy of the settings, so the folder has to be fetched before the
  // form is freed at the end of this method. It is taken whatever the dialog returned.
  SaveImageDir = form->Settings.SaveImageDir;
}

void TMainForm::CreateExecutableLibrary1Click() { RunCommand("CreateExecutableLibrary1"); }
void TMainForm::EMailImages1Click() { RunCommand("EMailImages1"); }
// The namespace prefix is needed: inside the class the member's name hides the free function of
// the same name.
void TMainForm::CompileInstallerScript(const std::string& fileName) { brm::CompileInstallerScript(*this, fileName); }
void TMainForm::UpdateToolbarButtons() { UpdateCommandStates(); }

// An unknown name, or a row without a handler, runs nothing but still refreshes the states. The
// refresh comes after the handler because a command may open, close or change documents.
void TMainForm::RunCommand(const std::string& name) {
  const TCommand* command = FindCommand(name);
  if (command && command->Handler) command->Handler(*this);
  UpdateCommandStates();
}

TCommandState TMainForm::CurrentCommandState() const {
  TCommandState state;
  state.Active = ActiveDocument();
  state.Documents = DocumentCount();
  state.RecentFiles = RecentFileCount();
  // Undo and redo availability is read from the two buttons, which the document host switches
  // through SetToolBarButtonEnabled. A button not built yet counts as disabled.
  state.UndoButton = ToolButton5 && ToolButton5->isEnabled();
  state.RedoButton = ToolButton6 && ToolButton6->isEnabled();
  return state;
}

void TMainForm::UpdateCommandStates() {
  // Taken once before the loop, so that every row is judged by the same state even while the loop
  // enables and disables the buttons it was read from.
  const TCommandState state = CurrentCommandState();
  const std::vector<TCommand>& table = CommandTable();
  // The second bound makes the loop harmless while commandActions_ is still empty.
  for (size_t i = 0; i < table.size() && i < commandActions_.size(); ++i) {
    QAction* action = commandActions_[i];
    if (!action) continue;
    // A row without this test keeps whatever enabled state was set elsewhere.
    if (table[i].Enabled) action->setEnabled(table[i].Enabled(state));
    if (table[i].Visible) action->setVisible(table[i].Visible(state));
  }
  SyncCutPanel();
  SyncRotate3dPanel();
  SyncRotatePanel();
  if (LayersForm) LayersForm->SyncObjectPanel();
  if (ObjectPanels) ObjectPanels->Sync();
  if (PenPanel) PenPanel->Sync();
}

// Bundles requests: three releases before the event loop is reached again give one refresh, as the
// flag turns the second and third away.
void TMainForm::UpdateCommandStatesSoon() {
  if (commandStatesPending_) return;
  commandStatesPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so a request made during it queues another one instead of being
    // lost.
    commandStatesPending_ = false;
    UpdateCommandStates();
  });
}

void TMainForm::WatchForCommandStates(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // A shortcut acts on the state as it is when pressed.
      UpdateCommandStates();
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::TabletRelease: {
      // A stroke, a drag or a typed key in a document may have changed it.
      auto* widget = qobject_cast<QWidget*>(watched);
      // Objects that are not widgets, and widgets in other windows such as dialogs, are ignored.
      // The refresh is delayed so that the widget can handle the event first.
      if (widget && widget->window() == this) UpdateCommandStatesSoon();
      break;
    }
    default: break;
  }
}

// The tool bar has no menu here and gives null, as does any place not listed; BuildCommands
// handles the tool bar itself.
QMenu* TMainForm::CommandMenu(TCommandPlace place) const {
  switch (place) {
    case TCommandPlace::File: return File1;
    case TCommandPlace::Edit: return Edit1;
    case TCommandPlace::Picture: return Picture1;
    case TCommandPlace::Layer: return Layers1;
    case TCommandPlace::Effects: return Effects1;
    case TCommandPlace::HiddenKeys: return HiddenKeys1;
    case TCommandPlace::ClearPopup: return PopupMenu1;
    case TCommandPlace::Tools: return Tools1;
    case TCommandPlace::Help: return Help1;
    default: return nullptr;
  }
}

void TMainForm::BuildCommands() {
  const std::vector<TCommand>& table = CommandTable();
  // Every row gets a slot, null at first, so that indexes still match the table when a row
  // produces no action.
  commandActions_.assign(table.size(), nullptr);
  std::map<std::string, QMenu*> submenus;
  for (size_t i = 0; i < table.size(); ++i) {
    const TCommand& c = table[i];
    QAction* action = nullptr;
    QMenu* menu = CommandMenu(c.Place);
    if (c.Parent) {
      // A parent has to stand earlier in the table than its children. A child placed before its
      // parent finds no menu, and its slot stays null.
      const auto parent = submenus.find(c.Parent);
      menu = parent == submenus.end() ? nullptr : parent->second;
    }
    if (c.Place == TCommandPlace::ToolBar) {
      if (c.SeparatorBefore) ToolBar1->addSeparator();
      action = ToolBar1->addAction(c.Caption);
      // Where no icon theme has the picture, the caption's initial in a frame.
      if (c.Icon)
        action->setIcon(ThemeIcon(c.Icon, LetteringPainter(QString::fromUtf8(c.Caption).remove('&').left(1), true)));
    } else if (menu) {
      if (c.SeparatorBefore) menu->addSeparator();
      if (c.Submenu) {
        auto* sub = new QMenu(c.Caption, this);
        menu->addMenu(sub);
        if (std::string(c.Name) == "Reopen1") Reopen1 = sub;
        submenus[c.Name] = sub;
        // The submenu's own action goes into the slot, so the row's enabled and visible tests act
        // on the whole submenu.
        action = sub->menuAction();
      } else {
        action = menu->addAction(c.Caption);
        action->setCheckable(c.Checkable);
      }
    }
    if (!action) continue;
    // The window holds the hidden keys' actions too, so that their shortcuts work while their
    // menu is never shown.
    if (c.Place == TCommandPlace::HiddenKeys) addAction(action);
    action->setObjectName(c.Name);
    if (c.Shortcut) action->setShortcut(QKeySequence(c.Shortcut));
    if (c.Hint) action->setToolTip(c.Hint);
    if (c.Handler) {
      // The connection keeps its own copy of the name and goes through RunCommand, so a triggered
      // action also ends in a state refresh.
      const std::string name = c.Name;
      connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
    }
    commandActions_[i] = action;
  }
  // The members the Parts name.
  const std::pair<const char*, QAction**> members[] = {{"New1", &New1},
                                                       {"Open1", &Open1},
                                                       {"Newanimationfromimage1", &Newanimationfromimage1},
                                                       {"OpenImageafterResizing1", &OpenImageafterResizing1},
                                                       {"OpenImageasAnimation1", &OpenImageasAnimation1},
                                                       {"OpenImagefromInternet1", &OpenImagefromInternet1},
                                                       {"Save1", &Save1},
                                                       {"SaveAs1", &SaveAs1},
                                                       {"SaveFrameAs1", &SaveFrameAs1},
                                                       {"SaveasPDFFile1", &SaveasPDFFile1},
                                                       {"SelectPrinter1", &SelectPrinter1},
                                                       {"SelectScanner1", &SelectScanner1},
                                                       {"Acquire1", &Acquire1},
                                                       {"AcquirefromDigitalCamera1", &AcquirefromDigitalCamera1},
                                                       {"CaptureDesktop1", &CaptureDesktop1},
                                                       {"CaptureActiveWindow1", &CaptureActiveWindow1},
                                                       {"CaptureActiveObject1", &CaptureActiveObject1},
                                                       {"CaptureSelection1", &CaptureSelection1},
                                                       {"Close2", &Close2},
                                                       {"CloseAll1", &CloseAll1},
                                                       {"Exit1", &Exit1},
                                                       {"HtmlEditor1", &HtmlEditor1},
                                                       {"WebEffects1", &WebEffects1},
                                                       {"EMailImages1", &EMailImages1},
                                                       {"ConvertaGroupofImage1", &ConvertaGroupofImage1},
                                                       {"CreateExecutableLibrary1", &CreateExecutableLibrary1},
                                                       {"Restore1", &Restore1},
                                                       {"SetPalette1", &SetPalette1},
                                                       {"None1", &None1},
                                                       {"Burkes1", &Burkes1},
                                                       {"Bayer1", &Bayer1},
                                                       {"Floyd1", &Floyd1},
                                                       {"Median1", &Median1},
                                                       {"ToolButton1", &ToolButton1},
                                                       {"ToolButton2", &ToolButton2},
                                                       {"ToolButton3", &ToolButton3},
                                                       {"ToolButton4", &ToolButton4},
                                                       {"ToolButton5", &ToolButton5},
                                                       {"ToolButton6", &ToolButton6},
                                                       {"ToolButton7", &ToolButton7},
                                                       {"ToolButton8", &ToolButton8},
                                                       {"ToolButton9", &ToolButton9},
                                                       {"ToolButton10", &ToolButton10},
                                                       {"ToolButton11", &ToolButton11},
                                                       {"ToolButton12", &ToolButton12}};
  // The names are compared as strings, since comparing two character pointers would compare
  // addresses. A name missing from the table leaves its member as it was; a row that built no
  // action sets it to null.
  for (const auto& [name, member] : members)
    for (size_t i = 0; i < table.size(); ++i)
      if (name == std::string(table[i].Name)) *member = commandActions_[i];
  // The "Clear" button drops its "Clear Using" menu down.
  if (ToolButton9) {
    ToolButton9->setMenu(PopupMenu1);
    if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(ToolButton9)))
      button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  connect(File1, &QMenu::aboutToShow, this, [this] { File1Click(); });
  connect(Picture1, &QMenu::aboutToShow, this, [this] { Picture1Click(); });
  connect(Tools1, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
  connect(Help1, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
  // Comes after the loop, which is where Reopen1 is set.
  RebuildReopenMenu();
  BuildEditCommands();
  BuildObject3dPanel();
  BuildEffectsMenu();
  // Comes last, so that the finished menus and panels start with states that match the window.
  UpdateCommandStates();
}

}  // namespace brm
